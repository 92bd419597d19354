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
constexpr UINT kPageEdges = 130;
constexpr UINT kHelpContents = 800;
constexpr UINT kCrosshair = 507;
constexpr UINT kGuidesFixed = 513;
constexpr UINT kColourKeysFirst = 530; // red, green, blue, black, white
constexpr UINT kColourKeysLast = 534;
constexpr UINT kGridFirst = 600; // 600 keeps the spacing, 601..606 set it
constexpr UINT kGridLast = 606;
constexpr UINT kApplyColour = 3003;
constexpr UINT kSelectTool = 3005;
constexpr UINT kMenuKeysFirst = 14000;
constexpr UINT kMenuKeysLast = 14032;
constexpr UINT kPopupClosed = 17200;
// lParam of 3001 (save without asking) and of 508 (answer with this frame).
constexpr LPARAM kWithoutAsking = 0x00FF;
} // namespace routecmd

// Process-wide state of the routing.
struct RoutingState {
    // 0, or the position + 1 in the current page's object chain of the object whose popup menu
    // is open: that object takes the next command.
    LONG popupObjectPosition = 0;
    // The view whose pixel selection outline is animated by its timer 1, or 0.
    HWND outlineView = 0;
    // The view being painted on with the bitmap tools, or 0.
    HWND paintView = 0;
    // The current tool was chosen by key (it stays after an object is drawn).
    bool toolChosenByKey = false;
};
RoutingState& Routing();

// Routes a command for the current document (the view's document has been selected). Returns
// 0 unless the command answers something.
LRESULT RouteCommand(HWND view, UINT id, LPARAM lParam);

// The close question of the current document (3001): 1 when the window must stay (the user
// cancelled or saving failed), 0 when it may close.
LRESULT CloseQuestion(LPARAM lParam);

// Selects the tool in the low word of lParam (3005); a non-zero high word marks it as chosen by
// key.
void SelectTool(HWND view, LPARAM lParam);

// Opens the help file at the topic of a command (F1 held while choosing it).
void OpenHelpTopic(UINT command);
