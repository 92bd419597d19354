// Finding the document windows: a document frame is a top-level window whose procedure is
// DOCUPROC; the topmost one is the first such window in Z order.
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

bool IsDocumentFrame(HWND hwnd);
HWND TopmostDocumentWindow();
// The frames in Z order, topmost first.
std::vector<HWND> DocumentFramesInZOrder();
// The view of a frame (frame word 0), 0 when it has none.
HWND ViewOfFrame(HWND frame);

// Sends the message to every document window in Z order (WM_COMMAND to the frame's view,
// anything else to the frame) and stops at the first non-zero answer unless `all` is set.
// The document that was current is selected again afterwards, except after WM_CLOSE. Returns
// the last answer.
LRESULT ForEachDocumentWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool all);
