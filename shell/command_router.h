// The command router of a document view: every menu, accelerator and internal command of a
// document arrives here as WM_COMMAND at the view, passes the fixed pre-checks and is carried
// out by the operation of its id.
#pragma once

#include "platform/kernel/wintypes.h"

namespace routecmd {
constexpr UINT kNewDocument = 100;
constexpr UINT kSaveAll = 105;
constexpr UINT kSaveAllAndClose = 106;
constexpr UINT kClose = 109;
constexpr UINT kNewText = 110;
constexpr UINT kRepeat = 414;
constexpr UINT kNextWindow = 508;
constexpr UINT kArrangeFirst = 1930;
constexpr UINT kArrangeLast = 1932;
constexpr UINT kCloseQuestion = 3001;
constexpr UINT kIsShowingPath = 4025;
constexpr UINT kMenuKeysFirst = 14000;
constexpr UINT kMenuKeysLast = 14032;
// lParam of 3001 (save without asking) and of 508 (answer with this frame).
constexpr LPARAM kWithoutAsking = 0x00FF;
} // namespace routecmd

// Routes a command for the current document (the view's document has been selected). Returns
// 0 unless the command answers something.
LRESULT RouteCommand(HWND view, UINT id, LPARAM lParam);

// The close question of the current document (3001): 1 when the window must stay (the user
// cancelled or saving failed), 0 when it may close.
LRESULT CloseQuestion(LPARAM lParam);
