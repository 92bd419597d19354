// The checks and grays of the main menu, set on every WM_INITMENU of a document frame from the
// state of the current document, and the table of commands whose operation the program has.
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

// Places in "MainMenu" that code relies on.
namespace mainmenu {
constexpr int kFontsPopup = 3;     // "&Schrift", the font entries 1400.. at its end
constexpr int kPicturesPopup = 5;  // "B&ild", the bitmap commands
constexpr int kColourPosition = 6; // "F&arbe" (1200), a plain item until it gets its popup
constexpr int kWindowPopup = 9;    // "&Fenster", recent files from position 4
constexpr int kHelpPopup = 10;     // "&Hilfe"
} // namespace mainmenu

// What the menu state depends on, gathered from the current document and the subsystems.
struct MenuStateInputs {
    // Document and windows.
    WORD lastCommand = 0;
    bool hasPath = false;
    bool changed = false;
    int documentWindows = 0;
    bool hasUndo = false;
    bool hasPageHistory = false;
    BYTE viewFlags = 0;
    BYTE docFlags = 0;
    WORD fileFlags = 0;
    WORD pageMode = 0;
    std::int16_t bandLimitH = 1;
    WORD zoom = 300;
    LONG pageNumber = 1; // negative: a master page
    WORD grid = 0;
    WORD tool = 401;
    // Windows that are open: the toolbox, brushes, paint tools, colours, palette, the sidebar.
    bool toolbox = false, brushes = false, paintTools = false, colours = false, palette = false;
    bool sidebar = false;
    bool hasGuides = false;
    // Text editing.
    bool editing = false;
    bool hasSearchText = false;
    bool textSelected = false; // a non-empty text selection
    bool formatMixed = false;
    WORD charBits = 0; // decoration bits of the selection (1108 = bit 0 ... 1115 = bit 7)
    bool bold = false, italic = false, superscript = false, subscript = false;
    bool wordsOnly = false, noDescenderGaps = false; // 1116, 1117
    int alignment = 0;                               // 0 left, 1 right, 2 centred, 3 justified
    int hyphenation = 0;                             // 0..3
    int lineSpacing = 0;                             // 0..4
    bool showAll = false;
    // Objects.
    bool bitmapArea = false; // a pixel selection
    int selectedCount = 0;
    int selectedGroups = 0;
    int topLevelCount = 0;
    // The single selected object (with selectedCount == 1).
    std::int16_t singleType = -1;
    BYTE singleFlagsA = 0;
    BYTE singleFlagsB = 0;
    BYTE singleStyle = 0;
    int singleBitmapDepth = 0; // the target picture's depth (0: not a target, e.g. rotated)
    bool clipboardHasData = false;
    // Drawing attributes.
    BYTE lineWidth = 0;
    BYTE lineKind = 0;
    BYTE fillStyle = 0;
    // The last selected record (whatever the count), whose style the fill marks show when its
    // type takes fill styles.
    std::int16_t lastSelectedType = -1;
    BYTE lastSelectedStyle = 0;
};

struct MenuMark {
    UINT id;
    bool enabled;
    bool checked;
};

// The marks the rules give, before the available-commands table is applied.
std::vector<MenuMark> DecideMenuState(const MenuStateInputs& in);
// Whether the program has the operation of a command. Commands without one are grayed in the
// menu and ignored when they arrive by key.
bool CommandAvailable(UINT id);
// Applies marks to a menu: every item named is checked or not; items are grayed when the rule
// says so or their operation is missing. Items the marks do not name keep their state except
// for the availability table.
void ApplyMenuState(HMENU menu, const std::vector<MenuMark>& marks);

// The state of the current document, as far as the program knows it.
MenuStateInputs GatherMenuStateInputs();
// WM_INITMENU of a document frame.
void UpdateMenuState(HMENU menu);
