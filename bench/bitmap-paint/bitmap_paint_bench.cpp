// Painting a 4000 x 3000 true-colour picture into a 1280 x 1024 view at 100 % and at 33 %,
// time per repaint, beside Qt drawing the same image with QPainter::drawImage (nearest pixel).
//   bench_bitmap_paint [REPAINTS]
// Our figures: the repaint of a bitmap object from its cached device bitmap (white transparent,
// the default of new objects), the first paint that builds the cache, and a plain stretch
// without cache or transparency.
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pictures/dib.h"
#include "pictures/display.h"
#include "pictures/slots.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/application.h"

namespace {

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 1024;
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

using Clock = std::chrono::steady_clock;

template <typename Fn> double millisecondsPer(int runs, Fn fn) {
    fn(); // warm up
    auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// A picture with smooth colour, fine detail and white areas, as photographs and scans have.
HGLOBAL makePicture(QImage* same) {
    HGLOBAL h = DibCreate(kPictureWidth, kPictureHeight, 24);
    DibBind(h, 0);
    DibSlot& s = Slot(0);
    *same = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y) {
        BYTE* row = s.bits + static_cast<std::size_t>(kPictureHeight - 1 - y) * s.rowBytes;
        auto* qrow = reinterpret_cast<QRgb*>(same->scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x) {
            bool white = ((x / 200) + (y / 150)) % 7 == 0;
            BYTE r = white ? 255 : static_cast<BYTE>(x * 255 / kPictureWidth);
            BYTE g = white ? 255 : static_cast<BYTE>(y * 255 / kPictureHeight);
            BYTE b = white ? 255 : static_cast<BYTE>((x ^ y) & 0xFF);
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
            qrow[x] = qRgb(r, g, b);
        }
    }
    return h;
}

struct View {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    View() {
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kViewWidth, kViewHeight);
        old = SelectObject(dc, bitmap);
        ReleaseDC(0, screen);
    }
    ~View() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void run(const char* name, HGLOBAL dib, const QImage& image, const RECT& dest, int repaints) {
    View view;
    const RECT update{0, 0, kViewWidth, kViewHeight};
    HGLOBAL cache = 0;
    const double firstPaint = millisecondsPer(std::max(1, repaints / 10), [&] {
        FreeDisplayCache(cache);
        DrawDibBanded(view.dc, dib, dest, update, kDrawWhiteTransparent, &cache);
    });
    const double cached = millisecondsPer(repaints, [&] {
        DrawDibBanded(view.dc, dib, dest, update, kDrawWhiteTransparent, &cache);
    });
    FreeDisplayCache(cache);
    const double plain =
        millisecondsPer(repaints, [&] { DrawDibBanded(view.dc, dib, dest, update, 0, nullptr); });
    QImage target(kViewWidth, kViewHeight, QImage::Format_RGB32);
    const QRect qtDest(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    const double qt = millisecondsPer(repaints, [&] {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(qtDest, image);
    });
    std::printf("%s\n", name);
    std::printf("  repaint from the cache (transparent) %8.2f ms   %.2f x Qt\n", cached,
                cached / qt);
    std::printf("  first paint, building the cache       %8.2f ms   %.2f x Qt\n", firstPaint,
                firstPaint / qt);
    std::printf("  stretch without cache, opaque         %8.2f ms   %.2f x Qt\n", plain,
                plain / qt);
    std::printf("  Qt QPainter::drawImage (nearest)      %8.2f ms\n", qt);
}

} // namespace

int main(int argc, char** argv) {
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    QImage image;
    HGLOBAL dib = makePicture(&image);
    // 100 %: the picture's middle fills the view; 33 %: the whole picture, 1333 x 1000.
    run("4000 x 3000 at 100 % into 1280 x 1024", dib, image,
        RECT{-1360, -988, -1360 + kPictureWidth, -988 + kPictureHeight}, repaints);
    run("4000 x 3000 at 33 % into 1280 x 1024", dib, image, RECT{0, 0, 1333, 1000}, repaints);
    GlobalFree(dib);
    return 0;
}
