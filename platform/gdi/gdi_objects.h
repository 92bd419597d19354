// The GDI object table: pens, brushes, fonts and bitmaps (inside the layer). The record leaves
// room for the kinds still to come (palettes, regions, pattern brushes).
#pragma once

#include <QFont>
#include <QImage>

#include "platform/gdi/dc.h"

namespace platform::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap };

struct PenData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushData {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
};

struct FontData {
    QFont font;
    std::string face; // ANSI
    int weight = 400;
    bool fixedPitch = false;
};

struct BitmapData {
    QImage image; // Format_RGB32 whatever the depth; monochrome ones hold black and white only
    int bitsPixel = 24;
    HDC selectedInto = 0;
};

struct GdiObject {
    ObjectKind kind = ObjectKind::Pen;
    bool stock = false;
    int selections = 0; // DCs that have it selected
    PenData pen;
    BrushData brush;
    FontData font;
    BitmapData bitmap;
};

GdiObject* findObject(HGDIOBJ h);
GdiObject* findObject(HGDIOBJ h, ObjectKind kind);
HGDIOBJ addObject(GdiObject object);
// The 1 x 1 monochrome bitmap a new memory DC starts with.
HBITMAP defaultBitmap();
HBITMAP createBitmap(int width, int height, int bitsPixel);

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
