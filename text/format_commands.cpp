// The format commands: each changes fields of the selection's style and says which apply.
#include "text/format_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "text/editing.h"
#include "text/fonts_menu.h"
#include "text/layout.h"
#include "text/selection_info.h"
#include "text/storage.h"
#include "view/status.h"
#include "view/undo.h"

namespace text {

namespace {

// Carries out a format command on a SelectionInfo record. FormatCommandOn has GetSelectionInfo
// fill it, `change` picks the helper that alters fields of its style, and ApplyFormatChange then
// gets style and apply flags together. A helper therefore has to set the flag that belongs to the
// field it alters. When `change` returns false, as after a cancelled dialog or a refused height
// step, the text is neither touched nor marked as changed. FormatCommand does the same for the
// edited box and stores the undo state first.
constexpr UINT kTextPointsStatus = 118; // "Text: %i Pt"
constexpr UINT kKerningStatus = 119;    // "Kerning: %i Pt"
constexpr UINT kWiderStatus = 120;      // "Breiter: %i Pt"
constexpr int kSmallestHeight = 4;
constexpr int kLargestHeight = 120;
constexpr int kNarrowestWidth = 3;
constexpr UINT kBeepDefault = 0xFFFFFFFFu;
constexpr int kBoldFrom = 600; // styles stored as bold
constexpr BYTE kEffectDecorColours = kEffectDecorRed | kEffectDecorGreen | kEffectDecorBlue;

// The index in this table is the bit number of the decoration: 1108 gives 1, 1111 gives 2 and
// 1130, the eighth entry, gives 128. Reordering entries would change what the stored styles mean,
// and a ninth would no longer fit a BYTE.
constexpr UINT kDecorationCommands[] = {
    formatcmd::kUnderline, formatcmd::kBoldUnderline, 1112, 1113, 1114, 1115,
    formatcmd::kRelief,    formatcmd::kOutline};

int points(int height) {
    return static_cast<int>(PointsFromHeight(height));
}

// Face, height, alignment and spacing keep their values. The size flag is set because the width
// goes back to 0, the natural width.
void normal(SelectionInfo& info) {
    CharStyle& s = info.style;
    s.font.lfWeight = 0;
    s.font.lfItalic = 0;
    s.decoration = 0;
    s.effects = 0;
    s.font.lfWidth = 0;
    s.red = s.green = s.blue = 0;
    info.apply.colour = info.apply.size = info.apply.weight = info.apply.italic = true;
    info.apply.decoration = true;
}

void toggleDecoration(SelectionInfo& info, BYTE bit) {
    CharStyle& s = info.style;
    // A style holds one decoration at a time, so a different one is replaced, not combined: 2 with
    // bit 1 becomes 1, and 1 with bit 1 becomes none.
    s.decoration = s.decoration == bit ? kDecorNone : bit;
    info.apply.decoration = true;
}

// Super- and subscript exclude each other; words-only and no-gaps stand alone.
void toggleEffect(SelectionInfo& info, BYTE bit, BYTE excluded) {
    CharStyle& s = info.style;
    if (s.effects & bit) {
        s.effects = static_cast<BYTE>(s.effects & ~bit);
    } else {
        s.effects = static_cast<BYTE>((s.effects | bit) & ~excluded);
    }
    // Effects have no flag of their own and travel with the decoration.
    info.apply.decoration = true;
}

void alignment(SelectionInfo& info, BYTE align) {
    // The low four bits hold the alignment and the high four the hyphenation mode, so each command
    // has to preserve the other half.
    info.style.paragraph = static_cast<BYTE>((info.style.paragraph & 0xF0) | align);
    info.apply.paragraph = true;
}

void hyphenation(SelectionInfo& info, BYTE mode) {
    const BYTE now = static_cast<BYTE>(info.style.paragraph >> 4);
    // Choosing the active mode again switches hyphenation off: 0x23 with mode 2 becomes 0x03, with
    // mode 1 it becomes 0x13.
    const BYTE next = now == mode ? 0 : mode;
    info.style.paragraph = static_cast<BYTE>((info.style.paragraph & 0x0F) | (next << 4));
    info.apply.paragraph = true;
}

// False (a beep) when the height would leave the usable range.
bool stepHeight(SelectionInfo& info, int step) {
    const int height = info.style.font.lfHeight + step;
    // Heights from 4 to 120 inclusive pass. A refused step leaves the style as it was.
    if (height <= kSmallestHeight - 1 || height > kLargestHeight) {
        MessageBeep(1);
        return false;
    }
    info.style.font.lfHeight = static_cast<std::int16_t>(height);
    info.apply.size = true;
    ShowStatus(kTextPointsStatus, points(height));
    return true;
}

// The average character width of the style's font at its natural width, in text units.
int averageWidth(const CharStyle& style) {
    LOGFONT lf = style.font;
    // Width 0 makes GDI choose the natural width; the stored width would otherwise be measured
    // instead.
    lf.lfWidth = 0;
    lf.lfEscapement = 0;
    HFONT font = CreateFontIndirect(&lf);
    if (!font) return std::max(1, std::abs(static_cast<int>(style.font.lfHeight)) / 2);
    HDC mc = MeasuringContext();
    HGDIOBJ old = SelectObject(mc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(mc, &tm);
    // The font must be out of the device context before it is deleted, as GDI does not delete a
    // selected font.
    SelectObject(mc, old);
    DeleteObject(font);
    return std::max<int>(1, tm.tmAveCharWidth);
}

// 1131 ... 1134: one text unit wider or narrower, as kerning (measuring only) or as a real
// width; kept between 3 and three times the height.
void stepWidth(SelectionInfo& info, int step, std::int16_t mode) {
    CharStyle& s = info.style;
    const int average = averageWidth(s);
    const int start = s.font.lfWidth != 0 ? s.font.lfWidth : average;
    const int widest = 3 * std::abs(static_cast<int>(s.font.lfHeight));
    int width = start + step;
    if (width < kNarrowestWidth || width > widest) {
        MessageBeep(kBeepDefault);
        // The inner max keeps the upper bound from falling below 3 for tiny heights, since
        // std::clamp needs ordered bounds.
        width = std::clamp(width, kNarrowestWidth, std::max(kNarrowestWidth, widest));
    }
    // The natural width is stored as 0. With an average of 10, one step up stores 11 and the step
    // back stores 0 again.
    s.font.lfWidth = static_cast<std::int16_t>(width == average ? 0 : width);
    // lfOrientation holds the width mode here, not an angle.
    s.font.lfOrientation = mode;
    info.apply.face = info.apply.size = true;
    const UINT status = mode == kWidthModeKerning ? kKerningStatus : kWiderStatus;
    ShowStatus(status, points(width - average));
}

// 3003: a decorated selection takes the colour into its decoration, else the text takes it.
void applyColour(SelectionInfo& info, COLORREF colour) {
    CharStyle& s = info.style;
    if (s.decoration != kDecorNone && !info.mixed.decoration) {
        BYTE bits = 0;
        // Decoration colours have one bit per channel, so RGB(200, 100, 128) becomes red plus
        // blue.
        if (GetRValue(colour) >= 128) bits |= kEffectDecorRed;
        if (GetGValue(colour) >= 128) bits |= kEffectDecorGreen;
        if (GetBValue(colour) >= 128) bits |= kEffectDecorBlue;
        s.effects = static_cast<BYTE>((s.effects & ~kEffectDecorColours) | bits);
        info.apply.decoration = true;
        return;
    }
    s.red = GetRValue(colour);
    s.green = GetGValue(colour);
    s.blue = GetBValue(colour);
    info.apply.colour = true;
}

// 1103: the font dialog; false when it was cancelled.
bool fontDialog(SelectionInfo& info) {
    CharStyle& s = info.style;
    LOGFONT lf = s.font;
    COLORREF colour = RGB(s.red, s.green, s.blue);
    int tenths = 0;
    if (!FontDialog(lf, colour, tenths)) return false;
    AddFontEntry(lf, tenths);
    // The sign of `tenths` matters to AddFontEntry alone; -120 and 120 both give 12 points.
    const int height = HeightFromPoints(std::abs(tenths) / 10.0);
    std::memcpy(s.font.lfFaceName, lf.lfFaceName, LF_FACESIZE);
    s.font.lfCharSet = lf.lfCharSet;
    s.font.lfPitchAndFamily = lf.lfPitchAndFamily;
    // The width returns to natural below, so the kerning or width mode is reset with it.
    s.font.lfOrientation = 0;
    s.font.lfHeight = static_cast<std::int16_t>(height);
    s.font.lfWidth = 0;
    info.apply.face = info.apply.size = true;
    // Weight, italic, decoration and colour are applied just when the dialog sets them. A regular
    // font in black thus leaves existing bold or coloured characters as they are.
    if (lf.lfWeight >= kBoldFrom) {
        s.font.lfWeight = FW_BOLD;
        info.apply.weight = true;
    }
    if (lf.lfItalic) {
        s.font.lfItalic = 1;
        info.apply.italic = true;
    }
    if (lf.lfUnderline || lf.lfStrikeOut) {
        // One decoration fits a style, so strike-out wins when both are checked.
        s.decoration = lf.lfStrikeOut ? kDecorStrikeOut : kDecorUnderline;
        info.apply.decoration = true;
    }
    if (colour != 0) {
        s.red = GetRValue(colour);
        s.green = GetGValue(colour);
        s.blue = GetBValue(colour);
        info.apply.colour = true;
    }
    return true;
}

// Changes the record as command `id` says; false when nothing is to be applied.
bool change(SelectionInfo& info, UINT id, COLORREF colour) {
    using namespace formatcmd;
    CharStyle& s = info.style;
    if (BYTE bit = DecorationOfCommand(id)) {
        toggleDecoration(info, bit);
        return true;
    }
    if (id >= kAlignLeftCmd && id <= kJustify) {
        // The command's distance from 1104 is the alignment value: 1106 gives 2, centred.
        alignment(info, static_cast<BYTE>(id - kAlignLeftCmd));
        return true;
    }
    if (id >= kHyphenate && id <= kHyphenate + 2) {
        hyphenation(info, static_cast<BYTE>(id - kHyphenate + 1));
        return true;
    }
    if (id >= kSingleSpacing && id <= kDoubleSpacing) {
        s.spacing = static_cast<BYTE>(id - kSingleSpacing);
        info.apply.spacing = true;
        return true;
    }
    switch (id) {
    case kNormal:
        normal(info);
        return true;
    case kBold:
        // A selection that is partly bold becomes bold throughout; a second use then clears it.
        // Italic works the same way.
        s.font.lfWeight = s.font.lfWeight == FW_BOLD && !info.mixed.weight ? 0 : FW_BOLD;
        info.apply.weight = true;
        return true;
    case kItalic:
        s.font.lfItalic = s.font.lfItalic && !info.mixed.italic ? 0 : 1;
        info.apply.italic = true;
        return true;
    case kFontDialog:
        return fontDialog(info);
    case kSuperscript:
        toggleEffect(info, kEffectSuperscript, kEffectSubscript);
        return true;
    case kSubscript:
        toggleEffect(info, kEffectSubscript, kEffectSuperscript);
        return true;
    case kWordsOnly:
        toggleEffect(info, kEffectWordsOnly, 0);
        return true;
    case kNoGaps:
        toggleEffect(info, kEffectNoGaps, 0);
        return true;
    case kShowAll:
        // No apply flag belongs to this switch; returning true still passes the record on to
        // ApplyFormatChange.
        info.showAll = !info.showAll;
        return true;
    case kTaller:
        return stepHeight(info, +1);
    case kSmaller:
        return stepHeight(info, -1);
    case kKerningWider:
    case kKerningNarrower:
        stepWidth(info, id == kKerningWider ? +1 : -1, kWidthModeKerning);
        return true;
    case kWider:
    case kNarrower:
        stepWidth(info, id == kWider ? +1 : -1, kWidthModeWidth);
        return true;
    case kApplyColour:
        applyColour(info, colour);
        return true;
    default:
        return false;
    }
}

} // namespace

BYTE DecorationOfCommand(UINT id) {
    for (std::size_t bit = 0; bit < std::size(kDecorationCommands); ++bit)
        if (kDecorationCommands[bit] == id) return static_cast<BYTE>(1u << bit);
    return 0;
}

bool IsFormatCommand(UINT id) {
    return (id >= formatcmd::kNormal && id <= formatcmd::kNarrower) ||
           id == formatcmd::kApplyColour;
}

bool FormatCommandOn(HGLOBAL state, UINT id, COLORREF colour) {
    if (!IsFormatCommand(id)) return false;
    SelectionInfo info;
    // Without a selection record nothing is changed, yet the id was a format command, so the
    // answer stays true.
    if (!GetSelectionInfo(state, info)) return true;
    if (change(info, id, colour)) {
        ApplyFormatChange(state, info);
        MarkChanged();
    }
    return true;
}

bool FormatCommand(UINT id) {
    HGLOBAL state = EditedText();
    if (!state || !IsFormatCommand(id)) return false;
    // This has to precede the change, or the undo state would already contain the new format.
    StoreUndo(true);
    return FormatCommandOn(state, id, CurrentDrawingAttributes().firstColor);
}

} // namespace text
