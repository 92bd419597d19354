// Polygons, polylines and curves made and edited with the mouse in the running program: the
// points each click sequence leaves in the chain, the gestures that end a shape, the vertex and
// curve point drags through the extra handles, and undo of each of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "selection_fixture.h"
#include "view/point_creation.h"
#include "view/undo.h"

namespace {

std::vector<POINT> chainPoints(HGLOBAL chain) {
    std::vector<POINT> out;
    for (const BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
        out.push_back(POINT{bytes::getI32(item), bytes::getI32(item + 4)});
    return out;
}

std::string text(const std::vector<POINT>& points) {
    std::string s;
    for (const POINT& p : points)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

enum class Ending { DoubleClick, RightPress, ByItself };

struct ClickCase {
    const char* what;
    WORD tool;
    std::vector<POINT> clicks; // document units, multiples of 300 (9 pixels at 100 %)
    Ending ending;
    std::vector<POINT> chain; // what the record holds afterwards
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.what;
}

class PointShapes : public SelectionTest {
protected:
    // Clicks at each point (moving there first), then ends the shape with the gesture.
    void clickShape(const std::vector<POINT>& points, Ending ending) {
        std::vector<std::function<void()>> events;
        const HWND v = view;
        for (const POINT& doc : points) {
            const POINT p = at(doc.x, doc.y);
            const POINT screen = harness::clientToScreen(v, p.x, p.y);
            const POINT before = harness::clientToScreen(v, p.x - 4, p.y - 3);
            events.push_back([] { harness::advanceClock(1000); });
            events.push_back([=] { harness::mouseMoveTo(before); });
            events.push_back([=] { harness::mouseMoveTo(screen); });
            events.push_back([=] { harness::mouseDown(harness::Button::Left, screen); });
            events.push_back([=] { harness::mouseUp(harness::Button::Left, screen); });
        }
        const POINT last = at(points.back().x, points.back().y);
        const POINT screen = harness::clientToScreen(v, last.x, last.y);
        if (ending == Ending::DoubleClick) {
            // The second press of a double click at the last point.
            events.push_back([=] { harness::mouseDown(harness::Button::Left, screen); });
            events.push_back([=] { harness::mouseUp(harness::Button::Left, screen); });
        } else if (ending == Ending::RightPress) {
            events.push_back([] { harness::advanceClock(1000); });
            events.push_back([=] { harness::mouseDown(harness::Button::Right, screen); });
            events.push_back([=] { harness::mouseUp(harness::Button::Right, screen); });
        }
        play(events);
    }

    BYTE* only() {
        EXPECT_EQ(ChainCount(Doc().currentPage.objects), 1);
        return ChainFirst(Doc().currentPage.objects);
    }
};

using ClickSequences = PointShapes;
class ClickTable : public PointShapes, public ::testing::WithParamInterface<ClickCase> {};

// At 100 % a tangent arm of 10 pixels is 333 units. The inner anchor (6000, 3000) has the
// neighbours (3000, 6000) and (9000, 6000): d = (6000, 0), so its handle lies 333 units below it
// (H = A + 333 * (-d.y, d.x) / |d| = (6000, 3333)).
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickTable,
    ::testing::Values(
        ClickCase{"polygon, four points and a double click",
                  obj::kPolygon,
                  {{3000, 3000}, {9000, 3000}, {9000, 6000}, {3000, 6000}},
                  Ending::DoubleClick,
                  {{3000, 3000}, {9000, 3000}, {9000, 6000}, {3000, 6000}}},
        ClickCase{"filled polygon, three points and a right press",
                  obj::kFilledPolygon,
                  {{3000, 3000}, {9000, 3000}, {6000, 6000}},
                  Ending::RightPress,
                  {{3000, 3000}, {9000, 3000}, {6000, 6000}}},
        ClickCase{"polyline, a click on the last point adds nothing",
                  obj::kPolyline,
                  {{3000, 3000}, {6000, 6000}, {9000, 3000}, {9000, 3000}},
                  Ending::DoubleClick,
                  {{3000, 3000}, {6000, 6000}, {9000, 3000}}},
        ClickCase{
            "curve, three anchors: the inner one gets its tangent",
            obj::kSmoothCurve,
            {{3000, 6000}, {6000, 3000}, {9000, 6000}},
            Ending::DoubleClick,
            {{3000, 6000}, {3000, 6000}, {6000, 3000}, {6000, 3333}, {9000, 6000}, {9000, 6000}}},
        ClickCase{"curve segment ends by itself after its second anchor",
                  obj::kCurveSegment,
                  {{3000, 6000}, {9000, 3000}},
                  Ending::ByItself,
                  {{3000, 6000}, {3000, 6000}, {9000, 3000}, {9000, 3000}}}),
    [](const ::testing::TestParamInfo<ClickCase>& param) {
        std::string name;
        for (const char* c = param.param.what; *c && *c != ','; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_P(ClickTable, ChainHoldsTheClickedPoints) {
    const ClickCase& c = GetParam();
    command(3005, c.tool);
    clickShape(c.clicks, c.ending);
    BYTE* r = only();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(obj::type(r), static_cast<std::int16_t>(c.tool));
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))), text(c.chain));
    EXPECT_EQ(Doc().tool, 401); // the select tool is back
    EXPECT_TRUE(obj::flagsA(r) & obj::kSelected);
    EXPECT_FALSE(obj::flagsA(r) & obj::kFrameHandles) << "the vertices are its handles";
    EXPECT_EQ(ShapeInProgress(), 0) << "the creation chain went to the record";
    // Creation can be undone.
    command(kUndoCommand);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 0);
}

TEST_F(ClickSequences, BoundsFollowThePenExceptForFilledPolygons) {
    // 1 mm is 3 pixels at 100 %, which are 100 units: half of it widens the outline types.
    struct Case {
        WORD tool;
        RECT bounds;
        BYTE width;
    } cases[] = {{obj::kPolygon, {2950, 2950, 9050, 6050}, 10},
                 {obj::kPolyline, {2950, 2950, 9050, 6050}, 10},
                 {obj::kFilledPolygon, {3000, 3000, 9000, 6000}, 0}};
    for (const Case& c : cases) {
        FreeBlock(Doc().currentPage.objects);
        CurrentDrawingAttributes().lineWidth = 10;
        command(3005, c.tool);
        clickShape({{3000, 3000}, {9000, 3000}, {9000, 6000}}, Ending::DoubleClick);
        BYTE* r = only();
        ASSERT_NE(r, nullptr);
        const RECT b = obj::bounds(r);
        EXPECT_EQ(b.left, c.bounds.left) << c.tool;
        EXPECT_EQ(b.top, c.bounds.top) << c.tool;
        EXPECT_EQ(b.right, c.bounds.right) << c.tool;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.tool;
        EXPECT_EQ(obj::lineWidth(r), c.width) << c.tool;
    }
}

TEST_F(ClickSequences, GridSnapsEveryClickedPoint) {
    command(603); // a grid of 100 units
    command(3005, obj::kPolyline);
    // 20 and 40 units off the grid lines.
    clickShape({{3020, 3040}, {5960, 4020}}, Ending::DoubleClick);
    BYTE* r = only();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))), "(3000,3000)(6000,4000)");
}

TEST_F(ClickSequences, VertexDragInsertAndDeleteEachUndo) {
    command(3005, obj::kPolygon);
    clickShape({{3000, 3000}, {9000, 3000}, {9000, 6000}, {3000, 6000}}, Ending::DoubleClick);
    BYTE* r = only();
    ASSERT_NE(r, nullptr);
    const LONG id = obj::id(r);
    const std::string clicked = "(3000,3000)(9000,3000)(9000,6000)(3000,6000)";

    // Vertex 2 dragged 45 pixels up: 1500 units.
    drag(at(9000, 3000), at(9000, 1500), 6);
    r = record(id);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))),
              "(3000,3000)(9000,1500)(9000,6000)(3000,6000)");
    command(kUndoCommand);
    r = record(id);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))), clicked);

    // A right press on vertex 3 deletes it.
    obj::setFlagsA(r, obj::flagsA(r) | obj::kSelected);
    click(at(9000, 6000), harness::Button::Right);
    r = record(id);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))), "(3000,3000)(9000,3000)(3000,6000)");
    command(kUndoCommand);
    r = record(id);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))), clicked);

    // A double click on vertex 1, released without moving: two equal vertices.
    obj::setFlagsA(r, obj::flagsA(r) | obj::kSelected);
    const POINT v1 = harness::clientToScreen(view, at(3000, 3000).x, at(3000, 3000).y);
    play({[] { harness::advanceClock(1000); },
          [=] { harness::mouseDown(harness::Button::Left, v1); },
          [=] { harness::mouseUp(harness::Button::Left, v1); },
          [=] { harness::mouseDown(harness::Button::Left, v1); },
          [=] { harness::mouseUp(harness::Button::Left, v1); }});
    r = record(id);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(r))),
              "(3000,3000)(3000,3000)(9000,3000)(9000,6000)(3000,6000)");
}

TEST_F(ClickSequences, TriangleMayLoseAVertexButTwoVerticesStay) {
    command(3005, obj::kPolyline);
    clickShape({{3000, 3000}, {9000, 3000}, {9000, 6000}}, Ending::DoubleClick);
    const LONG id = obj::id(only());
    click(at(9000, 6000), harness::Button::Right);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(record(id)))), "(3000,3000)(9000,3000)");
    obj::setFlagsA(record(id), obj::flagsA(record(id)) | obj::kSelected);
    click(at(9000, 3000), harness::Button::Right);
    EXPECT_EQ(text(chainPoints(obj::dataHandle(record(id)))), "(3000,3000)(9000,3000)");
}

TEST_F(ClickSequences, CurveHandleMovesAloneAndAnchorTakesItsHandleOnTheGrid) {
    command(3005, obj::kSmoothCurve);
    clickShape({{3000, 6000}, {6000, 3000}, {9000, 6000}}, Ending::DoubleClick);
    const LONG id = obj::id(only());
    command(603); // a grid of 100 units
    // The inner anchor (point 3) dragged off the grid snaps and takes its handle along by the
    // same distance.
    drag(at(6000, 3000), at(6620, 3000), 4);
    std::vector<POINT> p = chainPoints(obj::dataHandle(record(id)));
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(text({p[2], p[3]}), "(6600,3000)(6600,3333)");
    // Its handle dragged 20 pixels right (from 198 to 218 pixels: 7266.7 units) does not snap.
    obj::setFlagsA(record(id), obj::flagsA(record(id)) | obj::kSelected);
    drag(at(6600, 3333), POINT{at(6600, 3333).x + 20, at(6600, 3333).y}, 4);
    p = chainPoints(obj::dataHandle(record(id)));
    EXPECT_GE(p[3].x, 7266);
    EXPECT_LE(p[3].x, 7267);
    EXPECT_EQ(text({p[2]}), "(6600,3000)");
    // Both drags undo: the last one.
    command(kUndoCommand);
    p = chainPoints(obj::dataHandle(record(id)));
    EXPECT_EQ(text({p[2], p[3]}), "(6600,3000)(6600,3333)");
}

} // namespace
