// The device-context record (inside the layer).
//
// A DC is a target plus the drawing state. Raster targets: a window's buffer (client or whole
// window), a memory bitmap, or none (the screen's measuring context). Printer bands and
// metafile recording come as further kinds over the same state.
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

namespace platform::gdi {

struct PrinterSetup;
struct PrintJobState;

// Raster targets; metafile recording will be a further kind. PrinterInfo answers questions
// only; Printer is the context a print job draws through (until its page painter exists it
// measures as PrinterInfo does and draws nothing).
enum class DcKind { Screen, WindowClient, WindowWhole, Memory, PrinterInfo, Printer };

struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT position{0, 0};
    POINT brushOrg{0, 0};
    int polyFillMode = ALTERNATE;
    int stretchMode = 3; // COLORONCOLOR
    HPALETTE palette = 0;
    // Text spacing: extra pixels after every character, and the extra of a justified line
    // spread over its break characters (the remainder carried from call to call).
    int charExtra = 0;
    int breakExtra = 0;
    int breakCount = 0;
    int breakError = 0;
    // The selected clip region in device coordinates; null clips nothing. Shared and never
    // changed in place, so saved states keep theirs.
    std::shared_ptr<const PixelSet> clip;
};

struct DeviceContext {
    DcKind kind = DcKind::Screen;
    HWND hwnd = 0;
    DcState state;
    std::vector<DcState> saved;
    bool ownDc = false;    // CS_OWNDC: kept by the window, ReleaseDC does nothing
    bool painting = false; // made by BeginPaint: clipped to the update region
    QRegion paintRegion;   // client coordinates
    int penStyleStep = 0;  // where a styled pen's dash pattern goes on with the next line
    // Printer kinds: the device, its paper and resolution (platform/gdi/printer_context.h).
    std::shared_ptr<const PrinterSetup> printer;
    // A printer DC's open job (platform/gdi/printer_dc.cpp), and the band being drawn: its
    // pixels and where the band's top-left corner lies in device coordinates.
    std::shared_ptr<PrintJobState> job;
    QImage* band = nullptr;
    QPoint bandOrigin;
};

// What a drawing operation writes to.
struct Surface {
    QImage* image = nullptr;
    QPoint origin;     // where device (0, 0) lies in the image
    PixelSet clip;     // image coordinates: the surface, the update region and the clip region
    bool mono = false; // a monochrome bitmap: black and white only
    HWND window = 0;   // the window whose buffer this is (caret, flushing)
    bool valid() const { return image && !clip.empty(); }
};

DeviceContext* findDc(HDC hdc);
// A new DC of that kind with the default state (a memory DC with its 1 x 1 bitmap).
HDC makeDc(DcKind kind, HWND hwnd);

// One drawing operation: takes the caret out of a window surface for its duration, and shows
// the touched area on the screen when it ends.
class Drawing {
public:
    explicit Drawing(HDC hdc);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    Surface surface;
    DeviceContext* dc = nullptr;
    PixelSet reach; // image coordinates: what the DC could draw on without its clip region
    // Set by an operation whose effect on a printer page is recorded (as paths, text or an
    // image) or that only reads; a printer band drawn on without it goes onto the sheet as
    // pixels (platform/gdi/vector_band.h).
    bool recorded = false;
    void touch(const QRect& imageArea) { touched_ |= imageArea; }

private:
    QRect touched_;
};
// Logical to device coordinates and sizes.
POINT toDevice(const DcState& s, POINT p);
POINT toLogical(const DcState& s, POINT p);
int widthToDevice(const DcState& s, int logical);
// DCs of a window that is going away.
void releaseWindowDcs(HWND hwnd);
int liveDcs();

} // namespace platform::gdi
