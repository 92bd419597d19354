// The dispatch messages of the shape handlers: hit tests (rotated ones too), bounds, handles,
// payloads, rotation and the handle drags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "shape_fixture.h"
#include "shapes/line_geometry.h"
#include "view/status.h"

namespace {

using Messages = ShapeTest;

// Asks the shape's handler about a point in view pixels; any nonzero answer is a hit.
LONG hit(BYTE* r, int x, int y) {
    ScreenPoint p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return DispatchObjectMessage(r, objmsg::HitTest, 0, &p);
}

// The answer of the GetBounds message, which can be wider than the bounds stored in the record and
// read by obj::bounds.
RECT boundsOf(BYTE* r) {
    RECT b{};
    DispatchObjectMessage(r, objmsg::GetBounds, 0, &b);
    return b;
}

// Reads the first two 16-bit values of the payload: the two angles of a pie in tenths of a degree,
// or the corner width and height of a round rectangle in tenths of a millimetre. They are copied
// out before the block is unlocked.
std::pair<std::int16_t, std::int16_t> pairOf(BYTE* r) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(obj::dataHandle(r)));
    std::pair<std::int16_t, std::int16_t> v{bytes::getI16(p), bytes::getI16(p + 2)};
    GlobalUnlock(obj::dataHandle(r));
    return v;
}

// One point tested against one turned shape; the rotation is in tenths of a degree,
// counter-clockwise, and the point in view pixels.
struct HitCase {
    const char* what;
    std::int16_t type;
    std::int16_t rotation;
    int x, y;
    bool hits;
};

// gtest finds this overload by the argument type and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.what;
}

class RotatedHits : public ShapeTest, public ::testing::WithParamInterface<HitCase> {};

// A wide shape 180 x 60 pixels around (120, 90).
TEST_P(RotatedHits, PointTurnedBackBeforeTheTest) {
    const HitCase c = GetParam();
    BYTE* r = create(c.type, RECT{1000, 2000, 7000, 4000});
    // The rotation goes through the message, not straight into the record, because a pie answers
    // it by turning its angles.
    DispatchObjectMessage(r, objmsg::SetRotation, static_cast<WORD>(c.rotation), nullptr);
    EXPECT_EQ(hit(r, c.x, c.y) != 0, c.hits) << c.what;
}

// The half axes are 90 and 30 pixels. At 45 degrees the point (175, 35) lies 55 right and 55 up,
// about 78 pixels along the turned long axis and so inside; (175, 145) lies equally far out along
// the short axis, well beyond 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotatedHits,
    ::testing::Values(
        HitCase{"ellipse, on the long axis", obj::kEllipse, 0, 200, 90, true},
        HitCase{"ellipse, beyond the short axis", obj::kEllipse, 0, 120, 130, false},
        HitCase{"upright ellipse, long axis now vertical", obj::kEllipse, 900, 120, 10, true},
        HitCase{"upright ellipse, old long axis", obj::kEllipse, 900, 200, 90, false},
        HitCase{"filled ellipse turned 45 degrees, on the turned axis", obj::kFilledEllipse, 450,
                120 + 55, 90 - 55, true},
        HitCase{"filled ellipse turned 45 degrees, across it", obj::kFilledEllipse, 450, 120 + 55,
                90 + 55, false},
        HitCase{"pie ignores rotation: it turns its angles", obj::kPie, 900, 200, 90, true},
        HitCase{"rectangle: the frame test has been passed", obj::kRectangle, 450, 0, 0, true}),
    [](const ::testing::TestParamInfo<HitCase>& param) {
        // gtest takes only letters, digits and underscores in these names, so the rest is dropped.
        // What remains must still differ between the cases.
        std::string name;
        for (const char* c = param.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(Messages, ZeroSizedEllipseNeverHits) {
    BYTE* r = create(obj::kEllipse, RECT{1000, 1000, 1000, 3000});
    // Writes the bounds again so that the width is zero whatever creation stored. The point tested
    // is the centre of the collapsed ellipse, where dividing by the half width would fail.
    obj::setBounds(r, RECT{1000, 1000, 1000, 3000});
    EXPECT_EQ(hit(r, 30, 60), 0);
}

TEST_F(Messages, LineHitsItsBandAtLeastFivePixelsWide) {
    // All lines have width 0 and run along pixel row 90, so only the minimum band and the
    // direction of drawing decide which row hits.
    struct Case {
        POINT from, to;
        int y;
        bool hits;
    };
    const Case cases[] = {
        {{1000, 3000}, {5000, 3000}, 94, true},  // 4 pixels below, left to right
        {{1000, 3000}, {5000, 3000}, 96, false}, // beyond the 5-pixel band
        {{1000, 3000}, {5000, 3000}, 88, false}, // above: the band lies below
        {{5000, 3000}, {1000, 3000}, 87, true},  // right to left: the band lies above
        {{5000, 3000}, {1000, 3000}, 92, false},
    };
    for (const Case& c : cases) {
        // Earlier lines stay in the chain, but the hit test is put to this one record, so they
        // cannot influence it.
        BYTE* r = create(obj::kLine, RECT{c.from.x, c.from.y, c.to.x, c.to.y});
        EXPECT_EQ(hit(r, 90, c.y) != 0, c.hits) << c.from.x << " y " << c.y;
    }
}

TEST_F(Messages, BoundsAreNormalisedExceptTheLinesPoints) {
    // The corners are given in reverse; a rectangle's record must come out with left below right
    // and top below bottom.
    BYTE* rect = create(obj::kRectangle, RECT{4000, 3000, 1000, 1000});
    EXPECT_EQ(obj::bounds(rect).left, 1000);
    EXPECT_EQ(obj::bounds(rect).bottom, 3000);
    // A line drawn up and to the left keeps its direction in its points; its bounds are the
    // box of its band.
    BYTE* line = create(obj::kLine, RECT{4000, 3000, 1000, 1000}, 10);
    shape::LinePoints pts;
    ASSERT_TRUE(shape::ReadLinePoints(line, pts));
    EXPECT_EQ(pts.start.x, 4000);
    EXPECT_EQ(pts.end.y, 1000);
    const RECT b = obj::bounds(line);
    // The band lies to one side of the geometric line, so the box may reach past the end points
    // but never fall short of them.
    EXPECT_LE(b.left, 1000);
    EXPECT_LE(b.top, 1000);
    EXPECT_GE(b.right, 4000);
    EXPECT_GE(b.bottom, 3000);
    EXPECT_LT(b.right, 4200) << "the band is 3 pixels, 100 units, wide";
}

TEST_F(Messages, GetBoundsWidensRotatedRectanglesAndArrows) {
    BYTE* rect = create(obj::kRectangle, RECT{1000, 1000, 4000, 4000}, 50);
    EXPECT_EQ(boundsOf(rect).left, 1000);
    // While the rotation is zero the message returns the stored bounds; the widening appears only
    // once the shape is turned.
    DispatchObjectMessage(rect, objmsg::SetRotation, 300, nullptr);
    EXPECT_EQ(obj::rotation(rect), 300);
    EXPECT_EQ(boundsOf(rect).left, 1000 - 8) << "half the 15-pixel pen plus one";
    EXPECT_EQ(boundsOf(rect).bottom, 4000 + 8);

    BYTE* arrow = create(obj::kLine, RECT{1000, 3000, 5000, 3000}, 0, 5);
    // Compared with the stored bounds, not with 1000 and 5000, because those already enclose the
    // band. Line kind 5 has an arrow head and gets the margin; kind 0 has none.
    EXPECT_EQ(boundsOf(arrow).left, obj::bounds(arrow).left - 3);
    EXPECT_EQ(boundsOf(arrow).right, obj::bounds(arrow).right + 3);
    BYTE* plain = create(obj::kLine, RECT{1000, 3000, 5000, 3000}, 0, 0);
    EXPECT_EQ(boundsOf(plain).left, obj::bounds(plain).left);
}

TEST_F(Messages, CreatedSetsFlagsAndFillStyles) {
    // The flag columns cover only the bits masked below, so others, such as the selection bit
    // 0x01, may vary. The style column shows which current attribute a shape takes: outlines and
    // lines the line kind, filled shapes and both pies the fill style, a ruled area neither.
    struct Case {
        std::int16_t type;
        BYTE flagsA, flagsB;
        BYTE style; // with line kind 3 and fill style 0x25 current
    };
    const Case cases[] = {
        {obj::kRectangle, 0x40, 0x10, 3},    {obj::kFilledRect, 0x40, 0x10, 0x25},
        {obj::kRoundRect, 0x40, 0x00, 3},    {obj::kFilledRoundRect, 0x40, 0x00, 0x25},
        {obj::kEllipse, 0x40, 0x10, 3},      {obj::kFilledEllipse, 0x40, 0x10, 0x25},
        {obj::kPie, 0x40, 0x10, 0x25},       {obj::kFilledPie, 0x40, 0x10, 0x25},
        {obj::kRuledArea, 0x40, 0x40, 0x00}, {obj::kLine, 0x00, 0x00, 3},
    };
    for (const Case& c : cases) {
        BYTE* r = create(c.type, RECT{1000, 1000, 3000, 3000}, 0, 3, 0x25);
        EXPECT_EQ(obj::flagsA(r) & 0x40, c.flagsA) << c.type;
        EXPECT_EQ(obj::flagsB(r) & 0x50, c.flagsB) << c.type;
        EXPECT_EQ(obj::style(r), c.style) << c.type;
    }
}

TEST_F(Messages, ExtraHandles) {
    BYTE* rect = create(obj::kRectangle, RECT{1000, 1000, 4000, 4000});
    // A shape without extra handles answers 0 and writes no point, so no buffer is needed.
    EXPECT_EQ(DispatchObjectMessage(rect, objmsg::GetHandlePoints, 0, nullptr), 0);

    BYTE* round = create(obj::kRoundRect, RECT{1000, 1000, 4000, 4000});
    ScreenPoint points[2]{};
    ASSERT_EQ(DispatchObjectMessage(round, objmsg::GetHandlePoints, 0, points), 1);
    EXPECT_EQ(points[0].x, 120 - 10) << "a 10 mm corner is 30 pixels; a third of it";
    EXPECT_EQ(points[0].y, 120 - 10);

    BYTE* line = create(obj::kLine, RECT{1000, 2000, 5000, 3000});
    ASSERT_EQ(DispatchObjectMessage(line, objmsg::GetHandlePoints, 0, points), 2);
    EXPECT_EQ(points[0].x, 30);
    EXPECT_EQ(points[0].y, 60);
    EXPECT_EQ(points[1].x, 150);
    EXPECT_EQ(points[1].y, 90);
    Doc().tool = 402;
    EXPECT_EQ(DispatchObjectMessage(line, objmsg::GetHandlePoints, 0, points), 0)
        << "none under the rotate tool";
}

TEST_F(Messages, FreshPieAndItsRotation) {
    BYTE* pie = create(obj::kPie, RECT{1000, 1000, 5000, 5000});
    // Created without a payload, the pie gets one of its own. Angles count counter-clockwise from
    // 12 o'clock, so -450 is 45 degrees clockwise.
    EXPECT_EQ(pairOf(pie), (std::pair<std::int16_t, std::int16_t>{-450, 0}));
    ScreenPoint points[2]{};
    ASSERT_EQ(DispatchObjectMessage(pie, objmsg::GetHandlePoints, 0, points), 2);
    // Around (90, 90) with radius 60: -45 degrees lies up and to the right, 0 straight up.
    EXPECT_EQ(points[0].x, 90 + 42);
    // 60 times the sine of 45 degrees is 42.4, so the handle sits 42 pixels from the centre on
    // both axes.
    EXPECT_EQ(points[0].y, 90 - 42);
    EXPECT_EQ(points[1].x, 90);
    EXPECT_EQ(points[1].y, 30);
    EXPECT_EQ(DispatchObjectMessage(pie, objmsg::SetRotation, 900, nullptr), 1);
    // A quarter turn adds 900 to both angles: -450 becomes 450 and 0 becomes 900. The record's own
    // rotation stays 0, otherwise the pie would be turned twice.
    EXPECT_EQ(pairOf(pie), (std::pair<std::int16_t, std::int16_t>{450, 900}));
    EXPECT_EQ(obj::rotation(pie), 0);
}

TEST_F(Messages, PieHandleTouchedShowsItsAngles) {
    BYTE* pie = create(obj::kPie, RECT{1000, 1000, 5000, 5000});
    // Only a release is queued, at the very spot of the first handle.
    queueDrag({}, POINT{132, 48});
    HandleDrag drag{WM_LBUTTONDOWN, 132, 48};
    DispatchObjectMessage(pie, objmsg::EditHandle, 1, &drag);
    // Angles are shown as 360 minus the stored value, so -45 reads 405 and 0 reads 360. The share
    // is what remains of the circle after the 45 degrees between them: 315 of 360 is 87.5, shown
    // as 88. \xB0 is the degree sign in the ANSI code page.
    EXPECT_STREQ(LastStatusText(), "Pie: 405\xB0...360\xB0 = 88%");
    EXPECT_EQ(pairOf(pie).first, -450) << "no move, no change";
}

TEST_F(Messages, PieHandleDraggedToTheLeft) {
    BYTE* pie = create(obj::kPie, RECT{1000, 1000, 5000, 5000});
    // To the left of the centre is 90 degrees counter-clockwise from 12 o'clock.
    queueDrag({POINT{60, 60}}, POINT{40, 90});
    // The start point is that of the first handle, yet the second angle changes: the handle number
    // passed with the message decides, not the point.
    HandleDrag drag{WM_LBUTTONDOWN, 132, 48};
    DispatchObjectMessage(pie, objmsg::EditHandle, 2, &drag);
    EXPECT_EQ(pairOf(pie), (std::pair<std::int16_t, std::int16_t>{-450, 900}));
    // 135 degrees now lie between the angles, which leaves 225 of 360, or 62.5 %.
    EXPECT_STREQ(LastStatusText(), "Pie: 405\xB0...270\xB0 = 63%");
}

TEST_F(Messages, CornerHandleDragClampsTo40Millimetres) {
    BYTE* round = create(obj::kRoundRect, RECT{1000, 1000, 7000, 7000}); // 30..210 pixels
    struct Case {
        POINT release;
        std::int16_t width, height;
    };
    // The handle sits a third of the corner inside the edge at 210. Released at (200, 190) it is
    // 10 and 20 pixels inside, so the corner is 30 by 60 pixels, or 10 by 20 mm, stored as 100 and
    // 200. At (10, 10) it would be 200 mm and is cut to 400; outside the shape it becomes 0.
    for (Case c : {Case{{200, 190}, 100, 200}, Case{{10, 10}, 400, 400}, Case{{230, 230}, 0, 0}}) {
        // The move on the way would give 60 mm corners, so the results below can come only from
        // the release point.
        queueDrag({POINT{150, 150}}, c.release);
        HandleDrag drag{WM_LBUTTONDOWN, 200, 200};
        DispatchObjectMessage(round, objmsg::EditHandle, 1, &drag);
        EXPECT_EQ(pairOf(round), (std::pair<std::int16_t, std::int16_t>{c.width, c.height}))
            << c.release.x;
    }
    // 40 mm corners: 120-pixel corner ellipses at 100 %, the handle a third of that inside.
    ScreenPoint p{};
    // The last case left the corners at 0. A release without any move before it is enough to set
    // them again.
    queueDrag({}, POINT{10, 10});
    HandleDrag drag{WM_LBUTTONDOWN, 100, 100};
    DispatchObjectMessage(round, objmsg::EditHandle, 1, &drag);
    DispatchObjectMessage(round, objmsg::GetHandlePoints, 0, &p);
    EXPECT_EQ(p.x, 210 - 40);
}

TEST_F(Messages, LineEndDraggedSnapsToTheGrid) {
    Doc().gridX = Doc().gridY = 1000;
    BYTE* line = create(obj::kLine, RECT{1000, 1000, 3000, 1000});
    // 149 px is 4967 units: the grid of 10 mm takes it to 5000.
    queueDrag({POINT{100, 50}}, POINT{149, 62});
    HandleDrag drag{WM_LBUTTONDOWN, 90, 30};
    DispatchObjectMessage(line, objmsg::EditHandle, 2, &drag);
    shape::LinePoints pts;
    ASSERT_TRUE(shape::ReadLinePoints(line, pts));
    EXPECT_EQ(pts.start.x, 1000);
    EXPECT_EQ(pts.end.x, 5000);
    // 62 pixels are 2067 units and go down to 2000, while x went up: each axis snaps to its
    // nearest grid line.
    EXPECT_EQ(pts.end.y, 2000);
    EXPECT_GE(obj::bounds(line).right, 5000) << "bounds follow the points";
}

TEST_F(Messages, LineSetBoundsMapsItsPointsProportionally) {
    BYTE* line = create(obj::kLine, RECT{5000, 1000, 1000, 3000});
    const RECT from = obj::bounds(line);
    // The target is shifted by 1000 and twice as wide but equally high, so x distances from the
    // left edge double and y values stay. The line runs from right to left, and its start must
    // remain the right-hand point.
    RECT to{from.left + 1000, from.top, from.left + 1000 + 2 * (from.right - from.left),
            from.bottom};
    DispatchObjectMessage(line, objmsg::SetBounds, 0, &to);
    shape::LinePoints pts;
    ASSERT_TRUE(shape::ReadLinePoints(line, pts));
    EXPECT_EQ(pts.start.x, to.left + 2 * (5000 - from.left));
    EXPECT_EQ(pts.end.x, to.left + 2 * (1000 - from.left));
    EXPECT_EQ(pts.end.y, 3000);
}

TEST_F(Messages, LineWithoutPointsDrawsNothingAndIsNeverHit) {
    BYTE* line = create(obj::kLine, RECT{1000, 1000, 3000, 1000});
    HGLOBAL chain = obj::dataHandle(line);
    FreeBlock(chain);
    // The handle is cleared along with the block; otherwise painting, and the Free message in
    // TearDown, would use a block that no longer exists.
    obj::setDataHandle(line, 0);
    paint(line);
    EXPECT_LT(inked().right, 0);
    EXPECT_EQ(hit(line, 50, 30), 0);
}

TEST_F(Messages, DrawOutlineTwiceLeavesTheScreen) {
    for (std::int16_t type : {obj::kRectangle, obj::kRoundRect, obj::kEllipse, obj::kPie,
                              obj::kLine, obj::kRuledArea}) {
        BYTE* r = create(type, RECT{1000, 1000, 4000, 3000}, 10);
        const RECT all{0, 0, kCanvas, kCanvas};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // R2_NOT inverts the pixels under the pen, so a second identical pass restores them. The
        // null brush keeps the interior from being inverted too.
        SetROP2(dc, R2_NOT);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        LONG offset[2] = {7, -5};
        EXPECT_EQ(DispatchObjectMessage(r, objmsg::DrawOutline, dc, offset), 1) << type;
        // Inverted white is black, so this shows that the first pass drew something; without it, a
        // handler that draws nothing would pass the check after the second.
        EXPECT_GT(count(all, 0x000000), 20) << type;
        DispatchObjectMessage(r, objmsg::DrawOutline, dc, offset);
        EXPECT_EQ(count(all, kWhite), kCanvas * kCanvas) << type;
        SelectObject(dc, oldBrush);
        SetROP2(dc, R2_COPYPEN);
    }
}

TEST_F(Messages, EllipseAndPieOfferTheirFeedback) {
    for (std::int16_t type : {obj::kEllipse, obj::kPie}) {
        BYTE* r = create(type, RECT{1000, 1000, 4000, 3000});
        ResizeFeedback feedback = nullptr;
        // The handler stores its drawing function through the pointer. A rectangle has none and
        // leaves the null set beforehand.
        DispatchObjectMessage(r, objmsg::GetTracker, 0, &feedback);
        ASSERT_NE(feedback, nullptr) << type;
        const RECT all{0, 0, kCanvas, kCanvas};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        // The figure is centred on (60, 40). Its top is at row 20, (60, 52) lies inside it, and
        // (21, 21) is in the corner of the box that a curve never reaches.
        feedback(dc, RECT{20, 20, 100, 60}, r);
        SelectObject(dc, oldBrush);
        EXPECT_EQ(pixel(60, 52), kWhite) << "hollow";
        EXPECT_NE(pixel(60, 20), kWhite) << "the top of the ellipse";
        EXPECT_EQ(pixel(21, 21), kWhite) << "not a rectangle";
    }
    BYTE* rect = create(obj::kRectangle, RECT{1000, 1000, 4000, 3000});
    ResizeFeedback none = nullptr;
    DispatchObjectMessage(rect, objmsg::GetTracker, 0, &none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(Messages, RuledAreaLabelAndPopupCommands) {
    BYTE* r = create(obj::kRuledArea, RECT{1000, 1000, 4000, 3000});
    char label[32] = {};
    // The return value is the length of the text without its terminator.
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::GetLabel, 0, label), 5);
    EXPECT_STREQ(label, "Linie");
    DispatchObjectMessage(r, objmsg::PopupCommand, 2, nullptr);
    DispatchObjectMessage(r, objmsg::PopupCommand, 14, nullptr);
    // The low two bits of the style are the kind of ruling and the bits above them the spacing:
    // 0x21 is kind 1 with spacing bits 0x20. The second pair of commands comes in the opposite
    // order, so each has to leave the other's bits alone.
    EXPECT_EQ(obj::style(r), 0x21) << "grid lines, 15 mm";
    DispatchObjectMessage(r, objmsg::PopupCommand, 11, nullptr);
    DispatchObjectMessage(r, objmsg::PopupCommand, 1, nullptr);
    EXPECT_EQ(obj::style(r), 0x04) << "writing lines, 5 mm";
    DispatchObjectMessage(r, objmsg::PopupCommand, 99, nullptr);
    EXPECT_EQ(obj::style(r), 0x04) << "other commands change nothing";
}

// Records from a damaged file or a far corner of the page: every message must come back with a
// sound answer (the sanitizers watch the arithmetic). Only the kinds whose figures are cut to the
// view before drawing are painted here: the platform draws unturned ellipses, pies and round
// corners of boxes this large slowly.
TEST_F(Messages, ExtremeRecordsAnswerSoundly) {
    struct Case {
        WORD zoom;
        BYTE width;
        std::vector<std::int16_t> types;
    };
    const Case cases[] = {
        {75, 255, {obj::kRectangle, obj::kFilledRect, obj::kEllipse, obj::kLine, obj::kRuledArea}},
        {2400, 10, {obj::kRectangle, obj::kFilledRect, obj::kEllipse, obj::kLine, obj::kRuledArea}},
    };
    for (const Case& c : cases)
        for (std::int16_t type : c.types) {
            setZoom(c.zoom);
            // The width is 4,000,000,000 units, more than a signed 32-bit value holds, so even
            // right minus left overflows unless it is computed wider. The style value 255 has
            // every bit set.
            BYTE* r = create(type, RECT{-2000000000, -2000000000, 2000000000, 2000000000}, c.width,
                             255, 0x00);
            // Written straight into the record, as a file would deliver it, without passing
            // through the handler.
            obj::setRotation(r, static_cast<std::int16_t>(type == obj::kRuledArea ? 0 : 1234));
            paint(r);
            RECT b{};
            DispatchObjectMessage(r, objmsg::GetBounds, 0, &b);
            EXPECT_LE(b.left, b.right) << type << " at " << c.zoom;
            EXPECT_LE(b.top, b.bottom) << type << " at " << c.zoom;
            ScreenPoint points[2]{};
            // More than two points would run past the array above.
            EXPECT_LE(DispatchObjectMessage(r, objmsg::GetHandlePoints, 0, points), 2);
            LONG offset[2] = {3, 3};
            EXPECT_EQ(DispatchObjectMessage(r, objmsg::DrawOutline, dc, offset), 1) << type;
            // Either answer is acceptable here; the call only has to return.
            hit(r, 120, 120);
        }
    // A huge turned rectangle covers the whole canvas with its fill.
    setZoom(300);
    BYTE* big = create(obj::kFilledRect, RECT{-2000000000, -2000000000, 2000000000, 2000000000});
    obj::setRotation(big, 300);
    paint(big);
    // The shape reaches 60,000,000 pixels from its centre at the canvas corner, so even turned by
    // 30 degrees no edge comes near and every pixel must be ink.
    EXPECT_EQ(count(RECT{0, 0, kCanvas, kCanvas}, kInk), kCanvas * kCanvas);
}

TEST_F(Messages, FreeReleasesPayloads) {
    for (std::int16_t type : {obj::kRoundRect, obj::kPie, obj::kLine}) {
        BYTE* r = create(type, RECT{1000, 1000, 4000, 3000});
        // Remembered here because Free clears the handle in the record.
        const HGLOBAL payload = obj::dataHandle(r);
        ASSERT_NE(payload, 0) << type;
        DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
        // TearDown sends Free to every record again, and the zero handle tells it that nothing is
        // left to release.
        EXPECT_EQ(obj::dataHandle(r), 0) << type;
        // GlobalSize returns 0 for a handle that is no longer valid.
        EXPECT_EQ(GlobalSize(payload), 0u) << type << ": the block is gone";
    }
}

} // namespace
