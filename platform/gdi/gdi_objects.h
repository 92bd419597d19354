// The GDI object table: pens, brushes, fonts, bitmaps, regions and palettes (inside the layer).
#pragma once

#include <QFont>
#include <QImage>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

namespace platform::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Palette };

struct PenData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: the 8 x 8 cell, and whether it came from a monochrome bitmap (then white
    // pixels stand for 1 bits and take the background colour, black ones the text colour).
    QRgb pattern[8][8] = {};
    bool monoPattern = false;
    HBITMAP patternBitmap = 0; // what GetObject reports
};

// Whole-pixel metrics of a font at its device size, made once per distinct font and shared.
struct FontMetricsTable {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    BYTE pitchAndFamily = 0;
    int advances[256] = {}; // per ANSI character
};

struct FontData {
    QFont font;
    std::string face; // ANSI
    int weight = 400;
    bool fixedPitch = false;
    LOGFONT logfont{}; // as created (GetObject)
    mutable std::shared_ptr<const FontMetricsTable> metrics; // made on first use when empty
};

// Pixels are kept as 32-bit RGB whatever the depth, so every raster operation works on one
// format; the depth decides what a pixel may hold and how bits go in and out.
struct BitmapData {
    QImage image; // Format_RGB32; monochrome ones hold black and white only
    int bitsPixel = 24;
    HDC selectedInto = 0;
};

struct PaletteData {
    std::vector<PALETTEENTRY> entries;
};

struct GdiObject {
    ObjectKind kind = ObjectKind::Pen;
    bool stock = false;
    int selections = 0; // DCs that have it selected
    PenData pen;
    BrushData brush;
    FontData font;
    BitmapData bitmap;
    PixelSet region;
    PaletteData palette;
};

GdiObject* findObject(HGDIOBJ h);
GdiObject* findObject(HGDIOBJ h, ObjectKind kind);
HGDIOBJ addObject(GdiObject object);
// The lines of a hatch cell: bit x of rows[y] is set where a line passes.
void hatchCell(int hatch, BYTE rows[8]);
// The 1 x 1 monochrome bitmap a new memory DC starts with.
HBITMAP defaultBitmap();
HBITMAP createBitmap(int width, int height, int bitsPixel);

// The 20 static colours of the system palette (the 16 classic ones in their order, then the
// four extra ones) and the palette entry a colour stands for.
const std::vector<PALETTEENTRY>& systemPalette();
HPALETTE defaultPalette();
// A COLORREF as the DC draws it: palette index and palette-relative colours resolved.
COLORREF resolveColor(HPALETTE palette, COLORREF color);

// Colours as the 32-bit buffers hold them.
inline QRgb pixelOf(COLORREF c) {
    return 0xFF000000u | (static_cast<QRgb>(GetRValue(c)) << 16) |
           (static_cast<QRgb>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF colorOf(QRgb p) {
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)),
               static_cast<BYTE>(qBlue(p)));
}

} // namespace platform::gdi
