// Print jobs on printer DCs (inside the layer): the job opens the printer's page painter (a
// QPdfWriter for the PDF printer or a file at STARTDOC, a QPrinter for a CUPS queue with the
// first sheet), hands out the page in bands with NEXTBAND, and puts every finished band on the
// page. The program draws each band with the ordinary GDI calls, at the printer's resolution.
// A job that ends without a sheet leaves no file and sends nothing to the queue.
#pragma once

#include <functional>

#include "platform/gdi/dc.h"

namespace platform::gdi {

// Rows of one band of a page too large to be one band; the last band of a page may be lower.
constexpr int kPrintBandRows = 1024;

// Passes every pixel of the band being printed through `map` (colours as COLORREF); false when
// the DC has no band open. Colour separation turns what the painters drew into a plate's greys.
bool mapPrinterBand(HDC hdc, const std::function<COLORREF(COLORREF)>& map);

// The paper rectangles ENUMPAPERMETRICS reports for a printer DC (device pixels).
int paperMetricsCount(HDC hdc);

} // namespace platform::gdi
