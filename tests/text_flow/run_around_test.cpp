// Run-around: the free interval of a line beside avoided objects and inside filled ones, lines
// pushed aside by an object and returning when it moves away, text confined to an ellipse, and
// the object commands that set the marks.
#include <cmath>
#include <cstdint>

#include "tests/text_flow/flow_fixture.h"
#include "text/run_around.h"
#include "view/object_commands.h"

namespace flowtest {
namespace {

using text::FindFreeInterval;
using text::RunAroundLine;
using text::RunAroundObject;

// A box of 300 x 300 mm at the origin; a line from 0 to 30 text units (0 to 10 mm).
const RunAroundLine kLine{RECT{0, 0, 30000, 30000}, 900, 0, 30};

// The second field tells the two kinds apart: true for an object the text goes round, false for
// one whose inside the text fills.
RunAroundObject avoid(LONG left, LONG top, LONG right, LONG bottom) {
    return RunAroundObject{RECT{left, top, right, bottom}, true, nullptr};
}
RunAroundObject fill(LONG left, LONG top, LONG right, LONG bottom) {
    return RunAroundObject{RECT{left, top, right, bottom}, false, nullptr};
}

TEST(FreeInterval, AvoidedAndFilledObjectsLimitTheLine) {
    struct Case {
        const char* name;
        std::vector<RunAroundObject> objects;
        // Where the search along the line begins, in text units. Handing back the right limit of
        // one interval asks for the next one on the same line: 297 leads to the interval from 603.
        LONG startX;
        bool found;
        LONG left, right;
        // Expected apart from the limits, because an object over the box counts even when it
        // leaves this line whole. The obstacle starting at 5000 is below the line, which ends at
        // 30 text units (1000), and still touches; the one starting at 40000 is right of the box
        // edge at 30000 and does not.
        bool touched;
    };
    // Bounds are hundredths of a millimetre and limits are text units, three to the millimetre, so
    // a limit is the edge moved by the 1 mm margin, times 0.03: (10000 - 100) * 0.03 = 297 and
    // (20000 + 100) * 0.03 = 603. A filled object limits inwards: 3100 * 0.03 = 93 and 26900 *
    // 0.03 = 807. With its bottom at 600 it covers 18 of the line's 30 units, so it limits from
    // outside, 2900 * 0.03 = 87. Where nothing is found, the limits stay at the whole width.
    const std::vector<Case> cases = {
        {"nothing", {}, 0, true, 0, 900, false},
        {"obstacle ahead: the line stops 1 mm before it",
         {avoid(10000, 0, 20000, 3000)},
         0,
         true,
         0,
         297,
         true},
        {"asked again at the obstacle: 1 mm after it",
         {avoid(10000, 0, 20000, 3000)},
         297,
         true,
         603,
         900,
         true},
        {"obstacle on the left edge", {avoid(0, 0, 10000, 3000)}, 0, true, 303, 900, true},
        {"obstacle below the line", {avoid(10000, 5000, 20000, 8000)}, 0, true, 0, 900, true},
        {"obstacle beside the box", {avoid(40000, 0, 50000, 3000)}, 0, true, 0, 900, false},
        {"adjacent obstacles in either order",
         {avoid(10000, 0, 15000, 3000), avoid(0, 0, 10000, 3000)},
         0,
         true,
         453,
         900,
         true},
        {"filled: 1 mm inside", {fill(3000, 0, 27000, 6000)}, 0, true, 93, 807, true},
        {"filled but the line leaves it: avoided",
         {fill(3000, 0, 27000, 600)},
         0,
         true,
         0,
         87,
         true},
        {"filled and too narrow", {fill(10000, 0, 10150, 6000)}, 0, false, 0, 900, true},
        {"obstacle over the whole width", {avoid(-500, 0, 31000, 3000)}, 0, false, 0, 900, true},
        {"obstacle over the whole 32-bit range (a damaged file)",
         {avoid(INT32_MIN + 50, INT32_MIN + 50, INT32_MAX - 50, INT32_MAX - 50)},
         0,
         false,
         0,
         900,
         true},
        {"start beyond the width", {}, 900, false, 0, 900, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const text::FreeInterval f = FindFreeInterval(kLine, k.startX, k.objects);
        EXPECT_EQ(f.found, k.found);
        EXPECT_EQ(f.left, k.left);
        EXPECT_EQ(f.right, k.right);
        EXPECT_EQ(f.touched, k.touched);
    }
}

class RunAround : public FlowTest {
protected:
    // A rectangle on the current page with the given run-around marks.
    BYTE* shape(std::int16_t type, const RECT& bounds, bool avoids) {
        CreateObject(type, bounds, 0, 0);
        BYTE* r = ChainLast(Doc().currentPage.objects);
        // The mark is added to the flags the new object already has, whereas flagsA below is
        // replaced as a whole, so a selection mark must be set after this call.
        obj::setFlagsB(r, obj::flagsB(r) | obj::kTextInteracts);
        obj::setFlagsA(r, avoids ? obj::kRunAroundVariant : 0);
        return r;
    }
    // Holds no paragraph break, so the whole text is paragraph 0, the one that linesOf() lays out.
    static std::string words(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += i ? " wort" : "wort";
        return s;
    }
    struct Line {
        // The start values lie outside the expected extents so that the first visible segment
        // replaces both. A line without one keeps right at -1, which the ellipse test uses to skip
        // it.
        LONG top = 0, height = 0, left = 1 << 20, right = -1;
    };
    // The visible extent of every line of the first paragraph of box `id`.
    static std::vector<Line> linesOf(LONG id) {
        text::ActivateText(state(id));
        // The objects may have changed since the last layout, so the lines must be worked out anew
        // and not come from the cache.
        text::InvalidateLayoutCache();
        text::GoToParagraph(0);
        text::LayoutParagraph();
        std::vector<Line> out;
        for (int i = 0; i < text::SegmentCount(); ++i) {
            const text::LineSegment& s = text::Segments()[i];
            // Segments of one line share their lineTop and follow one another, so a new top starts
            // a new line. A line split by an obstacle becomes one entry whose extent spans the
            // gap.
            if (out.empty() || out.back().top != s.lineTop)
                out.push_back(Line{s.lineTop, s.lineHeight});
            if (!(s.segFlags & text::kSegVisible)) continue;
            out.back().left = std::min<LONG>(out.back().left, s.x);
            out.back().right = std::max<LONG>(out.back().right, s.x + s.width);
        }
        return out;
    }
};

TEST_F(RunAround, AnObjectPushesLinesAsideAndTheyReturnWhenItMovesAway) {
    const LONG box = makeBox(1000, 12, words(120));
    flow(box);
    for (const Line& l : linesOf(box))
        EXPECT_EQ(l.left, 0);
    EXPECT_TRUE(options(box) & text::kBoxNoRunAround); // nothing lies over the box

    const RECT over{1000, 1000, 11000, 1000 + linesHigh(3)};
    BYTE* r = shape(obj::kRectangle, over, true);
    const LONG shapeId = obj::id(r);
    text::RelayoutBoxesUnder(over, over);
    EXPECT_FALSE(options(box) & text::kBoxNoRunAround);
    // In text units from the box's left edge at 1000: (11000 + 100 - 1000) * 0.03 = 303.
    const LONG clear = std::lround((11000 + text::kRunAroundMargin - 1000) * 0.03);
    const std::vector<Line> pushed = linesOf(box);
    // The object is three lines high, so a fourth line is needed to see the text return to the
    // left edge below it.
    ASSERT_GE(pushed.size(), 4u);
    for (const Line& l : pushed) {
        // A line that straddles the object's lower edge fits neither branch and is left unchecked.
        if (l.top + l.height <= 3 * cell_) {
            EXPECT_GE(l.left, clear) << "line at " << l.top;
        } else if (l.top >= 3 * cell_) {
            EXPECT_EQ(l.left, 0) << "line at " << l.top;
        }
    }

    const RECT away{40000, 1000, 50000, 1000 + linesHigh(3)};
    obj::setBounds(record(shapeId), away);
    // Both the old and the new bounds are passed: the box lies under the old ones, and its lines
    // have to return.
    text::RelayoutBoxesUnder(over, away);
    for (const Line& l : linesOf(box))
        EXPECT_EQ(l.left, 0) << "line at " << l.top;
}

// An obstacle whose stored bounds reach the end of the 32-bit range (a damaged file) lays the
// lines out as a merely very wide one does.
TEST_F(RunAround, AnObstacleReachingTheEndOfTheRangeActsAsAWideOne) {
    const LONG box = makeBox(1000, 12, words(120));
    flow(box);
    const auto extents = [this, box](const RECT& bounds) {
        BYTE* r = shape(obj::kRectangle, bounds, true);
        const LONG id = obj::id(r);
        text::RelayoutBoxesUnder(bounds, bounds);
        std::vector<std::pair<LONG, LONG>> out;
        for (const Line& l : linesOf(box))
            out.emplace_back(l.top, l.left);
        // Moved far off before the next call, so that each obstacle is measured without the one
        // before it.
        obj::setBounds(record(id), RECT{90000, 90000, 90001, 90001});
        text::RelayoutBoxesUnder(bounds, RECT{90000, 90000, 90001, 90001});
        return out;
    };
    const LONG bottom = 1000 + linesHigh(3);
    const auto wide = extents(RECT{-400000000, 1000, 400000000, bottom});
    // The width, 2147483647 + 424752872 = 2572236519, does not fit in 32 bits, nor does the right
    // edge plus the margin. The wide obstacle's 800000000 fits, and both reach far past the box on
    // either side, so the lines must agree.
    const auto endless = extents(RECT{-424752872, 1000, 2147483647, bottom});
    EXPECT_EQ(endless, wide);
}

TEST_F(RunAround, LinesContinueRightOfAnObstacleWhenThereIsRoom) {
    const LONG box = makeBox(1000, 12, words(120));
    const RECT middle{8000, 1000, 12000, 1000 + linesHigh(2)};
    shape(obj::kRectangle, middle, true);
    text::RelayoutBoxesUnder(middle, middle);
    // The gap in text units runs from (8000 - 100 - 1000) * 0.03 = 207 to (12000 + 100 - 1000) *
    // 0.03 = 333.
    const LONG gapLeft = std::lround((8000 - text::kRunAroundMargin - 1000) * 0.03);
    const LONG gapRight = std::lround((12000 + text::kRunAroundMargin - 1000) * 0.03);
    text::ActivateText(state(box));
    text::InvalidateLayoutCache();
    text::GoToParagraph(0);
    text::LayoutParagraph();
    bool leftOfGap = false, rightOfGap = false;
    // The segments are read directly because linesOf() would merge the two sides of the gap into
    // one extent. Only the first line, at top 0, is looked at.
    for (int i = 0; i < text::SegmentCount(); ++i) {
        const text::LineSegment& s = text::Segments()[i];
        if (s.lineTop != 0 || !(s.segFlags & text::kSegVisible)) continue;
        EXPECT_TRUE(s.x + s.width <= gapLeft || s.x >= gapRight) << "segment at " << s.x;
        leftOfGap = leftOfGap || s.x < gapLeft;
        rightOfGap = rightOfGap || s.x >= gapRight;
    }
    EXPECT_TRUE(leftOfGap);
    EXPECT_TRUE(rightOfGap);
}

TEST_F(RunAround, AFilledEllipseHoldsEveryLineOneMillimetreInside) {
    const LONG box = makeBox(1000, 6, words(200));
    const RECT bounds = obj::bounds(record(box));
    // Reaching two lines beyond the box above and below keeps the box clear of the ellipse's tips.
    // With six lines in the box the half height is five lines, and the box's top is three from the
    // centre, where the ellipse has sqrt(1 - 0.36) = 0.8 of its full width.
    const RECT e{bounds.left, bounds.top - linesHigh(2), bounds.right,
                 bounds.bottom + linesHigh(2)};
    shape(obj::kFilledEllipse, e, false);
    text::RelayoutBoxesUnder(e, e);
    const double cx = (e.left + e.right) / 2.0, cy = (e.top + e.bottom) / 2.0;
    const double a = (e.right - e.left) / 2.0, b = (e.bottom - e.top) / 2.0;
    auto half = [&](double y) {
        // The maximum keeps the root defined for a y above or below the ellipse, where the half
        // width is 0.
        return a * std::sqrt(std::max(0.0, 1 - std::pow((y - cy) / b, 2)));
    };
    const std::vector<Line> got = linesOf(box);
    ASSERT_GE(got.size(), 5u);
    EXPECT_GT(got.front().left, 0); // the ellipse is narrower than the box up there
    for (const Line& l : got) {
        if (l.right < 0 || l.top + l.height > 6 * cell_) continue; // beyond the box
        const double y0 = bounds.top + (l.top * 100.0) / 3,
                     y1 = bounds.top + ((l.top + l.height) * 100.0) / 3;
        // An ellipse is narrowest at one end of a horizontal strip, so the smaller half width of
        // the line's top and bottom edges bounds the whole line.
        const double h = std::min(half(y0), half(y1));
        const double left = (cx - h + text::kRunAroundMargin - bounds.left) * 0.03;
        const double right = (cx + h - text::kRunAroundMargin - bounds.left) * 0.03;
        // The 1.5 text units, half a millimetre, leave room for rounding to whole units.
        EXPECT_GE(l.left, left - 1.5) << "line at " << l.top;
        EXPECT_LE(l.right, right + 1.5) << "line at " << l.top;
    }
}

// A box on a page that is not shown is laid out with the objects of its own page.
TEST_F(RunAround, TextFlowingOntoAnotherPageGoesRoundThatPagesObjects) {
    struct Case {
        bool obstacle;
        LONG kept = 0;
    };
    Case cases[] = {{false}, {true}};
    for (Case& k : cases) {
        SCOPED_TRACE(k.obstacle);
        goToPage(1);
        const LONG a = makeBox(1000, 2, words(300));
        goToPage(2);
        const LONG b = makeBox(1000, 4, "");
        const LONG c = makeBox(10000, 30, "");
        if (k.obstacle) shape(obj::kRectangle, RECT{1000, 1000, 13000, 1000 + linesHigh(4)}, true);
        // The boxes of page 2 are linked while it is shown; the text arrives only with the link
        // from page 1, when box b is no longer on the current page.
        ASSERT_TRUE(text::LinkBoxes(b, c));
        goToPage(1);
        ASSERT_TRUE(text::LinkBoxes(a, b));
        ASSERT_EQ(Doc().currentPage.number, 1);
        k.kept = text::TextLength(state(b));
        // Shown, the box's lines start right of the obstacle, as they were cut.
        goToPage(2);
        text::ActivateText(state(b));
        text::InvalidateLayoutCache();
        text::GoToParagraph(0);
        text::LayoutParagraph();
        EXPECT_EQ(text::Segments()[0].x > 0, k.obstacle);
        LONG height = 4 * cell_;
        // Cutting at the same four lines must find nothing left over, which shows that the layout
        // on the shown page agrees with the one made while the page was hidden.
        EXPECT_FALSE(text::CutOverflow(state(b), &height, nullptr, nullptr)) << "it fits as cut";
        // Both pages are emptied so that the next case starts without these boxes and the
        // obstacle.
        freeChain(Doc().currentPage.objects);
        goToPage(1);
        freeChain(Doc().currentPage.objects);
    }
    // The obstacle takes more than half of the text's room, yet some text must still fit beside
    // it.
    EXPECT_GT(cases[0].kept, 2 * cases[1].kept);
    EXPECT_GT(cases[1].kept, 0);
}

// The object commands 252 and 253 lay out again the boxes under the object: the text goes
// round the marked rectangle and returns when it is neutral again.
TEST_F(RunAround, TheMarkCommandsLayOutTheTextUnderTheObject) {
    // Through this hook the mark commands reach the layout; no relayout is called by hand after
    // them. It is taken out at the end, and the checks in between are EXPECTs, which do not leave
    // the test early.
    SetTextReflowHook(text::RelayoutBoxesUnder);
    const LONG box = makeBox(1000, 12, words(120));
    flow(box);
    const RECT over{1000, 1000, 11000, 1000 + linesHigh(3)};
    BYTE* r = shape(obj::kRectangle, over, false);
    obj::setFlagsB(r, 0); // neutral: the text ignores it
    // SetRunAround() is given no object, so the selection mark is what points it to this one.
    obj::setFlagsA(r, obj::kSelected);
    text::RelayoutBoxesUnder(over, over);
    EXPECT_EQ(linesOf(box).front().left, 0);

    SetRunAround(objcmd::kRunAround);
    EXPECT_TRUE(obj::flagsB(r) & obj::kTextInteracts);
    EXPECT_TRUE(obj::flagsA(r) & obj::kRunAroundVariant);
    const LONG clear = std::lround((11000 + text::kRunAroundMargin - 1000) * 0.03);
    EXPECT_GE(linesOf(box).front().left, clear);

    SetRunAround(objcmd::kNeutral);
    EXPECT_FALSE(obj::flagsB(r) & obj::kTextInteracts);
    EXPECT_EQ(linesOf(box).front().left, 0);
    SetTextReflowHook(nullptr);
}

} // namespace
} // namespace flowtest
