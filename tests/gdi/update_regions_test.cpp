// Update regions given as region objects: invalidating, validating and reading them back, and
// what WM_PAINT then paints.
#include "tests/platform/test_windows.h"

using namespace testwin;

namespace {

using UpdateRegions = Fixture;

// An L of two rectangles in client coordinates: [0, 30) x [0, 10) and [0, 10) x [10, 30).
HRGN lShape() {
    // The first region serves as both source and target of the union, so only the second has to be
    // deleted here. The caller owns the returned region.
    HRGN a = CreateRectRgn(0, 0, 30, 10);
    HRGN b = CreateRectRgn(0, 10, 10, 30);
    CombineRgn(a, a, b, RGN_OR);
    DeleteObject(b);
    return a;
}

// The window's update region as a new region object.
HRGN updateOf(HWND h, int* kind = nullptr) {
    // GetUpdateRgn fills an existing region, hence the empty one. FALSE keeps the query from
    // sending an erase message, so looking does not alter what is tested. The caller must delete
    // the result.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    int k = GetUpdateRgn(h, r, FALSE);
    if (kind) *kind = k;
    return r;
}

// The popup has no frame, so its client area is the full 50 x 40 that the tests below compare
// with.
HWND paintedWindow() {
    HWND h = frame("W", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, "White");
    harness::runUntilIdle(); // the first paint, so that nothing is waiting
    return h;
}

TEST_F(UpdateRegions, AnInvalidatedRegionComesBackClippedToTheClientArea) {
    HWND h = paintedWindow();
    // Starts with a value that is no region kind, so an unset result can't pass for NULLREGION.
    int kind = -1;
    HRGN none = updateOf(h, &kind);
    EXPECT_EQ(kind, NULLREGION);

    HRGN shape = lShape();
    // The arms move to [30, 60) x [20, 30) and [30, 40) x [30, 50). Clipping leaves [30, 50) x
    // [20, 30) and [30, 40) x [30, 40), still an L.
    OffsetRgn(shape, 30, 20); // reaches past the right and bottom edges of the 50 x 40 client
    InvalidateRgn(h, shape, FALSE);
    HRGN got = updateOf(h, &kind);
    EXPECT_EQ(kind, COMPLEXREGION);
    HRGN client = CreateRectRgn(0, 0, 50, 40);
    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(expected, shape, client, RGN_AND);
    EXPECT_TRUE(EqualRgn(got, expected));
    EXPECT_FALSE(PtInRegion(got, 45, 35)) << "inside the box of the L but not in it";

    RECT box;
    // The rectangle is the bounding box of the clipped L, so it also takes in the corner that the
    // region itself leaves out.
    EXPECT_TRUE(GetUpdateRect(h, &box, FALSE));
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 40);
    for (HRGN r : {none, shape, got, client, expected})
        DeleteObject(r);
}

TEST_F(UpdateRegions, ValidatingARegionLeavesTheRest) {
    HWND h = paintedWindow();
    InvalidateRect(h, nullptr, FALSE);
    HRGN shape = lShape();
    // The whole client area was invalid, so taking the L away leaves the difference of the two,
    // which is built by hand below for the comparison.
    ValidateRgn(h, shape);
    int kind = -1;
    HRGN got = updateOf(h, &kind);
    EXPECT_EQ(kind, COMPLEXREGION);
    HRGN expected = CreateRectRgn(0, 0, 50, 40);
    CombineRgn(expected, expected, shape, RGN_DIFF);
    EXPECT_TRUE(EqualRgn(got, expected));

    // The null region validates everything, and invalidates the whole client area.
    ValidateRgn(h, 0);
    EXPECT_FALSE(platform::hasUpdateRegion(h));
    // A null region handle stands for the whole client area, so the update region becomes one
    // rectangle of 50 x 40.
    InvalidateRgn(h, 0, FALSE);
    HRGN whole = updateOf(h, &kind);
    EXPECT_EQ(kind, SIMPLEREGION);
    HRGN client = CreateRectRgn(0, 0, 50, 40);
    EXPECT_TRUE(EqualRgn(whole, client));
    for (HRGN r : {shape, got, expected, whole, client})
        DeleteObject(r);
}

TEST_F(UpdateRegions, PaintingCoversOnlyTheInvalidatedRegion) {
    HWND h = paintedWindow();
    handlers()[h] = [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        // The handler fills the whole client area on purpose. Whatever stays white was held back
        // by the clipping that BeginPaint sets up from the update region.
        RECT all{0, 0, 50, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(w, &ps);
        return 0;
    };
    HRGN shape = lShape();
    InvalidateRgn(h, shape, TRUE);
    DeleteObject(shape); // the window keeps its own copy
    harness::runUntilIdle();
    EXPECT_FALSE(platform::hasUpdateRegion(h));
    // The black probes are the first pixel and the last ones of both arms. The white ones lie just
    // past the ends, at x = 30 and y = 30, and in the inner corner of the L.
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {
        {0, 0, RGB(0, 0, 0)},        {29, 9, RGB(0, 0, 0)},        {9, 29, RGB(0, 0, 0)},
        {30, 5, RGB(255, 255, 255)}, {20, 20, RGB(255, 255, 255)}, {5, 30, RGB(255, 255, 255)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(harness::clientPixel(h, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(UpdateRegions, ReadingWithEraseSendsTheEraseOnce) {
    HWND h = paintedWindow();
    HRGN r = CreateRectRgn(5, 5, 15, 15);
    InvalidateRgn(h, r, TRUE);
    // Clearing the log here drops the messages of the first paint, so the count below covers the
    // two reads alone.
    log().clear();
    // The region was invalidated with a pending erase. The first read sends it and uses it up, so
    // the second has nothing left to send, and neither read validates the region.
    EXPECT_EQ(GetUpdateRgn(h, r, TRUE), SIMPLEREGION);
    EXPECT_EQ(GetUpdateRgn(h, r, TRUE), SIMPLEREGION);
    EXPECT_EQ(count(h, WM_ERASEBKGND), 1) << "the class brush erased; the region stays";
    EXPECT_TRUE(platform::hasUpdateRegion(h));
    DeleteObject(r);
}

TEST_F(UpdateRegions, WrongHandlesAreErrorsAndChangeNothing) {
    HWND h = paintedWindow();
    HRGN r = CreateRectRgn(1, 2, 3, 4);
    // An equal second region serves as the reference, because a failed call might otherwise have
    // emptied the first one unnoticed.
    HRGN copy = CreateRectRgn(1, 2, 3, 4);
    EXPECT_EQ(GetUpdateRgn(0, r, FALSE), ERROR);
    EXPECT_EQ(GetUpdateRgn(h, 0, FALSE), ERROR);
    EXPECT_TRUE(EqualRgn(r, copy)) << "a failed read leaves the region as it was";
    // The cast gets a pen handle past the type check, so the kind of object has to be tested at
    // run time. It must not be taken for a null region, which would invalidate everything.
    InvalidateRgn(h, static_cast<HRGN>(GetStockObject(BLACK_PEN)), FALSE);
    EXPECT_FALSE(platform::hasUpdateRegion(h)) << "a pen is no region";
    InvalidateRgn(0, r, FALSE); // no window: nothing happens
    DeleteObject(r);
    DeleteObject(copy);
}

} // namespace
