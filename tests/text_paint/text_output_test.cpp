// Text output of the platform: character distances, extra spacing, justification, clipping,
// escapement, DrawText and EnumFonts, checked on the pixels of memory DCs.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/text_fonts.h"
#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using TextOutput = harness::LayerTest;

// Height is in pixels and escapement in tenths of a degree, so 900 is a quarter turn. The other
// fields stay zero, which leaves weight and width to the font mapper. The caller owns the returned
// font.
HFONT arial(int height, int escapement = 0) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfEscapement = static_cast<std::int16_t>(escapement);
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirect(&lf);
}

// Columns (x) that hold any ink.
std::set<int> inkColumns(const Canvas& c) {
    std::set<int> xs;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != kWhite) xs.insert(x);
    return xs;
}

// Moves a column set sideways, so the ink of a repeated glyph can be predicted from a single
// drawing of it.
std::set<int> shifted(const std::set<int>& xs, int by) {
    std::set<int> out;
    for (int x : xs)
        out.insert(x + by);
    return out;
}

std::set<int> united(const std::set<int>& a, const std::set<int>& b) {
    std::set<int> out = a;
    out.insert(b.begin(), b.end());
    return out;
}

// Bounds of the ink with all four edges inclusive, hence the + 1 in the sizes. The start values
// are inverted so that the first inked pixel replaces all of them; without ink the width stays
// negative.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box inkBox(const Canvas& c) {
    Box b;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != kWhite) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The ink of one "l" at the origin, the reference every spacing case is built from.
std::set<int> oneGlyph() {
    // Font, start point and background mode must match those of the tests that shift this glyph,
    // otherwise the columns do not line up.
    Canvas c(80, 30);
    Using font(c.dc, arial(20));
    SetBkMode(c.dc, TRANSPARENT);
    ExtTextOut(c.dc, 2, 2, 0, nullptr, "l", 1, nullptr);
    return inkColumns(c);
}

// The callers add the extra spacing to this extent themselves, so their sums rely on
// GetTextExtentPoint leaving it out.
int advanceOfL(HDC dc) {
    SIZE s{};
    GetTextExtentPoint(dc, "l", 1, &s);
    return s.cx;
}

TEST_F(TextOutput, CharacterSpacingPlacesEveryGlyphAtItsOwnOrigin) {
    const std::set<int> glyph = oneGlyph();
    ASSERT_FALSE(glyph.empty());
    struct Case {
        const char* name;
        int dx;        // distances given to ExtTextOut (0: none)
        int extra;     // SetTextCharacterExtra
        int expectGap; // -1: the plain advance
    } cases[] = {
        {"distances", 13, 0, 13},
        {"distances ignore the extra", 9, 4, 9},
        {"advance plus extra", 0, 5, -1},
        {"plain advance", 0, 0, -1},
    };
    for (const Case& k : cases) {
        Canvas c(80, 30);
        Using font(c.dc, arial(20));
        SetBkMode(c.dc, TRANSPARENT);
        // The extra is set even when distances are passed. With distances of 9 and an extra of 4
        // the gap must stay 9, not 13.
        SetTextCharacterExtra(c.dc, k.extra);
        const int distances[3] = {k.dx, k.dx, k.dx};
        ExtTextOut(c.dc, 2, 2, 0, nullptr, "lll", 3, k.dx ? distances : nullptr);
        const int gap = k.expectGap >= 0 ? k.expectGap : advanceOfL(c.dc) + k.extra;
        // The three glyphs start at 2, 2 + gap and 2 + 2 * gap; for a gap of 13 that is 2, 15 and
        // 28. Comparing whole column sets also catches stray ink between them.
        const std::set<int> expected =
            united(united(glyph, shifted(glyph, gap)), shifted(glyph, 2 * gap));
        EXPECT_EQ(inkColumns(c), expected) << k.name;
    }
}

TEST_F(TextOutput, JustificationSpreadsTheExtraOverTheSpacesCarryingTheRemainder) {
    // "l l l" with 3 extra pixels over 2 spaces: the first space gets 1, the second 2.
    Canvas plain(120, 30), justified(120, 30);
    for (Canvas* c : {&plain, &justified}) {
        // These fonts are selected without Using, so the end of the test has to take them out and
        // delete them by hand.
        SelectObject(c->dc, arial(20));
        SetBkMode(c->dc, TRANSPARENT);
    }
    SetTextJustification(justified.dc, 3, 2);
    ExtTextOut(plain.dc, 2, 2, 0, nullptr, "l l l", 5, nullptr);
    ExtTextOut(justified.dc, 2, 2, 0, nullptr, "l l l", 5, nullptr);
    const std::set<int> glyph = oneGlyph();
    SIZE lSpace{};
    GetTextExtentPoint(plain.dc, "l ", 2, &lSpace);
    // The second "l" lies one "l " extent plus 1 pixel on, the third two extents plus both shares,
    // 1 + 2 = 3.
    const std::set<int> expected =
        united(united(glyph, shifted(glyph, lSpace.cx + 1)), shifted(glyph, 2 * lSpace.cx + 3));
    EXPECT_EQ(inkColumns(justified), expected);
    // Switched off again, the same text draws as plain text.
    SetTextJustification(justified.dc, 0, 0);
    // The text is drawn with a transparent background, so the justified ink would remain under the
    // new text without this wipe.
    PatBlt(justified.dc, 0, 0, 120, 30, WHITENESS);
    ExtTextOut(justified.dc, 2, 2, 0, nullptr, "l l l", 5, nullptr);
    EXPECT_EQ(inkColumns(justified), inkColumns(plain));
    // SelectObject returns the font it replaces, here the Arial one. It can be deleted only once
    // it is no longer selected.
    DeleteObject(SelectObject(plain.dc, GetStockObject(SYSTEM_FONT)));
    DeleteObject(SelectObject(justified.dc, GetStockObject(SYSTEM_FONT)));
}

TEST_F(TextOutput, UpdatingTheCurrentPositionAdvancesByTheDrawnWidth) {
    Canvas c(120, 30);
    Using font(c.dc, arial(20));
    SetTextAlign(c.dc, TA_UPDATECP);
    SetTextCharacterExtra(c.dc, 2);
    // With TA_UPDATECP the text starts at the current position, and the coordinates passed to
    // ExtTextOut are ignored.
    MoveTo(c.dc, 10, 0);
    ExtTextOut(c.dc, 0, 0, 0, nullptr, "ab", 2, nullptr);
    SIZE ab{};
    GetTextExtentPoint(c.dc, "ab", 2, &ab);
    // The low word is x. The + 4 is the extra of 2 for each of the two characters, the last one
    // included.
    EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 10 + ab.cx + 4);
    const int distances[2] = {7, 8};
    ExtTextOut(c.dc, 0, 0, 0, nullptr, "ab", 2, distances);
    // The given distances replace advance and extra alike, so this call adds just 7 + 8 = 15.
    EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 10 + ab.cx + 4 + 15);
}

TEST_F(TextOutput, OpaqueRectangleAndClippingFollowTheOptions) {
    Canvas c(60, 30);
    Using font(c.dc, arial(24));
    SetBkMode(c.dc, TRANSPARENT);
    SetBkColor(c.dc, kRed);
    const RECT r{5, 5, 20, 25};
    // The text starts at 0,0, outside the rectangle, so its left and top parts must be cut off
    // while the red fill covers the whole rectangle.
    ExtTextOut(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (!inside) {
                ASSERT_EQ(c.at(x, y), kWhite) << x << "," << y;
            }
        }
    EXPECT_EQ(c.at(r.left, r.bottom - 1), kRed); // below the glyphs: background only
    // The red background counts as ink too, so the box shows how far the fill reaches. The
    // rectangle excludes its bottom edge of 25, which makes 24 the last inked row.
    const Box ink = inkBox(c);
    EXPECT_EQ(ink.left, r.left);
    EXPECT_EQ(ink.bottom, r.bottom - 1);
}

TEST_F(TextOutput, EscapementTurnsTheTextCounterClockwiseAboutTheReference) {
    const char* text = "Hllllllll";
    Canvas flat(200, 200), turned(200, 200);
    SetBkMode(flat.dc, TRANSPARENT);
    SetBkMode(turned.dc, TRANSPARENT);
    SetTextAlign(flat.dc, TA_BASELINE);
    SetTextAlign(turned.dc, TA_BASELINE);
    Using f1(flat.dc, arial(24));
    // Both texts use the baseline as reference, so the quarter turn pivots on the baseline's
    // start: 20,100 in the flat canvas and 100,180 in the turned one.
    Using f2(turned.dc, arial(24, 900));
    ExtTextOut(flat.dc, 20, 100, 0, nullptr, text, 9, nullptr);
    ExtTextOut(turned.dc, 100, 180, 0, nullptr, text, 9, nullptr);
    const Box a = inkBox(flat), b = inkBox(turned);
    // Upwards from the reference point, the ink standing on the baseline to its left.
    EXPECT_LE(b.bottom, 180);
    EXPECT_LT(b.right, 101);
    // A quarter turn swaps width and height; the 2 pixels allow for differences in rasterising.
    EXPECT_NEAR(b.height(), a.width(), 2);
    EXPECT_NEAR(b.width(), a.height(), 2);
    EXPECT_NEAR(180 - b.bottom, a.left - 20, 2); // the first glyph's side bearing
}

TEST_F(TextOutput, TextOutHonoursExtraSpacingAndEscapementToo) {
    for (int escapement : {0, 450}) {
        Canvas a(160, 160), b(160, 160);
        Using fa(a.dc, arial(20, escapement));
        Using fb(b.dc, arial(20, escapement));
        Canvas plain(160, 160);
        Using fp(plain.dc, arial(20, escapement));
        for (HDC dc : {a.dc, b.dc}) {
            SetTextCharacterExtra(dc, 3);
            // "Ab cd" has one space, which takes all 4 pixels, on top of the 3 added per
            // character.
            SetTextJustification(dc, 4, 1);
        }
        TextOut(a.dc, 20, 120, "Ab cd", 5);
        ExtTextOut(b.dc, 20, 120, 0, nullptr, "Ab cd", 5, nullptr);
        TextOut(plain.dc, 20, 120, "Ab cd", 5);
        EXPECT_EQ(a.map(), b.map()) << escapement;
        // Equal pictures alone would also result if both calls ignored the spacing, so the text
        // must differ from one drawn without it.
        EXPECT_NE(a.map(), plain.map()) << escapement;
    }
}

TEST_F(TextOutput, DrawTextAlignsBreaksAndUnderlinesThePrefixedLetter) {
    Canvas c(200, 100);
    Using font(c.dc, arial(16));
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc, &tm);
    SIZE word{};
    GetTextExtentPoint(c.dc, "Datei", 5, &word);

    // Four pixels more than one word leave no room for a second, so each "Datei" takes a line of
    // its own. DT_CALCRECT measures without drawing: it sets the bottom to three line heights and
    // narrows the right edge to the widest line, and the canvas stays empty for the centring
    // check.
    RECT calc{0, 0, word.cx + 4, 0};
    EXPECT_EQ(DrawText(c.dc, "Datei Datei Datei", -1, &calc, DT_WORDBREAK | DT_CALCRECT),
              3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, 3 * tm.tmHeight);
    EXPECT_EQ(calc.right, word.cx);

    RECT centred{0, 0, 200, 40};
    DrawText(c.dc, "Datei", -1, &centred, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const Box ink = inkBox(c);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
    // Vertically the character cell is centred, not the ink, so half a text height is allowed.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, tm.tmHeight / 2);

    Canvas u(100, 40);
    Using uf(u.dc, arial(16));
    RECT r{10, 5, 100, 40};
    DrawText(u.dc, "&Datei", -1, &r, DT_LEFT);
    SIZE d{};
    GetTextExtentPoint(u.dc, "D", 1, &d);
    // The rectangle's top plus the ascent is the baseline, and the underline is expected one row
    // below it. No letter of "Datei" reaches down there, so black in this row can only be the
    // underline.
    const int row = 5 + tm.tmAscent + 1;
    EXPECT_EQ(u.at(10, row), kBlack);
    EXPECT_EQ(u.at(10 + d.cx - 1, row), kBlack);
    EXPECT_EQ(u.at(10 + d.cx + 2, row), kWhite); // only the marked letter
    Canvas plain(100, 40);
    Using pf(plain.dc, arial(16));
    DrawText(plain.dc, "&Datei", -1, &r, DT_LEFT | DT_NOPREFIX);
    SIZE amp{};
    GetTextExtentPoint(plain.dc, "&", 1, &amp);
    // Without prefixes the "&" is drawn, pushing the word right by its advance.
    EXPECT_EQ(inkBox(plain).right, inkBox(u).right + amp.cx);
}

// Collects what the EnumFonts callback sees. By default stopAfter is too large to be reached, so
// the enumeration runs to its end.
struct Seen {
    std::vector<std::string> faces;
    std::vector<int> weights;
    bool allTrueType = true;
    int stopAfter = 1 << 30;
};

// Data carries the address of a Seen, which must outlive the enumeration. The face is recorded
// before the limit is checked, so the one that reaches stopAfter is still in the list; returning 0
// then ends the enumeration.
int collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
    auto* s = reinterpret_cast<Seen*>(data);
    s->faces.emplace_back(lf->lfFaceName);
    s->weights.push_back(lf->lfWeight);
    // One face that fails any of these checks turns the flag off for good.
    s->allTrueType = s->allTrueType && type == TRUETYPE_FONTTYPE &&
                     (tm->tmPitchAndFamily & TMPF_TRUETYPE) && tm->tmHeight > 0;
    return static_cast<int>(s->faces.size()) < s->stopAfter ? 1 : 0;
}

TEST(FontFamilies, ListedOncePerFamilyWithoutTheFoundry) {
    const struct {
        const char* listed;
        const char* plain;
    } cases[] = {
        {"C059 [UKWN]", "C059"},         {"D050000L [URW ]", "D050000L"},
        {"Liberation Sans", "Liberation Sans"}, {"Odd [Name] Sans", "Odd [Name] Sans"},
        {"[Bracketed]", "[Bracketed]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::plainFamilyName(QString::fromLatin1(c.listed)).toStdString(), c.plain)
            << c.listed;
}

TEST_F(TextOutput, EnumFontsListsScalableFacesWithTheClassicNames) {
    Seen all;
    EXPECT_EQ(EnumFonts(0, nullptr, collect, reinterpret_cast<LPARAM>(&all)), 1);
    ASSERT_FALSE(all.faces.empty());
    EXPECT_TRUE(std::is_sorted(all.faces.begin(), all.faces.end()));
    EXPECT_EQ(std::adjacent_find(all.faces.begin(), all.faces.end()), all.faces.end())
        << "each face once";
    for (const std::string& f : all.faces) EXPECT_EQ(f.find(" ["), std::string::npos) << f;
    for (const char* face : {"Arial", "Courier New", "Times New Roman", "Liberation Sans"})
        EXPECT_NE(std::find(all.faces.begin(), all.faces.end(), face), all.faces.end()) << face;
    EXPECT_TRUE(all.allTrueType);

    Seen styles;
    EnumFonts(0, "Arial", collect, reinterpret_cast<LPARAM>(&styles));
    EXPECT_NE(std::find(styles.weights.begin(), styles.weights.end(), FW_BOLD),
              styles.weights.end());
    for (const std::string& f : styles.faces)
        EXPECT_EQ(f, "Arial");

    Seen stopped;
    stopped.stopAfter = 2;
    EXPECT_EQ(EnumFonts(0, nullptr, collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.faces.size(), 2u);
    Seen none;
    EXPECT_EQ(EnumFonts(0, "No Such Face Here", collect, reinterpret_cast<LPARAM>(&none)), 0);
    EXPECT_TRUE(none.faces.empty());
}

} // namespace
