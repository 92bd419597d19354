// Painting text boxes: segments where the layout measured them at 100 % and 300 %, lines cut
// off at the box bottom, decorations with their gaps, outline, super- and subscript, leaders,
// the show-all symbols, ruled lines and rotated boxes.
#include "tests/text_paint/paint_fixture.h"

using namespace painttest;

namespace {

using TextPainting = PaintTest;

// The expected pixels come from the layout's own unscaled segments, multiplied by the scale, so
// the test compares painting with measuring and does not depend on the widths of the installed
// font.
TEST_F(TextPainting, SegmentsLieWhereTheLayoutMeasuredThemAtEveryScale) {
    for (WORD scale : {100, 300}) {
        HGLOBAL state = makeText("Hallo Welt und mehr", arialStyle(20), 600, 100);
        Canvas c(scale == 100 ? 400 : 1200, scale == 100 ? 60 : 180);
        const POINT origin{7, 3};
        paint(state, c, scale, origin);
        const auto segs = segments(state, 0);
        ASSERT_GE(segs.size(), 5u);
        // That is 4 pixels at scale 100 and 10 at scale 300, because side bearings grow with the
        // glyphs.
        const int slack = 1 + 3 * scale / 100; // side bearings of the first and last glyphs
        for (const text::LineSegment& s : segs) {
            const int x = origin.x + s.x * scale / 100;
            const int w = s.width * scale / 100;
            const int baseline = origin.y + (s.lineTop + s.ascent) * scale / 100;
            // One column is left out on either side, where a neighbouring glyph may reach over.
            // The strip takes the full canvas height, so ink at a wrong height is found too.
            const Ink ink = inkIn(c, x + 1, 0, x + w - 1, c.height);
            if (!(s.segFlags & text::kSegVisible)) {
                EXPECT_FALSE(ink.any()) << "blank at " << s.x << " scale " << scale;
                continue;
            }
            ASSERT_TRUE(ink.any()) << "segment at " << s.x << " scale " << scale;
            EXPECT_LE(ink.left - x, slack) << "start of " << s.x << " scale " << scale;
            EXPECT_LE(x + w - 1 - ink.right, slack) << "end of " << s.x << " scale " << scale;
            // The letters stand on the baseline (none of them has a descender).
            EXPECT_NEAR(ink.bottom, baseline - 1, 1) << "baseline " << s.x << " scale " << scale;
        }
        // Nothing outside the segments' extent.
        const text::LineSegment& last = segs.back();
        const int end = origin.x + (last.x + last.width) * scale / 100;
        EXPECT_FALSE(inkIn(c, end + slack, 0, c.width, c.height).any()) << "scale " << scale;
        EXPECT_FALSE(inkIn(c, 0, 0, origin.x, c.height).any()) << "scale " << scale;
    }
}

TEST_F(TextPainting, SpreadingCoversTheMeasuredWidthWhateverTheDeviceFont) {
    // A device font much wider or narrower than the measuring one still ends at the width.
    for (int height : {12, 20, 48}) {
        Canvas c(10, 10);
        LOGFONT lf{};
        lf.lfHeight = static_cast<std::int16_t>(height);
        std::strcpy(lf.lfFaceName, "Arial");
        gditest::Using font(c.dc, CreateFontIndirect(&lf));
        const char* word = "Wasserfall";
        std::vector<int> dx;
        ASSERT_TRUE(text::SpreadPositions(c.dc, word, 10, 137, dx)) << height;
        int sum = 0, prefix = 0;
        int widths[256];
        GetCharWidth(c.dc, 0, 255, widths);
        SIZE whole{};
        GetTextExtentPoint(c.dc, word, 10, &whole);
        for (int i = 0; i < 10; ++i) {
            sum += dx[static_cast<std::size_t>(i)];
            // The cast to BYTE keeps a character above 127 from becoming a negative index where
            // char is signed.
            prefix += widths[static_cast<BYTE>(word[i])];
            // Each position is scaled from the running total and not from the single width, so
            // rounding losses do not add up. If the whole is 80 and the first widths are 15 and 9,
            // the sums are 15 * 137 / 80 = 25 and 24 * 137 / 80 = 41, so the second step is 16. At
            // the last character the total equals the whole, which gives exactly 137.
            EXPECT_EQ(sum, prefix * 137 / whole.cx) << height << " char " << i;
        }
        EXPECT_EQ(sum, 137) << height;
    }
    Canvas c(10, 10);
    std::vector<int> dx;
    EXPECT_FALSE(text::SpreadPositions(c.dc, "", 0, 50, dx));
}

TEST_F(TextPainting, LinesBelowAFixedBoxAreNotDrawn) {
    const text::CharStyle style = arialStyle(20);
    // The probe box is high enough for both lines. It is only measured, to derive the box heights
    // for the cases from the real line positions.
    HGLOBAL probe = makeText("Eins\r\nZwei", style, 300, 400);
    LONG secondTop = 0;
    segments(probe, 1, &secondTop);
    const auto first = segments(probe, 0);
    ASSERT_FALSE(first.empty());
    const int lineBottom = first[0].lineTop + first[0].lineHeight;
    struct Case {
        LONG height;
        // The first height ends 2 units below line one, so line two cannot fit. The second adds
        // the height of line one to the top of line two, which is enough because both lines have
        // the same style.
        bool secondDrawn;
    } cases[] = {{lineBottom + 2, false}, {secondTop + lineBottom + 2, true}};
    for (const Case& k : cases) {
        HGLOBAL state = makeText("Eins\r\nZwei", style, 300, k.height);
        Canvas c(320, 120);
        paint(state, c, 100, POINT{0, 0});
        EXPECT_TRUE(inkIn(c, 0, 0, c.width, lineBottom).any());
        // Any ink below line one must belong to the second line, so this single check covers both
        // the drawn and the cut-off case.
        EXPECT_EQ(inkIn(c, 0, lineBottom, c.width, c.height).any(), k.secondDrawn) << k.height;
    }
}

TEST_F(TextPainting, OnlyTheParagraphsMeetingTheUpdateAreaAreDrawn) {
    HGLOBAL state = makeText("Eins\r\nZwei\r\nDrei", arialStyle(20), 300, 400);
    LONG top2 = 0, top3 = 0;
    segments(state, 1, &top2);
    segments(state, 2, &top3);
    ASSERT_GT(top3, top2);
    Canvas c(320, 200);
    text::SetTextScale(state, 100, 100);
    text::ActivateText(state);
    text::ActiveText().screenBox = RECT{0, 0, 300, 400};
    // The context is filled in here because paint() makes the whole canvas the update area, and
    // this test needs a narrower one.
    text::TextPaintContext pc;
    pc.dc = c.dc;
    // The margin of 2 pixels at both ends keeps the area from touching the neighbouring
    // paragraphs, which would then count as meeting it.
    pc.update = RECT{0, top2 + 2, 320, top3 - 2}; // inside the second paragraph
    text::PaintText(state, pc);
    // Ink above top2 or below top3 would mean that a neighbouring paragraph was drawn too.
    // Clipping is not what keeps it away here, since the device context itself is not restricted
    // by the test.
    EXPECT_FALSE(inkIn(c, 0, 0, c.width, top2).any());
    EXPECT_TRUE(inkIn(c, 0, top2, c.width, top3).any());
    EXPECT_FALSE(inkIn(c, 0, top3, c.width, c.height).any());
}

TEST_F(TextPainting, UnderlinesCutAroundDescendersAndSkipBlanksWhenAsked) {
    struct Case {
        const char* name;
        BYTE effects;
        bool gapsUnderWords;
        bool lineUnderSpace;
    } cases[] = {
        {"plain underline", 0, true, true},
        {"no gaps", text::kEffectNoGaps, false, true},
        {"words only", text::kEffectWordsOnly, true, false},
    };
    for (const Case& k : cases) {
        text::CharStyle style = arialStyle(30);
        style.decoration = text::kDecorUnderline;
        style.effects = k.effects;
        // All letters of the word have descenders, so a line that is cut around them must show
        // gaps. The three blanks form one segment between the two words.
        HGLOBAL state = makeText("gypjy   gypjy", style, 500, 100);
        Canvas c(520, 60);
        paint(state, c, 100, POINT{0, 0});
        const auto segs = segments(state, 0);
        ASSERT_EQ(segs.size(), 3u) << k.name;
        const int row = segs[0].lineTop + segs[0].ascent + 1; // scaleY / 100 below the baseline
        // Counts the white pixels of a segment along the underline's row: 0 means an unbroken
        // line, the full width means no line at all.
        auto whiteIn = [&](const text::LineSegment& s) {
            int white = 0;
            for (int x = s.x; x < s.x + s.width; ++x)
                white += c.at(x, row) == kWhite;
            return white;
        };
        EXPECT_EQ(whiteIn(segs[0]) > 0, k.gapsUnderWords) << k.name;
        EXPECT_EQ(whiteIn(segs[1]) == 0, k.lineUnderSpace) << k.name;
        // Together with the check before it, this rules out a line that covers the blanks only
        // partly: they must be either fully underlined or fully bare.
        EXPECT_EQ(whiteIn(segs[1]) == segs[1].width, !k.lineUnderSpace) << k.name;
    }
}

TEST_F(TextPainting, DecorationLinesSitWhereTheirKindSays) {
    // Blanks carry the lines alone, so the ink is the line itself.
    struct Case {
        const char* name;
        BYTE decoration;
        BYTE effects;
    } cases[] = {
        {"bold underline", text::kDecorBoldUnderline, text::kEffectNoGaps},
        {"double underline", text::kDecorDoubleUnderline, text::kEffectNoGaps},
        {"strike-through", text::kDecorStrikeOut, text::kEffectNoGaps},
        {"overline", text::kDecorOverline, text::kEffectNoGaps},
        {"words only", text::kDecorUnderline, text::kEffectWordsOnly},
    };
    for (const Case& k : cases) {
        text::CharStyle style = arialStyle(30);
        style.decoration = k.decoration;
        style.effects = k.effects;
        HGLOBAL state = makeText("   ", style, 200, 100);
        Canvas c(220, 60);
        paint(state, c, 100, POINT{0, 0});
        const auto segs = segments(state, 0);
        ASSERT_EQ(segs.size(), 1u) << k.name;
        const int baseline = segs[0].lineTop + segs[0].ascent;
        const Ink ink = inkOf(c);
        // With words only, blanks get no line, and as the text is nothing but blanks the canvas
        // must stay white.
        if (k.effects & text::kEffectWordsOnly) {
            EXPECT_FALSE(ink.any()) << k.name;
            continue;
        }
        ASSERT_TRUE(ink.any()) << k.name;
        EXPECT_EQ(ink.left, segs[0].x) << k.name;
        EXPECT_EQ(ink.right, segs[0].x + segs[0].width - 1) << k.name;
        const int rows = ink.bottom - ink.top + 1;
        int gapRows = 0;
        // Counts white rows within the line's own extent, along its first column. A solid line
        // gives 0; the space between the two strokes of a double line gives more.
        for (int y = ink.top; y <= ink.bottom; ++y)
            gapRows += c.at(ink.left, y) == kWhite;
        switch (k.decoration) {
        case text::kDecorBoldUnderline:
            EXPECT_EQ(ink.top, baseline + 1);
            EXPECT_GE(rows, 2);
            EXPECT_EQ(gapRows, 0);
            break;
        case text::kDecorDoubleUnderline:
            EXPECT_EQ(ink.top, baseline + 1);
            EXPECT_GT(gapRows, 0);
            break;
        case text::kDecorStrikeOut:
            EXPECT_LT(ink.bottom, baseline);
            // Rows grow downwards, so a greater value is lower. With a baseline at 30 and an
            // ascent of 24, the strike-through must lie below row 18 and above row 30.
            EXPECT_GT(ink.top, baseline - segs[0].ascent / 2);
            EXPECT_EQ(rows, 2);
            break;
        default: // overline: at the ascent above the baseline
            // With the same baseline 30 and ascent 24, the line must start at row 12 or higher,
            // which keeps it apart from a strike-through.
            EXPECT_LE(ink.top, baseline - segs[0].ascent * 3 / 4);
            EXPECT_EQ(rows, 2);
        }
    }
}

// The same letters are painted plain and outlined at the same place. The plain canvas then serves
// as a map of where the strokes are, against which each pixel of the outlined one is judged.
TEST_F(TextPainting, OutlinedTextIsPaperColouredInsideAOnePixelOutline) {
    text::CharStyle plainStyle = arialStyle(60);
    text::CharStyle outlined = plainStyle;
    outlined.decoration = text::kDecorOutline;
    outlined.effects = text::kEffectNoGaps;
    HGLOBAL plain = makeText("HI", plainStyle, 200, 100);
    HGLOBAL drawn = makeText("HI", outlined, 200, 100);
    Canvas a(220, 100), b(220, 100);
    paint(plain, a, 100, POINT{5, 5});
    paint(drawn, b, 100, POINT{5, 5});
    int insideWhite = 0, strayInk = 0;
    // The border pixels are left out because the loop below looks at the eight neighbours of each
    // pixel.
    for (int y = 1; y < a.height - 1; ++y)
        for (int x = 1; x < a.width - 1; ++x) {
            const bool glyph = a.at(x, y) == kBlack;
            if (glyph && b.at(x, y) == kWhite) ++insideWhite;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || a.at(x + dx, y + dy) == kBlack;
            if (b.at(x, y) != kWhite && !near) ++strayInk;
        }
    EXPECT_GT(insideWhite, 100); // the strokes of H and I are white inside
    EXPECT_EQ(strayInk, 0);      // the outline keeps within one pixel of the letters
    EXPECT_TRUE(inkOf(b).any());
}

TEST_F(TextPainting, ReliefShadowsColouredTextWithBlackBelowRight) {
    text::CharStyle red = arialStyle(40);
    // The text is coloured so that the black shadow can be told from it by colour alone.
    red.red = 200;
    text::CharStyle relief = red;
    relief.decoration = text::kDecorRelief;
    relief.effects = text::kEffectNoGaps;
    Canvas a(200, 80), b(200, 80);
    paint(makeText("Hi", red, 200, 100), a, 100, POINT{5, 5});
    paint(makeText("Hi", relief, 200, 100), b, 100, POINT{5, 5});
    const COLORREF kRed = RGB(200, 0, 0);
    int shadow = 0, strayShadow = 0, redKept = 0, redPlain = 0;
    // Starts at 1 because the shadow check reads the pixel above and the one above left.
    for (int y = 1; y < a.height; ++y)
        for (int x = 1; x < a.width; ++x) {
            redPlain += a.at(x, y) == kRed;
            redKept += a.at(x, y) == kRed && b.at(x, y) == kRed;
            if (b.at(x, y) != kBlack) continue;
            ++shadow;
            // The shadow is the text moved one down, and one down and right.
            if (a.at(x, y - 1) != kRed && a.at(x - 1, y - 1) != kRed) ++strayShadow;
        }
    EXPECT_GT(shadow, 10);
    EXPECT_EQ(strayShadow, 0);
    // Equal counts mean that no red pixel of the plain text was covered by the shadow.
    EXPECT_EQ(redKept, redPlain); // the text itself is drawn on top
}

TEST_F(TextPainting, SuperscriptRisesAndSubscriptSinks) {
    const text::CharStyle normal = arialStyle(30);
    Canvas base(200, 80);
    paint(makeText("H", normal, 200, 100), base, 100, POINT{0, 10});
    const Ink plain = inkOf(base);
    struct Case {
        BYTE effect;
        int direction; // -1 up, +1 down
    } cases[] = {{text::kEffectSuperscript, -1}, {text::kEffectSubscript, 1}};
    for (const Case& k : cases) {
        text::CharStyle s = normal;
        s.effects = k.effect;
        Canvas c(200, 80);
        paint(makeText("H", s, 200, 100), c, 100, POINT{0, 10});
        const Ink moved = inkOf(c);
        ASSERT_TRUE(moved.any());
        // Multiplying by the direction lets one comparison serve both cases. A superscript that
        // rises from row 35 to 30 gives -5 * -1 = 5, which is above 0. The effect is printed as an
        // int because a BYTE would be streamed as a character.
        EXPECT_GT((moved.bottom - plain.bottom) * k.direction, 0) << int(k.effect);
        // The same ink height shows that the effect alone only shifts the letter and does not
        // shrink it.
        EXPECT_EQ(moved.bottom - moved.top, plain.bottom - plain.top) << int(k.effect);
    }
}

TEST_F(TextPainting, TabLeadersFillTheTabWithTheirCharacter) {
    HGLOBAL state = makeText("a\tb", arialStyle(20), 400, 100);
    // Sets the first stop; the remaining entries are zero-initialised.
    WORD tabs[text::kTabStops] = {text::MakeTab(300, text::kLeaderDots, text::kTabLeft)};
    text::SetTabs(state, 0, tabs);
    Canvas c(420, 60);
    paint(state, c, 100, POINT{0, 0});
    const auto segs = segments(state, 0);
    ASSERT_EQ(segs.size(), 3u);
    const text::LineSegment& tab = segs[1];
    EXPECT_EQ(text::SegmentLeader(tab), text::kLeaderDots);
    const int baseline = tab.lineTop + tab.ascent;
    // Dots: ink on the rows just above the baseline, with gaps between them, across the tab.
    const Ink leader = inkIn(c, tab.x, 0, tab.x + tab.width, c.height);
    ASSERT_TRUE(leader.any());
    EXPECT_GE(leader.top, baseline - 4);
    EXPECT_LT(leader.bottom, baseline + 1);
    // Three quarters is enough, since the dots need not reach both ends of the tab. A single dot
    // or a short run would still fail.
    EXPECT_GT(leader.right - leader.left, tab.width * 3 / 4);
    int dots = 0;
    // Counts the places along the leader's lowest row where white changes to ink, so a dot several
    // pixels wide counts once and a solid line counts as one at most. Reading x - 1 stays on the
    // canvas because the "a" comes before the tab.
    for (int x = tab.x; x < tab.x + tab.width; ++x)
        dots += c.at(x, leader.bottom) != kWhite && c.at(x - 1, leader.bottom) == kWhite;
    EXPECT_GT(dots, 10);
}

TEST_F(TextPainting, ShowAllMarksSpacesAndEndsButNotInPrint) {
    const WORD showAll = text::kBoxShowAll;
    HGLOBAL plain = makeText("ab cd\r\nef", arialStyle(20), 300, 200);
    HGLOBAL marked = makeText("ab cd\r\nef", arialStyle(20), 300, 200, showAll);
    Canvas a(320, 120), b(320, 120), printed(320, 120);
    paint(plain, a, 100, POINT{0, 0});
    paint(marked, b, 100, POINT{0, 0});
    paint(marked, printed, 100, POINT{0, 0}, true);
    // Compares the whole canvases, so a mark left in the print anywhere fails, not just one at the
    // places looked at below.
    EXPECT_EQ(printed.map(), a.map());
    const auto first = segments(marked, 0);
    ASSERT_EQ(first.size(), 3u);
    const text::LineSegment& space = first[1];
    const int bottom = space.lineTop + space.lineHeight;
    // The dot of the space, inside the space's own columns and 8 pixels above the line bottom.
    EXPECT_TRUE(inkIn(b, space.x, bottom - 8, space.x + space.width, bottom).any());
    EXPECT_FALSE(inkIn(a, space.x, bottom - 8, space.x + space.width, bottom).any());
    // The paragraph mark right after "cd", and the end mark after "ef".
    const text::LineSegment& cd = first[2];
    // The marks are not segments of their own, so their place follows from the end of the last
    // segment on the line.
    const int after = cd.x + cd.width;
    EXPECT_TRUE(inkIn(b, after, bottom - 8, after + 8, bottom).any());
    EXPECT_FALSE(inkIn(a, after, bottom - 8, after + 8, bottom).any());
    LONG top = 0;
    const auto second = segments(marked, 1, &top);
    ASSERT_EQ(second.size(), 1u);
    const int end = second[0].x + second[0].width;
    // lineTop counts from the paragraph's top, so the second paragraph needs `top` added. The
    // first paragraph starts at the box's top and does without it.
    const int bottom2 = top + second[0].lineTop + second[0].lineHeight;
    // Paragraph mark and end mark differ.
    std::string paraMark = b.map(after, bottom - 8, 8, 8);
    std::string endMark = b.map(end, bottom2 - 8, 8, 8);
    EXPECT_NE(paraMark, endMark);
    // Guards the comparison before it: two areas could also differ if the end mark were missing,
    // so it must differ from the plain canvas too.
    EXPECT_NE(endMark, a.map(end, bottom2 - 8, 8, 8));
}

TEST_F(TextPainting, RuledBoxesDrawABarAtEveryLineBottom) {
    // The box is only 80 units wide so that the text wraps; a single line would not show that the
    // bars repeat.
    HGLOBAL state = makeText("eins zwei drei vier", arialStyle(20), 80, 400, text::kBoxPopup111);
    Canvas c(100, 200);
    paint(state, c, 100, POINT{0, 0});
    const auto segs = segments(state, 0);
    std::vector<int> bottoms;
    // The segments come line by line, so comparing with the last entry is enough to keep one
    // bottom for each line.
    for (const auto& s : segs)
        if (bottoms.empty() || bottoms.back() != s.lineTop + s.lineHeight)
            bottoms.push_back(s.lineTop + s.lineHeight);
    ASSERT_GE(bottoms.size(), 2u);
    for (int b : bottoms) {
        // A one-pixel black bar (zoom 300: 5 * 300 / 1000 = 1) right above the line bottom,
        // across the whole box.
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(c.at(x, b - 1), kBlack) << "line bottom " << b << " x " << x;
    }
}

TEST_F(TextPainting, ARotatedBoxTurnsItsTextAboutTheBoxCentre) {
    // One word of narrow letters gives a long, flat shape, so a quarter turn clearly swaps its
    // width and height.
    HGLOBAL flat = makeText("Hllllll", arialStyle(24), 200, 200);
    HGLOBAL turned = makeText("Hllllll", arialStyle(24), 200, 200);
    Canvas a(240, 240), b(240, 240);
    paint(flat, a, 100, POINT{20, 20});
    paint(turned, b, 100, POINT{20, 20}, false, 900);
    const Ink i = inkOf(a), j = inkOf(b);
    ASSERT_TRUE(j.any());
    // Height and width change places. The 3 pixels allow for glyphs being drawn differently when
    // turned.
    EXPECT_NEAR(j.bottom - j.top, i.right - i.left, 3);
    EXPECT_NEAR(j.right - j.left, i.bottom - i.top, 3);
    // Turning counter-clockwise about the centre (120, 120): the text's left end, near the box's
    // left edge, goes to the bottom.
    EXPECT_NEAR(j.bottom, 240 - i.left, 3);
    // The quarter turn takes (x, y) to (y, 240 - x), so the text's top edge becomes its left edge.
    // Ink that starts at column 24 and row 26 would end near row 216 and start near column 26.
    EXPECT_NEAR(j.left, i.top, 3);
}

} // namespace
