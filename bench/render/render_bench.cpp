// Repaints of a 1280 x 1024 view showing an A4 page, beside librsvg (called in this process)
// rendering an SVG of the same picture into an image surface of the same size: first 2,000
// plain rectangles, then 2,000 shapes of every kind drawn by the program's shape handlers.
//   bench_render [FRAMES] [SVG_RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef QUILLSET_HAVE_RSVG
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/application.h"
#include "shape_scene.h"
#include "shapes/shape_handlers.h"
#include "view/paint_view.h"
#include "view/view_geometry.h"

namespace {

// The bitmap, the SVG and the librsvg viewport all take this size, so both sides fill the same
// number of pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kObjects = 2000;

// A plain rectangle: a one-pixel black outline filled with the record's colour.
LONG rectangleHandler(BYTE* record, WORD message, WORD, void*) {
    // Messages other than painting are answered with 0 and change nothing.
    if (message != objmsg::Paint) return 0;
    RECT r = DocRectToView(obj::bounds(record));
    HDC dc = PageDC();
    HBRUSH brush = CreateSolidBrush(obj::color(record));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old pen and brush go back first, since a GDI object must not be deleted while a device
    // context holds it. The pen is a stock object and needs no deleting.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    return 0;
}

// Resets Doc() to one A4 page with kObjects rectangles and places the view. The later shape scene
// replaces only the objects and keeps this zoom, page and origin.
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
    // The fixed seed gives the same rectangles on every run, so timings can be compared.
    std::mt19937 random(7);
    for (int i = 0; i < kObjects; ++i) {
        BYTE r[obj::kSize] = {};
        // Left edges run from -2000 to 12999 and top edges from -2000 to 23999, so some rectangles
        // hang over the paper's left and top edges and exercise clipping.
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
    // The extent follows from the page and zoom set above, so it is asked for last; the origin
    // must be in place before anything is painted or converted to view pixels.
    RECT extent = ViewExtent();
    POINT origin = ComputeOrigin(extent, kWidth, kHeight);
    d.originX = static_cast<std::int16_t>(origin.x);
    d.originY = static_cast<std::int16_t>(origin.y);
}

// The same picture as SVG: grey window, framed paper with its shadow, the rectangles.
std::string svgOfView(bool rectangles = true) {
    const DocumentRecord& d = Doc();
    RECT p = ComputePageLayout(1, false).paperPx;
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) +
                    "' height='" + std::to_string(kHeight) + "' shape-rendering='crispEdges'>\n";
    s += "<rect width='100%' height='100%' fill='#808080'/>\n";
    // Writes a rectangle as GDI fills it, with right and bottom excluded. For l = 10 and r = 20 it
    // gives x 10.5 and width 9, so the one-pixel stroke covers exactly columns 10 to 19.
    auto rect = [&](LONG l, LONG t, LONG r, LONG b, const char* fill, const char* stroke) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "<rect x='%ld.5' y='%ld.5' width='%ld' height='%ld' fill='%s' stroke='%s'/>\n",
            static_cast<long>(l), static_cast<long>(t), static_cast<long>(r - l - 1),
            static_cast<long>(b - t - 1), fill, stroke);
        s += line;
    };
    // SVG paints in document order, so the black shadow comes first and the paper covers all of it
    // but a strip of one pixel at the right and the bottom.
    rect(p.left + 1, p.top + 1, p.right + 2, p.bottom + 2, "#000", "#000");
    rect(p.left - 1, p.top - 1, p.right + 1, p.bottom + 1, "#fff", "#000");
    // With rectangles false only the window and the paper are written; main then adds the shapes
    // of the second scene itself.
    for (BYTE* item = rectangles ? ChainFirst(d.currentPage.objects) : nullptr; item;
         item = ChainNext(item)) {
        RECT r = DocRectToView(obj::bounds(item));
        COLORREF c = obj::color(item);
        // Eight bytes hold the hash sign, six hex digits and the terminator.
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
    PaintPageArea(dc, window, true); // warm-up
    // The clock starts after the warm-up, so work done only at the first painting stays out of the
    // average.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        PaintPageArea(dc, window, true);
    const double seconds = secondsSince(start) / frames;
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return seconds;
}

// A negative time means not measured. The reading time may be set while rendering failed, so
// report() goes by the rendering time.
struct SvgTimes {
    double parse = -1;  // seconds to read the SVG once
    double render = -1; // seconds per rendering of the read picture
};

#ifdef QUILLSET_HAVE_RSVG
// librsvg renders the picture into a 1280 x 1024 image surface; reading the SVG is timed apart,
// since the program's repaint reads nothing either.
SvgTimes timeSvg(const std::string& svg, int runs) {
    SvgTimes t;
    GError* error = nullptr;
    auto start = std::chrono::steady_clock::now();
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        std::fprintf(stderr, "librsvg: %s\n", error ? error->message : "cannot read the SVG");
        if (error) g_error_free(error);
        return t;
    }
    t.parse = secondsSince(start);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, kWidth, kHeight};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error); // warm-up
    start = std::chrono::steady_clock::now();
    // The first failure ends the loop, because GLib does not allow a call with an error that is
    // already set. A failed warm-up skips the loop altogether.
    for (int i = 0; i < runs && ok; ++i)
        ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // Flushing inside the timed span makes sure that pending drawing is counted.
    cairo_surface_flush(surface);
    if (ok) t.render = secondsSince(start) / runs;
    if (error) g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return t;
}
#else
// Without librsvg the default negative times come back, so main needs no conditional code and
// report() says there is no comparison.
SvgTimes timeSvg(const std::string&, int) {
    return {};
}
#endif

void report(const char* scene, double ours, const SvgTimes& theirs) {
    std::printf("%s: quillset %.2f ms/frame (%.1f fps)", scene, ours * 1000, 1 / ours);
    if (theirs.render < 0) {
        std::printf("; librsvg not available (Debian librsvg2-dev): no comparison\n");
        return;
    }
    std::printf(", librsvg %.2f ms/frame (reading the SVG once: %.2f ms); ratio librsvg / "
                "quillset %.2f\n",
                theirs.render * 1000, theirs.parse * 1000, theirs.render / ours);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 50;
    const int svgRuns = argc > 2 ? std::atoi(argv[2]) : 20;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;

    // The first scene is painted by the plain handler above; the program's own handlers are
    // registered only after it has been timed.
    RegisterObjectHandler(obj::kRectangle, rectangleHandler);
    setUpDocument();
    const double rectangles = timeRepaint(frames);
    // svgOfView reads the rectangles from Doc(), so it has to run before the page is emptied for
    // the next scene.
    const SvgTimes rectanglesSvg = timeSvg(svgOfView(), svgRuns);

    // Every shape kind through the program's own handlers.
    FreeBlock(Doc().currentPage.objects);
    RegisterShapeHandlers();
    // This appends to the working page, which is why the first scene's chain was freed beforehand.
    // Those rectangles carried no payload, so no Free messages were needed for them.
    SetUpShapeScene(kObjects);
    const double shapes = timeRepaint(frames);
    const std::string frame = svgOfView(false);
    // The closing tag is cut off the frame, the shapes are put in its place and the tag is added
    // again, which draws them over the paper.
    const std::string svg = frame.substr(0, frame.rfind("</svg>")) + ShapeSceneSvg() + "</svg>\n";
    const SvgTimes shapesSvg = timeSvg(svg, svgRuns);

    report("2,000 rectangles", rectangles, rectanglesSvg);
    report("2,000 shapes of every kind", shapes, shapesSvg);
    // With QUILLSET_BENCH_KINDS set: the repaint of 2,000 shapes of each kind alone.
    if (std::getenv("QUILLSET_BENCH_KINDS")) {
        for (int k = 0; k < ShapeKindCount(); ++k) {
            // These shapes can own points or parameter blocks. Each handler gets a Free message to
            // release them while the record still exists; only then is the chain itself freed.
            for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
                DispatchObjectMessage(item, objmsg::Free, 0, nullptr);
            FreeBlock(Doc().currentPage.objects);
            SetUpShapeScene(kObjects, k);
            // A quarter of the frames, but at least one, is enough here: 50 become 12 for each
            // kind.
            std::printf("  %-45s %7.2f ms/frame\n", ShapeKindName(k).c_str(),
                        timeRepaint(std::max(1, frames / 4)) * 1000);
        }
    }
    // The variable holds the path for the SVG of the mixed scene, which was built before the loop
    // above replaced the objects. A file that cannot be opened is passed over.
    if (const char* keep = std::getenv("QUILLSET_BENCH_SVG")) {
        if (FILE* f = std::fopen(keep, "w")) {
            std::fputs(svg.c_str(), f);
            std::fclose(f);
        }
    }
    return 0;
}
