// The page sidebar: a strip at the bottom left of a document window with a row of page symbols.
// The current page is highlighted, a click goes to a page, dragging the row scrolls through the
// pages and dragging the strip's right end shows more or fewer of them.
#pragma once

#include "platform/kernel/wintypes.h"
#include "platform/user/window.h"

namespace sidebarcmd {
constexpr UINT kToggle = 1304;
constexpr UINT kShowCurrent = 100; // after a page change: make the current page visible
constexpr UINT kUnmark = 33;
constexpr UINT kGoToPage = 1300; // to the document window, lParam the page number
} // namespace sidebarcmd

constexpr int kSidebarPitch = 20;
constexpr int kSidebarHeight = 28;

// Command 1304 on the current document's frame: destroys the strip or creates it.
void ToggleSidebar(HWND frame, bool update);
// Keeps the page box count within 1...32 and the strip within the frame's client width - 128.
void FitSidebar();
// Draws the symbol of `page` white (the page being left); 0 clears it.
void MarkSidebarPage(LONG page);

// The strip's state, for tests.
struct SidebarState {
    LONG firstShown = 0; // the page in the first box, minus 1
    int pixelShift = 0;  // 0...19 while the row is dragged
    LONG markedPage = 0;
    LONG clickedPage = 0;
};
const SidebarState& Sidebar();
void ResetSidebar();

LRESULT CALLBACK SSYMBPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
