// A text state over a monospaced font, so that expected positions follow from one measured
// character width.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/codepage.h"
#include "text/layout.h"
#include "text/storage.h"

namespace texttest {

// A positive lfHeight asks GDI for a cell height rather than a character height, so 20 covers
// ascent and descent together. strncpy fills the rest of its LF_FACESIZE - 1 bytes with zeros,
// which terminates the short name.
inline text::CharStyle monoStyle(int height = 20) {
    text::CharStyle s;
    s.font.lfHeight = static_cast<std::int16_t>(height);
    s.font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strncpy(s.font.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return s;
}

// SetUp puts a known style into the global character format and measures it; the helpers then
// build states from it. Most helpers first make their state the active text, so a reference to an
// earlier active text should not be kept across them.
class TextTest : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        // A copy by value, taken before the global format is overwritten, so that TearDown can put
        // back what the test found.
        saved = text::CurrentCharFormat();
        text::CurrentCharFormat() = monoStyle();
        measureFont();
    }
    void TearDown() override {
        // The fixture owns the handles that box() recorded. A test that destroys one itself has to
        // take it out of `states`, or it is destroyed twice.
        for (HGLOBAL s : states)
            text::DestroyText(s);
        text::CurrentCharFormat() = saved;
        harness::LayerTest::TearDown();
    }

    // Width of one character and the cell metrics of the monospaced font at `height`.
    void measureFont(int height = 20) {
        text::CharStyle s = monoStyle(height);
        HFONT f = CreateFontIndirect(&s.font);
        HDC mc = text::MeasuringContext();
        HGDIOBJ old = SelectObject(mc, f);
        int widths[1] = {0};
        GetCharWidth(mc, 'a', 'a', widths);
        TEXTMETRIC tm{};
        GetTextMetrics(mc, &tm);
        // The measuring context belongs to the text code and outlives this call, so its old font
        // goes back in. That must happen before DeleteObject, because a font should not be deleted
        // while it is selected.
        SelectObject(mc, old);
        DeleteObject(f);
        w = widths[0];
        cell = tm.tmHeight;
        ascent = tm.tmAscent;
    }

    HGLOBAL box(LONG widthTU, LONG heightTU = 1000) {
        RECT r{0, 0, widthTU, heightTU};
        HGLOBAL s = text::CreateText(0, r, widthTU, heightTU);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a handle.
        EXPECT_NE(s, 0);
        states.push_back(s);
        return s;
    }

    HGLOBAL boxWith(LONG widthTU, const std::string& utf8) {
        HGLOBAL s = box(widthTU);
        insert(s, utf8);
        return s;
    }

    // The text is stored in the ANSI code page, so expected offsets count ANSI bytes, not UTF-8
    // bytes.
    static void insert(HGLOBAL s, const std::string& utf8) {
        std::string ansi = codepage::ansiFromUtf8(utf8);
        text::ReplaceSelection(s, ansi.c_str(), 0, text::kReplaceQuiet);
    }

    static std::string chars(HGLOBAL s) {
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        return std::string(reinterpret_cast<const char*>(t.charPtr),
                           static_cast<std::size_t>(t.length));
    }

    // Segments of paragraph `index` as laid out now.
    static std::vector<text::LineSegment> layout(HGLOBAL s, LONG index = 0) {
        // Activation comes first because the later calls take no handle and work on the active
        // text. The segments are returned as a copy, so a later layout does not change them.
        text::ActivateText(s);
        text::InvalidateLayoutCache();
        text::GoToParagraph(index);
        text::LayoutParagraph();
        return {text::Segments(), text::Segments() + text::SegmentCount()};
    }

    // The visible text of each segment, with "-" for an automatic hyphen.
    static std::vector<std::string> pieces(HGLOBAL s, const std::vector<text::LineSegment>& segs) {
        std::string all = chars(s);
        std::vector<std::string> out;
        for (const auto& g : segs) {
            // g.start counts from the start of the whole text, not of the paragraph, so it indexes
            // `all` directly whichever paragraph was laid out.
            std::string p = all.substr(g.start, g.count);
            if (g.segFlags & text::kSegHyphen) p += "-";
            out.push_back(p);
        }
        return out;
    }

    // Sets the paragraph byte and spacing of every character (as paragraph commands do).
    static void setParagraph(HGLOBAL s, BYTE paragraph, BYTE spacing = 0) {
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        LONG n = t.length;
        // The style at position 0 is the template for the whole text, so differing character
        // styles are lost here.
        text::CharStyle style = text::StyleAt(text::StyleIndexAt(0));
        style.paragraph = paragraph;
        style.spacing = spacing;
        int index = text::FindOrAddStyle(style);
        text::ActivateText(s);
        // The loop runs to n inclusive because the end position has an attribute too. Carriage
        // returns keep theirs: with n = 5 and a 13 at position 2, entries 0, 1, 3, 4 and 5 change.
        for (LONG p = 0; p <= n; ++p)
            if (p == n || text::ActiveText().charPtr[p] != 13)
                text::ActiveText().attrPtr[p] = static_cast<WORD>(index);
        text::ClearParagraphHeights();
        text::CompactStyles(s);
    }

    text::CharStyle saved;
    std::vector<HGLOBAL> states;
    // These three hold the values of the latest measureFont() call, height 20 after SetUp. A test
    // that measures another height replaces them.
    int w = 0;
    int cell = 0;
    int ascent = 0;
};

} // namespace texttest
