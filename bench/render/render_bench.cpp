// Repaints of a 1280 x 1024 view showing an A4 page, in frames per second, beside rsvg-convert
// rendering an SVG of the same picture at the same size: first 2,000 plain rectangles, then
// 2,000 shapes of every kind drawn by the program's shape handlers.
//   bench_render [FRAMES] [SVG_RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/user/application.h"
#include "shape_scene.h"
#include "shapes/shape_handlers.h"
#include "view/paint_view.h"
#include "view/view_geometry.h"

namespace {

// Bitmap and SVG both take their size from these two constants, so the two renderers fill the same
// number of pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// The scene names passed to report() spell this count out as "2,000", so they have to change with
// it.
constexpr int kObjects = 2000;

// A plain rectangle: a one-pixel black outline filled with the record's colour.
LONG rectangleHandler(BYTE* record, WORD message, WORD, void*) {
    // Paint is the one message answered here; for any other the handler returns 0 and touches
    // nothing.
    if (message != objmsg::Paint) return 0;
    RECT r = DocRectToView(obj::bounds(record));
    HDC dc = PageDC();
    HBRUSH brush = CreateSolidBrush(obj::color(record));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // GDI's Rectangle leaves out the right and bottom coordinates: from 10 to 20 it covers pixels
    // 10 to 19. svgOfView allows for the same rule.
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old pen and brush go back first, because a brush must not be deleted while it is still
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    return 0;
}

// Resets the working document to one A4 page and fills it with random rectangles. The seed is
// fixed, so every run paints the same picture and timings from different runs can be compared.
void setUpDocument() {
    DocumentRecord& d = Doc();
    d = DocumentRecord{};
    d.zoomX = d.zoomY = 300;
    d.pageMode = doc::kSinglePages;
    d.currentPage.number = 1;
    d.pageRect = RECT{0, 0, 21000, 29700};
    d.printRect = RECT{1000, 1000, 20000, 28700};
    d.marginRect = RECT{2500, 2500, 18500, 27200};
    d.bandLimits = {1, 1};
    d.bandCounts = {1, 1};
    d.paperColor = {255, 255, 255};
    d.viewFlags = doc::kShowPageEdges;
    std::mt19937 random(7);
    for (int i = 0; i < kObjects; ++i) {
        BYTE r[obj::kSize] = {};
        // x runs from -2000 to 12999 and y from -2000 to 23999, with sides of 200 to 3199. Some
        // rectangles therefore start beyond the left or top edge of the paper, but none reaches
        // the right or bottom one: the furthest corner is 16198, 27198 on a page of 21000 x 29700.
        LONG x = static_cast<LONG>(random() % 15000) - 2000;
        LONG y = static_cast<LONG>(random() % 26000) - 2000;
        LONG w = 200 + static_cast<LONG>(random() % 3000);
        LONG h = 200 + static_cast<LONG>(random() % 3000);
        obj::setId(r, i + 1);
        obj::setType(r, obj::kRectangle);
        obj::setBounds(r, RECT{x, y, x + w, y + h});
        obj::setColor(r, RGB(random() % 256, random() % 256, random() % 256));
        ChainAppend(d.currentPage.objects, r, obj::kSize);
    }
    // The origin is worked out last, when zoom, page rectangles and view flags are in place, and
    // is stored in 16-bit fields.
    RECT extent = ViewExtent();
    POINT origin = ComputeOrigin(extent, kWidth, kHeight);
    d.originX = static_cast<std::int16_t>(origin.x);
    d.originY = static_cast<std::int16_t>(origin.y);
}

// The same picture as SVG: grey window, framed paper with its shadow, the rectangles.
std::string svgOfView(bool rectangles = true) {
    // Positions come from the live document through the view's own conversions, so this has to run
    // while the scene it describes is still loaded. With `rectangles` false it yields the window
    // and the empty paper, into which main() puts the second scene.
    const DocumentRecord& d = Doc();
    RECT p = ComputePageLayout(1, false).paperPx;
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) +
                    "' height='" + std::to_string(kHeight) + "' shape-rendering='crispEdges'>\n";
    s += "<rect width='100%' height='100%' fill='#808080'/>\n";
    // Draws what GDI's Rectangle would. The half pixel centres a one-pixel stroke on a pixel, and
    // the size is one less because the right and bottom coordinates are excluded: l = 10, r = 20
    // gives x = 10.5 and width 9, which covers pixels 10 to 19.
    auto rect = [&](LONG l, LONG t, LONG r, LONG b, const char* fill, const char* stroke) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "<rect x='%ld.5' y='%ld.5' width='%ld' height='%ld' fill='%s' stroke='%s'/>\n",
            static_cast<long>(l), static_cast<long>(t), static_cast<long>(r - l - 1),
            static_cast<long>(b - t - 1), fill, stroke);
        s += line;
    };
    // The shadow has to come before the paper, which then covers it except for a strip one pixel
    // wide at the right and bottom.
    rect(p.left + 1, p.top + 1, p.right + 2, p.bottom + 2, "#000", "#000");
    rect(p.left - 1, p.top - 1, p.right + 1, p.bottom + 1, "#fff", "#000");
    for (BYTE* item = rectangles ? ChainFirst(d.currentPage.objects) : nullptr; item;
         item = ChainNext(item)) {
        RECT r = DocRectToView(obj::bounds(item));
        COLORREF c = obj::color(item);
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
        rect(r.left, r.top, r.right, r.bottom, fill, "#000");
    }
    return s + "</svg>\n";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per full repaint of the view.
double timeRepaint(int frames) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT window{0, 0, kWidth, kHeight};
    // This first repaint stays outside the measurement, so one-time costs do not count towards the
    // average.
    PaintPageArea(dc, window, true); // warm-up
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        PaintPageArea(dc, window, true);
    const double seconds = secondsSince(start) / frames;
    // The bitmap has to be deselected before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return seconds;
}

std::string folder() {
    return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
}

// Seconds per run of rsvg-convert on the file; negative when it cannot run.
double timeSvg(const std::string& svgText, int runs) {
    const std::string svg = folder() + "/quillset-render-bench.svg";
    const std::string png = folder() + "/quillset-render-bench.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before rsvg-convert reads it.
    std::ofstream(svg) << svgText;
    const std::string command = "rsvg-convert -o '" + png + "' '" + svg + "'";
    double seconds = -1;
    // An untimed trial run: it shows whether the program can run, with its error output hidden,
    // and warms the caches. If it or a later timed run fails, `seconds` stays at -1.
    if (std::system((command + " 2>/dev/null").c_str()) == 0) {
        auto start = std::chrono::steady_clock::now();
        bool ok = true;
        for (int i = 0; i < runs && ok; ++i)
            ok = std::system(command.c_str()) == 0;
        if (ok) seconds = secondsSince(start) / runs;
    }
    std::remove(svg.c_str());
    std::remove(png.c_str());
    return seconds;
}

std::string svgHeader() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) +
           "' height='" + std::to_string(kHeight) + "' shape-rendering='crispEdges'>\n";
}

// Times are in seconds. With ours = 0.004, theirs = 0.060 and overhead = 0.040 the plain ratio is
// 15 and the one for drawing alone is 0.020 / 0.004 = 5. A negative `theirs` ends the line before
// any ratio is printed.
void report(const char* scene, double ours, double theirs, double overhead) {
    std::printf("%s: quillset %.2f ms/frame (%.1f fps)", scene, ours * 1000, 1 / ours);
    if (theirs < 0) {
        std::printf("; rsvg-convert not found (Debian librsvg2-bin): no comparison\n");
        return;
    }
    std::printf(", rsvg-convert %.2f ms (process start included); ratio rsvg-convert / quillset "
                "%.2f (drawing alone: %.2f)\n",
                theirs * 1000, theirs / ours, (theirs - overhead) / ours);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 50;
    const int svgRuns = argc > 2 ? std::atoi(argv[2]) : 10;
    // Qt reads this variable when its application object is created, so it is set before the
    // platform starts; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;

    RegisterObjectHandler(obj::kRectangle, rectangleHandler);
    setUpDocument();
    const double rectangles = timeRepaint(frames);
    // The SVG is built from the object chain, so this has to come before the chain is freed for
    // the second scene.
    const double rectanglesSvg = timeSvg(svgOfView(), svgRuns);

    // Every shape kind through the program's own handlers.
    FreeBlock(Doc().currentPage.objects);
    RegisterShapeHandlers();
    // SetUpShapeScene appends to the current page without clearing it, which is why the rectangles
    // are freed first. Zoom, page and origin from setUpDocument() stay in force.
    SetUpShapeScene(kObjects);
    const double shapes = timeRepaint(frames);
    const std::string frame = svgOfView(false);
    // Cuts the frame off at its closing tag, so the shapes land inside the svg element and on top
    // of the paper.
    const std::string svg = frame.substr(0, frame.rfind("</svg>")) + ShapeSceneSvg() + "</svg>\n";
    const double shapesSvg = timeSvg(svg, svgRuns);

    // What starting rsvg-convert and writing the PNG cost: the same size with nothing on it,
    // measured once the program and the disk cache are warm.
    const double overhead = timeSvg(svgHeader() + "</svg>\n", svgRuns);
    report("2,000 rectangles", rectangles, rectanglesSvg, overhead);
    report("2,000 shapes of every kind", shapes, shapesSvg, overhead);
    if (overhead >= 0)
        std::printf("rsvg-convert empty picture (start and PNG writing): %.2f ms\n",
                    overhead * 1000);
    return 0;
}
