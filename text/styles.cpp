// Character styles and box records in their stored form, and the style table of a state.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {

// Writes the stored form at fixed offsets, which UnpackCharStyle has to mirror. All
// kCharStyleBytes must be written, because SameStyle compares two such images built in
// uninitialised buffers.
void PackCharStyle(const CharStyle& s, BYTE out[kCharStyleBytes]) {
    out[0] = s.red;
    out[1] = s.green;
    out[2] = s.blue;
    out[3] = s.decoration;
    out[4] = s.effects;
    out[5] = s.paragraph;
    out[6] = s.spacing;
    PackLogFont(s.font, out + kCharStyleFontOffset);
}

CharStyle UnpackCharStyle(const BYTE in[kCharStyleBytes]) {
    CharStyle s;
    s.red = in[0];
    s.green = in[1];
    s.blue = in[2];
    s.decoration = in[3];
    s.effects = in[4];
    s.paragraph = in[5];
    s.spacing = in[6];
    s.font = UnpackLogFont(in + kCharStyleFontOffset);
    return s;
}

bool SameStyle(const CharStyle& a, const CharStyle& b) {
    BYTE pa[kCharStyleBytes];
    BYTE pb[kCharStyleBytes];
    PackCharStyle(a, pa);
    PackCharStyle(b, pb);
    return std::memcmp(pa, pb, kCharStyleBytes) == 0;
}

// The fields are packed without padding, so the 32-bit values sit at offsets 2 and 7. They go
// through the byte helpers instead of a struct copy, and UnpackBoxRecord reads the same offsets.
void PackBoxRecord(const TextBoxRecord& b, BYTE out[kTextBoxRecordBytes]) {
    bytes::putU16(out + 0, b.options);
    bytes::putI32(out + 2, b.prevBox);
    out[6] = b.cutAtBreak;
    bytes::putI32(out + 7, b.nextBox);
    std::memcpy(out + 11, b.reserved, sizeof b.reserved);
}

TextBoxRecord UnpackBoxRecord(const BYTE in[kTextBoxRecordBytes]) {
    TextBoxRecord b;
    b.options = bytes::getU16(in + 0);
    b.prevBox = bytes::getI32(in + 2);
    b.cutAtBreak = in[6];
    b.nextBox = bytes::getI32(in + 7);
    std::memcpy(b.reserved, in + 11, sizeof b.reserved);
    return b;
}

void SanitiseStyle(CharStyle& s) {
    // A face name that fills the whole array would otherwise have no terminator.
    s.font.lfFaceName[LF_FACESIZE - 1] = 0;
    // Zero and negative heights both become 1.
    if (s.font.lfHeight < 1) s.font.lfHeight = 1;
    if (s.spacing > kMaxSpacing) s.spacing = kMaxSpacing;
    // An unknown alignment is reset to 0 in the low four bits; the upper four bits of the byte are
    // kept.
    if (ParagraphAlignment(s.paragraph) > kAlignJustify)
        s.paragraph = static_cast<BYTE>(s.paragraph & 0xF0);
    switch (s.decoration) {
    case kDecorNone:
    case kDecorUnderline:
    case kDecorBoldUnderline:
    case kDecorThinLine:
    case kDecorDoubleUnderline:
    case kDecorStrikeOut:
    case kDecorOverline:
    case kDecorRelief:
    case kDecorOutline:
        break;
    default:
        s.decoration = kDecorNone;
    }
    // Only 0 and FW_BOLD remain as weights: 600 becomes FW_BOLD, 599 and 400 become 0.
    if (s.font.lfWeight != 0 && s.font.lfWeight != FW_BOLD)
        s.font.lfWeight = s.font.lfWeight >= 600 ? FW_BOLD : 0;
    if (s.font.lfItalic > 1) s.font.lfItalic = 1;
    s.font.lfEscapement = 0;
    // This field holds the width mode here and not an angle; any value other than the kerning mode
    // falls back to the plain width mode.
    if (s.font.lfOrientation != kWidthModeKerning) s.font.lfOrientation = kWidthModeWidth;
    if (s.font.lfWidth < 0) s.font.lfWidth = 0;
}

// Built on the first call, which already needs the measuring context for the height. The reference
// gives access to the one shared format, so a change affects new boxes and also what StyleAt
// returns for a bad index.
CharStyle& CurrentCharFormat() {
    static CharStyle format = [] {
        CharStyle s;
        s.font.lfHeight = static_cast<std::int16_t>(HeightFromPoints(12));
        s.font.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
        std::strncpy(s.font.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
        return s;
    }();
    return format;
}

namespace {

// The points-to-height factor per point and pixel per inch.
constexpr double kHeightFactor = 0.91 / 72.0;

// Rounds the magnitude and puts the sign back: 2.5 gives 2, 2.51 gives 3 and -2.5 gives -2.
int roundHalfToZero(double v) {
    double a = std::fabs(v);
    double f = std::floor(a);
    int r = static_cast<int>(a - f > 0.5 ? f + 1 : f);
    return v < 0 ? -r : r;
}

int pixelsPerInch() {
    return GetDeviceCaps(MeasuringContext(), LOGPIXELSY);
}

} // namespace

// At 96 pixels per inch 12 points give 96 * 12 * 0.91 / 72 = 14.56, so 15. PointsFromHeight turns
// 15 into 12.36 and rounds that to 12, so the size survives the round trip.
int HeightFromPoints(double points) {
    return roundHalfToZero(pixelsPerInch() * points * kHeightFactor);
}

double PointsFromHeight(int height) {
    return roundHalfToZero(height / (pixelsPerInch() * kHeightFactor));
}

// ---- Style table of the active state ---------------------------------------------------------

namespace {

// The pointer leads into the table block itself and must not be kept across a call that adds or
// removes styles.
BYTE* styleItem(int index) {
    TextState& t = ActiveText();
    if (index < 0 || index > t.styleMax || t.styles == 0) return nullptr;
    return ChainAt(t.styles, index);
}

} // namespace

int StyleCount() {
    return ActiveText().styleMax + 1;
}

CharStyle StyleAt(int index) {
    const BYTE* item = styleItem(index);
    if (!item) return CurrentCharFormat();
    return UnpackCharStyle(item);
}

// `position` may equal the text length, as the attributes have one word past the last character.
// With styleMax 2, a word of 9 at position 7, a CR at 6 and style 1 at 5, the result is 1, which
// is also stored at 7. If no valid style precedes, the result is 0.
int StyleIndexAt(LONG position) {
    TextState& t = ActiveText();
    if (!t.attrPtr || position < 0 || position > t.length) return 0;
    WORD w = t.attrPtr[position];
    if (static_cast<int>(w) <= t.styleMax) return w;
    // An invalid index takes the style of the run before it.
    WORD repaired = 0;
    for (LONG p = position - 1; p >= 0; --p) {
        if (t.charPtr[p] == kCR) continue;
        if (static_cast<int>(t.attrPtr[p]) <= t.styleMax) {
            repaired = t.attrPtr[p];
            break;
        }
    }
    // The word at a CR is left alone, since it is not a style index.
    if (t.charPtr[position] != kCR) t.attrPtr[position] = repaired;
    return repaired;
}

// Only the style bytes are compared; the rest of an item holds font handles, which differ between
// otherwise equal styles. A new item starts with both handles 0, meaning that no font has been
// made. An index is the item's place in the chain, so appending leaves existing indexes valid.
int FindOrAddStyle(const CharStyle& style) {
    TextState& t = ActiveText();
    BYTE packed[kStyleItemBytes] = {};
    PackCharStyle(style, packed);
    int index = 0;
    for (BYTE* item = t.styles ? ChainFirst(t.styles) : nullptr; item; item = ChainNext(item)) {
        if (std::memcmp(item, packed, kCharStyleBytes) == 0) return index;
        ++index;
    }
    if (!ChainAppend(t.styles, packed, kStyleItemBytes)) return -1;
    t.styleMax = static_cast<std::int16_t>(index);
    return index;
}

namespace {

void deleteFontsOf(BYTE* item) {
    for (int offset : {kStyleDisplayFontOffset, kStyleMeasureFontOffset}) {
        HFONT f = bytes::getU16(item + offset);
        if (f) DeleteObject(f);
        // A cleared slot keeps a later pass from deleting the same font twice.
        bytes::putU16(item + offset, 0);
    }
}

} // namespace

void DeleteStyleFonts() {
    TextState& t = ActiveText();
    // Must come before the deletions, because GDI does not delete a font that is still selected
    // into a device context.
    ReleaseMeasuringFont();
    for (BYTE* item = t.styles ? ChainFirst(t.styles) : nullptr; item; item = ChainNext(item))
        deleteFontsOf(item);
    t.line.selectedStyle = -1;
}

void DropStyleTable() {
    TextState& t = ActiveText();
    // The font handles live in the table's items, so the fonts must go before the block does.
    DeleteStyleFonts();
    FreeBlock(t.styles);
    t.styleMax = -1;
}

// Works in three passes: mark the styles in use, drop the others while recording new indexes, then
// rewrite the characters. If style 1 of styles 0 to 3 is unused, 2 becomes 1, 3 becomes 2 and
// styleMax ends as 2. The chain must hold exactly styleMax + 1 items, since `used` and `remap` are
// sized from it. `state` stays active afterwards.
void CompactStyles(HGLOBAL state) {
    ActivateText(state);
    TextState& t = ActiveText();
    if (!t.attrPtr) return;
    ReleaseMeasuringFont();
    t.line.selectedStyle = -1;
    int count = t.styleMax + 1;
    std::vector<bool> used(static_cast<std::size_t>(count > 0 ? count : 0), false);
    for (LONG p = 0; p < t.length; ++p) {
        if (t.charPtr[p] == kCR) continue;
        // StyleIndexAt also repairs invalid words, so the rewriting pass below finds valid old
        // indexes.
        int s = StyleIndexAt(p);
        if (s < count) used[static_cast<std::size_t>(s)] = true;
    }
    // New index of every old one; unused styles are removed with their fonts.
    std::vector<WORD> remap(used.size(), 0);
    WORD next = 0;
    int index = 0;
    // `index` counts old items, kept or removed, while `next` counts only the kept ones.
    for (BYTE* item = t.styles ? ChainFirst(t.styles) : nullptr; item; ++index) {
        if (used[static_cast<std::size_t>(index)]) {
            remap[static_cast<std::size_t>(index)] = next++;
            item = ChainNext(item);
            continue;
        }
        deleteFontsOf(item);
        item = ChainRemove(t.styles, item);
    }
    t.styleMax = static_cast<std::int16_t>(next - 1);
    if (next > 0) {
        for (LONG p = 0; p < t.length; ++p) {
            if (t.charPtr[p] == kCR) continue;
            WORD w = t.attrPtr[p];
            t.attrPtr[p] = w < remap.size() ? remap[w] : 0;
        }
        // The word past the last character is renumbered too, because StyleIndexAt accepts that
        // position.
        t.attrPtr[t.length] = t.length > 0 ? t.attrPtr[t.length - 1] : 0;
        InvalidateLayoutCache();
        return;
    }
    // The table became empty: it gets the pending style or the current format.
    FreeBlock(t.styles);
    CharStyle s = PendingStyleValid(t.pendingStyle) ? t.pendingStyle : CurrentCharFormat();
    // The style becomes index 0 of the new table, which is why the words below are set to 0.
    FindOrAddStyle(s);
    for (LONG p = 0; p <= t.length; ++p)
        if (p == t.length || t.charPtr[p] != kCR) t.attrPtr[p] = 0;
    InvalidateLayoutCache();
}

} // namespace text
