/*
 * Checks the arithmetic between document units of 0.01 mm and pixels, then the unit table, dialog
 * number fields and the hit tests for ellipses and polygons. The zoomed conversions read the
 * current document, so a test writes its view settings into Doc() before calling them. A zoom of
 * 300 stands for 100 %, at which 1000 units make 30 pixels, so pixels are units * zoom / 10000.
 * Both fixtures save the document record before a test and put it back afterwards; one also opens
 * windows for messages and edit fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "document/document.h"
#include "foundation/geometry.h"
#include "document/view_units.h"
#include "platform/dialogs/dialog.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace {

// A view state in the working copy of the current document, restored after each test.
class Units : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Doc();
        Doc().zoomX = Doc().zoomY = 300;
        Doc().scrollX = Doc().scrollY = 0;
        Doc().originX = Doc().originY = 0;
        Doc().gridX = Doc().gridY = 0;
        Doc().rulerWindow = 0;
    }
    void TearDown() override { Doc() = saved; }
    DocumentRecord saved;
};

// Halves go toward zero on both sides, while anything beyond a half goes outward. Values outside
// 32 bits end at the nearer limit and NaN gives 0, since a plain cast of them would be undefined.
TEST(RoundToInt, ExactHalvesStayAtTheTruncatedValue) {
    struct Case {
        double in;
        LONG out;
    } cases[] = {
        {2.5, 2},         {2.51, 3},   {-2.5, -2}, {-2.51, -3},        {0.49, 0},
        {-0.51, -1},      {7.5075, 8}, {0.0, 0},   {1e12, 2147483647}, {-1e12, -2147483647 - 1},
        {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

// The half rule of RoundToInt shows through here: 1001 * 75 / 10000 is 7.5075 and gives 8, while
// 50 * 300 / 10000 is exactly 1.5 and gives 1.
TEST_F(Units, LengthsFollowTheZoom) {
    struct Case {
        WORD zoom;
        LONG units;
        LONG pixels;
    } cases[] = {{300, 1000, 30},
                 {150, 1000, 15},
                 {75, 1001, 8},
                 {1200, -1000, -120},
                 {300, 50, 1} /* 1.5 stays 1 */};
    for (const Case& c : cases) {
        Doc().zoomX = c.zoom;
        Doc().zoomY = c.zoom;
        EXPECT_EQ(DocToPixelX(c.units), c.pixels) << c.zoom << " " << c.units;
        EXPECT_EQ(DocToPixelY(c.units), c.pixels) << c.zoom << " " << c.units;
    }
    Doc().zoomX = 150;
    Doc().zoomY = 600;
    EXPECT_EQ(DocFromPixelX(15), 1000);
    EXPECT_EQ(DocFromPixelY(60), 1000);
    EXPECT_EQ(DocFromPixelX(1), 67); // 66.67
}

// The way back from pixels would divide by the zoom. With a zoom of 0 it counts as at 100 %
// instead, so 30 pixels still give 1000 units.
TEST_F(Units, AZoomOfZeroDoesNotDivideByZero) {
    Doc().zoomX = 0;
    Doc().zoomY = 0;
    EXPECT_EQ(DocToPixelX(1000), 0);
    EXPECT_EQ(DocFromPixelX(30), 1000);
    EXPECT_EQ(UnscaleByZoom(30), 30);
    RECT back = DocFromViewRect(RECT{0, 0, 30, 30});
    EXPECT_EQ(back.right, 1000);
}

// Valid zooms run from 75 to 2400, both included, which is 25 % to 800 %. A value outside is
// replaced, not moved to the nearer limit: 74 becomes 300, not 75.
TEST(StoredZoom, OutOfRangeValuesFallBackToOneHundredPercent) {
    EXPECT_EQ(LimitStoredZoom(0), 300);
    EXPECT_EQ(LimitStoredZoom(-5), 300);
    EXPECT_EQ(LimitStoredZoom(74), 300);
    EXPECT_EQ(LimitStoredZoom(75), 75);
    EXPECT_EQ(LimitStoredZoom(2400), 2400);
    EXPECT_EQ(LimitStoredZoom(2401), 300);
}

// A view coordinate is the scaled length minus origin and scroll, and the way back adds both
// before dividing by the zoom. For the right edge, 2000 units make 60 pixels, less 45 gives 15;
// back, 15 + 45 = 60 gives 2000.
TEST_F(Units, RectanglesApplyScrollAndOriginBothWays) {
    Doc().zoomX = 300;
    Doc().zoomY = 150;
    Doc().scrollX = 40;
    Doc().scrollY = -7;
    Doc().originX = 5;
    Doc().originY = 3;
    RECT view = DocRectToView(RECT{1000, 1000, 2000, 3000});
    EXPECT_EQ(view.left, 30 - 5 - 40);
    EXPECT_EQ(view.top, 15 - 3 + 7);
    EXPECT_EQ(view.right, 60 - 45);
    EXPECT_EQ(view.bottom, 45 + 4);
    RECT units = DocFromViewRect(view);
    EXPECT_EQ(units.left, 1000);
    EXPECT_EQ(units.top, 1000);
    EXPECT_EQ(units.right, 2000);
    EXPECT_EQ(units.bottom, 3000);
    POINT p = DocFromViewPoint(POINT{-15, 19});
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 1000);
}

// At 100 %, 2000000 units are 60000 pixels, which a signed 16-bit coordinate would wrap to -5536,
// on the wrong side. Holding the result to -12000..12000 keeps a far object in its direction.
TEST_F(Units, FarObjectsAreClampedNotWrapped) {
    ScreenRect s = DocRectToScreen(RECT{2000000, -2000000, 2100000, 100});
    EXPECT_EQ(s.left, 12000);
    EXPECT_EQ(s.top, -12000);
    EXPECT_EQ(s.right, 12000);
    EXPECT_EQ(s.bottom, 3);
    ScreenPoint p = DocPointToScreen(POINT{2000000, 1000});
    EXPECT_EQ(p.x, 12000);
    EXPECT_EQ(p.y, 30);
    ScreenRect c = ClampRectToScreen(RECT{-70000, 11999, 12001, 40000});
    EXPECT_EQ(c.left, -12000);
    EXPECT_EQ(c.top, 11999);
    EXPECT_EQ(c.right, 12000);
    EXPECT_EQ(c.bottom, 12000);
}

// The x goes in the low word and the y in the high word, each clamped before packing. WidenPoints
// must extend the sign: 0xFFFB has to come back as -5, not 65531.
TEST(PackedPoints, PackClampsAndWidenSignExtends) {
    DWORD a = PackPoint(-5, 70000);
    DWORD b = PackPoint(-20000, 300);
    EXPECT_EQ(a & 0xFFFF, 0xFFFBu);
    EXPECT_EQ(a >> 16, 12000u);
    RECT r = WidenPoints(a, b);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 12000);
    EXPECT_EQ(r.right, -12000);
    EXPECT_EQ(r.bottom, 300);
}

TEST_F(Units, FixedAndZoomRelativeScales) {
    EXPECT_EQ(UnitsToPixels100(1000), 30);
    EXPECT_EQ(UnitsToPixels100(50), 1); // 1.5
    EXPECT_EQ(PixelsToUnits100(30), 1000);
    EXPECT_EQ(PixelsToUnits100(1), 33);
    Doc().zoomX = 450;
    EXPECT_EQ(ScaleByZoom(100), 150);
    EXPECT_EQ(ScaleByZoom(3), 4); // 4.5 stays 4
    EXPECT_EQ(UnscaleByZoom(150), 100);
    EXPECT_EQ(LineWidthPixels(5), 2); // 2250 / 1000, truncated
    // 6 * 150 / 1000 is 0.9; a line width is cut, not rounded, so a thin line can come out as 0.
    Doc().zoomX = 150;
    EXPECT_EQ(LineWidthPixels(6), 0);
}

TEST(NearPoint, ThreePixelsInBothAxes) {
    POINT c{100, 100};
    EXPECT_EQ(NearPoint(POINT{103, 97}, c), 1);
    EXPECT_EQ(NearPoint(POINT{104, 100}, c), 0);
    EXPECT_EQ(NearPoint(POINT{100, 96}, c), 0);
}

// Unlike RoundToInt, a half moves outward: 150 on a grid of 100 goes to 200. With the odd spacing
// 501 the half lies at 250.5, so 250 still falls to 0.
TEST_F(Units, GridSnapsHalvesAwayFromZero) {
    struct Case {
        WORD grid;
        LONG in;
        LONG out;
    } cases[] = {{100, 149, 100}, {100, 150, 200}, {100, -150, -200}, {100, -149, -100},
                 {500, 249, 0},   {500, 250, 500}, {500, -250, -500}, {501, 250, 0}};
    for (const Case& c : cases) {
        Doc().gridX = c.grid;
        Doc().gridY = c.grid;
        POINT p{c.in, c.in};
        SnapToGrid(&p, 1, kSnapX | kSnapY);
        EXPECT_EQ(p.x, c.out) << c.grid << " " << c.in;
        EXPECT_EQ(p.y, c.out) << c.grid << " " << c.in;
    }
}

// An axis moves only when its flag is passed and its spacing is not zero.
TEST_F(Units, GridSnapsOnlyTheRequestedAxesWithASpacing) {
    Doc().gridX = 100;
    Doc().gridY = 0;
    POINT points[2] = {{149, 149}, {260, 1}};
    SnapToGrid(points, 2, kSnapX | kSnapY);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].y, 149);
    EXPECT_EQ(points[1].x, 300);
    Doc().gridY = 100;
    SnapToGrid(points, 2, kSnapY);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].y, 100);
    EXPECT_EQ(points[1].y, 0);
    Doc().gridX = Doc().gridY = 0;
    POINT untouched{123, 456};
    SnapToGrid(&untouched, 1, kSnapX | kSnapY);
    EXPECT_EQ(untouched.x, 123);
    EXPECT_EQ(untouched.y, 456);
}

// The grid lies in document units, so scroll is added and the point converted before snapping,
// then both are undone. Snapping the pixels directly would shift the grid with every scroll.
TEST_F(Units, ViewPointsSnapThroughUnits) {
    Doc().gridX = Doc().gridY = 1000; // 30 px at 100 %
    Doc().scrollX = 10;
    POINT snapped = SnapViewPoint(POINT{7, 44});
    // 17 px -> 567 units -> 1000 -> 30 px - 10; 44 px -> 1467 -> 1000 -> 30 px
    EXPECT_EQ(snapped.x, 20);
    EXPECT_EQ(snapped.y, 30);
}

TEST_F(Units, UnitTable) {
    struct Case {
        WORD id;
        const char* abbrev;
        double factor;
    } cases[] = {{900, "mm", 0.01},      {901, "cm", 0.001},   {902, "dm", 0.0001},
                 {903, "m", 0.00001},    {904, "\"", 0.00039}, {905, "Pt", 0.0284},
                 {906, "inch", 0.00039}, {907, "pica", 0.0024}};
    for (const Case& c : cases) {
        SetUnit(c.id);
        EXPECT_EQ(Doc().unit, c.id);
        EXPECT_STREQ(Doc().unitAbbrev.data(), c.abbrev);
        EXPECT_DOUBLE_EQ(CurrentUnitFactor(), c.factor);
    }
    SetUnit(899); // outside the table: the abbreviation stays, the factor is 0.1
    EXPECT_EQ(Doc().unit, 899);
    EXPECT_STREQ(Doc().unitAbbrev.data(), "pica");
    EXPECT_DOUBLE_EQ(CurrentUnitFactor(), 0.1);
}

struct RulerLog {
    std::string text;
    double scaleX = 0;
    double scaleY = 0;
};
RulerLog g_ruler;

// Text and scales arrive as pointers in lParam and are copied at once, so the sender's buffers
// need not outlive the message. Other messages must reach DefWindowProc, or creating the window
// would fail.
LRESULT CALLBACK RulerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kRulerSetUnitText:
        g_ruler.text = reinterpret_cast<const char*>(lParam);
        return 0;
    case kRulerSetScaleX:
        g_ruler.scaleX = *reinterpret_cast<const double*>(lParam);
        return 0;
    case kRulerSetScaleY:
        g_ruler.scaleY = *reinterpret_cast<const double*>(lParam);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

class UnitsWithWindows : public harness::LayerTest {
protected:
    // The window class has to be registered before a window of it is created, and the host must
    // exist before its child.
    void SetUp() override {
        LayerTest::SetUp();
        saved = Doc();
        WNDCLASS wc{};
        wc.lpfnWndProc = RulerProc;
        wc.lpszClassName = "UnitRuler";
        RegisterClass(&wc);
        platform::registerControlClasses();
        host = CreateWindow("UnitRuler", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
        edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, host, kField, 0,
                            nullptr);
    }
    // Destroying the host takes its child edit along. It comes before UnregisterClass, which fails
    // while a window of the class exists.
    void TearDown() override {
        DestroyWindow(host);
        UnregisterClass("UnitRuler", 0);
        Doc() = saved;
        LayerTest::TearDown();
    }
    std::string fieldText() {
        char buffer[64] = {};
        GetDlgItemText(host, kField, buffer, sizeof buffer);
        return buffer;
    }
    static constexpr int kField = 100;
    DocumentRecord saved;
    HWND host = 0, edit = 0;
};

TEST_F(UnitsWithWindows, SetUnitTellsTheRulerItsTextAndScales) {
    ASSERT_NE(host, 0);
    Doc().rulerWindow = host;
    Doc().zoomX = 300;
    Doc().zoomY = 150;
    SetUnit(900); // 100000 units per thousand mm: 30 px per mm at 100 %
    EXPECT_EQ(g_ruler.text, "mm");
    EXPECT_DOUBLE_EQ(g_ruler.scaleX, 3.0);
    EXPECT_DOUBLE_EQ(g_ruler.scaleY, 1.5);
    // The vertical scale is rounded on its own: 2564102 * 150 / 10000 is 38461.53, so 38462
    // thousandths.
    SetUnit(906); // 1000 / 0.00039 = 2564102 -> 76923 * 0.001
    EXPECT_EQ(g_ruler.text, "inch");
    EXPECT_DOUBLE_EQ(g_ruler.scaleX, 76.923);
    EXPECT_DOUBLE_EQ(g_ruler.scaleY, 38.462);
}

// Comma and point both separate decimals. Characters before the number are skipped, though a minus
// among them still counts: "a-b7x" is -7. A second separator ends the number, and without a digit
// the parse fails and leaves the output alone.
TEST(DialogNumbers, ParsingTable) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12,5", true, 12.5}, {"12.5", true, 12.5}, {",5", true, 0.5},
                 {"-3", true, -3},     {"a-b7x", true, -7},  {"  42 mm", true, 42},
                 {"1,2,3", true, 1.2}, {"abc", false, 0},    {"", false, 0},
                 {",", false, 0},      {"- ,", false, 0},    {"mm-0,25", true, -0.25}};
    for (const Case& c : cases) {
        double v = 99;
        EXPECT_EQ(ParseDialogNumber(c.text, &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, 99) << c.text;
    }
}

TEST_F(UnitsWithWindows, DialogNumbersAreReadMultipliedAndLimited) {
    ASSERT_NE(edit, 0);
    LONG value = -1;
    SetDlgItemText(host, kField, "12,5");
    EXPECT_TRUE(GetDialogNumber(host, kField, 100, &value, 0, 0));
    EXPECT_EQ(value, 1250);
    SetDlgItemText(host, kField, "-0,019");
    EXPECT_TRUE(GetDialogNumber(host, kField, 100, &value, 0, 0));
    EXPECT_EQ(value, -1); // truncated toward zero

    value = 77;
    SetDlgItemText(host, kField, "kein Wert");
    EXPECT_FALSE(GetDialogNumber(host, kField, 100, &value, 0, 0));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(harness::beeps().empty());

    // A value above the limit still counts as success: it becomes 100, one beep sounds and the
    // field is rewritten with one decimal.
    SetDlgItemText(host, kField, "150");
    EXPECT_TRUE(GetDialogNumber(host, kField, 1, &value, 0, 100));
    EXPECT_EQ(value, 100);
    EXPECT_EQ(harness::beeps().size(), 1u);
    EXPECT_EQ(fieldText(), "100.0");

    // Within the limits the text stays as typed. The beep list grows over the whole test, so a
    // count still at 1 means no new beep.
    SetDlgItemText(host, kField, "50");
    EXPECT_TRUE(GetDialogNumber(host, kField, 1, &value, 0, 100));
    EXPECT_EQ(value, 50);
    EXPECT_EQ(harness::beeps().size(), 1u);
    EXPECT_EQ(fieldText(), "50");
}

// The number is divided by the factor for display, the reverse of GetDialogNumber. One decimal can
// lose detail: -5 shows as -0.1, which would read back as -10.
TEST_F(UnitsWithWindows, SetDialogNumberShowsOneDecimal) {
    SetDialogNumber(host, kField, 100, 1250);
    EXPECT_EQ(fieldText(), "12.5");
    SetDialogNumber(host, kField, 100, -5);
    EXPECT_EQ(fieldText(), "-0.1"); // -0.05 printed with one decimal
}

// The squares of dx / rx and dy / ry may add up to 1 at most, so the edge counts as inside. For
// (80, 40) they give 0.36 + 0.36 = 0.72, for (90, 45) 0.64 + 0.64 = 1.28, a miss.
TEST(Geometry, PointInEllipse) {
    ScreenRect r{0, 0, 100, 50}; // centre (50, 25), radii 50 and 25
    struct Case {
        std::int16_t x, y;
        int inside;
    } cases[] = {{50, 25, 1}, {0, 25, 1},  {100, 25, 1}, {50, 0, 1},  {50, 50, 1},
                 {1, 1, 0},   {99, 49, 0}, {90, 45, 0},  {80, 40, 1}, {101, 25, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PointInEllipse(r, ScreenPoint{c.x, c.y}), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(PointInEllipse(ScreenRect{10, 10, 10, 40}, ScreenPoint{10, 20}), 0); // rx = 0
    EXPECT_EQ(PointInEllipse(ScreenRect{10, 10, 11, 40}, ScreenPoint{10, 20}), 1); // rx = 1
}

// Angles run from 0 to below a full turn, where atan2 would go negative for negative dy. The zero
// vector has no direction and gets the same angle as (0, -1).
TEST(Geometry, VectorAngleCoversTheFullCircle) {
    const double pi = std::numbers::pi;
    struct Case {
        double dx, dy, angle;
    } cases[] = {{1, 0, 0},           {1, 1, pi / 4},      {0, 1, pi / 2},
                 {-1, 1, 3 * pi / 4}, {-1, 0, pi},         {-1, -1, 5 * pi / 4},
                 {0, -1, 3 * pi / 2}, {1, -1, 7 * pi / 4}, {0, 0, 3 * pi / 2}};
    for (const Case& c : cases)
        EXPECT_NEAR(VectorAngle(c.dx, c.dy), c.angle, 1e-12);
}

// The sign is that of the turn from p0-p1 to p0-p2: 10 * 5 - 0 * 5 = 50 gives 1. On one line the
// position of p2 decides, and 0 is kept for p2 on the segment.
TEST(Geometry, OrientationOfCollinearPoints) {
    POINT o{0, 0};
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{5, 5}), 1);
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{5, -5}), -1);
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{-5, 0}), -1); // opposite directions
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{5, 0}), 0);   // p2 between p0 and p1
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{10, 0}), 0);
    EXPECT_EQ(Orientation(o, POINT{10, 0}, POINT{15, 0}), 1); // beyond p1
}

TEST(Geometry, PointInPolygonEvenOdd) {
    // A concave "U": the notch between x 40 and 60 is outside.
    std::vector<POINT> u = {{0, 0},  {40, 0},  {40, 60},   {60, 60},
                            {60, 0}, {100, 0}, {100, 100}, {0, 100}};
    // A vertex is skipped only when it coincides with an end of the test line (a degenerate
    // segment meets nothing else), so a test line through vertices counts every edge that
    // touches it: through (40,60) and (60,60) four edges meet it and (20, 60) reads as outside.
    struct Case {
        LONG x, y;
        int inside;
    } cases[] = {{20, 50, 1},  {50, 30, 0}, {50, 80, 1}, {80, 30, 1},
                 {120, 50, 0}, {-5, 50, 0}, {20, 60, 0}, {20, 61, 1}};
    for (const Case& c : cases) {
        // PointInPolygon writes into the array behind the last vertex, so it needs one spare
        // element that the count leaves out.
        std::vector<POINT> v = u;
        v.push_back({});
        EXPECT_EQ(PointInPolygon(v.data(), static_cast<int>(u.size()), POINT{c.x, c.y}), c.inside)
            << c.x << "," << c.y;
    }
    // A triangle whose apex lies on the test line: both edges at the apex count.
    std::vector<POINT> t = {{0, 0}, {50, 50}, {0, 100}, {}};
    EXPECT_EQ(PointInPolygon(t.data(), 3, POINT{10, 50}), 0);
    EXPECT_EQ(PointInPolygon(t.data(), 3, POINT{10, 49}), 1);
    EXPECT_EQ(PointInPolygon(t.data(), 3, POINT{60, 49}), 0);
    // The test point itself as a vertex is skipped.
    std::vector<POINT> square = {{100, 0}, {100, 100}, {0, 100}, {0, 0}, {}};
    EXPECT_EQ(PointInPolygon(square.data(), 4, POINT{50, 50}), 1);
    EXPECT_EQ(square[4].x, 100); // vertex 0 was copied behind the last one
}

} // namespace
