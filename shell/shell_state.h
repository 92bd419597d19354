// The process-wide state of the application shell: the strip window, the accelerators, the
// screen context, the show state for the next document window, the shell flags, the menu host
// and the counters of document windows.
#pragma once

#include "platform/kernel/wintypes.h"

namespace shellflag {
constexpr BYTE kWoodDesign = 0x08;
constexpr BYTE kShellMode = 0x10;
constexpr BYTE kMenuHost = 0x20;
} // namespace shellflag

// Commands the strip window keeps for itself: opening documents.
namespace opencmd {
constexpr UINT kNewDocument = 3000;
constexpr UINT kOpenDocumentFile = 3011;
constexpr UINT kOpenFile = 3012;
constexpr UINT kStartupNew = 3013;
constexpr UINT kNewText = 3015;
constexpr UINT kOpenText = 3016;
} // namespace opencmd

struct ShellState {
    HINSTANCE instance = 0;
    HWND strip = 0;
    HMENU mainMenu = 0;
    HACCEL accelerators = 0;
    HDC screenDc = 0;
    int screenDepth = 0; // bits per pixel x planes; 8 bits with 16 colours count as 4
    int showState = 1;   // show command for the next document window to open
    BYTE shellFlags = 0;
    HWND menuHost = 0;
    UINT menuHostMessage = 0;
    HGLOBAL resourceRegistry = 0; // chain of 3-byte items: handle, kind letter
    bool plainStart = false;      // a first start without a file
    // Set by the Alt+letter menu commands; the loop then delivers the key again to the window
    // that holds the menu.
    bool reroute = false;
    // Set while an activation comes from the menu host; cleared by every routed command.
    bool menuHostActivation = false;
    // The document frame whose frame is redrawn on the next strip timer tick.
    HWND frameToRepaint = 0;
    int documentWindows = 0; // frames created and not yet destroyed
    int unnamedCounter = 0;  // numbers given to unnamed documents, never reused
    HBRUSH paperBrush = 0;   // the paper colour of the documents, as a solid brush
    COLORREF paperColor = 0; // the colour paperBrush was made for
    bool quitWhenShown = false;
};

ShellState& Shell();
// Forgets the whole state (start of a run).
void ResetShellState();

// The strip carries the menu bar: in shell mode or with a menu host.
bool StripCarriesMenu();
