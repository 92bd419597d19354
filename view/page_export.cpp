#include "view/page_export.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/document.h"
#include "document/pages.h"
#include "document/page_file.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/paint_view.h"
#include "view/view_geometry.h"

namespace {

// The view state a single-page render needs; restored afterwards.
struct SavedView {
    WORD zoomX, zoomY, pageMode;
    LONG scrollX, scrollY;
    std::int16_t originX, originY;
    LONG pageNumber;
};

SavedView saveView(const DocumentRecord& d) {
    return {d.zoomX,   d.zoomY,   d.pageMode, d.scrollX,
            d.scrollY, d.originX, d.originY,  d.currentPage.number};
}

void restoreView(DocumentRecord& d, const SavedView& s) {
    d.zoomX = s.zoomX;
    d.zoomY = s.zoomY;
    d.pageMode = s.pageMode;
    d.scrollX = s.scrollX;
    d.scrollY = s.scrollY;
    d.originX = s.originX;
    d.originY = s.originY;
    d.currentPage.number = s.pageNumber;
}

QImage imageOfBitmap(HBITMAP bitmap, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<BYTE> bits(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    // The rows come as four bytes a pixel, blue first, so the channels are reordered for qRgb; the
    // fourth byte is ignored.
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const BYTE* p = &bits[static_cast<size_t>(y) * 4 * static_cast<size_t>(width)];
        for (int x = 0; x < width; ++x, p += 4)
            line[x] = qRgb(p[2], p[1], p[0]);
    }
    return image;
}

// The ordinary pages of the document: those its file stores, at least the first one.
std::vector<LONG> ordinaryPages() {
    const DocumentRecord& d = Doc();
    std::vector<LONG> pages;
    std::vector<fileformat::IndexEntry> entries;
    // Without a path, in another file format or with an unreadable index the list stays empty, and
    // page 1 alone stands for the document. Page numbers of 0 and below are left out.
    if (d.path[0] && (d.docFlags & doc::kDocumentFormat) && ReadPageIndex(d.path.data(), entries))
        for (const fileformat::IndexEntry& e : entries)
            if (e.page > 0) pages.push_back(e.page);
    if (pages.empty()) pages.push_back(1);
    return pages;
}

// Makes a page current for the render, found in the page cache or read from the file.
PageRecord enterPageForRender(LONG number) {
    DocumentRecord& d = Doc();
    // Kept by value, so RenderPageImage can put the whole page record back after painting.
    PageRecord before = d.currentPage;
    if (number != before.number) {
        PageRecord found;
        FindPage(number, found);
        d.currentPage = found;
    }
    return before;
}

} // namespace

QImage RenderPageImage(LONG pageNumber, int percent) {
    DocumentRecord& d = Doc();
    const SavedView saved = saveView(d);
    const PageRecord previousPage = enterPageForRender(pageNumber);
    d.zoomX = d.zoomY = static_cast<WORD>(percent * 3);
    d.pageMode = doc::kSinglePages;
    d.scrollX = d.scrollY = 0;
    d.currentPage.number = pageNumber;
    d.originX = d.originY = 0;
    // Fields show this page's number and the page texts its masters give it, as on entering
    // the page in the window (the spread partner plays no part in a single page's picture).
    const HGLOBAL partnerLinks = d.partnerLinks;
    d.partnerLinks = 0;
    RefreshPageFields(false);
    d.partnerLinks = partnerLinks;
    // The frame lies one pixel outside the paper, the shadow one further right and down.
    const RECT paper = ComputePageLayout(pageNumber, false).paperPx;
    const LONG paperW = paper.right - paper.left;
    const LONG paperH = paper.bottom - paper.top;
    d.originX = static_cast<std::int16_t>(paper.left - (kExportGap + 1));
    d.originY = static_cast<std::int16_t>(paper.top - (kExportGap + 1));
    const int width = static_cast<int>(paperW + 3 + 2 * kExportGap);
    const int height = static_cast<int>(paperH + 3 + 2 * kExportGap);
    QImage image;
    if (paperW > 0 && paperH > 0 && width <= 16384 && height <= 16384) {
        HDC memory = CreateCompatibleDC(0);
        HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        if (memory && bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            SetPaintMarks(false);
            PaintPageArea(memory, RECT{0, 0, width, height}, false);
            SetPaintMarks(true);
            SelectObject(memory, old);
            image = imageOfBitmap(bitmap, width, height);
        }
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
    }
    restoreView(d, saved);
    d.currentPage = previousPage;
    d.partnerLinks = 0;
    RefreshPageFields(false); // the page on the screen shows its own number again
    d.partnerLinks = partnerLinks;
    // The boxes took the render's geometry; the view's next paint gives them theirs back (and
    // with it the edited box's caret and selection).
    if (d.viewWindow && IsWindow(d.viewWindow)) InvalidateRect(d.viewWindow, nullptr, FALSE);
    return image;
}

bool ExportPagesAsPng(const PngExport& request, std::string& error) {
    if (request.percent < kMinExportPercent || request.percent > kMaxExportPercent) {
        error = "Der Zoom muss zwischen 25 und 800 Prozent liegen.";
        return false;
    }
    std::vector<LONG> pages = ordinaryPages();
    if (request.onlyPage != 0) {
        bool exists = false;
        for (LONG p : pages)
            exists = exists || p == request.onlyPage;
        if (!exists) {
            error = "Die Seite " + std::to_string(request.onlyPage) + " gibt es nicht.";
            return false;
        }
        pages = {request.onlyPage};
    }
    // A folder that does not exist yet is made, as far down as it is named.
    std::error_code made;
    std::filesystem::create_directories(request.folder, made);
    if (made) {
        error = "Der Ordner " + request.folder + " kann nicht angelegt werden.";
        return false;
    }
    for (LONG page : pages) {
        // A page read only for the export leaves memory again once it is written.
        const bool wasInMemory = page == Doc().currentPage.number || PageIsCached(page);
        QImage image = RenderPageImage(page, request.percent);
        if (!wasInMemory) ReleaseCachedPage(page);
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03ld.png", static_cast<long>(page));
        std::string path = request.folder + name;
        if (image.isNull() || !image.save(QString::fromStdString(path), "PNG")) {
            error = "Die Datei " + path + " kann nicht geschrieben werden.";
            return false;
        }
    }
    return true;
}
