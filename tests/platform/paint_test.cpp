// Painting into window buffers: erasing, drawing outside WM_PAINT, the caret, scrolling and the
// caption strip.
#include <QWidget>

#include "platform/user/qt_bridge.h"
#include "platform/user/window_record.h"
#include "tests/platform/test_windows.h"

using namespace testwin;

namespace {

bool sameImage(const QImage& a, const QImage& b) {
    return a == b;
}

// The mask drops the alpha byte: an opaque black pixel 0xFF000000 counts as 0x000000.
int countColour(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

using Painting = Fixture;

// Both windows go through the same painter, which validates without drawing. What changes in the
// pixels is therefore the erase done by BeginPaint, and fErase tells whether it was left to the
// program.
TEST_F(Painting, TheClassBrushErasesAndTheFlagTellsWhenNothingDid) {
    HWND white = frame("W", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, "White");
    HWND plain = frame("P", WS_POPUP | WS_VISIBLE, 100, 0, 50, 40, "Plain");
    // Start both from black so that the erase shows.
    for (HWND h : {white, plain}) {
        HDC dc = GetDC(h);
        RECT r{0, 0, 50, 40};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(h, dc);
    }
    std::map<HWND, BOOL> erased;
    // Returning nullopt passes a message on to the default handling; the painter takes over
    // WM_PAINT alone.
    auto painter = [&erased](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        erased[h] = ps.fErase;
        EndPaint(h, &ps);
        return 0;
    };
    handlers()[white] = painter;
    handlers()[plain] = painter;
    harness::runUntilIdle();
    EXPECT_EQ(erased[white], FALSE);
    EXPECT_EQ(erased[plain], TRUE) << "no brush: the program must erase";
    EXPECT_EQ(harness::clientPixel(white, 10, 10), RGB(255, 255, 255));
    EXPECT_EQ(harness::clientPixel(plain, 10, 10), RGB(0, 0, 0));

    // A paint is clipped to the update region.
    HDC dc = GetDC(white);
    RECT all{0, 0, 50, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(white, dc);
    // Right and bottom are exclusive: pixels 5 to 9 turn white again, while 4 and 10 keep the
    // black that was filled in before.
    RECT part{5, 5, 10, 10};
    InvalidateRect(white, &part, TRUE);
    harness::runUntilIdle();
    EXPECT_EQ(harness::clientPixel(white, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(harness::clientPixel(white, 9, 9), RGB(255, 255, 255));
    EXPECT_EQ(harness::clientPixel(white, 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(harness::clientPixel(white, 4, 5), RGB(0, 0, 0));
}

// R2_NOT inverts what is there, so drawing the same outline a second time restores the picture.
// This works only if the buffer keeps the first outline while the loop runs in between.
TEST_F(Painting, DrawingOutsidePaintStaysInTheBuffer) {
    HWND h = frame("F", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, "White");
    harness::runUntilIdle();
    QImage clean = harness::clientImage(h);
    HDC dc = GetDC(h);
    SetROP2(dc, R2_NOT);
    // Without the null brush the inside of the rectangle would be inverted too, and the pixel
    // count below would not hold.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 50, 40); // a tracking outline
    ReleaseDC(h, dc);
    harness::runUntilIdle();
    QImage outlined = harness::clientImage(h);
    EXPECT_FALSE(sameImage(outlined, clean));
    // The rectangle covers 40 by 30 pixels, as its right and bottom edges are exclusive. Top and
    // bottom rows give 2 * 40, the sides without the corners 2 * 28, together 136 black pixels on
    // white.
    EXPECT_EQ(countColour(outlined, 0x000000), 2 * 40 + 2 * 28);
    // The mode and the brush are set again because they belong to the DC, and the first one was
    // released.
    dc = GetDC(h);
    SetROP2(dc, R2_NOT);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 50, 40);
    ReleaseDC(h, dc);
    EXPECT_TRUE(sameImage(harness::clientImage(h), clean));
    // The widget shows the buffer: Qt's rendering of it has the same pixels.
    platform::WindowRecord* rec = platform::findWindow(h);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(rec->widget, nullptr);
    // Converted to the 32-bit format and cut to the window's 80 by 60, so that the comparison is
    // about the pixels.
    QImage shown = rec->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(0, 0, 80, 60), harness::windowImage(h));
}

// The caret inverts the pixels below it and has a hide count. The steps follow one caret through
// show, foreign drawing, nested hiding, a move, a repaint and its end, so each expectation depends
// on the state left by the one before.
TEST_F(Painting, TheCaretIsInvertedAndStaysOutOfOtherDrawing) {
    HWND h = frame("F", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, "White");
    harness::runUntilIdle();
    QImage clean = harness::clientImage(h);
    // Two wide and ten high at (20, 5) covers x 20 to 21 and y 5 to 14: (21, 14) is its last pixel
    // and (22, 5) is already outside.
    ASSERT_TRUE(CreateCaret(h, 0, 2, 10));
    SetCaretPos(20, 5);
    EXPECT_TRUE(sameImage(harness::clientImage(h), clean)) << "a new caret is hidden";
    ShowCaret(h);
    EXPECT_EQ(harness::clientPixel(h, 20, 5), RGB(0, 0, 0));
    EXPECT_EQ(harness::clientPixel(h, 21, 14), RGB(0, 0, 0));
    EXPECT_EQ(harness::clientPixel(h, 22, 5), RGB(255, 255, 255));
    // Drawing under the caret: the caret is taken away first and put back afterwards.
    HDC dc = GetDC(h);
    RECT r{0, 0, 80, 60};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(h, dc);
    // 127 is 128 inverted (255 - 128). Had the fill gone over the visible caret without taking it
    // away, the pixel would be plain 128.
    EXPECT_EQ(harness::clientPixel(h, 20, 5), RGB(127, 127, 127)) << "the caret over grey";
    HideCaret(h);
    EXPECT_EQ(harness::clientPixel(h, 20, 5), RGB(128, 128, 128));
    // The second hide in a row, so one ShowCaret leaves the caret hidden and the next one brings
    // it back.
    HideCaret(h);
    ShowCaret(h);
    EXPECT_EQ(harness::clientPixel(h, 20, 5), RGB(128, 128, 128)) << "hiding is counted";
    ShowCaret(h);
    // Moving a visible caret restores the pixels at the old place before it inverts those at the
    // new one.
    SetCaretPos(40, 40);
    EXPECT_EQ(harness::clientPixel(h, 20, 5), RGB(128, 128, 128));
    EXPECT_EQ(harness::clientPixel(h, 40, 40), RGB(127, 127, 127));
    // Painting hides it too; destroying it leaves the picture clean.
    InvalidateRect(h, nullptr, TRUE);
    harness::runUntilIdle();
    // The repaint erased to white, and the caret over white is black. A caret left in the buffer
    // during the erase would come out wrong here.
    EXPECT_EQ(harness::clientPixel(h, 40, 40), RGB(0, 0, 0));
    DestroyCaret();
    EXPECT_TRUE(sameImage(harness::clientImage(h), clean));
    EXPECT_FALSE(ShowCaret(h));
}

// The scroll by (5, -3) must shift the pixels and the pending update region alike; otherwise the
// later paint would repair the wrong place.
TEST_F(Painting, ScrollingMovesContentsAndTheUpdateRegion) {
    HWND h = frame("F", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, "White");
    harness::runUntilIdle();
    HDC dc = GetDC(h);
    SetPixel(dc, 10, 10, RGB(255, 0, 0));
    ReleaseDC(h, dc);
    RECT dirty{30, 30, 35, 35};
    InvalidateRect(h, &dirty, FALSE);
    // The red pixel goes from (10, 10) to (15, 7), and the dirty square from 30..34 in both
    // directions to x 35..39 and y 27..31.
    ScrollWindow(h, 5, -3, nullptr, nullptr);
    EXPECT_EQ(harness::clientPixel(h, 15, 7), RGB(255, 0, 0));
    EXPECT_EQ(harness::clientPixel(h, 10, 10), RGB(255, 255, 255));
    RECT u;
    ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
    // The uncovered strips (left 5 columns, bottom 3 rows) and the moved dirty square.
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.bottom, 50);
    EXPECT_TRUE(platform::hasUpdateRegion(h));
    platform::WindowRecord* w = platform::findWindow(h);
    EXPECT_TRUE(w->update.contains(QPoint(36, 28)));
    EXPECT_FALSE(w->update.contains(QPoint(31, 31)));
    EXPECT_TRUE(w->update.contains(QPoint(2, 20)));
    EXPECT_TRUE(w->update.contains(QPoint(20, 48)));
    EXPECT_FALSE(w->update.contains(QPoint(20, 20)));
}

// ncPaints is a running count: one for the first show, then one more for the new title, for the
// loss of activation and for the frame change. The loop runs after each step so that the repaints
// do not merge.
TEST_F(Painting, TheCaptionStripIsPaintedThroughTheWindowDc) {
    HWND f = frame("Dokument", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    int ncPaints = 0;
    handlers()[f] = [&ncPaints](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_NCPAINT) return std::nullopt;
        ++ncPaints;
        // The default caption is drawn first; in the other order it would cover the white field. A
        // wParam of 1 stands for the whole frame.
        DefWindowProc(h, m, 1, 0);
        // The window DC has its origin at the window's corner, so (30, 2) lies in the caption
        // strip and not in the client area.
        HDC dc = GetWindowDC(h);
        RECT status{30, 2, 60, 12};
        FillRect(dc, &status, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(h, dc);
        return 0;
    };
    harness::runUntilIdle();
    EXPECT_EQ(ncPaints, 1);
    QImage caption = harness::captionImage(f);
    ASSERT_EQ(caption.height(), GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(caption.width(), 200);
    EXPECT_EQ(caption.pixel(40, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Read as 0xRRGGBB from the QImage: x 100 is right of the white field, which ends at 59, and
    // shows the default caption.
    EXPECT_EQ(caption.pixel(100, 5) & 0xFFFFFF, 0x000080u) << "the active caption colour";
    EXPECT_EQ(harness::clientImage(f).height(), 100 - GetSystemMetrics(SM_CYCAPTION));

    // The title goes to the desktop's title bar; a new title or activation repaints the strip.
    platform::WindowRecord* w = platform::findWindow(f);
    EXPECT_EQ(w->widget->windowTitle(), QStringLiteral("Dokument"));
    // The literal is split because a hex escape takes in all hex digits that follow: \xDF and "e"
    // together would be read as one number.
    SetWindowText(f, "Gr\xFC\xDF"
                     "e");
    EXPECT_EQ(w->widget->windowTitle(), QStringLiteral("Grüße"));
    harness::runUntilIdle();
    EXPECT_EQ(ncPaints, 2);
    // A new visible window becomes the active one, so the first window loses activation and its
    // caption colour.
    frame("Other");
    harness::runUntilIdle();
    EXPECT_EQ(ncPaints, 3);
    EXPECT_EQ(harness::captionImage(f).pixel(100, 5) & 0xFFFFFF, 0xFFFFFFu) << "inactive caption";

    // A frame change without moving or sizing draws the strip again (a progress bar goes).
    SetWindowPos(f, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_DRAWFRAME);
    harness::runUntilIdle();
    EXPECT_EQ(ncPaints, 4);
}

using Cursors = Fixture;

// Handles are compared for identity: loading the same cursor again has to return the same handle,
// also after DestroyCursor has reported success.
TEST_F(Cursors, StandardAndProgramCursorsAreLoadedOnce) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(LoadCursor(0, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursor(0, IDC_IBEAM), arrow);
    EXPECT_EQ(LoadCursor(0, 1234), 0) << "no such standard cursor";
    HCURSOR cross = LoadCursor(platform::programInstance(), "kreuz");
    ASSERT_NE(cross, 0) << "a cursor of the program's resources";
    EXPECT_EQ(LoadCursor(platform::programInstance(), "KREUZ"), cross) << "names ignore case";
    EXPECT_EQ(LoadCursor(platform::programInstance(), "nichtda"), 0);

    // SetCursor returns the cursor that was set before, and there is none at the start of the
    // test.
    EXPECT_EQ(SetCursor(cross), 0);
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_EQ(SetCursor(arrow), cross);
    // ShowCursor returns a display count, which starts at 0 here, goes to -1 and comes back.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(DestroyCursor(cross)) << "shared cursors stay";
    EXPECT_EQ(LoadCursor(platform::programInstance(), "kreuz"), cross);
}

TEST_F(Cursors, TheClassCursorIsSetOverTheClientArea) {
    WNDCLASS wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    wc.lpszClassName = "WithCursor";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND f = frame("F", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, "WithCursor");
    harness::runUntilIdle();
    // Sets a different cursor first, so that the cross can only come from the mouse move over the
    // window.
    SetCursor(LoadCursor(0, IDC_ARROW));
    harness::mouseMoveTo(harness::clientToScreen(f, 10, 10));
    // The move has its effect when the loop handles it. No handler is installed, so the default
    // procedure picks the class cursor.
    harness::runUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_CROSS));
}
