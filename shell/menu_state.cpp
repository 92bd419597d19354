#include "shell/menu_state.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "document/document.h"
#include "pictures/dib.h"
#include "pictures/target_picture.h"
#include "platform/user/clipboard.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "shell/shell_state.h"
#include "text/editing.h"
#include "text/fonts_menu.h"
#include "text/search.h"
#include "text/selection_info.h"
#include "text/storage.h"
#include "view/clipboard.h"
#include "view/undo.h"

namespace {

// Commands whose operation exists. Each subsystem that brings an operation adds its ids here;
// everything else stays grayed and is ignored when it arrives by key.
struct IdRange {
    UINT first;
    UINT last;
};
constexpr IdRange kAvailable[] = {
    {100, 101},     // new document, open
    {102, 103},     // save, save as
    {105, 106},     // save all, save all and close
    {107, 108},     // print, printer setup
    {109, 111},     // close, new text document, settings
    {120, 122},     // page modes
    {130, 130},     // page edges
    {200, 204},     // undo, cut, copy, paste, delete
    {207, 207},     // select all
    {208, 214},     // group, ungroup, forward, backward, duplicate, lock, unlock
    {249, 253},     // rotate, invisible, visible, run-around, neutral
    {255, 256},     // run-around inside, position
    {1570, 1580},   // alignment
    {216, 216},     // insert picture
    {224, 224},     // calculator
    {215, 215},     // insert text
    {112, 112},     // flow text into columns
    {113, 113},     // insert metafile
    {415, 415},     // export the selection
    {257, 257},     // page setup
    {225, 225},     // bitmap popup: white transparent
    {232, 233},     // bitmap popup: monochrome, 16 colours
    {235, 238},     // bitmap popup: true colour, normal size, half, quarter
    {240, 242},     // bitmap popup: dither to 16 colours, four times, twice
    {1800, 1827},   // the picture menu: tuning window and operations
    {230, 231},     // objects to picture
    {414, 414},     // repeat
    {416, 416},     // deselect
    {502, 502},     // paragraph ruler
    {504, 504},     // toolbox
    {505, 507},     // horizontal and vertical ruler, crosshair
    {508, 508},     // next window
    {513, 513},     // guide lines fixed
    {530, 534},     // colour keys
    {600, 606},     // grid spacing
    {800, 800},     // help contents
    {1000, 1008},   // zoom levels
    {1010, 1012},   // whole page, page width, normal size
    {803, 803},     // help on help
    {804, 804},     // the information window
    {805, 805},     // quit help
    {809, 810},     // menu and icon reference
    {900, 907},     // measuring units
    {1300, 1308},   // pages, master pages, sidebar
    {1100, 1134},   // character and paragraph formats of the edited text
    {1400, 1407},   // the recently used fonts
    {1500, 1523},   // line widths and line kinds
    {1551, 1559},   // fill patterns and outlines
    {1200, 1231},   // colour table entries
    {1900, 1910},   // recent files
    {1930, 1932},   // arrange windows
    {3001, 3001},   // close question
    {3003, 3003},   // apply the first colour
    {3005, 3005},   // tool selection
    {4025, 4025},   // frame showing a path
    {13010, 13010}, // colours exchanged in a tool window
    {16000, 16000}, // the colour window, restored from the settings file
    {12000, 12003}, // arrow keys move the selection
    {8, 8},         // backspace in the edited text
    {201, 204},     // cut, copy, paste, delete of text
    {220, 223},     // indenting, outdenting, the date
    {406, 409},     // text start and end, last position, go to line
    {400, 403},     // search and replace, search down, up and from the start
    {405, 405},     // search from the end
    {411, 413},     // spell check
    {12004, 12007}, // Home, End, Page Up, Page Down in the edited text
    {13100, 13171}, // choices in the lists of master pages
    {14000, 14032}, // Alt+letter menu keys
    {17200, 17200}, // popup closed
    {252, 253},     // run-around marks: avoid, neutral
    {255, 255},     // run-around marks: fill
    {11600, 11602}, // chain popup of a text box's corner
    {428, 431},     // the text-box tools of "Textkästen"
};

constexpr std::array<BYTE, 13> kLineWidths{0, 3, 5, 8, 10, 13, 15, 18, 20, 25, 30, 40, 50};
constexpr std::array<int, 9> kZoomSteps{400, 300, 200, 150, 125, 100, 75, 50, 25};
constexpr std::array<WORD, 6> kGridSpacing{0, 50, 100, 200, 500, 1000}; // 601..606
// The decoration bits in command order: 1108, 1111, 1112 ... 1115, 1129, 1130.
constexpr std::array<UINT, 8> kDecorationCommands{1108, 1111, 1112, 1113, 1114, 1115, 1129, 1130};

bool isPaintTool(WORD tool) {
    return tool >= 605 && tool <= 703;
}

// Shapes that take fill styles: not lines, ruled areas, text boxes or bitmaps.
bool takesFill(std::int16_t type) {
    return type >= 406 && type != 407 && type != 426 && type != 409;
}

class Marks {
public:
    void set(UINT id, bool enabled, bool checked = false) {
        marks_.push_back(MenuMark{id, enabled, checked});
    }
    void range(UINT first, UINT last, bool enabled) {
        for (UINT id = first; id <= last; ++id)
            set(id, enabled);
    }
    // Changes the check of a mark already set (or adds an enabled one).
    void check(UINT id, bool checked) {
        for (MenuMark& m : marks_)
            if (m.id == id) {
                m.checked = checked;
                return;
            }
        set(id, true, checked);
    }
    std::vector<MenuMark> take() { return std::move(marks_); }

private:
    std::vector<MenuMark> marks_;
};

void documentRules(const MenuStateInputs& in, Marks& m) {
    m.set(414, in.lastCommand != 0);
    m.set(102, !(in.hasPath && !in.changed));
    m.set(105, in.documentWindows >= 2);
    m.set(106, in.documentWindows >= 2);
    m.set(200, in.hasUndo);
    m.set(1303, in.hasPageHistory);
    m.set(504, true, in.toolbox);
    m.set(519, true, in.brushes);
    m.set(521, true, in.paintTools);
    m.set(16000, true, in.colours);
    m.set(16004, true, in.palette);
    m.set(1304, true, in.sidebar);
    m.set(513, in.hasGuides, (in.fileFlags & 0x0010) != 0);
    m.set(505, true, (in.viewFlags & 0x40) != 0);
    m.set(506, true, (in.viewFlags & 0x80) != 0);
    m.set(502, true, (in.docFlags & 0x01) != 0);
    m.set(507, true, (in.fileFlags & 0x0100) != 0);
    m.set(130, true, (in.viewFlags & 0x01) != 0);
    m.set(1010, true, (in.viewFlags & 0x10) != 0);
    m.set(1011, true, (in.viewFlags & 0x20) != 0);
}

void pageRules(const MenuStateInputs& in, Marks& m) {
    bool pages = in.pageMode != 0 || in.sidebar;
    for (UINT id : {1301u, 1302u, 1306u, 1307u, 1308u})
        m.set(id, pages);
    m.set(120, true, in.pageMode == 0);
    m.set(121, true, in.pageMode == 1);
    m.set(122, in.bandLimitH == 1, in.pageMode == 2);
    int z = in.zoom / 3;
    for (std::size_t i = 0; i < kZoomSteps.size(); ++i)
        m.set(1000 + static_cast<UINT>(i), true, z == kZoomSteps[i]);
    m.set(1012, true, z == 100);
    m.set(112, in.pageNumber > 0);
    for (std::size_t i = 0; i < kGridSpacing.size(); ++i)
        m.set(601 + static_cast<UINT>(i), true, in.grid == kGridSpacing[i]);
}

void textRules(const MenuStateInputs& in, Marks& m) {
    m.range(1400, 1407, in.editing);
    m.range(1100, 1134, in.editing);
    m.range(220, 223, in.editing);
    m.range(406, 409, in.editing);
    m.set(411, in.editing);
    bool canSearch = in.editing && (in.hasSearchText || in.textSelected);
    for (UINT id : {401u, 402u, 403u, 405u})
        m.set(id, canSearch);
    m.set(224, in.editing && in.textSelected);
    m.set(205, in.textSelected);
    if (!in.editing || in.formatMixed) return;
    m.check(1101, in.bold);
    m.check(1102, in.italic);
    m.check(1109, in.superscript);
    m.check(1110, in.subscript);
    for (std::size_t bit = 0; bit < kDecorationCommands.size(); ++bit)
        m.check(kDecorationCommands[bit], (in.charBits >> bit) & 1);
    m.check(1116, in.wordsOnly);
    m.check(1117, in.noDescenderGaps);
    for (int a = 0; a < 4; ++a)
        m.check(1104 + static_cast<UINT>(a), in.alignment == a);
    for (int h = 1; h <= 3; ++h)
        m.check(1120 + static_cast<UINT>(h), in.hyphenation == h);
    for (int s = 0; s <= 4; ++s)
        m.check(1124 + static_cast<UINT>(s), in.lineSpacing == s);
    m.check(1118, in.showAll);
}

void selectionRules(const MenuStateInputs& in, Marks& m) {
    bool one = in.selectedCount == 1;
    bool exportable = one && (in.singleType == 405 || in.singleType == 409 || in.singleType == 3);
    m.set(415, in.textSelected || in.bitmapArea || exportable);
    bool cutCopy = in.textSelected || in.selectedCount > 0 || in.bitmapArea;
    m.set(201, cutCopy);
    m.set(202, cutCopy);
    m.set(204, cutCopy || in.editing);
    m.set(203, in.clipboardHasData);

    bool objects = in.tool != 400 && !isPaintTool(in.tool);
    int n = objects ? in.selectedCount : 0;
    for (UINT id : {212u, 213u, 250u, 251u, 114u, 230u})
        m.set(id, n >= 1);
    m.set(208, n >= 2);
    m.set(231, n >= 2);
    m.set(209, objects && in.selectedGroups > 0);
    m.set(210, n >= 1 && in.topLevelCount > 1);
    m.set(211, n >= 1 && in.topLevelCount > 1);
    bool single = n == 1;
    bool interacts = (in.singleFlagsB & 0x01) != 0;
    // The run-around marks show a single record's state; several count as neutral.
    m.set(253, n >= 1, !single || !interacts);
    m.set(252, n >= 1, single && interacts && (in.singleFlagsA & 0x08));
    m.set(255, n >= 1, single && interacts && !(in.singleFlagsA & 0x08));
    m.set(256, n >= 1);
    m.set(249, in.selectedCount > 0 || in.bitmapArea);
    m.range(1570, 1580, n >= 1); // our alignment submenu
    m.set(243, in.bitmapArea);
    m.set(248, in.bitmapArea);
}

void attributeRules(const MenuStateInputs& in, Marks& m) {
    for (std::size_t i = 0; i < kLineWidths.size(); ++i)
        m.set(1500 + static_cast<UINT>(i), true, in.lineWidth == kLineWidths[i]);
    for (UINT k = 0; k <= 10; ++k)
        m.set(1513 + k, true, in.lineKind == k);
    const bool last = in.lastSelectedType >= 0;
    const std::int16_t type = last ? in.lastSelectedType : in.singleType;
    const BYTE style = last ? in.lastSelectedStyle : in.singleStyle;
    BYTE fill = in.selectedCount >= 1 && takesFill(type) ? style : in.fillStyle;
    m.set(1551, true, fill == 0);
    for (UINT p = 1; p <= 6; ++p)
        m.set(1551 + p, true, (fill & 0x0F) == p);
    m.set(1558, true, (fill & 0xF0) == 0x20);
    m.set(1559, true, (fill & 0xF0) == 0x10);
}

void bitmapRules(const MenuStateInputs& in, Marks& m) {
    bool target = in.bitmapArea ||
                  (in.selectedCount == 1 && in.singleType == 409 && in.singleBitmapDepth != 0);
    // Filters need true-colour pixels.
    bool trueColour = target && in.singleBitmapDepth == 24;
    m.range(1801, 1806, target);
    m.set(1800, trueColour);
    m.range(1807, 1812, trueColour);
    m.range(1814, 1827, trueColour);
    m.range(230, 231, in.selectedCount > 0);
}

bool markedEnabled(const std::vector<MenuMark>& marks, UINT id, bool& checked, bool& found) {
    found = false;
    for (const MenuMark& m : marks)
        if (m.id == id) {
            found = true;
            checked = m.checked;
            return m.enabled;
        }
    return true;
}

void applyTo(HMENU menu, const std::vector<MenuMark>& marks, int depth) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && depth < 8; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            applyTo(sub, marks, depth + 1);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == 0xFFFFFFFFu) continue;
        bool checked = false;
        bool found = false;
        bool enabled = markedEnabled(marks, id, checked, found) && CommandAvailable(id);
        auto pos = static_cast<UINT>(i);
        EnableMenuItem(menu, pos, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        if (found) CheckMenuItem(menu, pos, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// The edited text box: whether one is being edited, whether text is selected in it, and
// whether the clipboard holds text to paste.
void editingInputs(MenuStateInputs& in) {
    HGLOBAL state = text::EditedText();
    if (!state) return;
    in.editing = true;
    LONG anchor = 0, end = 0;
    text::GetSelection(state, &anchor, &end);
    in.textSelected = anchor != end;
    in.clipboardHasData = in.clipboardHasData || IsClipboardFormatAvailable(CF_TEXT);
}

// The format of the edited box's selection: what the format items check.
void textFormatInputs(MenuStateInputs& in) {
    text::SelectionInfo info;
    HGLOBAL state = text::EditedText();
    if (!state || !text::GetSelectionInfo(state, info)) return;
    const text::CharStyle& s = info.style;
    in.formatMixed =
        info.mixed.styles && (info.mixed.face || info.mixed.size || info.mixed.weight ||
                              info.mixed.italic || info.mixed.decoration || info.mixed.colour);
    in.charBits = s.decoration;
    in.bold = s.font.lfWeight >= 600;
    in.italic = s.font.lfItalic != 0;
    in.superscript = (s.effects & text::kEffectSuperscript) != 0;
    in.subscript = (s.effects & text::kEffectSubscript) != 0;
    in.wordsOnly = (s.effects & text::kEffectWordsOnly) != 0;
    in.noDescenderGaps = (s.effects & text::kEffectNoGaps) != 0;
    in.alignment = text::ParagraphAlignment(s.paragraph);
    in.hyphenation = s.paragraph >> 4;
    in.lineSpacing = s.spacing;
    in.showAll = info.showAll;
}

// The font entry that shows the face and size of the edited selection (0 for none).
UINT checkedFontEntry() {
    text::SelectionInfo info;
    HGLOBAL state = text::EditedText();
    if (!state || !text::GetSelectionInfo(state, info)) return 0;
    return text::CheckFontEntries(info.style, info.mixed.face || info.mixed.size);
}

} // namespace

std::vector<MenuMark> DecideMenuState(const MenuStateInputs& in) {
    Marks m;
    documentRules(in, m);
    pageRules(in, m);
    textRules(in, m);
    selectionRules(in, m);
    attributeRules(in, m);
    bitmapRules(in, m);
    return m.take();
}

bool CommandAvailable(UINT id) {
    return std::any_of(std::begin(kAvailable), std::end(kAvailable),
                       [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

void ApplyMenuState(HMENU menu, const std::vector<MenuMark>& marks) {
    applyTo(menu, marks, 0);
}

MenuStateInputs GatherMenuStateInputs() {
    const DocumentRecord& d = Doc();
    MenuStateInputs in;
    in.lastCommand = d.lastCommand;
    in.hasPath = d.path[0] != '\0';
    in.changed = (d.docFlags & doc::kChanged) != 0;
    in.documentWindows = Shell().documentWindows;
    in.viewFlags = d.viewFlags;
    in.docFlags = d.docFlags;
    in.fileFlags = d.fileFlags;
    in.pageMode = d.pageMode;
    in.bandLimitH = d.bandLimits[0];
    in.zoom = d.zoomX;
    in.pageNumber = d.currentPage.number;
    in.grid = d.gridX;
    in.tool = d.tool;
    in.sidebar = (d.docFlags & doc::kSidebar) != 0;
    in.hasGuides = d.guides != 0;
    in.selectedCount = d.selectedCount;
    in.selectedGroups = d.selectedGroups;
    in.topLevelCount = d.topLevelCount;
    in.hasUndo = UndoAvailable();
    in.clipboardHasData = ClipboardHasPasteData();
    in.hasSearchText = !text::Searching().searchText.empty();
    if (d.selectedCount == 1 && d.lastSelected) {
        const BYTE* r = d.lastSelected;
        in.singleType = static_cast<std::int16_t>(r[obj::kType] | (r[obj::kType + 1] << 8));
        in.singleFlagsA = r[obj::kFlagsA];
        in.singleFlagsB = r[obj::kFlagsB];
        in.singleStyle = r[obj::kStyle];
        in.singleBitmapDepth = DibDepth(FindTargetPicture().picture);
    }
    if (d.selectedCount >= 1 && d.lastSelected) {
        in.lastSelectedType = obj::type(d.lastSelected);
        in.lastSelectedStyle = obj::style(d.lastSelected);
    }
    const DrawingAttributes& a = CurrentDrawingAttributes();
    in.lineWidth = a.lineWidth;
    in.lineKind = a.style;
    in.fillStyle = a.fillStyle;
    editingInputs(in);
    textFormatInputs(in);
    // Windows of other subsystems are found by their classes.
    in.toolbox = FindWindow("WC", nullptr) != 0;
    in.brushes = FindWindow("BR", nullptr) != 0;
    in.paintTools = FindWindow("MC", nullptr) != 0;
    in.colours = FindWindow("CC", nullptr) != 0;
    in.palette = FindWindow("PA", nullptr) != 0;
    return in;
}

void UpdateMenuState(HMENU menu) {
    if (!IsMenu(menu)) return;
    const UINT fontEntry = checkedFontEntry();
    text::SyncFontMenu(GetSubMenu(menu, mainmenu::kFontsPopup), fontEntry);
    std::vector<MenuMark> marks = DecideMenuState(GatherMenuStateInputs());
    for (MenuMark& m : marks)
        if (m.id >= text::kFirstFontEntry && m.id < text::kFirstFontEntry + text::kMaxFontEntries)
            m.checked = m.id == fontEntry;
    ApplyMenuState(menu, marks);
}
