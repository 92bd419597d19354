// Text boxes whose characters carry styles named by one letter each, so that a whole
// selection's formatting reads and compares as a short string.
#pragma once

#include "tests/text_layout/text_fixture.h"

#include <string>

#include "text/format_commands.h"
#include "text/selection_info.h"

namespace formattest {

// One letter per style variant of the monospaced test style.
inline text::CharStyle styleOf(char code) {
    text::CharStyle s = texttest::monoStyle();
    switch (code) {
    case 'B':
        s.font.lfWeight = FW_BOLD;
        break;
    case 'I':
        s.font.lfItalic = 1;
        break;
    case 'J':
        s.font.lfWeight = FW_BOLD;
        s.font.lfItalic = 1;
        break;
    case 'u':
        s.decoration = text::kDecorUnderline;
        break;
    case 'd':
        s.decoration = text::kDecorDoubleUnderline;
        break;
    case 'o':
        s.decoration = text::kDecorOutline;
        break;
    case '^':
        s.effects = text::kEffectSuperscript;
        break;
    case '_':
        s.effects = text::kEffectSubscript;
        break;
    case 'w':
        s.effects = text::kEffectWordsOnly;
        break;
    case 'r':
        s.red = 255;
        break;
    case 'v':
        s.red = 255;
        s.decoration = text::kDecorUnderline;
        break;
    case 'U':
        s.decoration = text::kDecorUnderline;
        s.effects = text::kEffectDecorRed;
        break;
    case 'k':
        s.font.lfHeight = 30;
        break;
    default:
        break;
    }
    return s;
}

constexpr const char* kCodes = ".BIJudo^_wrvUk";

inline char codeOf(const text::CharStyle& style) {
    for (const char* c = kCodes; *c; ++c)
        if (text::SameStyle(style, styleOf(*c))) return *c;
    return '?';
}

class FormatTest : public texttest::TextTest {
protected:
    // A box holding `chars` whose i-th character has the style of codes[i].
    HGLOBAL styledBox(const std::string& chars, const std::string& codes) {
        HGLOBAL s = boxWith(2000, chars);
        setCodes(s, 0, codes);
        return s;
    }

    static void setCodes(HGLOBAL s, LONG from, const std::string& codes) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            text::ActivateText(s);
            const int index = text::FindOrAddStyle(styleOf(codes[i]));
            text::ActivateText(s);
            const LONG p = from + static_cast<LONG>(i);
            if (text::ActiveText().charPtr[p] != 13)
                text::ActiveText().attrPtr[p] = static_cast<WORD>(index);
        }
        text::CompactStyles(s);
    }

    // The codes of [from, from + n), with '|' for a CR (whose word caches a height).
    static std::string codes(HGLOBAL s, LONG from = 0, LONG n = -1) {
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        if (n < 0) n = t.length - from;
        std::string out;
        for (LONG p = from; p < from + n; ++p)
            out += t.charPtr[p] == 13 ? '|' : codeOf(text::StyleAt(text::StyleIndexAt(p)));
        return out;
    }

    static text::CharStyle styleAt(HGLOBAL s, LONG p) {
        text::ActivateText(s);
        return text::StyleAt(text::StyleIndexAt(p));
    }

    static void run(HGLOBAL s, LONG anchor, LONG end, UINT id, COLORREF colour = 0) {
        text::SetSelection(s, anchor, end);
        ASSERT_TRUE(text::FormatCommandOn(s, id, colour));
    }
};

} // namespace formattest
