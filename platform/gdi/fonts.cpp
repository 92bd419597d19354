// Fonts made from LOGFONT descriptions: face mapping, sizing and the shared metric tables.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/text_fonts.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/codepage.h"

namespace platform::gdi {
namespace {

struct FaceAlias {
    const char* classic;
    const char* installed;
};

// Classic faces and the metric-compatible faces that stand in for them.
constexpr FaceAlias kAliases[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Tms Rmn", "Liberation Serif"},
    {"Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Helv", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Swiss", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Modern", "Liberation Mono"},
};

// Compares through codepage::ansiLower, so letter case does not matter. The loop stops at
// whichever name ends first, and the last test then accepts only if both ended: "Times" against
// "Times New Roman" leaves a terminator facing a space and fails.
bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (codepage::ansiLower(static_cast<BYTE>(*a)) !=
            codepage::ansiLower(static_cast<BYTE>(*b)))
            return false;
    return *a == *b;
}

// The bounded length keeps the read inside lfFaceName even when all LF_FACESIZE bytes are used and
// no terminator is present.
std::string faceOf(const LOGFONT& lf) {
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

QFont baseFont(const std::string& family, int pixels, const LOGFONT& lf) {
    QFont f(family.empty() ? QString() : QString::fromLatin1(family.c_str()));
    // Qt rejects pixel sizes of zero or less, so the smallest size is 1.
    f.setPixelSize(std::max(1, pixels));
    // shapeOf keys its cache on this same threshold of 600; the two must change together, or bold
    // and regular faces would share one shape.
    f.setBold(lf.lfWeight >= 600);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setFixedPitch((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH);
    // Aliased glyphs with whole-pixel hinted advances, as on the classic screen.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias |
                                            QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    // Without pair kerning, the width of a string is the plain sum of its character advances,
    // which is how textWidth computes it.
    f.setKerning(false);
    return f;
}

// Ascent and descent of a face per pixel of em size, from a large rendering so hinting does
// not round them.
struct FaceShape {
    double ascent = 0.905;
    double descent = 0.212;
    double aveWidth = 0.44;
};

// Measures each family, bold and italic combination once and keeps the result as ratios to the em
// size, so sizingOf can scale them to any height. The returned reference stays valid because
// std::map never moves its elements.
const FaceShape& shapeOf(const std::string& family, const LOGFONT& lf) {
    static std::map<std::tuple<std::string, bool, bool>, FaceShape> shapes;
    auto key = std::make_tuple(family, lf.lfWeight >= 600, lf.lfItalic != 0);
    auto it = shapes.find(key);
    if (it != shapes.end()) return it->second;
    constexpr int kProbe = 2048;
    QFont f = baseFont(family, kProbe, lf);
    // Replaces the full hinting chosen by baseFont, which would snap the probe's metrics to whole
    // pixels.
    f.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF m(f);
    FaceShape s;
    // If Qt gives no usable metrics, the defaults in FaceShape stay in place, so the ratio
    // sizingOf divides by is still above zero.
    if (m.ascent() > 0 && m.descent() >= 0) {
        s.ascent = m.ascent() / kProbe;
        s.descent = m.descent() / kProbe;
        s.aveWidth = std::max(1.0, m.averageCharWidth()) / kProbe;
    }
    return shapes.emplace(key, s).first->second;
}

int roundHalfDown(double v) {
    return static_cast<int>(std::ceil(v - 0.5));
}

struct Sizing {
    int em = 16;   // Qt pixel size
    int cell = 19; // ascent + descent
    // Part of the cell above the baseline; tableFor takes the descent as cell minus ascent, so the
    // two add up to the cell exactly.
    int ascent = 15;
};

// Positive heights ask for the cell, negative ones for the em; 0 is 12 points at 96 dpi.
Sizing sizingOf(const FaceShape& s, int height) {
    Sizing z;
    // With the default shape the ratio is 1.117. Height 20 gives cell 20, em 18 (from 17.9) and
    // ascent 16; height 0 becomes -16 and gives em 16, cell 18 (from 17.87) and ascent 15.
    double ratio = s.ascent + s.descent;
    if (height == 0) height = -16;
    if (height > 0) {
        z.cell = height;
        z.em = std::max(1, roundHalfDown(height / ratio));
    } else {
        z.em = -height;
        z.cell = std::max(1, roundHalfDown(z.em * ratio));
    }
    // Both branches leave the cell at 1 or more, which std::clamp needs for its bounds to be in
    // order. Capping the ascent at the cell keeps the descent from going negative.
    z.ascent = std::clamp(roundHalfDown(z.cell * s.ascent / ratio), 1, z.cell);
    return z;
}

using TableKey = std::tuple<std::string, int, bool, bool, int, int>;

// Expects an unstretched font and applies the requested width itself. Fonts with equal keys share
// one immutable table, which the static map keeps alive until the program ends.
std::shared_ptr<const FontMetricsTable> tableFor(const QFont& font, const Sizing& z, int width,
                                                 double naturalAve, BYTE pitchAndFamily) {
    static std::map<TableKey, std::shared_ptr<const FontMetricsTable>> tables;
    // The cell is part of the key because the em alone does not settle it: with the default shape,
    // cells 4 and 5 both round to em 4 but need different ascents and descents.
    TableKey key{font.family().toStdString(), z.em, font.bold(), font.italic(), width, z.cell};
    auto it = tables.find(key);
    if (it != tables.end()) return it->second;
    auto t = std::make_shared<FontMetricsTable>();
    QFontMetrics m(font);
    // A width of 0 means natural proportions. Asking for width 14 where the natural average is 7
    // gives a stretch of 2, so an advance of 9 becomes 18.
    double stretch = width > 0 && naturalAve > 0 ? width / naturalAve : 1.0;
    int widest = 0;
    for (int c = 0; c < 256; ++c) {
        int a = advanceOf(m, static_cast<BYTE>(c));
        if (stretch != 1.0) a = roundHalfDown(a * stretch);
        t->advances[c] = a;
        widest = std::max(widest, a);
    }
    t->ascent = z.ascent;
    t->descent = z.cell - z.ascent;
    t->internalLeading = std::max(0, z.cell - z.em);
    t->externalLeading = std::max(0, m.leading());
    // A requested width is reported back exactly, not as the average of the rounded advances.
    t->aveCharWidth = width > 0 ? width : std::max(1, roundHalfDown(naturalAve));
    t->maxCharWidth = widest;
    t->pitchAndFamily = pitchAndFamily;
    tables.emplace(key, t);
    return t;
}

// A family given in the high four bits of the request wins; the name of the chosen face decides
// only when those bits are zero.
BYTE familyOf(const std::string& installed, BYTE asked) {
    if (asked & 0xF0) return static_cast<BYTE>(asked & 0xF0);
    if (installed.find("Serif") != std::string::npos) return FF_ROMAN;
    if (installed.find("Mono") != std::string::npos) return FF_MODERN;
    return FF_SWISS;
}

} // namespace

std::shared_ptr<const FontMetricsTable> metricsTableFor(const QFont& font, bool fixedPitch) {
    auto t = std::make_shared<FontMetricsTable>();
    QFontMetrics m(font);
    for (int c = 0; c < 256; ++c)
        t->advances[c] = advanceOf(m, static_cast<BYTE>(c));
    t->ascent = m.ascent();
    t->descent = m.descent();
    // Relies on the font having been sized in pixels, since Qt returns -1 from pixelSize for a
    // font sized in points.
    t->internalLeading = std::max(0, m.ascent() + m.descent() - font.pixelSize());
    t->externalLeading = std::max(0, m.leading());
    t->aveCharWidth = m.averageCharWidth();
    t->maxCharWidth = m.maxWidth();
    // Bit 0 set means variable pitch; every face is scalable (TrueType).
    t->pitchAndFamily = static_cast<BYTE>((fixedPitch ? 0x30 : 0x21) | TMPF_TRUETYPE);
    return t;
}

// The table is stored in the font even though the reference is const, so later calls reuse it. The
// returned reference is good only while a shared pointer still holds that table.
const FontMetricsTable& metricsOf(const FontData& font) {
    // Stock fonts get their table on first use.
    if (!font.metrics) font.metrics = metricsTableFor(font.font, font.fixedPitch);
    return *font.metrics;
}

// Counts exactly length bytes, so the text needs no terminator; a length of zero or less gives 0.
// The cast to BYTE keeps characters from 0x80 up from becoming negative indexes.
int textWidth(const FontData& font, const char* text, int length) {
    const FontMetricsTable& t = metricsOf(font);
    int w = 0;
    for (int i = 0; i < length; ++i)
        w += t.advances[static_cast<BYTE>(text[i])];
    return w;
}

// Resolves the face first, then its shape, then the size, as each step needs the one before. The
// result keeps the requested name in face and logfont, while the Qt font uses the mapped family.
FontData fontFromLogFont(const LOGFONT& asked) {
    LOGFONT lf = asked;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    FontData d;
    d.logfont = lf;
    d.face = faceOf(lf);
    std::string family = platform::mappedFace(lf.lfFaceName, lf.lfPitchAndFamily);
    const FaceShape& shape = shapeOf(family, lf);
    Sizing z = sizingOf(shape, lf.lfHeight);
    d.font = baseFont(family, z.em, lf);
    d.weight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    d.fixedPitch =
        family.find("Mono") != std::string::npos || (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH;
    // A negative width counts by its magnitude, and 0 leaves the natural width.
    int width = std::max<int>(0, lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth);
    double naturalAve = shape.aveWidth * z.em;
    // Qt takes stretch as a percentage from 1 to 4000: width 10 over a natural average of 8 gives
    // 125.
    if (width > 0 && naturalAve > 0)
        d.font.setStretch(std::clamp(roundHalfDown(width * 100.0 / naturalAve), 1, 4000));
    BYTE pitch = static_cast<BYTE>(d.fixedPitch ? 0x00 : 0x01);
    BYTE pf = static_cast<BYTE>(familyOf(family, lf.lfPitchAndFamily) | pitch | TMPF_TRUETYPE);
    // tableFor scales the advances by the requested width, so measuring the stretched font would
    // apply that width twice.
    QFont measured = d.font;
    measured.setStretch(QFont::Unstretched);
    d.metrics = tableFor(measured, z, width, naturalAve, pf);
    return d;
}

} // namespace platform::gdi

namespace platform {

std::string mappedFace(const char* face, BYTE pitchAndFamily) {
    using namespace platform::gdi;
    std::string name = face ? std::string(face, strnlen(face, LF_FACESIZE)) : std::string();
    for (const FaceAlias& a : kAliases)
        if (sameName(name.c_str(), a.classic)) return a.installed;
    if (!name.empty()) {
        static std::map<std::string, bool> installed;
        auto it = installed.find(name);
        // The answer for a name is looked up once and kept, so a family added later under a name
        // already asked for is not noticed.
        if (it == installed.end())
            it =
                installed.emplace(name, QFontDatabase::hasFamily(QString::fromLatin1(name.c_str())))
                    .first;
        if (it->second) return name;
    }
    // Fixed pitch is tested before the family, so a fixed-pitch request marked FF_ROMAN still gets
    // the monospaced face.
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return "Liberation Mono";
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

} // namespace platform

// Writes five 16-bit fields at offsets 0 to 8, eight single bytes at 10 to 17, then the name from
// 18. The offsets must match UnpackLogFont, and out must have room for 18 + LF_FACESIZE bytes.
void PackLogFont(const LOGFONT& f, BYTE out[kLogFontBytes]) {
    bytes::putI16(out + 0, f.lfHeight);
    bytes::putI16(out + 2, f.lfWidth);
    bytes::putI16(out + 4, f.lfEscapement);
    bytes::putI16(out + 6, f.lfOrientation);
    bytes::putI16(out + 8, f.lfWeight);
    out[10] = f.lfItalic;
    out[11] = f.lfUnderline;
    out[12] = f.lfStrikeOut;
    out[13] = f.lfCharSet;
    out[14] = f.lfOutPrecision;
    out[15] = f.lfClipPrecision;
    out[16] = f.lfQuality;
    out[17] = f.lfPitchAndFamily;
    std::memcpy(out + 18, f.lfFaceName, LF_FACESIZE);
}

LOGFONT UnpackLogFont(const BYTE in[kLogFontBytes]) {
    LOGFONT f{};
    f.lfHeight = bytes::getI16(in + 0);
    f.lfWidth = bytes::getI16(in + 2);
    f.lfEscapement = bytes::getI16(in + 4);
    f.lfOrientation = bytes::getI16(in + 6);
    f.lfWeight = bytes::getI16(in + 8);
    f.lfItalic = in[10];
    f.lfUnderline = in[11];
    f.lfStrikeOut = in[12];
    f.lfCharSet = in[13];
    f.lfOutPrecision = in[14];
    f.lfClipPrecision = in[15];
    f.lfQuality = in[16];
    f.lfPitchAndFamily = in[17];
    std::memcpy(f.lfFaceName, in + 18, LF_FACESIZE);
    // The packed name may fill its whole field, so the last byte is forced to zero.
    f.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    platform::gdi::GdiObject o;
    o.kind = platform::gdi::ObjectKind::Font;
    o.font = platform::gdi::fontFromLogFont(*font);
    return platform::gdi::addObject(std::move(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face) {
    LOGFONT lf{};
    // The numeric arguments are narrowed to 16 bits, so larger values lose their upper bits.
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfWidth = static_cast<std::int16_t>(width);
    lf.lfEscapement = static_cast<std::int16_t>(escapement);
    lf.lfOrientation = static_cast<std::int16_t>(orientation);
    lf.lfWeight = static_cast<std::int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copying at most LF_FACESIZE - 1 bytes leaves the final zero from the initializer as
    // terminator. A null face leaves the name empty, and mappedFace then goes by pitch and family.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
    using namespace platform::gdi;
    DeviceContext* dc = findDc(hdc);
    // The whole range is checked before anything is written. The caller's array needs last - first
    // + 1 entries: 65 to 67 fills widths[0] to widths[2].
    if (!dc || !widths || first > last || last > 255) return FALSE;
    const FontMetricsTable& t = metricsOf(fontOf(*dc));
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = t.advances[c];
    return TRUE;
}
