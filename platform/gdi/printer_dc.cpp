/*
 * Turns drawing on a printer context into the pages of a CUPS job or a PDF file. A job starts
 * through StartDoc or the STARTDOC escape; NEXTBAND then puts the previous band on the sheet and
 * hands out a white image to draw on, until an empty rectangle says that the page is complete.
 * While a band is out, its drawing can be recorded as operations to replay, or bandNeedsPixels
 * drops those and the image itself is painted. EndDoc and AbortDoc take the job down through
 * finish. The state between these calls sits in the context's PrintJobState.
 */
#include "platform/gdi/printer_dc.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/printer_context.h"
#include "platform/gdi/vector_band.h"

namespace platform::gdi {

// Members are destroyed in reverse order, so the painter, declared after both devices, goes before
// the device it paints on. Keep that order.
struct PrintJobState {
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPrinter> queue;
    QPainter painter;
    QImage band;
    // What the band's operations recorded as vectors, unless one of them needed the pixels.
    std::vector<VectorOp> ops;
    bool needsPixels = false;
    ABORTPROC abortProc = nullptr;
    std::string name;
    std::string output;
    // The state can exist before the job does, since SETABORTPROC creates it too; this flag tells
    // the two apart.
    bool started = false;
    bool pageOpen = false; // a band of this page was handed out
    bool anyPage = false;  // a page was finished: the next one needs a new sheet
    int nextRow = 0;       // the top row of the next band
};

namespace {

// Null for information contexts and for contexts without a printer, so the calls that run a job
// need only this one check.
DeviceContext* printerDc(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc && dc->kind == DcKind::Printer && dc->printer ? dc : nullptr;
}

// Whichever comes first, the abort procedure or the start of the document, creates the state; the
// other finds it here.
PrintJobState& jobOf(DeviceContext& dc) {
    if (!dc.job) dc.job = std::make_shared<PrintJobState>();
    return *dc.job;
}

// Margins are zero because flushBand places each band by the printable offset itself.
QPageLayout layoutOf(const PrinterSetup& p) {
    return QPageLayout(p.paper, p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// A queue printer given an output name writes a PDF file instead of sending a job.
bool printsToQueue(const PrinterSetup& p, const PrintJobState& job) {
    return p.target == PrinterTarget::Cups && job.output.empty();
}

bool openPainter(const PrinterSetup& p, PrintJobState& job) {
    if (printsToQueue(p, job)) {
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(p.device));
        // The queue is looked up again: it may have gone since the job was started.
        if (info.isNull()) return false;
        job.queue = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        // The resolution must be the one the context reported, so that one band pixel is one
        // painter unit.
        job.queue->setResolution(p.dpi);
        // Puts the painter's origin at the corner of the paper. Otherwise the printable offset
        // would count twice, once from Qt and once from flushBand.
        job.queue->setFullPage(true);
        job.queue->setPageLayout(layoutOf(p));
        job.queue->setDocName(QString::fromStdString(job.name));
        if (!job.painter.begin(job.queue.get())) return false;
        job.painter.setRenderHint(QPainter::LosslessImageRendering);
        return true;
    }
    // Without a queue to print to, the job needs a file name; lacking one, its start fails.
    if (job.output.empty()) return false;
    job.pdf = std::make_unique<QPdfWriter>(QString::fromStdString(job.output));
    job.pdf->setResolution(p.dpi);
    job.pdf->setPageLayout(layoutOf(p));
    job.pdf->setTitle(QString::fromStdString(job.name));
    job.pdf->setCreator(QStringLiteral("Quillset"));
    if (!job.painter.begin(job.pdf.get())) return false;
    // The bands are the printer's pixels: JPEG would blur hairlines and shift colours.
    job.painter.setRenderHint(QPainter::LosslessImageRendering);
    return true;
}

// The band drawn last goes onto the sheet, at its place in the printable area: as the
// recorded paths and text, or as its pixels when an operation needed them.
void flushBand(DeviceContext& dc, PrintJobState& job) {
    // With no band out there is nothing to place, so a second flush does nothing.
    if (!dc.band) return;
    // With the printable area at (100, 120), a band that starts at row 1000 lands at (100, 1120)
    // on the sheet.
    const QPoint at = dc.printer->printable.topLeft() + dc.bandOrigin;
    if (job.needsPixels) {
        job.painter.drawImage(at, job.band);
    } else {
        QPainter& p = job.painter;
        p.save();
        p.translate(at);
        // Set after the move, so the clip is in band coordinates. It stops a shape that crosses
        // the band's edge from also being painted over the next band.
        p.setClipRect(job.band.rect());
        for (const VectorOp& op : job.ops) {
            // Pens, clips and transforms set by one operation must not reach the next.
            p.save();
            op(p);
            p.restore();
        }
        p.restore();
    }
    job.ops.clear();
    job.needsPixels = false;
    // From here until the next band, wantsVectors refuses to record.
    dc.band = nullptr;
}

// A page small enough is one band, so that nothing is recorded twice; larger ones go in bands
// of kPrintBandRows to bound the memory.
int bandRows(const QSize& area) {
    constexpr long long kWholePagePixels = 40'000'000; // A4 at 600 dpi
    // The product is taken in 64 bits since large sheets could overflow an int. A4 at 600 dpi is
    // 4961 x 7016, about 34.8 million pixels, and goes as one band; at 1200 dpi it is about 139
    // million and is split.
    if (static_cast<long long>(area.width()) * area.height() <= kWholePagePixels)
        return area.height();
    return kPrintBandRows;
}

// A queue's painter opens with the first sheet: a job that ends without one sends nothing.
bool ensurePainter(const DeviceContext& dc, PrintJobState& job) {
    return job.painter.isActive() || openPainter(*dc.printer, job);
}

// The page break waits until another page really begins, so the document does not end in a blank
// sheet. Clearing the flag keeps the same break from being made twice.
void newSheetIfNeeded(PrintJobState& job) {
    if (!job.anyPage) return;
    if (job.pdf) job.pdf->newPage();
    if (job.queue) job.queue->newPage();
    job.anyPage = false;
}

void endPage(DeviceContext& dc, PrintJobState& job) {
    // The last band belongs on the current sheet, so it goes out before any page break.
    flushBand(dc, job);
    if (!job.pageOpen && ensurePainter(dc, job))
        newSheetIfNeeded(job); // a page without bands is still a sheet
    job.pageOpen = false;
    job.anyPage = true;
    job.nextRow = 0;
}

bool keepGoing(HDC hdc, const PrintJobState& job) {
    // The abort procedure stops the printing by returning zero; without one it goes on.
    return !job.abortProc || job.abortProc(hdc, 0);
}

void finish(DeviceContext& dc, bool keep) {
    if (!dc.job) return;
    PrintJobState& job = *dc.job;
    // The band image belongs to the job, so the context must let go of it first.
    dc.band = nullptr;
    // The painter ends before its device is destroyed; for a PDF this also completes the file.
    if (job.painter.isActive()) job.painter.end();
    job.pdf.reset();
    job.queue.reset();
    if (!keep && !job.output.empty()) std::remove(job.output.c_str());
    // Comes last: `job` refers to the object released here.
    dc.job.reset();
}

int startDoc(DeviceContext& dc, const char* name, const char* output) {
    PrintJobState& job = jobOf(dc);
    // A second start is refused and leaves the running job as it was.
    if (job.started) return SP_ERROR;
    job.name = name ? name : "";
    if (output) job.output = output;
    // A file is opened at once, so that a path that cannot be written fails here; a queue only
    // has to exist.
    const bool ready =
        printsToQueue(*dc.printer, job)
            ? !QPrinterInfo::printerInfo(QString::fromStdString(dc.printer->device)).isNull()
            : openPainter(*dc.printer, job);
    if (!ready) {
        // Drops the whole state, an abort procedure set earlier included, so a new attempt begins
        // from nothing.
        finish(dc, false);
        return SP_ERROR;
    }
    job.started = true;
    return 1;
}

int nextBand(HDC hdc, DeviceContext& dc, RECT* out) {
    if (!dc.job || !dc.job->started || !out) return SP_ERROR;
    PrintJobState& job = *dc.job;
    // Only this call tells that drawing on the previous band is over, so that band goes out before
    // anything else is decided.
    flushBand(dc, job);
    const QSize area = dc.printer->printable.size();
    // All rows were handed out: the page closes and the empty rectangle says so. A page that fits
    // one band thus takes two calls, the first for the full area and the second for the end.
    if (job.pageOpen && job.nextRow >= area.height()) {
        endPage(dc, job);
        *out = RECT{0, 0, 0, 0};
        return 1;
    }
    // The job stays open after a refusal; AbortDoc or EndDoc still has to end it.
    if (!keepGoing(hdc, job)) return SP_USERABORT;
    if (!job.pageOpen) {
        // For a queue this is where the painter opens, on the first band of the first page. The
        // page break follows it because it needs the open device.
        if (!ensurePainter(dc, job)) return SP_ERROR;
        newSheetIfNeeded(job);
        job.pageOpen = true;
    }
    // The last band takes what is left: 2500 rows in bands of 1000 go as 1000, 1000 and 500.
    const int rows = std::min(bandRows(area), area.height() - job.nextRow);
    // Bands of equal size reuse the image; only a change of size allocates a new one.
    if (job.band.width() != area.width() || job.band.height() != rows)
        job.band = QImage(area.width(), rows, QImage::Format_RGB32);
    // White is the bare paper, and it also wipes the previous band's drawing from a reused image.
    job.band.fill(Qt::white);
    job.ops.clear();
    job.needsPixels = false;
    dc.band = &job.band;
    // Says which part of the page the image covers; flushBand needs it to place the band.
    dc.bandOrigin = QPoint(0, job.nextRow);
    *out = RECT{0, job.nextRow, area.width(), job.nextRow + rows};
    job.nextRow += rows;
    return 1;
}

// The papers the printer offers, printable areas in device pixels. The PDF printer takes any
// size, so it names none.
std::vector<RECT16> paperMetrics(const PrinterSetup& p) {
    std::vector<RECT16> papers;
    if (p.target != PrinterTarget::Cups) return papers;
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(p.device));
    // What the printer cannot reach on the chosen sheet is taken off each paper: one 4961 pixels
    // wide with 200 lost is listed as 4761.
    const int marginX = p.sheet.width() - p.printable.width();
    const int marginY = p.sheet.height() - p.printable.height();
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSize px = size.sizePixels(p.dpi);
        // RECT16 holds 16-bit coordinates, so sizes are held between 0 and 32767 before the cast.
        const int w = std::clamp(px.width() - marginX, 0, 32767);
        const int h = std::clamp(px.height() - marginY, 0, 32767);
        papers.push_back(RECT16{0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)});
    }
    return papers;
}

// Works in two steps: mode 0 returns the number of papers, another mode fills `out` with that many
// rectangles and returns 1. The caller must have made room for them all.
int enumPaperMetrics(const DeviceContext& dc, const void* in, void* out) {
    if (!in) return SP_ERROR;
    int mode = 0;
    // Copied bytewise, so the caller's pointer need not be aligned for an int.
    std::memcpy(&mode, in, sizeof mode);
    const std::vector<RECT16> papers = paperMetrics(*dc.printer);
    if (mode == 0) return static_cast<int>(papers.size());
    if (!out) return SP_ERROR;
    if (!papers.empty()) std::memcpy(out, papers.data(), papers.size() * sizeof(RECT16));
    return 1;
}

} // namespace

bool mapPrinterBand(HDC hdc, const std::function<COLORREF(COLORREF)>& map) {
    DeviceContext* dc = printerDc(hdc);
    if (!dc || !dc->band) return false;
    bandNeedsPixels(*dc); // the plate is the mapped pixels
    QImage& band = *dc->band;
    // Remembers the last colour only: neighbouring pixels are often equal, and a run of them then
    // calls `map` once.
    QRgb lastIn = 0, lastOut = 0;
    bool cached = false;
    for (int y = 0; y < band.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(band.scanLine(y));
        for (int x = 0; x < band.width(); ++x) {
            // The top byte of an RGB32 pixel carries no colour; fixing it keeps equal colours
            // equal in the comparison.
            const QRgb in = line[x] | 0xFF000000u;
            if (!cached || in != lastIn) {
                const COLORREF out = map(RGB(qRed(in), qGreen(in), qBlue(in)));
                lastIn = in;
                lastOut = qRgb(GetRValue(out), GetGValue(out), GetBValue(out));
                cached = true;
            }
            line[x] = lastOut;
        }
    }
    return true;
}

// Recording needs a band in hand and a usable surface that is not monochrome, so drawing outside a
// band or on a monochrome surface is not recorded.
bool wantsVectors(const Drawing& d) {
    return d.dc && d.dc->kind == DcKind::Printer && d.dc->band && d.dc->job && d.surface.valid() &&
           !d.surface.mono;
}

void recordVector(Drawing& d, VectorOp op) {
    if (!wantsVectors(d)) return;
    // Set before the early return below, so the drawing counts as recorded even when the band goes
    // out as pixels.
    d.recorded = true;
    PrintJobState& job = *d.dc->job;
    if (job.needsPixels) return; // the band goes out as pixels anyway
    // The clip is taken now, because the operation runs only when the band is flushed and the
    // context may have another clip by then.
    QRegion clip = regionOfClip(d.surface);
    const bool whole = clip == QRegion(d.surface.image->rect()); // the band clips it already
    job.ops.push_back([clip = std::move(clip), whole, op = std::move(op)](QPainter& p) {
        // Intersecting keeps the band's own clip from flushBand in force.
        if (!whole) p.setClipRegion(clip, Qt::IntersectClip);
        op(p);
    });
}

void recordPixels(Drawing& d, const QRect& area) {
    if (!wantsVectors(d)) return;
    const QRect inside = area & d.surface.image->rect();
    // Nothing of the area falls on this band, so it counts as recorded with no operation added.
    if (inside.isEmpty()) {
        d.recorded = true;
        return;
    }
    // Keeps a copy of the pixels as they are now; later drawing on the band does not change it.
    // The copy starts at the clipped corner, so it is replayed there.
    recordVector(d, [image = d.surface.image->copy(inside), at = inside.topLeft()](QPainter& p) {
        p.drawImage(at, image);
    });
}

// Holds for the rest of the band: earlier operations are dropped, recordVector adds no more, and
// flushBand paints the image once. The next band starts with recording on again.
void bandNeedsPixels(DeviceContext& dc) {
    if (!dc.job) return;
    dc.job->needsPixels = true;
    dc.job->ops.clear();
}

QRegion regionOf(const PixelSet& set) {
    // The bands are sorted and disjoint, as a region's own rectangles are: taken over at once.
    std::vector<QRect> rects;
    // Right and bottom lie just outside the span: left 10 and right 20 make a width of 10.
    for (const Band& band : set.bands)
        for (const Span& sp : band.spans)
            rects.emplace_back(sp.left, band.top, sp.right - sp.left, band.bottom - band.top);
    QRegion clip;
    clip.setRects(rects.data(), static_cast<int>(rects.size()));
    return clip;
}

QRegion regionOfClip(const Surface& s) {
    return regionOf(s.clip);
}

// Takes any context with a printer, so an information context can be asked as well.
int paperMetricsCount(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc && dc->printer ? static_cast<int>(paperMetrics(*dc->printer).size()) : 0;
}

} // namespace platform::gdi

using platform::gdi::DcKind;
using platform::gdi::DeviceContext;

// Questions about the sheet come first and are answered for both kinds of printer context. The
// escapes after the kind check run a job; an information context gets 0 for them, as for an
// unknown escape.
int Escape(HDC hdc, int escape, int, const void* in, void* out) {
    DeviceContext* dc = platform::gdi::findDc(hdc);
    if (!dc || !dc->printer) return SP_ERROR;
    const platform::gdi::PrinterSetup& p = *dc->printer;
    switch (escape) {
    case GETPHYSPAGESIZE:
        if (!out) return SP_ERROR;
        *static_cast<POINT*>(out) = POINT{p.sheet.width(), p.sheet.height()};
        return 1;
    case GETPRINTINGOFFSET:
        if (!out) return SP_ERROR;
        *static_cast<POINT*>(out) = POINT{p.printable.left(), p.printable.top()};
        return 1;
    case ENUMPAPERMETRICS:
        return platform::gdi::enumPaperMetrics(*dc, in, out);
    default:
        break;
    }
    if (dc->kind != DcKind::Printer) return 0;
    switch (escape) {
    case SETABORTPROC:
        // May come before STARTDOC and then creates the state. A null pointer removes the
        // procedure.
        platform::gdi::jobOf(*dc).abortProc = reinterpret_cast<ABORTPROC>(const_cast<void*>(in));
        return 1;
    case STARTDOC:
        return platform::gdi::startDoc(*dc, static_cast<const char*>(in), nullptr);
    case NEXTBAND:
        return platform::gdi::nextBand(hdc, *dc, static_cast<RECT*>(out));
    case NEWFRAME:
        // Ends the page whether or not its bands were all fetched; a page without bands still
        // becomes a sheet.
        if (!dc->job || !dc->job->started) return SP_ERROR;
        platform::gdi::endPage(*dc, *dc->job);
        return 1;
    case ENDDOC:
        return EndDoc(hdc);
    case ABORTDOC:
        return AbortDoc(hdc);
    default:
        return 0;
    }
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    DeviceContext* dc = platform::gdi::printerDc(hdc);
    if (!dc || !info) return SP_ERROR;
    return platform::gdi::startDoc(*dc, info->lpszDocName, info->lpszOutput);
}

int EndDoc(HDC hdc) {
    DeviceContext* dc = platform::gdi::printerDc(hdc);
    if (!dc || !dc->job || !dc->job->started) return SP_ERROR;
    platform::gdi::PrintJobState& job = *dc->job;
    // A job without a single sheet leaves no empty file and sends no blank page.
    const bool anySheet = job.pageOpen || job.anyPage;
    // A page still open is closed first, so its last band reaches the sheet before the painter
    // ends.
    if (job.pageOpen) platform::gdi::endPage(*dc, job);
    platform::gdi::finish(*dc, anySheet);
    return 1;
}

// Needs only a state, not a started job, so it also drops an abort procedure set on its own. An
// output file is deleted with the job.
int AbortDoc(HDC hdc) {
    DeviceContext* dc = platform::gdi::printerDc(hdc);
    if (!dc || !dc->job) return SP_ERROR;
    platform::gdi::finish(*dc, false);
    return 1;
}
