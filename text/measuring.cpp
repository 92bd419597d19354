// The fonts of the styles and measuring in the measuring context.
#include <algorithm>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {
namespace {

HFONT g_replacedFont = 0; // what the measuring context had before layout selected a style
// True from the first font selection of a layout until ReleaseMeasuringFont, so that selecting
// further styles cannot overwrite the remembered original with one of the styles' own fonts.
bool g_fontSaved = false;
int g_fontAscent = 0;
int g_fontCell = 0;

// Valid indices run from 0 to styleMax inclusive. Null for another index or a missing style table,
// which the callers pass on as "no font".
BYTE* styleItem(int index) {
    TextState& t = ActiveText();
    if (index < 0 || index > t.styleMax || !t.styles) return nullptr;
    return ChainAt(t.styles, index);
}

bool onPathOrRotated() {
    const TextState& t = ActiveText();
    return t.angle != 0 || (t.box.options & kBoxOnPath) != 0;
}

// Builds both fonts of a style and stores their handles, the unscaled ascent and cell height and
// the TrueType flag in the packed item. The measuring font keeps the style's own size, so line
// breaks do not depend on the zoom.
void createFonts(BYTE* item) {
    TextState& t = ActiveText();
    CharStyle style = UnpackCharStyle(item);
    LOGFONT lf = style.font;
    lf.lfEscapement = 0;
    HFONT measure = CreateFontIndirect(&lf);
    HDC mc = MeasuringContext();
    // Each font is selected just long enough to read its metrics; the previous one goes back at
    // once, so a font is no longer in use if it has to be deleted below.
    HGDIOBJ old = SelectObject(mc, measure);
    TEXTMETRIC tm{};
    GetTextMetrics(mc, &tm);
    SelectObject(mc, old);
    int cell = tm.tmHeight;
    bytes::putU16(item + kStyleAscentOffset, static_cast<WORD>(tm.tmAscent));
    bytes::putU16(item + kStyleCellOffset, static_cast<WORD>(cell));
    // The display font is the same font at the display scale, turned with the box.
    lf.lfEscapement = t.angle;
    lf.lfHeight = static_cast<std::int16_t>(style.font.lfHeight * t.scaleY / 100);
    // A small size can scale to 0 (height 12 at scaleY 5 gives 60 / 100 = 0), and GDI takes height
    // 0 as a request for its default size.
    if (lf.lfHeight == 0) lf.lfHeight = 1;
    if (style.font.lfOrientation == kWidthModeKerning)
        lf.lfWidth = 0;
    else
        lf.lfWidth = static_cast<std::int16_t>(style.font.lfWidth * t.scaleX / 100);
    HFONT display = CreateFontIndirect(&lf);
    old = SelectObject(mc, display);
    TEXTMETRIC dm{};
    GetTextMetrics(mc, &dm);
    SelectObject(mc, old);
    bool trueType = (dm.tmPitchAndFamily & TMPF_TRUETYPE) || (dm.tmPitchAndFamily & 0x0F) == 0x0B;
    int scaledCell = cell * t.scaleY / 100;
    // A font that is not TrueType is replaced if the box is rotated or on a path, or if it comes
    // out too tall: a cell of 16 at scaleY 50 leaves 8 pixels, so an ascent of 10 leads to a
    // replacement with height 10.
    if (!trueType && (onPathOrRotated() || dm.tmAscent > scaledCell)) {
        DeleteObject(display);
        LOGFONT tr{};
        tr.lfHeight = static_cast<std::int16_t>(scaledCell + 2);
        tr.lfEscapement = t.angle;
        std::strncpy(tr.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
        display = CreateFontIndirect(&tr);
    }
    // Describes the font asked for, not the replacement: a replaced font keeps flag 0 and is
    // therefore measured with factor 128.
    item[kStyleFlagOffset] = trueType ? 1 : 0;
    bytes::putU16(item + kStyleDisplayFontOffset, display);
    bytes::putU16(item + kStyleMeasureFontOffset, measure);
}

// A measuring handle of 0 marks a style without fonts, so they are created at first use.
BYTE* readyItem(int index) {
    BYTE* item = styleItem(index);
    if (item && bytes::getU16(item + kStyleMeasureFontOffset) == 0) createFonts(item);
    return item;
}

} // namespace

namespace {
HDC g_measuringContext = 0;
} // namespace

HDC MeasuringContext() {
    if (!g_measuringContext) g_measuringContext = GetDC(0);
    return g_measuringContext;
}

void ReleaseMeasuringContext() {
    if (g_measuringContext) ReleaseDC(0, g_measuringContext);
    g_measuringContext = 0;
}

// Only the listed positive heights are corrected; a negative height reaches the default.
WORD ExtentFactorFor(bool trueType, int lfHeight) {
    if (!trueType) return 128;
    switch (lfHeight) {
    case 7:
        return 153;
    case 9:
    case 12:
        return 152;
    case 13:
        return 149;
    case 14:
    case 15:
        return 143;
    case 18:
        return 129;
    default:
        return 128;
    }
}

HFONT StyleMeasureFont(int index) {
    BYTE* item = readyItem(index);
    return item ? bytes::getU16(item + kStyleMeasureFontOffset) : 0;
}

HFONT StyleDisplayFont(int index) {
    BYTE* item = readyItem(index);
    return item ? bytes::getU16(item + kStyleDisplayFontOffset) : 0;
}

void SelectStyleFont(LONG position) {
    TextState& t = ActiveText();
    LONG p = position;
    // A carriage return takes the style of the character after it.
    if (p < t.length && t.charPtr[p] == kCR) ++p;
    int index = StyleIndexAt(p);
    BYTE* item = readyItem(index);
    if (!item) return;
    CharStyle style = UnpackCharStyle(item);
    bool trueType = (item[kStyleFlagOffset] & 1) != 0;
    t.extentFactor = ExtentFactorFor(trueType, style.font.lfHeight);
    HGDIOBJ old = SelectObject(MeasuringContext(), bytes::getU16(item + kStyleMeasureFontOffset));
    // Only the first selection since the last release sees the foreign font.
    if (!g_fontSaved) {
        g_replacedFont = old;
        g_fontSaved = true;
    }
    g_fontAscent = bytes::getU16(item + kStyleAscentOffset);
    g_fontCell = bytes::getU16(item + kStyleCellOffset);
    t.line.selectedStyle = static_cast<std::int16_t>(index);
    // Paragraph byte and spacing come from the first character alone; later style changes in the
    // paragraph leave them as they are.
    if (position == t.paraStart) {
        t.line.paragraph = style.paragraph;
        t.line.spacing = std::min<BYTE>(style.spacing, kMaxSpacing);
        if ((t.box.options & kBoxOnPath) && t.paraIndex == 0)
            t.line.paragraph = static_cast<BYTE>(t.line.paragraph & 0xF0);
    }
}

int SelectedFontAscent() {
    return g_fontAscent;
}

int SelectedFontCell() {
    return g_fontCell;
}

void ReleaseMeasuringFont() {
    if (g_fontSaved) SelectObject(MeasuringContext(), g_replacedFont);
    g_fontSaved = false;
    // Forgetting the style makes it plain that none of the fonts is selected any more.
    ActiveText().line.selectedStyle = -1;
}

int MeasureText(const char* text, int count) {
    if (count <= 0) return 0;
    SIZE size{0, 0};
    GetTextExtentPoint(MeasuringContext(), text, count, &size);
    // Text 100 units wide with factor 153 gives 15300 / 128 = 119.
    return static_cast<int>(static_cast<std::int32_t>(size.cx) * ActiveText().extentFactor / 128);
}

} // namespace text
