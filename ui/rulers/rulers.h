// The rulers of a page view: a horizontal ruler along the top, a vertical one along the left, the
// paragraph ruler as the lower half of the horizontal one, and the 16 x 16 corner box where they
// cross. The corner box is the view's ruler window: the view sends every ruler message to it.
// The state the four windows share lives under the view's window property "ls".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "platform/user/window.h"

namespace rulermsg {
// To the ruler window (the corner box).
constexpr UINT kSetUnitText = 1124;  // lParam: the unit abbreviation
constexpr UINT kSetZeroPoint = 1125; // lParam: view point (x low, y high)
constexpr UINT kSetScaleX = 1126;    // lParam: address of a double, pixels per unit along x
constexpr UINT kSetScaleY = 1127;
constexpr UINT kShow = 1128;       // wParam: non-zero shows, 0 hides
constexpr UINT kMoveMarks = 1129;  // lParam: view point
constexpr UINT kShownRulers = 1131; // answer: 1 horizontal + 2 vertical + 4 paragraph
constexpr UINT kParagraphData = 1132; // lParam: address of ParagraphRulerData (both ways)
constexpr UINT kGetZeroPoint = 1133;  // lParam: address of a POINT (view coordinates)
constexpr UINT kScrolled = 1134;      // lParam: dx low, dy high
// From the rulers to the view.
constexpr UINT kPopup = 1135;    // wParam: button message; lParam: corner top-left on the screen
constexpr UINT kAddGuide = 1136; // posted; wParam 1 horizontal ruler, 0 vertical; lParam: view point
} // namespace rulermsg

namespace rulerflag {
constexpr int kHorizontal = 1;
constexpr int kVertical = 2;
constexpr int kParagraph = 4;
} // namespace rulerflag

// Tab words: bits 0-11 the position, bits 12-13 the leader, bits 14-15 the alignment.
namespace tabword {
constexpr WORD kPositionMask = 0x0FFF;
constexpr int kLeaderShift = 12;
constexpr int kAlignShift = 14;
constexpr WORD kLeft = 0, kCentred = 1, kRight = 2, kDecimal = 3;
inline WORD make(int position, int align, int leader) {
    return static_cast<WORD>((position & kPositionMask) | ((leader & 3) << kLeaderShift) |
                             ((align & 3) << kAlignShift));
}
inline int position(WORD w) { return w & kPositionMask; }
inline int leader(WORD w) { return (w >> kLeaderShift) & 3; }
inline int align(WORD w) { return (w >> kAlignShift) & 3; }
} // namespace tabword

constexpr int kMaxRulerTabs = 20;

// The edges, indent and tabs of the edited box in ruler pixels; also the body of message 1132.
struct ParagraphRulerData {
    std::int16_t leftX = 0;
    std::int16_t rightX = 0;
    std::int16_t indentX = 0;
    WORD defaultTab = 0; // pixels between default tab positions; 0 shows none
    WORD tabCount = 0;
    std::array<WORD, kMaxRulerTabs> rulerTabs{}; // positions relative to leftX
};
static_assert(sizeof(ParagraphRulerData) == 50);

// The state shared by the rulers of one view. Positions are ruler coordinates: view client
// coordinates + 20, since both rulers start 20 pixels before the view's edge.
struct RulerSet {
    HWND owner = 0;
    std::int16_t markX = 0;
    std::int16_t markY = 0;
    HWND horzRuler = 0;
    HWND vertRuler = 0;
    HWND corner = 0;
    WORD paragraphShown = 0;
    std::int16_t zeroX = 36;
    std::int16_t zeroY = 36;
    std::int16_t vertX = 0;
    std::int16_t horzY = 0;
    std::array<char, 8> unitText{};
    double tenthX = 3.0; // pixels per tenth of a measuring unit
    double tenthY = 3.0;
    ParagraphRulerData paragraph;
};
constexpr DWORD kRulerSetSize = 96;
constexpr int kRulerOffset = 20;      // ruler coordinate = view coordinate + 20
constexpr int kRulerThickness = 16;   // of each ruler; the paragraph ruler adds another 16
constexpr std::int16_t kMarkHidden = -80;

// The stored 96 bytes and back.
void PackRulerSet(const RulerSet& set, BYTE* out);
RulerSet UnpackRulerSet(const BYTE* in);
// The view's ruler set; false when it has none.
bool ReadRulerSet(HWND view, RulerSet* set);
void StoreRulerSet(const RulerSet& set);

// Switches rulers on and off (rulerflag bits); returns the corner box, or 0 when no ruler
// remains (the set is then gone with the corner box).
HWND ToggleRulers(HWND view, int flags);
// Places the corner box and the rulers after vertX / horzY, kept inside the view.
void LayoutRulers(HWND view, bool repaint);

// ---- the scale --------------------------------------------------------------------------------
struct RulerTick {
    int at = 0;     // ruler coordinate along the ruler
    int length = 0; // 2, 4 or 7 pixels
    std::string label; // for every tenth tick, else empty
};
// The ticks of a ruler `length` pixels long with `tenth` pixels per tenth of a unit and the zero
// point at `zero`; the zero label carries " " + unit when unit is not null.
std::vector<RulerTick> RulerTicks(double tenth, int zero, int length, const char* unit);
// A label value: a whole number when it is one, else two decimals without trailing zeros.
std::string RulerLabel(float value);

// ---- the paragraph ruler ----------------------------------------------------------------------
// What the text engine reports about the box being edited, in view pixels and text units.
struct EditedParagraph {
    RECT screenBox{};          // the box on the screen (view coordinates)
    LONG firstIndent = 0;      // text units
    std::vector<WORD> tabs;    // tab words with positions in text units
    bool onPathOrRotated = false;
};
// The ruler data for the edited box at the current zoom (all zero without a box).
ParagraphRulerData ParagraphRulerFor(const EditedParagraph* box, WORD zoomX);
// Sends the edited box's data to the view's ruler window (the view's answer to 2028 / 2029).
void UpdateParagraphRuler(HWND view, const EditedParagraph* box);

// What the paragraph ruler's changes are applied to: the text engine fills this in. Tabs are
// tab words with positions in text units, ending at the first 0.
struct ParagraphRulerTarget {
    // The box of this view being edited; false when none.
    bool (*editedParagraph)(HWND view, EditedParagraph* out) = nullptr;
    // Writes tabs and first-line indent into the text being edited in this view; false when no
    // box of the view is being edited.
    bool (*writeTabsAndIndent)(HWND view, const std::vector<WORD>& tabs, LONG firstIndent) =
        nullptr;
    // Re-lays out the edited text after a change of tabs or indent.
    void (*reformat)(HWND view) = nullptr;
    // The edited box's record edges in document units; false when its record cannot be found.
    bool (*boxEdges)(HWND view, LONG* left, LONG* right) = nullptr;
    // Gives the edited box new left and right edges, keeping top and bottom.
    void (*setBoxEdges)(HWND view, LONG left, LONG right) = nullptr;
};
void SetParagraphRulerTarget(const ParagraphRulerTarget& target);
bool EditedParagraphOfView(HWND view, EditedParagraph* out);
// The view's answer to 1132 from the ruler.
void ApplyParagraphRuler(HWND view, const ParagraphRulerData& data);

// Sorts the tabs, drops those within 6 px of the left edge and cuts the list at the first one
// beyond the right edge - 6; the list then ends with a 0 word.
void NormaliseRulerTabs(ParagraphRulerData& data);

// Window procedures (registered with the classes "SkhClass", "SkvClass", "SkmClass").
LRESULT CALLBACK SKHPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SKVPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SKMPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
