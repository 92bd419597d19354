// The printers behind printer contexts (inside the layer): what a CUPS queue or the PDF printer
// offers, fixed when the context is made. The record keeps everything a print job needs later
// to open the real page painter (a QPrinter for the queue, a QPdfWriter for the PDF printer)
// with the same paper, orientation and resolution the context reported.
#pragma once

#include <QPageSize>
#include <QRect>
#include <cstdint>
#include <string>

#include "platform/gdi/dc.h"

namespace platform::gdi {

enum class PrinterTarget { Cups, PdfFile };

struct PrinterSetup {
    PrinterTarget target = PrinterTarget::PdfFile;
    std::string device; // the queue's name, or the PDF printer's
    std::string driver;
    std::string port;
    QPageSize paper;        // as the paper is defined, before turning
    bool landscape = false; // the sheet turned
    int dpi = 600;          // the same across and down
    bool colour = true;
    QSize sheet;     // the whole sheet in device pixels, as oriented
    QRect printable; // the printable area on the sheet, device pixels
};

// The printer a driver and device name stand for, set up with the device mode (may be null);
// false for a printer that does not exist.
bool printerSetupFor(const std::string& driver, const std::string& device, const DEVMODE* devMode,
                     PrinterSetup& out);
// GetDeviceCaps of a printer context.
int printerDeviceCaps(const PrinterSetup& printer, int index);

// The classic paper code of a page size (DMPAPER_USER when it has none), and the page size of a
// code (invalid for DMPAPER_USER and unknown codes).
std::int16_t paperCodeOf(const QPageSize& size);
QPageSize pageSizeOfCode(std::int16_t code);

} // namespace platform::gdi
