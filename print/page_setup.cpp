/*
 * Translates between a document's stored geometry, in hundredths of a millimetre, and the
 * whole-millimetre values of page setup, and measures a type area against the default printer.
 * PageSetupValuesOf and ApplyPageSetup are the two directions; LeavesTypeArea runs the second on a
 * scratch record, so values can be judged before they reach the document. The paper check doesn't
 * touch the document: its limits come from a printer query, and PaperFits compares them with a
 * type area regardless of orientation.
 */
#include "print/page_setup.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/printer_context.h"
#include "platform/gdi/dc.h"
#include "print/paper_table.h"

namespace {

constexpr LONG kUnitsPerMm = 100;
constexpr LONG kMinTypeArea = 100; // 1 mm

int rowOfCode(std::int16_t code) {
    const std::vector<PaperFormat>& table = PaperTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].code == code) return static_cast<int>(i);
    return -1;
}

// A square counts as not higher, so it is treated like a landscape page.
bool higherThanWide(const RECT& r) {
    return r.bottom - r.top > r.right - r.left;
}

} // namespace

PageSetupValues PageSetupValuesOf(const DocumentRecord& d) {
    PageSetupValues v;
    v.bandLimitX = d.bandLimits[0];
    v.bandLimitY = d.bandLimits[1];
    v.showPageEdges = (d.viewFlags & doc::kShowPageEdges) != 0;
    v.mirrorMargins = (d.viewFlags & doc::kMirrorMargins) != 0;
    v.paperRow = rowOfCode(static_cast<std::int16_t>(d.paperCode));
    v.firstPageNumber = d.firstPageNumber == 0 ? 1 : d.firstPageNumber;
    // Integer division drops fractions of a millimetre: a width of 21050 shows as 210.
    v.widthMm = (d.pageRect.right - d.pageRect.left) / kUnitsPerMm;
    v.heightMm = (d.pageRect.bottom - d.pageRect.top) / kUnitsPerMm;
    v.leftMm = (d.marginRect.left - d.pageRect.left) / kUnitsPerMm;
    v.topMm = (d.marginRect.top - d.pageRect.top) / kUnitsPerMm;
    v.rightMm = (d.pageRect.right - d.marginRect.right) / kUnitsPerMm;
    v.bottomMm = (d.pageRect.bottom - d.marginRect.bottom) / kUnitsPerMm;
    v.pageMode = d.pageMode;
    return v;
}

void ApplyPageSetup(DocumentRecord& d, const PageSetupValues& v) {
    d.bandLimits[0] = v.bandLimitX;
    d.bandLimits[1] = v.bandLimitY;
    // Only these two flags are cleared before being set again, so the other view flags survive.
    d.viewFlags = static_cast<BYTE>(d.viewFlags & ~(doc::kShowPageEdges | doc::kMirrorMargins));
    if (v.showPageEdges) d.viewFlags |= doc::kShowPageEdges;
    if (v.mirrorMargins) d.viewFlags |= doc::kMirrorMargins;
    std::int16_t code = 0;
    if (PaperCodeOfRow(v.paperRow, code)) d.paperCode = static_cast<WORD>(code);
    d.firstPageNumber = v.firstPageNumber;
    // The page edges are set before the margins, because the right and bottom margins are measured
    // from them: a width of 210 puts the edge at 21000, and a right margin of 20 then puts the
    // type area's edge at 19000.
    if (v.widthMm != 0) d.pageRect.right = v.widthMm * kUnitsPerMm;
    if (v.heightMm != 0) d.pageRect.bottom = v.heightMm * kUnitsPerMm;
    if (v.leftMm != 0) d.marginRect.left = d.pageRect.left + v.leftMm * kUnitsPerMm;
    if (v.topMm != 0) d.marginRect.top = d.pageRect.top + v.topMm * kUnitsPerMm;
    if (v.rightMm != 0) d.marginRect.right = d.pageRect.right - v.rightMm * kUnitsPerMm;
    if (v.bottomMm != 0) d.marginRect.bottom = d.pageRect.bottom - v.bottomMm * kUnitsPerMm;
    d.pageMode = v.pageMode;
    // The printer's area turns with the page.
    if (higherThanWide(d.pageRect) != higherThanWide(d.printRect)) {
        // Exchanging the axes turns a print area of (50, 100, 20950, 29600) into (100, 50, 29600,
        // 20950).
        std::swap(d.printRect.left, d.printRect.top);
        std::swap(d.printRect.right, d.printRect.bottom);
    }
}

bool LeavesTypeArea(const DocumentRecord& d, const PageSetupValues& v) {
    // Only the rectangles are copied, as no other field has a bearing on the resulting margin
    // rectangle; the caller's document stays unchanged.
    DocumentRecord after;
    after.pageRect = d.pageRect;
    after.marginRect = d.marginRect;
    after.printRect = d.printRect;
    ApplyPageSetup(after, v);
    return after.marginRect.right - after.marginRect.left >= kMinTypeArea &&
           after.marginRect.bottom - after.marginRect.top >= kMinTypeArea;
}

PrinterPaperLimits DefaultPrinterPaperLimits() {
    PrinterPaperLimits limits;
    HDC printer = CreateDefaultPrinterContext();
    if (!printer) return limits;
    const int horzSize = GetDeviceCaps(printer, HORZSIZE);
    const int vertSize = GetDeviceCaps(printer, VERTSIZE);
    // A printer that reports no size in millimetres has no scale to measure papers with.
    if (horzSize > 0 && vertSize > 0) {
        const double pxPerMmX = static_cast<double>(GetDeviceCaps(printer, HORZRES)) / horzSize;
        const double pxPerMmY = static_cast<double>(GetDeviceCaps(printer, VERTRES)) / vertSize;
        // Mode 0 asks the driver only for the number of papers; mode 1 below fills the array,
        // which must already have room for that many entries.
        int mode = 0;
        int count = Escape(printer, ENUMPAPERMETRICS, sizeof mode, &mode, nullptr);
        if (count >= 2 && pxPerMmX > 0 && pxPerMmY > 0) {
            std::vector<RECT16> papers(static_cast<size_t>(count));
            mode = 1;
            if (Escape(printer, ENUMPAPERMETRICS, sizeof mode, &mode, papers.data()) > 0) {
                // Set only once the second query has succeeded; a failure at an earlier step
                // leaves the limits unknown.
                limits.known = true;
                for (const RECT16& r : papers) {
                    // The driver reports pixels: at 12 pixels per millimetre, a paper 2520 pixels
                    // wide counts as 210 mm.
                    const LONG w = std::lround((r.right - r.left) / pxPerMmX);
                    const LONG h = std::lround((r.bottom - r.top) / pxPerMmY);
                    limits.widthMm = std::max(limits.widthMm, w);
                    limits.heightMm = std::max(limits.heightMm, h);
                }
            }
        }
    }
    DeleteDC(printer);
    return limits;
}

bool PaperFits(const PrinterPaperLimits& limits, LONG typeWidthMm, LONG typeHeightMm) {
    if (!limits.known) return true;
    // Sorting both pairs makes orientation irrelevant: limits of 297 by 420 take a type area of
    // 400 by 280, since 280 <= 297 and 400 <= 420.
    const LONG smallerMax = std::min(limits.widthMm, limits.heightMm);
    const LONG largerMax = std::max(limits.widthMm, limits.heightMm);
    const LONG smallerSide = std::min(typeWidthMm, typeHeightMm);
    const LONG largerSide = std::max(typeWidthMm, typeHeightMm);
    return smallerMax >= smallerSide && largerMax >= largerSide;
}

bool CheckPrinterPaper(LONG typeWidthMm, LONG typeHeightMm) {
    return PaperFits(DefaultPrinterPaperLimits(), typeWidthMm, typeHeightMm);
}
