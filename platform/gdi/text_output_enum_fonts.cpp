// EnumFonts over the installed scalable faces.
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/text_fonts.h"

namespace {

// Classic faces that documents name, offered when their stand-ins are installed.
constexpr const char* kClassicFaces[] = {"Arial", "Courier New", "Times New Roman"};

// Face names are stored in single-byte LOGFONT fields, and toLatin1 would lose characters above
// 255.
bool isLatin1(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
}

bool installed(const std::string& family) {
    return QFontDatabase::hasFamily(QString::fromLatin1(family.c_str()));
}

std::vector<std::string> scalableFaces() {
    std::vector<std::string> faces;
    // A classic face is listed under its own name when the family it maps to is installed.
    for (const char* classic : kClassicFaces)
        if (installed(platform::mappedFace(classic, 0))) faces.emplace_back(classic);
    for (const QString& family : QFontDatabase::families()) {
        const QString plain = platform::plainFamilyName(family);
        // Qt is asked with the full name including the foundry, while the length and character
        // tests use the plain name that callers will see. The name must leave room for the
        // terminator in lfFaceName.
        if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family) ||
            !isLatin1(plain) || plain.isEmpty() || plain.size() >= LF_FACESIZE)
            continue;
        faces.push_back(plain.toLatin1().toStdString());
    }
    std::sort(faces.begin(), faces.end());
    // unique drops neighbouring duplicates, so the sort has to come first. Duplicates arise when
    // several foundries install a family or when a classic face is itself installed.
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

struct Style {
    std::int16_t weight;
    BYTE italic;
};

// The styles a face offers, regular first.
std::vector<Style> stylesOf(const std::string& face) {
    const QString family = QString::fromLatin1(platform::mappedFace(face.c_str(), 0).c_str());
    std::vector<Style> styles;
    for (const QString& name : QFontDatabase::styles(family)) {
        // Weights collapse to two: Light counts as normal and Black as bold. The search below
        // drops repeats, so a face has at most four styles.
        const bool bold = QFontDatabase::weight(family, name) >= QFont::DemiBold;
        const bool italic = QFontDatabase::italic(family, name);
        Style s{static_cast<std::int16_t>(bold ? FW_BOLD : FW_NORMAL),
                static_cast<BYTE>(italic ? 1 : 0)};
        if (std::none_of(styles.begin(), styles.end(), [&](const Style& o) {
                return o.weight == s.weight && o.italic == s.italic;
            }))
            styles.push_back(s);
    }
    // A family for which Qt lists no styles still yields one regular entry.
    if (styles.empty()) styles.push_back(Style{FW_NORMAL, 0});
    std::sort(styles.begin(), styles.end(), [](const Style& a, const Style& b) {
        // Gives the order regular, italic, bold, bold italic.
        return a.weight != b.weight ? a.weight < b.weight : a.italic < b.italic;
    });
    return styles;
}

LOGFONT describe(const std::string& face, const Style& style) {
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = style.weight;
    lf.lfItalic = style.italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    // The structure is zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays
    // terminated.
    std::memcpy(lf.lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return lf;
}

// Creates the described font for a moment, reads its metrics through a DC and passes both to the
// callback. Without a caller's DC it borrows one with GetDC(0) and releases it.
int report(HDC hdc, LOGFONT lf, FONTENUMPROC proc, LPARAM data) {
    HFONT font = CreateFontIndirect(&lf);
    TEXTMETRIC tm{};
    HDC measuring = hdc ? hdc : GetDC(0);
    HGDIOBJ old = font ? SelectObject(measuring, font) : 0;
    GetTextMetrics(measuring, &tm);
    // The old font is selected back before the new one is deleted, because a font must not be
    // deleted while a DC holds it. This happens before the callback, which therefore finds the
    // caller's DC as it was.
    if (font) {
        SelectObject(measuring, old);
        DeleteObject(font);
    }
    if (!hdc) ReleaseDC(0, measuring);
    // The low bit of tmPitchAndFamily means variable pitch when set, despite its Windows name, so
    // it is translated to the LOGFONT values. The high four bits carry the family.
    lf.lfPitchAndFamily =
        static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) |
                          ((tm.tmPitchAndFamily & 0x01) ? VARIABLE_PITCH : FIXED_PITCH));
    return proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
}

} // namespace

namespace platform {

// fontconfig offers a family once per foundry when several install it, and Qt then names
// each "Family [Foundry]". Documents and the font menu know only the family, and a font made
// from the plain name finds one of them, so the list shows each family once.
QString plainFamilyName(const QString& family) {
    if (!family.endsWith(QLatin1Char(']'))) return family;
    // "Family [Foundry]" becomes "Family". A name with nothing before the bracket is returned
    // whole, not as an empty string.
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    return open > 0 ? family.left(open) : family;
}

} // namespace platform

// With a face name the callback gets that face's styles; without one it gets a regular entry for
// each face. A zero from the callback stops the listing, and its last answer is the result.
int EnumFonts(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data) {
    if (!proc) return 0;
    int answer = 0;
    if (face && *face) {
        const std::string name(face, strnlen(face, LF_FACESIZE - 1));
        const std::vector<std::string> faces = scalableFaces();
        // The match is exact, including case; an unlisted face returns 0 without a callback.
        if (std::find(faces.begin(), faces.end(), name) == faces.end()) return 0;
        for (const Style& s : stylesOf(name)) {
            answer = report(hdc, describe(name, s), proc, data);
            if (!answer) break;
        }
        return answer;
    }
    for (const std::string& name : scalableFaces()) {
        answer = report(hdc, describe(name, Style{FW_NORMAL, 0}), proc, data);
        if (!answer) break;
    }
    return answer;
}
