// The floating tool windows as the shell sees them: the toolbox, the information window shown
// at start-up, the default colour table with the colour menu, and the program-wide tool
// settings they change.
#pragma once

#include <array>

#include "platform/kernel/wintypes.h"
#include "platform/user/window.h"

struct MEASUREITEMSTRUCT;
struct DRAWITEMSTRUCT;

namespace toolcmd {
constexpr UINT kToolbox = 504;
constexpr UINT kBrushes = 519;
constexpr UINT kPaintTools = 521;
constexpr UINT kColours = 16000;
constexpr UINT kPalette = 16004;
constexpr UINT kRefresh = 100; // posted to a tool window after it is made
constexpr UINT kColourChanged = 3003;
constexpr UINT kFrameChanged = 3004; // the tool windows changed hands
constexpr UINT kSelectTool = 3005;
constexpr UINT kFirstDisc = 700;
constexpr UINT kSecondDisc = 701;
constexpr UINT kApplyNewColour = 13010; // to the view: lParam non-zero applies the first colour
constexpr UINT kColourItemFirst = 1200;
constexpr UINT kColourItemLast = 1231;
constexpr LPARAM kOpenRolledUp = 2;
} // namespace toolcmd

// Settings the tool windows set for the next object that is drawn (the line kind lives with
// the drawing attributes).
struct ToolSettings {
    // The kind of the next text box (1 follows the text, 2 fixed height, 3 text on a path,
    // 0 and 4 growing) or the field kind of the next field box.
    BYTE textBoxMode = 0;
};
ToolSettings& CurrentToolSettings();

// ---- The tool windows -------------------------------------------------------------------------

// Tells the windows how to learn whether the strip window shows the menu.
void SetToolWindowSurroundings(bool (*menuInStrip)());
// The toolbox (504) and the other tool-window commands: closes the window when it is open,
// else opens it owned by `owner` (lParam 2: rolled up). False for a command that is no tool
// window's.
bool ToggleToolWindow(UINT command, HWND owner, LPARAM lParam);
// The toolbox: its procedure, opening it, the open window or 0.
LRESULT CALLBACK WERKPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND OpenToolbox(HWND owner, bool rolledUp);
HWND ToolboxWindow();
// The colour mixer (16000).
HWND OpenColourWindow(HWND owner, bool rolledUp);
// Whether the toolbox or the paint-tool window is open.
bool ToolOrPaintWindowOpen();
// Gives every tool window to the next document frame and lets it show that frame's tool.
void HandOverToolWindowsTo(HWND frame);
// Tells the tool windows that show the current tool to show the current document's.
void ShowCurrentToolInToolWindows();
// Tells every tool window that shows colours that the current colours changed.
void AnnounceColourChange();
// The "on" values of the tool-window sections: 1 open, 2 rolled up, 0 closed.
void SaveToolWindowStates();

// ---- The information window --------------------------------------------------------------------
HWND ShowInformation(HWND owner);
void CloseInformation();

// ---- Colours ----------------------------------------------------------------------------------
// The 32 colours of "DefPal"; all black until LoadDefaultColours.
const std::array<COLORREF, 32>& DefaultColours();
bool LoadDefaultColours();
// Makes the item "F&arbe" of the menu a popup of 32 colour swatches in two columns.
bool BuildColourMenu(HMENU mainMenu);
// WM_MEASUREITEM and WM_DRAWITEM of the colour items; false for other items.
bool MeasureColourItem(MEASUREITEMSTRUCT* item);
bool DrawColourItem(const DRAWITEMSTRUCT* item);
// Colour item 1200 + index chosen: the entry becomes the first colour, or the second with
// `second`; the tool windows are told, and a new first colour is applied through `frame`.
void ChooseColourEntry(int index, bool second, HWND frame);
