// The text of a box: character style, box record, run list items and the text state that one
// box at a time has active in the working copy.
//
// Geometry inside a box is in text units (1/3 mm), which are the logical units of the
// measuring context; d document units are d * 0.03 text units.
#pragma once

#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/kernel/wintypes.h"
#include "text/line_segment.h"

namespace text {

// ---- Character style (57 stored bytes) ---------------------------------------------------------
constexpr int kCharStyleBytes = 57;
constexpr int kCharStyleFontOffset = 7;

// decoration: exactly one of these
constexpr BYTE kDecorNone = 0;
constexpr BYTE kDecorUnderline = 1;
constexpr BYTE kDecorBoldUnderline = 2;
constexpr BYTE kDecorThinLine = 4;
constexpr BYTE kDecorDoubleUnderline = 8;
constexpr BYTE kDecorStrikeOut = 16;
constexpr BYTE kDecorOverline = 32;
constexpr BYTE kDecorRelief = 64;
constexpr BYTE kDecorOutline = 128;

// effects
constexpr BYTE kEffectWordsOnly = 0x01; // no decoration under blanks and control characters
constexpr BYTE kEffectNoGaps = 0x02;    // no gaps for descenders in the decoration
constexpr BYTE kEffectSuperscript = 0x08;
constexpr BYTE kEffectSubscript = 0x10;
constexpr BYTE kEffectDecorRed = 0x20; // decoration colour components of 128 each
constexpr BYTE kEffectDecorGreen = 0x40;
constexpr BYTE kEffectDecorBlue = 0x80;

// paragraph: low nibble alignment, high nibble hyphenation (any non-zero value hyphenates)
constexpr BYTE kAlignLeft = 0;
constexpr BYTE kAlignRight = 1;
constexpr BYTE kAlignCentre = 2;
constexpr BYTE kAlignJustify = 3;
inline BYTE ParagraphAlignment(BYTE paragraph) {
    return paragraph & 0x0F;
}
inline bool ParagraphHyphenates(BYTE paragraph) {
    return (paragraph >> 4) != 0;
}

constexpr BYTE kMaxSpacing = 4; // line height = font height * (4 + spacing) / 4

// lfOrientation of a style's font is a mode flag
constexpr std::int16_t kWidthModeKerning = 1; // width for measuring only
constexpr std::int16_t kWidthModeWidth = 0;   // width for measuring and drawing

struct CharStyle {
    BYTE red = 0;
    BYTE green = 0;
    BYTE blue = 0;
    BYTE decoration = 0;
    BYTE effects = 0;
    BYTE paragraph = 0;
    BYTE spacing = 0;
    LOGFONT font{}; // lfHeight: cell height in text units; lfWidth 0 = natural width
};

void PackCharStyle(const CharStyle& style, BYTE out[kCharStyleBytes]);
CharStyle UnpackCharStyle(const BYTE in[kCharStyleBytes]);
bool SameStyle(const CharStyle& a, const CharStyle& b); // all 57 stored bytes equal
// A pending style is valid while the low byte of its lfHeight is non-zero.
inline bool PendingStyleValid(const CharStyle& s) {
    return (s.font.lfHeight & 0xFF) != 0;
}

// ---- Style table items (57 stored bytes + 10 run-time bytes) ---------------------------------
constexpr int kStyleItemBytes = 67;
constexpr int kStyleMarkOffset = 57;        // bit 0: used (compaction)
constexpr int kStyleFlagOffset = 58;        // bit 0: TrueType display font
constexpr int kStyleAscentOffset = 59;      // 16 bits, text units
constexpr int kStyleCellOffset = 61;        // 16 bits, text units
constexpr int kStyleDisplayFontOffset = 63; // 16-bit handle, 0 = not yet created
constexpr int kStyleMeasureFontOffset = 65; // 16-bit handle, 0 = not yet created

// ---- Box record (19 stored bytes) ------------------------------------------------------------
constexpr int kTextBoxRecordBytes = 19;

constexpr WORD kBoxWriteProtected = 0x0001;
constexpr WORD kBoxOnPath = 0x0004;
constexpr WORD kBoxPopup111 = 0x0010;
constexpr WORD kBoxFixedLineCount = 0x0020;
constexpr WORD kBoxShowAll = 0x0040;
constexpr WORD kBoxNotSelectable = 0x0080;
constexpr WORD kBoxContinuousCursor = 0x0100; // run-time
constexpr WORD kBoxFixedHeight = 0x0200;
constexpr WORD kBoxHeightFollows = 0x0400;
constexpr WORD kBoxOverflows = 0x0800;
constexpr WORD kBoxIncremental = 0x1000; // run-time
constexpr WORD kBoxNoRunAround = 0x2000;
constexpr WORD kBoxLayoutDone = 0x4000; // run-time
constexpr WORD kBoxPainting = 0x8000;   // run-time

struct TextBoxRecord {
    WORD options = 0;
    std::int32_t prevBox = 0; // id of the preceding box of the flow chain
    BYTE cutAtBreak = 0;      // 13 when a paragraph break flowed on to the next box
    std::int32_t nextBox = 0; // id of the following box
    BYTE reserved[8] = {};    // kept as found
};

void PackBoxRecord(const TextBoxRecord& box, BYTE out[kTextBoxRecordBytes]);
TextBoxRecord UnpackBoxRecord(const BYTE in[kTextBoxRecordBytes]);

// ---- Tab stops (box-wide, ascending, a 0 entry ends the table) -------------------------------
constexpr int kTabStops = 20;
enum TabAlign : int { kTabLeft = 0, kTabCentre = 1, kTabRight = 2, kTabDecimal = 3 };
inline int TabPosition(WORD tab) {
    return tab & 0x0FFF;
}
inline int TabLeader(WORD tab) {
    return (tab >> 12) & 3;
}
inline int TabAlignment(WORD tab) {
    return (tab >> 14) & 3;
}
inline WORD MakeTab(int position, int leader, int align) {
    return static_cast<WORD>((position & 0x0FFF) | ((leader & 3) << 12) | ((align & 3) << 14));
}

// ---- Run list (chain; also the clipboard format "DcoA") --------------------------------------
constexpr int kRunItemBytes = 61; // signed 32-bit count, then the 57-byte style
constexpr int kIndentItemBytes = 2;
constexpr int kTabsItemBytes = 40;

// ---- Text state ------------------------------------------------------------------------------
constexpr DWORD kTextStateBlockBytes = 308;
constexpr std::int32_t kOverflowUnknown = 0x7FFFFFFF;

struct CaretPoint {
    std::int32_t x = 0; // display pixels relative to the box
    std::int32_t y = 0;
    std::int32_t height = 0;
};

// The fields of one text state. The block of a state holds an image of this record; the
// active state's fields live in the working copy (ActiveText()). Addresses in it are valid
// only while the state is active and its buffers are not resized.
struct TextState {
    HGLOBAL self = 0;
    HWND window = 0;         // the document view that shows the box
    std::int16_t angle = 0;  // rotation of the box, tenths of a degree
    HGLOBAL chars = 0;       // ANSI characters and a terminating zero
    HGLOBAL attrs = 0;       // one 16-bit word per position, the terminating one included
    HGLOBAL styles = 0;      // style table chain of 67-byte items
    std::int32_t length = 0; // characters, CR and LF counted
    RECT screenBox{};        // the box in view-window pixels
    std::int16_t firstIndent = 0;
    WORD tabs[kTabStops] = {};
    WORD scaleX = 100; // zoom value / 3
    WORD scaleY = 100;
    std::int32_t selStart = 0; // anchor
    std::int32_t selEnd = 0;   // moving end
    std::int32_t widthTU = 0;
    std::int32_t heightTU = 0;
    std::int32_t overflowY = kOverflowUnknown; // top of the first paragraph that does not fit
    CharStyle pendingStyle{}; // the style the next typed text takes (see PendingStyleValid)
    std::int32_t hitPos = 0;
    std::int32_t caretPara = 0;
    std::int32_t caretColumn = 0;
    BYTE* charPtr = nullptr; // locked addresses
    WORD* attrPtr = nullptr;
    BYTE* stylePtr = nullptr;
    std::int16_t styleMax = -1; // styles in the table - 1
    // Paragraph cursor
    std::int32_t paraIndex = 0;
    std::int32_t paraStart = 0;
    std::int32_t paraLength = 0; // characters before its CR or the terminating zero
    std::int32_t paraTop = 0;
    WORD paraHeight = 0;
    LineState line;        // includes the line's paragraph byte and spacing
    CaretPoint caretStart; // for selStart
    CaretPoint caretEnd;   // for selEnd
    CaretPoint caretHit;   // for hitPos
    std::int32_t lastEdit = 0;
    TextBoxRecord box;
    WORD extentFactor = 128; // 128 = 1.0
};

// The working copy of the active text state.
TextState& ActiveText();

// Characters
constexpr BYTE kCR = 13;
constexpr BYTE kLF = 10;
constexpr BYTE kCtrlZ = 26;

} // namespace text
