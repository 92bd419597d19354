#include "print/print_document.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/page_file.h"
#include "document/pages.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer_dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/win_ini.h"
#include "print/print_marks.h"
#include "print/separation.h"
#include "print/separation_marks.h"
#include "view/paint_view.h"
#include "view/view_geometry.h"

namespace {

struct JobState {
    bool abort = false;
    int plate = plate::kNone;
};
JobState g_job;

// The view state a band page changes; restored afterwards.
struct SavedView {
    WORD zoomX, zoomY, pageMode;
    LONG scrollX, scrollY;
    std::int16_t originX, originY;
};

SavedView saveView(const DocumentRecord& d) {
    return {d.zoomX, d.zoomY, d.pageMode, d.scrollX, d.scrollY, d.originX, d.originY};
}

void restoreView(DocumentRecord& d, const SavedView& s) {
    d.zoomX = s.zoomX;
    d.zoomY = s.zoomY;
    d.pageMode = s.pageMode;
    d.scrollX = s.scrollX;
    d.scrollY = s.scrollY;
    d.originX = s.originX;
    d.originY = s.originY;
}

// The printer's scale as a zoom (pixels per millimetre x 100), from its resolution: the size in
// whole millimetres is too coarse for a sheet's length.
struct PrinterScale {
    WORD zoomX = kDefaultZoom;
    WORD zoomY = kDefaultZoom;
    POINT offset{}; // the printable area's top-left on the sheet, device pixels
};

PrinterScale scaleOf(HDC printer) {
    PrinterScale s;
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    if (dpiX > 0) s.zoomX = static_cast<WORD>(std::lround(dpiX * 100.0 / 25.4));
    if (dpiY > 0) s.zoomY = static_cast<WORD>(std::lround(dpiY * 100.0 / 25.4));
    Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &s.offset);
    return s;
}

// Everything on the page (its own records and those of its master pages), document units.
std::vector<RECT> recordsOfPage(PageRecord& page) {
    std::vector<RECT> rects;
    for (BYTE* r = ChainFirst(page.objects); r; r = ChainNext(r))
        rects.push_back(obj::bounds(r));
    for (BYTE* link = ChainFirst(page.masterLinks); link; link = ChainNext(link)) {
        PageRecord master;
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        for (BYTE* r = ChainFirst(master.objects); r; r = ChainNext(r))
            rects.push_back(obj::bounds(r));
    }
    return rects;
}

// The type area of the band page as it lies on the sheet, with the view set for the band page.
RECT typeAreaOnSheet(const PrinterScale& scale, const PageLayout& layout) {
    const LONG left = DocToPixelX(layout.margin.left - layout.paper.left) - scale.offset.x;
    const LONG top = DocToPixelY(layout.margin.top - layout.paper.top) - scale.offset.y;
    return RECT{left, top, left + DocToPixelX(layout.margin.right - layout.margin.left),
                top + DocToPixelY(layout.margin.bottom - layout.margin.top)};
}

void drawSurround(HDC printer, const PrinterScale& scale, const PageLayout& layout, LONG number) {
    const DocumentRecord& d = Doc();
    SurroundSettings s;
    s.separation = g_job.plate != plate::kNone;
    s.cropMarks = (d.viewFlags & doc::kCropMarks) != 0;
    s.punchMark = (d.docFlags & doc::kPunchMarks) != 0;
    s.mirroredMargins = (d.viewFlags & doc::kMirrorMargins) != 0;
    s.pageNumber = number;
    const RECT around = DrawPrintSurround(printer, typeAreaOnSheet(scale, layout), s);
    if (s.separation) {
        SeparationMarkText text;
        text.documentName = d.title[0] ? d.title.data() : d.path.data();
        text.pageNumber = number;
        text.plate = g_job.plate;
        DrawSeparationMarks(printer, around, text);
    }
}

// One band page on one sheet: the driver's bands, each painted with the view's painter so that
// document coordinates land on device pixels where the type area lies on the sheet.
bool printBandPage(HDC printer, const PrinterScale& scale, const PageLayout& layout, LONG number,
                   BandPage b) {
    DocumentRecord& d = Doc();
    const LONG typeWidth = layout.margin.right - layout.margin.left;
    const LONG typeHeight = layout.margin.bottom - layout.margin.top;
    for (;;) {
        if (g_job.abort) return false;
        RECT band{};
        if (Escape(printer, NEXTBAND, 0, nullptr, &band) < 0) {
            MessageBeep(1);
            g_job.abort = true;
            return false;
        }
        if (band.right <= band.left || band.bottom <= band.top) return true;
        const SavedView saved = saveView(d);
        d.pageMode = doc::kNoPages;
        d.zoomX = scale.zoomX;
        d.zoomY = scale.zoomY;
        d.originX = d.originY = 0;
        d.scrollX = -(DocToPixelX(layout.margin.left - layout.paper.left) - scale.offset.x) +
                    b.column * DocToPixelX(typeWidth);
        d.scrollY = -(DocToPixelY(layout.margin.top - layout.paper.top) - scale.offset.y) +
                    b.row * DocToPixelY(typeHeight);
        HDC previous = SetPageDC(printer);
        const RECT previousArea = PaintArea();
        SetPaintArea(band);
        SetPaintMarks(false);
        SetPrinterClamp(true);
        PaintView(viewpaint::kObjectsOnly);
        SetPaintMarks(true);
        // Every colour the painters used becomes the plate's grey.
        if (g_job.plate != plate::kNone)
            platform::gdi::mapPrinterBand(
                printer, [](COLORREF c) { return MapColourToPlate(c, g_job.plate); });
        drawSurround(printer, scale, layout, number);
        SetPrinterClamp(false);
        SetPaintArea(previousArea);
        SetPageDC(previous);
        restoreView(d, saved);
    }
}

// Makes page `number` current for printing; returns the page it replaced.
PageRecord enterForPrinting(LONG number) {
    DocumentRecord& d = Doc();
    PageRecord before = d.currentPage;
    // A spread's working copy holds the partner's objects too: print pages from the store then.
    if (number != before.number || d.pageMode == doc::kDoublePages) {
        PageRecord found;
        FindPage(number, found);
        found.number = number;
        d.currentPage = found;
    }
    return before;
}

// The page's own number in its fields and those of its master pages, as a single page shows
// them (no spread partner, no right half).
void refreshFieldsAlone() {
    DocumentRecord& d = Doc();
    const WORD pageMode = d.pageMode;
    const HGLOBAL partnerLinks = d.partnerLinks;
    d.pageMode = doc::kNoPages;
    d.partnerLinks = 0;
    RefreshPageFields(false);
    d.pageMode = pageMode;
    d.partnerLinks = partnerLinks;
}

int printPage(const PrintJobRequest& r, const PrinterScale& scale, LONG number) {
    DocumentRecord& d = Doc();
    const PageRecord before = enterForPrinting(number);
    refreshFieldsAlone();
    const WORD pageMode = d.pageMode;
    d.pageMode = doc::kNoPages; // the extent of the page's records alone
    const RECT extent = ViewExtent();
    d.pageMode = pageMode;
    const PageLayout layout = ComputePageLayout(number, false);
    const std::vector<BandPage> bands = BandPagesToPrint(
        extent, layout.margin.right - layout.margin.left, layout.margin.bottom - layout.margin.top,
        d.bandLimits[0], d.bandLimits[1], recordsOfPage(d.currentPage));
    const bool banded =
        BandCount(extent.right, layout.margin.right - layout.margin.left, d.bandLimits[0]) > 1 ||
        BandCount(extent.bottom, layout.margin.bottom - layout.margin.top, d.bandLimits[1]) > 1;
    int sheets = 0;
    for (const BandPage& b : bands) {
        if (r.onBandPage) r.onBandPage(b.column + 1, b.row + 1, banded);
        for (int copy = 0; copy < std::max(1, r.copies) && !g_job.abort; ++copy)
            for (int p : PlatesToPrint(r.flags)) {
                g_job.plate = p;
                if (!printBandPage(r.printer, scale, layout, number, b)) break;
                ++sheets;
            }
        if (g_job.abort) break;
    }
    g_job.plate = plate::kNone;
    d.currentPage = before;
    return sheets;
}

} // namespace

void RequestPrintAbort() {
    g_job.abort = true;
}

bool PrintAbortRequested() {
    return g_job.abort;
}

int CurrentPlate() {
    return g_job.plate;
}

PrintJobResult RunPrintJob(const PrintJobRequest& r) {
    PrintJobResult result;
    g_job = JobState{};
    DOCINFO info{sizeof(DOCINFO), r.name.c_str(), r.output.empty() ? nullptr : r.output.c_str()};
    if (!r.printer || StartDoc(r.printer, &info) <= 0) return result;
    result.started = true;
    DocumentRecord& d = Doc();
    d.docFlags |= doc::kPrinting;
    const PrinterScale scale = scaleOf(r.printer);
    for (LONG page : r.pages) {
        if (g_job.abort) break;
        if (r.onPage) r.onPage(page);
        // A page read only for printing leaves memory again once it is printed.
        const bool wasInMemory = page == Doc().currentPage.number || PageIsCached(page);
        result.sheets += printPage(r, scale, page);
        if (!wasInMemory) ReleaseCachedPage(page);
    }
    // The fields show the current page's numbers again.
    if (!r.pages.empty()) RefreshPageFields(false);
    Doc().docFlags = static_cast<BYTE>(Doc().docFlags & ~doc::kPrinting);
    result.aborted = g_job.abort;
    EndDoc(r.printer); // an aborted job ends its document too
    g_job = JobState{};
    return result;
}

std::vector<LONG> OrdinaryPageNumbers() {
    // The pages of the file, of the cache and the current page: pages added since the last
    // save (or in a document never saved) print too.
    std::vector<LONG> pages;
    ForEachPageRecord(
        [](PageRecord& page, void* context) {
            if (page.number > 0) static_cast<std::vector<LONG>*>(context)->push_back(page.number);
            return false;
        },
        &pages);
    if (pages.empty()) pages.push_back(1);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

namespace {

// The ordinary pages from `first` to `last` (0..0: all of them); empty, with the message, when
// none lies there.
std::vector<LONG> batchPages(LONG first, LONG last, std::string& error) {
    std::vector<LONG> pages = OrdinaryPageNumbers();
    if (first == 0 && last == 0) return pages;
    const LONG from = std::min(first, last);
    const LONG to = std::max(first, last);
    std::erase_if(pages, [&](LONG p) { return p < from || p > to; });
    if (pages.empty())
        error =
            "Die Seiten " + std::to_string(from) + " bis " + std::to_string(to) + " gibt es nicht.";
    return pages;
}

// Runs a job without dialogs on `printer` (deleted afterwards); `failure` is the message when
// it cannot start or breaks off.
bool printBatch(HDC printer, std::vector<LONG> pages, const std::string& output, bool separations,
                const std::string& failure, std::string& error) {
    const DocumentRecord& d = Doc();
    PrintJobRequest job;
    job.printer = printer;
    job.pages = std::move(pages);
    job.name = d.title[0] ? d.title.data() : d.path.data();
    job.output = output;
    if (separations) {
        job.flags = printflag::kSeparation;
        if (Separation().blackGeneration < 0) Separation() = DefaultSeparation();
    }
    const PrintJobResult result = RunPrintJob(job);
    DeleteDC(printer);
    if (!result.started || result.aborted) {
        error = failure;
        return false;
    }
    if (result.sheets == 0) {
        error = "Auf den gewählten Seiten ist nichts zu drucken.";
        return false;
    }
    return true;
}

} // namespace

bool ExportPagesAsPdf(const PdfExport& request, std::string& error) {
    const DocumentRecord& d = Doc();
    std::vector<LONG> pages = batchPages(request.firstPage, request.lastPage, error);
    if (pages.empty()) return false;
    DEVMODE dm{};
    dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION | DM_PRINTQUALITY;
    dm.dmPaperWidth = static_cast<std::int16_t>((d.pageRect.right - d.pageRect.left) / 10);
    dm.dmPaperLength = static_cast<std::int16_t>((d.pageRect.bottom - d.pageRect.top) / 10);
    dm.dmOrientation = DMORIENT_PORTRAIT; // the size is given as it lies
    dm.dmPrintQuality = static_cast<std::int16_t>(request.dpi);
    HDC printer = CreateDC("PDF", platform::kPdfPrinterName, nullptr, &dm);
    if (!printer) {
        error = "Der PDF-Drucker steht nicht zur Verfügung.";
        return false;
    }
    return printBatch(printer, std::move(pages), request.path, request.separations,
                      "Die Datei " + request.path + " kann nicht geschrieben werden.", error);
}

bool PrintPagesToQueue(const QueuePrint& request, std::string& error) {
    const DocumentRecord& d = Doc();
    std::vector<LONG> pages = batchPages(request.firstPage, request.lastPage, error);
    if (pages.empty()) return false;
    // The queue is asked for the document's paper by its code where it has one, else by its
    // size as the paper is fed, turned by the orientation.
    DEVMODE dm{};
    const LONG w = (d.pageRect.right - d.pageRect.left) / 10;
    const LONG h = (d.pageRect.bottom - d.pageRect.top) / 10;
    if (d.paperCode != 0 && d.paperCode != static_cast<WORD>(DMPAPER_USER)) {
        dm.dmFields = DM_PAPERSIZE;
        dm.dmPaperSize = static_cast<std::int16_t>(d.paperCode);
    } else {
        dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
        dm.dmPaperWidth = static_cast<std::int16_t>(std::min(w, h));
        dm.dmPaperLength = static_cast<std::int16_t>(std::max(w, h));
    }
    dm.dmFields |= DM_ORIENTATION;
    dm.dmOrientation = w >= h ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    HDC printer = CreateDC("CUPS", request.queue.c_str(), nullptr, &dm);
    if (!printer) {
        error = "Den Drucker " + request.queue + " gibt es nicht.";
        return false;
    }
    return printBatch(printer, std::move(pages), {}, request.separations,
                      "Der Drucker " + request.queue + " nimmt den Auftrag nicht an.", error);
}
