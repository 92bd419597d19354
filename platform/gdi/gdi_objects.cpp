#include "platform/gdi/gdi_objects.h"

#include <cstring>

#include "platform/gdi/text_fonts.h"
#include "platform/user/handles.h"

namespace platform::gdi {
namespace {

HandleTable<GdiObject>& table() {
    static auto* t = [] {
        auto* made = new HandleTable<GdiObject>; // outlives every static destructor
        // Small values are system colour indexes + 1 where a brush is expected.
        made->reserveBelow(32);
        return made;
    }();
    return *t;
}

struct Stock {
    HGDIOBJ objects[17] = {};
    HBITMAP defaultBitmap = 0;
    bool made = false;
};

Stock& stock() {
    static Stock s;
    return s;
}

HGDIOBJ addStock(GdiObject o) {
    o.stock = true;
    return table().add(std::make_unique<GdiObject>(std::move(o)));
}

GdiObject brushObject(UINT style, COLORREF color) {
    GdiObject o;
    o.kind = ObjectKind::Brush;
    o.brush.style = style;
    o.brush.color = color;
    return o;
}

GdiObject penObject(int style, int width, COLORREF color) {
    GdiObject o;
    o.kind = ObjectKind::Pen;
    o.pen.style = style;
    o.pen.width = width < 1 ? 1 : width;
    o.pen.color = color;
    return o;
}

GdiObject fontObject(int index) {
    GdiObject o;
    o.kind = ObjectKind::Font;
    o.font = stockFont(index);
    return o;
}

void makeStock() {
    Stock& s = stock();
    if (s.made) return;
    s.made = true;
    s.objects[WHITE_BRUSH] = addStock(brushObject(BS_SOLID, RGB(255, 255, 255)));
    s.objects[LTGRAY_BRUSH] = addStock(brushObject(BS_SOLID, RGB(192, 192, 192)));
    s.objects[GRAY_BRUSH] = addStock(brushObject(BS_SOLID, RGB(128, 128, 128)));
    s.objects[DKGRAY_BRUSH] = addStock(brushObject(BS_SOLID, RGB(64, 64, 64)));
    s.objects[BLACK_BRUSH] = addStock(brushObject(BS_SOLID, RGB(0, 0, 0)));
    s.objects[NULL_BRUSH] = addStock(brushObject(BS_NULL, 0));
    s.objects[WHITE_PEN] = addStock(penObject(PS_SOLID, 1, RGB(255, 255, 255)));
    s.objects[BLACK_PEN] = addStock(penObject(PS_SOLID, 1, RGB(0, 0, 0)));
    s.objects[NULL_PEN] = addStock(penObject(PS_NULL, 1, 0));
    for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                  SYSTEM_FIXED_FONT})
        s.objects[f] = addStock(fontObject(f));
    GdiObject mono;
    mono.kind = ObjectKind::Bitmap;
    mono.bitmap.image = QImage(1, 1, QImage::Format_RGB32);
    mono.bitmap.image.fill(Qt::white);
    mono.bitmap.bitsPixel = 1;
    s.defaultBitmap = addStock(std::move(mono));
}

} // namespace

GdiObject* findObject(HGDIOBJ h) {
    makeStock();
    return table().find(h);
}

GdiObject* findObject(HGDIOBJ h, ObjectKind kind) {
    GdiObject* o = findObject(h);
    return o && o->kind == kind ? o : nullptr;
}

HGDIOBJ addObject(GdiObject object) {
    makeStock();
    return table().add(std::make_unique<GdiObject>(std::move(object)));
}

HBITMAP defaultBitmap() {
    makeStock();
    return stock().defaultBitmap;
}

HBITMAP createBitmap(int width, int height, int bitsPixel) {
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return 0;
    if (static_cast<long long>(width) * height > 64LL * 1024 * 1024) return 0;
    GdiObject o;
    o.kind = ObjectKind::Bitmap;
    o.bitmap.image = QImage(width, height, QImage::Format_RGB32);
    if (o.bitmap.image.isNull()) return 0;
    // New bitmaps are black, as the classic ones are.
    o.bitmap.image.fill(bitsPixel == 1 ? Qt::white : Qt::black);
    o.bitmap.bitsPixel = bitsPixel;
    return addObject(std::move(o));
}

int liveObjects() {
    makeStock();
    int stockCount = 0;
    table().forEach([&](std::uint16_t, GdiObject& o) {
        if (o.stock) ++stockCount;
    });
    return table().live() - stockCount;
}

} // namespace platform::gdi

using platform::gdi::findObject;
using platform::gdi::GdiObject;
using platform::gdi::ObjectKind;

HGDIOBJ GetStockObject(int index) {
    platform::gdi::makeStock();
    if (index < 0 || index > SYSTEM_FIXED_FONT) return 0;
    return platform::gdi::stock().objects[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return platform::gdi::addObject(platform::gdi::penObject(style, width, color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return 0;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return platform::gdi::addObject(platform::gdi::brushObject(BS_SOLID, color & 0x00FFFFFF));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    if (brush->lbStyle == BS_SOLID) return CreateSolidBrush(brush->lbColor);
    if (brush->lbStyle == BS_NULL)
        return platform::gdi::addObject(platform::gdi::brushObject(BS_NULL, 0));
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = findObject(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections > 0) return FALSE;
    platform::gdi::table().remove(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* out) {
    GdiObject* o = findObject(object);
    if (!o || !out) return 0;
    switch (o->kind) {
    case ObjectKind::Pen: {
        if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
        LOGPEN p{static_cast<UINT>(o->pen.style), POINT{o->pen.width, 0}, o->pen.color};
        std::memcpy(out, &p, sizeof p);
        return sizeof p;
    }
    case ObjectKind::Brush: {
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH b{o->brush.style, o->brush.color, o->brush.hatch};
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    case ObjectKind::Bitmap: {
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        const QImage& img = o->bitmap.image;
        int bpp = o->bitmap.bitsPixel;
        BITMAP b{0,
                 img.width(),
                 img.height(),
                 ((img.width() * bpp + 15) / 16) * 2,
                 1,
                 static_cast<BYTE>(bpp),
                 nullptr};
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    default:
        return 0;
    }
}

int platform::liveGdiObjectCount() {
    return platform::gdi::liveObjects();
}
