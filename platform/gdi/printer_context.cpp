// Printer contexts: the printer's paper, orientation and resolution from Qt, measured without
// opening a print job.
#include "platform/gdi/printer_context.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>
#include <strings.h>

#include "platform/gdi/dc_record.h"
#include "platform/user/win_ini.h"

namespace platform::gdi {
namespace {

struct PaperCode {
    std::int16_t code;
    QPageSize::PageSizeId id;
};

// Searched in both directions by paperCodeOf and pageSizeOfCode, so each code and each size stands
// here once. B5 is the JIS size, not the ISO one.
constexpr PaperCode kPaperCodes[] = {
    {DMPAPER_LETTER, QPageSize::Letter},
    {DMPAPER_TABLOID, QPageSize::Tabloid},
    {DMPAPER_LEDGER, QPageSize::Ledger},
    {DMPAPER_LEGAL, QPageSize::Legal},
    {DMPAPER_EXECUTIVE, QPageSize::Executive},
    {DMPAPER_A3, QPageSize::A3},
    {DMPAPER_A4, QPageSize::A4},
    {DMPAPER_A5, QPageSize::A5},
    {DMPAPER_B5, QPageSize::JisB5},
    {DMPAPER_ENV_DL, QPageSize::EnvelopeDL},
    {DMPAPER_ENV_C5, QPageSize::EnvelopeC5},
};

// Driver and device names match whatever their case, so "pdf" finds "PDF".
bool sameName(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// Rounds to the nearest pixel: 210 mm at 600 dpi is 4960.6, so 4961.
int mmToPixels(double mm, int dpi) {
    return static_cast<int>(std::lround(mm * dpi / 25.4));
}

int pixelsToMm(int pixels, int dpi) {
    return dpi > 0 ? static_cast<int>(std::lround(pixels * 25.4 / dpi)) : 0;
}

// What the device mode asks for, over the printer's defaults.
void applyDevMode(const DEVMODE* dm, PrinterSetup& p) {
    // Without a device mode the defaults set by the caller stand.
    if (!dm) return;
    // A free size needs both lengths, flagged and positive. With only one of them the paper code
    // below decides, if it is given.
    bool customSize = (dm->dmFields & DM_PAPERLENGTH) && (dm->dmFields & DM_PAPERWIDTH) &&
                      dm->dmPaperLength > 0 && dm->dmPaperWidth > 0;
    if (customSize) {
        // The device mode counts in tenths of a millimetre: 2100 by 2970 is 210 x 297 mm.
        // ExactMatch keeps Qt from snapping to a standard size that is merely close.
        QSizeF mm(dm->dmPaperWidth / 10.0, dm->dmPaperLength / 10.0);
        p.paper = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    } else if (dm->dmFields & DM_PAPERSIZE) {
        QPageSize size = pageSizeOfCode(dm->dmPaperSize);
        // An unknown code gives an invalid size and leaves the default paper in place.
        if (size.isValid()) p.paper = size;
    }
    if (dm->dmFields & DM_ORIENTATION) p.landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    // Only positive values are dots per inch; the negative DMRES quality levels leave the
    // resolution as it was.
    if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) p.dpi = dm->dmPrintQuality;
    // Colour can only be switched off here: asking for colour does not make a monochrome printer a
    // colour one.
    if ((dm->dmFields & DM_COLOR) && dm->dmColor == DMCOLOR_MONOCHROME) p.colour = false;
}

// The sheet of the chosen paper and orientation in device pixels; `margins` in millimetres
// are what the printer cannot reach.
void measure(PrinterSetup& p, const QMarginsF& margins) {
    // The paper is stored unturned and the turn is applied only to this local size, so measuring
    // again does not turn it twice.
    QSizeF mm = p.paper.size(QPageSize::Millimeter);
    if (p.landscape) mm.transpose();
    p.sheet = QSize(mmToPixels(mm.width(), p.dpi), mmToPixels(mm.height(), p.dpi));
    int left = mmToPixels(margins.left(), p.dpi);
    int top = mmToPixels(margins.top(), p.dpi);
    int right = mmToPixels(margins.right(), p.dpi);
    int bottom = mmToPixels(margins.bottom(), p.dpi);
    // Margins wider than the sheet give an empty area instead of a negative one. A sheet 4961
    // pixels wide with 100 lost on each side leaves 4761.
    p.printable = QRect(left, top, std::max(0, p.sheet.width() - left - right),
                        std::max(0, p.sheet.height() - top - bottom));
}

// The PDF printer reaches the whole sheet.
bool pdfSetup(const DEVMODE* dm, PrinterSetup& p) {
    p.target = PrinterTarget::PdfFile;
    p.paper = QPageSize(QPageSize::A4);
    p.dpi = 600;
    p.colour = true;
    // The device mode overrides the defaults above, so it comes after them; measuring comes last
    // because it needs the final paper, orientation and resolution.
    applyDevMode(dm, p);
    measure(p, QMarginsF());
    return true;
}

// A CUPS queue: its default paper and resolution, and the margins its driver cannot print on.
// Making the QPrinter reads the queue's description; no job is opened.
bool cupsSetup(const DEVMODE* dm, PrinterSetup& p) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(p.device));
    if (info.isNull()) return false;
    p.target = PrinterTarget::Cups;
    QList<QPrinter::ColorMode> modes = info.supportedColorModes();
    // A queue that lists no colour modes counts as a colour printer.
    p.colour = modes.isEmpty() || modes.contains(QPrinter::Color);
    QPrinter printer(info, QPrinter::HighResolution);
    p.paper = info.defaultPageSize().isValid() ? info.defaultPageSize() : QPageSize(QPageSize::A4);
    p.landscape = false;
    // 300 dpi stands in when the printer reports no usable resolution.
    p.dpi = printer.resolution() > 0 ? printer.resolution() : 300;
    applyDevMode(dm, p);
    // The wishes go to the QPrinter and are then read back, because it may settle on another
    // resolution or paper. The pixel sizes in the setup must follow what it accepted, and the
    // margins are read only once paper and orientation are set.
    printer.setPageSize(p.paper);
    printer.setPageOrientation(p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setResolution(p.dpi);
    if (printer.resolution() > 0) p.dpi = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().isValid()) p.paper = layout.pageSize();
    measure(p, layout.margins(QPageLayout::Millimeter));
    return true;
}

HDC createPrinterContext(DcKind kind, const char* driver, const char* device, const char* port,
                         const DEVMODE* devMode) {
    if (!driver || !device) return 0;
    auto setup = std::make_shared<PrinterSetup>();
    // The printer is set up before a context is made, so a printer that does not exist leaves no
    // context behind.
    if (!printerSetupFor(driver, device, devMode, *setup)) return 0;
    setup->port = port ? port : "";
    HDC h = makeDc(kind, 0);
    if (DeviceContext* dc = findDc(h)) dc->printer = std::move(setup);
    return h;
}

} // namespace

bool printerSetupFor(const std::string& driver, const std::string& device, const DEVMODE* devMode,
                     PrinterSetup& out) {
    // Work happens on a local copy; the caller's record stays untouched when the printer is not
    // found.
    PrinterSetup p;
    p.device = device;
    p.driver = driver;
    bool found = false;
    // The PDF driver answers to one fixed device name. The CUPS driver takes any name that is not
    // empty and leaves it to cupsSetup to find the queue.
    if (sameName(driver, "PDF") && sameName(device, kPdfPrinterName))
        found = pdfSetup(devMode, p);
    else if (sameName(driver, "CUPS") && !device.empty())
        found = cupsSetup(devMode, p);
    if (!found) return false;
    out = std::move(p);
    return true;
}

int printerDeviceCaps(const PrinterSetup& p, int index) {
    switch (index) {
    case DRIVERVERSION:
        return 0x030A;
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        // Millimetres are worked back from the printable pixels, so size, pixel count and
        // resolution agree with each other.
        return pixelsToMm(p.printable.width(), p.dpi);
    case VERTSIZE:
        return pixelsToMm(p.printable.height(), p.dpi);
    case HORZRES:
        return p.printable.width();
    case VERTRES:
        return p.printable.height();
    case BITSPIXEL:
    case COLORRES:
        return p.colour ? 24 : 1;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMCOLORS:
        // -1 stands for more colours than the value can count; a monochrome printer has black and
        // white.
        return p.colour ? -1 : 2;
    case NUMFONTS:
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BANDING | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
               RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
        return p.dpi;
    case ASPECTXY:
        // Pixels along the diagonal of a square inch: at 600 dpi 848.5, rounded to 849.
        return static_cast<int>(std::lround(std::sqrt(2.0) * p.dpi));
    case LOGPIXELSX:
    case LOGPIXELSY:
        return p.dpi;
    case PHYSICALWIDTH:
        return p.sheet.width();
    case PHYSICALHEIGHT:
        return p.sheet.height();
    case PHYSICALOFFSETX:
        // Where the printable area begins on the sheet. Drawing coordinates start there, and
        // flushBand adds the same offset when a band goes out.
        return p.printable.left();
    case PHYSICALOFFSETY:
        return p.printable.top();
    default:
        return 0;
    }
}

// Custom sizes and standard ones outside the table both come back as DMPAPER_USER.
std::int16_t paperCodeOf(const QPageSize& size) {
    for (const PaperCode& c : kPaperCodes)
        if (size.id() == c.id) return c.code;
    return DMPAPER_USER;
}

QPageSize pageSizeOfCode(std::int16_t code) {
    for (const PaperCode& c : kPaperCodes)
        if (c.code == code) return QPageSize(c.id);
    // A default QPageSize is invalid, which is what applyDevMode tests for.
    return QPageSize();
}

} // namespace platform::gdi

// Sets the printer up just as CreateDC does, but the PrinterInfo kind can only be asked questions:
// the document calls and the job escapes turn it away.
HDC CreateIC(const char* driver, const char* device, const char* port, const DEVMODE* devMode) {
    return platform::gdi::createPrinterContext(platform::gdi::DcKind::PrinterInfo, driver, device,
                                               port, devMode);
}

HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode) {
    return platform::gdi::createPrinterContext(platform::gdi::DcKind::Printer, driver, device, port,
                                               devMode);
}
