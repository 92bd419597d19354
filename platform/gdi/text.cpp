// Text output and measurement through Qt fonts.
#include <QPainter>
#include <cstring>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text_fonts.h"
#include "platform/kernel/codepage.h"

namespace platform::gdi {
namespace {

// Supplies the stock fonts and answers questions about the font selected into a DC: text extent,
// metrics and face name. The measuring calls resolve the DC, take its record from fontOf and read
// whole-pixel values from the table metricsOf returns. Plain text output is handed on to
// ExtTextOut. A record carries both a Qt font, which does the drawing, and a face name, which is
// what callers are told.
QFont makeFont(const char* family, int pixels, bool bold, bool fixed) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setFixedPitch(fixed);
    f.setStyleHint(fixed ? QFont::Monospace : QFont::SansSerif);
    // Aliased glyphs with whole-pixel metrics, as on the classic screen.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

} // namespace

const FontData& fontOf(const DeviceContext& dc) {
    // Built once on first use and kept for the life of the program, so returning a reference to it
    // is sound. The other branch refers into the font object itself, so that reference must not
    // outlive the object.
    static const FontData fallback = stockFont(SYSTEM_FONT);
    GdiObject* o = findObject(dc.state.font, ObjectKind::Font);
    return o ? o->font : fallback;
}

// Indexes without a case of their own get the system font. The LOGFONT part is derived from the
// finished Qt font, so a 13-pixel font records a height of -13; in a LOGFONT a negative height
// means character height, not cell height.
FontData stockFont(int index) {
    FontData d;
    switch (index) {
    case ANSI_VAR_FONT:
        d.font = makeFont("Liberation Sans", 13, false, false);
        d.face = "Arial";
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        d.font = makeFont("Liberation Mono", 13, false, true);
        d.face = "Courier New";
        d.fixedPitch = true;
        break;
    default: // SYSTEM_FONT, DEVICE_DEFAULT_FONT
        d.font = makeFont("Liberation Sans", 16, true, false);
        d.face = "System";
        d.weight = 700;
        break;
    }
    // The metric table is made on first use: stock objects exist before any font engine.
    d.logfont.lfHeight = static_cast<std::int16_t>(-d.font.pixelSize());
    d.logfont.lfWeight = static_cast<std::int16_t>(d.weight);
    d.logfont.lfPitchAndFamily = static_cast<BYTE>(d.fixedPitch ? 0x31 : 0x22);
    // The count leaves the last byte of the array untouched, and strncpy fills the unused bytes
    // before it with zeros.
    std::strncpy(d.logfont.lfFaceName, d.face.c_str(), LF_FACESIZE - 1);
    return d;
}

int advanceOf(const QFontMetrics& metrics, BYTE c) {
    return metrics.horizontalAdvance(QChar(static_cast<char16_t>(codepage::ansiToUnicode(c))));
}

int textWidth(const QFontMetrics& metrics, const char* text, int length) {
    int w = 0;
    // The cast to BYTE matters where char is signed: the character 0xE9 would otherwise arrive as
    // -23 instead of 233.
    for (int i = 0; i < length; ++i)
        w += advanceOf(metrics, static_cast<BYTE>(text[i]));
    return w;
}

} // namespace platform::gdi

using namespace platform::gdi;

// One drawing path for all text: ExtTextOut without distances applies the character extra, the
// justification and the font's escapement as well.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int length) {
    // A negative length must be refused before the cast below, which would turn -1 into a huge
    // unsigned count.
    if (!findDc(hdc) || !text || length < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !text || !size || length < 0) return FALSE;
    const FontData& fd = fontOf(*dc);
    const FontMetricsTable& fm = metricsOf(fd);
    size->cx = textWidth(fd, text, length);
    // The height comes from the font alone and equals tmHeight, so an empty string still reports a
    // full line.
    size->cy = fm.ascent + fm.descent;
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, int length) {
    SIZE s{0, 0};
    if (!GetTextExtentPoint(hdc, text, length, &s)) return 0;
    // Width goes in the low word and height in the high word: 100 by 16 gives 16 * 65536 + 100 =
    // 1048676. Each keeps only its low 16 bits. A failed call returns 0.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !tm) return FALSE;
    const FontData& fd = fontOf(*dc);
    const FontMetricsTable& fm = metricsOf(fd);
    *tm = TEXTMETRIC{};
    tm->tmAscent = fm.ascent;
    tm->tmDescent = fm.descent;
    // The same sum that GetTextExtentPoint reports, so line spacing and measured height agree.
    tm->tmHeight = fm.ascent + fm.descent;
    tm->tmInternalLeading = fm.internalLeading;
    tm->tmExternalLeading = fm.externalLeading;
    tm->tmAveCharWidth = fm.aveCharWidth;
    tm->tmMaxCharWidth = fm.maxCharWidth;
    tm->tmWeight = fd.weight;
    tm->tmItalic = fd.font.italic() ? 1 : 0;
    tm->tmUnderlined = fd.font.underline() ? 1 : 0;
    tm->tmStruckOut = fd.font.strikeOut() ? 1 : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    // Bit 0 set means variable pitch; every face is scalable (TrueType, bit 2).
    tm->tmPitchAndFamily = fm.pitchAndFamily;
    tm->tmCharSet = fd.logfont.lfCharSet;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

int GetTextFace(HDC hdc, int size, char* face) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !face || size <= 0) return 0;
    const std::string& name = fontOf(*dc).face;
    // One byte is held back for the terminator. "Courier New" with size 8 gives "Courier" and
    // returns 7; size 1 writes only the terminator and returns 0.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(face, name.data(), static_cast<std::size_t>(n));
    face[n] = 0;
    return n;
}
