/*
 * Keeps pens, brushes, fonts, bitmaps and palettes in one handle table and implements the calls
 * that create, query and delete them. Creation calls check their arguments, fill a GdiObject and
 * pass it to addObject, which moves it into the table and returns its handle. Lookups go through
 * findObject; both paths run makeStock first, so the stock objects exist before any other. Bitmap
 * pixels are held as 32-bit images whatever their declared depth, and packBits and unpackBits
 * convert to and from the packed row layout.
 */
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/text_fonts.h"
#include "platform/kernel/handle_table.h"

namespace platform::gdi {
namespace {

HandleTable<GdiObject>& table() {
    // The initializer runs once, so the low values are reserved before the first add can hand out
    // a handle.
    static auto* t = [] {
        auto* made = new HandleTable<GdiObject>; // outlives every static destructor
        // Small values are system colour indexes + 1 where a brush is expected.
        made->reserveBelow(32);
        return made;
    }();
    return *t;
}

struct Stock {
    // Indexed directly by the stock constants, with SYSTEM_FIXED_FONT as the highest; a slot that
    // makeStock does not fill stays 0.
    HGDIOBJ objects[17] = {};
    // Held outside the array, so no GetStockObject index leads to it; defaultBitmap returns it.
    HBITMAP defaultBitmap = 0;
    bool made = false;
};

Stock& stock() {
    static Stock s;
    return s;
}

// Adds to the table directly, because addObject would call back into makeStock. The stock flag is
// what makes DeleteObject leave the entry alone and liveObjects discount it.
HGDIOBJ addStock(GdiObject o) {
    o.stock = true;
    return table().add(std::make_unique<GdiObject>(std::move(o)));
}

// Leaves the hatch and pattern fields at their defaults; CreateHatchBrush and CreatePatternBrush
// fill them in afterwards.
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
    // Zero and negative widths become one pixel, and GetObject later reports that adjusted width.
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
    // Set before anything is built, so a nested call during the work below returns at once instead
    // of making a second set.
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
    // Only the declared depth is one bit; the image itself stays 32-bit, as packBits and
    // unpackBits expect.
    mono.bitmap.bitsPixel = 1;
    s.defaultBitmap = addStock(std::move(mono));
    GdiObject palette;
    palette.kind = ObjectKind::Palette;
    palette.palette.entries = systemPalette();
    s.objects[DEFAULT_PALETTE] = addStock(std::move(palette));
}

// Rounds each row up to a whole 16-bit word: 10 pixels at 1 bit take 2 bytes, and 5 pixels at 24
// bits need 15 bytes and take 16.
int rowBytes(int width, int bitsPixel) {
    return ((width * bitsPixel + 15) / 16) * 2;
}

// Bits in the CreateBitmap layout to pixels and back.
void unpackBits(QImage& image, int bitsPixel, const BYTE* bits, std::size_t size) {
    // The image must be in a 32-bit format, since its lines are accessed as QRgb values below.
    int stride = rowBytes(image.width(), bitsPixel);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::size_t at = static_cast<std::size_t>(y) * stride;
            if (bitsPixel == 1) {
                at += static_cast<std::size_t>(x / 8);
                // When the source runs out, the remaining pixels keep what they held before.
                if (at >= size) return;
                // The highest bit is the leftmost pixel: x = 10 reads byte 1 of the row, shifted
                // right by 5. A set bit becomes white and a clear one black.
                line[x] = ((bits[at] >> (7 - x % 8)) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
            } else {
                at += static_cast<std::size_t>(x) * (bitsPixel / 8);
                // Three bytes must be present, in the order blue, green, red. At 32 bits the
                // fourth byte is neither read nor required.
                if (at + 2 >= size) return;
                line[x] = qRgb(bits[at + 2], bits[at + 1], bits[at]);
            }
        }
    }
}

void packBits(const QImage& image, int bitsPixel, BYTE* bits, std::size_t size) {
    int stride = rowBytes(image.width(), bitsPixel);
    // Clearing first matters: one-bit pixels are merged in with OR, and row padding and the fourth
    // byte of 32-bit pixels are never written below.
    std::memset(bits, 0, size);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::size_t at = static_cast<std::size_t>(y) * stride;
            if (bitsPixel == 1) {
                at += static_cast<std::size_t>(x / 8);
                if (at >= size) return;
                // The mask drops the alpha byte, so only pure black gives 0 and every other colour
                // gives 1.
                if (line[x] & 0x00FFFFFF) bits[at] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else {
                at += static_cast<std::size_t>(x) * (bitsPixel / 8);
                if (at + 2 >= size) return;
                bits[at] = static_cast<BYTE>(qBlue(line[x]));
                bits[at + 1] = static_cast<BYTE>(qGreen(line[x]));
                bits[at + 2] = static_cast<BYTE>(qRed(line[x]));
            }
        }
    }
}

} // namespace

// The hatch cells: bit x of row y set where the line passes.
void hatchCell(int hatch, BYTE rows[8]) {
    for (int y = 0; y < 8; ++y) {
        BYTE r = 0;
        for (int x = 0; x < 8; ++x) {
            // These tests describe lines through an 8 by 8 cell. For HS_CROSS, row 0 becomes 0xFF
            // and each other row 0x01, as the vertical line touches only bit 0.
            bool horizontal = y == 0, vertical = x == 0;
            bool falling = x == y, rising = x + y == 7;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL:
                on = horizontal;
                break;
            case HS_VERTICAL:
                on = vertical;
                break;
            case HS_FDIAGONAL:
                on = rising;
                break;
            case HS_BDIAGONAL:
                on = falling;
                break;
            case HS_CROSS:
                on = horizontal || vertical;
                break;
            default: // HS_DIAGCROSS
                on = rising || falling;
                break;
            }
            if (on) r = static_cast<BYTE>(r | (1 << x));
        }
        rows[y] = r;
    }
}

// Returns null for a handle the table does not know. The table owns the object, so the pointer
// must not be used after DeleteObject has removed it.
GdiObject* findObject(HGDIOBJ h) {
    makeStock();
    return table().find(h);
}

// A handle of another kind gives the same null as an unknown one, so callers need only one test.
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
    // Allows up to 67,108,864 pixels, or 256 MB at four bytes each: 8192 by 8192 just passes and
    // 8192 by 8193 is refused.
    if (static_cast<long long>(width) * height > 64LL * 1024 * 1024) return 0;
    GdiObject o;
    o.kind = ObjectKind::Bitmap;
    o.bitmap.image = QImage(width, height, QImage::Format_RGB32);
    // Qt returns a null image when it cannot allocate the pixels.
    if (o.bitmap.image.isNull()) return 0;
    // New bitmaps are black, as the classic ones are.
    o.bitmap.image.fill(bitsPixel == 1 ? Qt::white : Qt::black);
    o.bitmap.bitsPixel = bitsPixel;
    return addObject(std::move(o));
}

// Twenty fixed entries, used both to fill the default palette and to resolve PC_EXPLICIT entries.
// The vector is static, so the reference stays valid between calls.
const std::vector<PALETTEENTRY>& systemPalette() {
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0}};
    return entries;
}

HPALETTE defaultPalette() {
    makeStock();
    return stock().objects[DEFAULT_PALETTE];
}

COLORREF resolveColor(HPALETTE palette, COLORREF color) {
    // The top byte tells how to read the rest, and 1 means a palette index in the low 16 bits.
    // With the default palette, 0x01000009 picks entry 9, which is RGB(255, 0, 0).
    BYTE kind = static_cast<BYTE>(color >> 24);
    if (kind != 1) return color & 0x00FFFFFF; // RGB and palette-relative RGB draw as they are
    GdiObject* p = findObject(palette ? palette : defaultPalette(), ObjectKind::Palette);
    // A handle that is not a palette, or a palette with no entries, resolves to black.
    if (!p || p->palette.entries.empty()) return 0;
    std::size_t index = color & 0xFFFF;
    // An index past the end falls back to entry 0.
    if (index >= p->palette.entries.size()) index = 0;
    PALETTEENTRY e = p->palette.entries[index];
    // An explicit entry holds no colour but an index into the system palette, with its low byte in
    // peRed and high byte in peGreen. Red 10 and green 0 select system entry 10, RGB(0, 255, 0).
    // Since e is a copy, the palette itself is unchanged.
    if (e.peFlags & PC_EXPLICIT) {
        std::size_t system = e.peRed | (static_cast<std::size_t>(e.peGreen) << 8);
        e = systemPalette()[system < systemPalette().size() ? system : 0];
    }
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// Making the stock objects first and then subtracting them gives the same count whether or not
// they had been used before.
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
    if (index < 0 || index > SYSTEM_FIXED_FONT) return 0; // 9 does not exist
    return platform::gdi::stock().objects[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return platform::gdi::addObject(platform::gdi::penObject(style, width, color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return 0;
    // Only the x part of lopnWidth is the pen width; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return platform::gdi::addObject(platform::gdi::brushObject(BS_SOLID, color & 0x00FFFFFF));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // Refusing other values here matters because hatchCell draws any hatch it does not recognize
    // as HS_DIAGCROSS.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    GdiObject o = platform::gdi::brushObject(BS_HATCHED, color & 0x00FFFFFF);
    o.brush.hatch = hatch;
    return platform::gdi::addObject(std::move(o));
}

// Copies an 8 by 8 cell out of the bitmap now, so drawing on or deleting the bitmap later does not
// change the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiObject* b = findObject(bitmap, ObjectKind::Bitmap);
    if (!b) return 0;
    GdiObject o = platform::gdi::brushObject(BS_PATTERN, 0);
    // Recorded separately because the copied cell holds full colours and no longer shows the
    // bitmap's depth.
    o.brush.monoPattern = b->bitmap.bitsPixel == 1;
    // The handle is kept so that GetObject can report it in lbHatch; the brush does not own the
    // bitmap.
    o.brush.patternBitmap = bitmap;
    const QImage& img = b->bitmap.image;
    // Bitmaps smaller than the cell repeat across it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            o.brush.pattern[y][x] = img.pixel(x % img.width(), y % img.height()) | 0xFF000000u;
    return platform::gdi::addObject(std::move(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return platform::gdi::addObject(platform::gdi::brushObject(BS_NULL, 0));
    case BS_HATCHED:
        return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    case BS_PATTERN:
        // For this style lbHatch carries a bitmap handle instead of a hatch number; GetObject
        // fills it the same way.
        return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    default:
        return 0;
    }
}

// Changes nothing; the result only tells whether the handle exists.
BOOL UnrealizeObject(HGDIOBJ object) {
    return findObject(object) ? TRUE : FALSE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    if (planes != 1 || (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32)) return 0;
    // A 32-bit bitmap holds the same colours as a 24-bit one; it keeps its row layout.
    HBITMAP h = platform::gdi::createBitmap(width, height, static_cast<int>(bitsPixel));
    // Without bits, the bitmap keeps the fill that createBitmap gave it.
    if (!h || !bits) return h;
    GdiObject* o = findObject(h, ObjectKind::Bitmap);
    // No length is passed in, so the caller's buffer must hold every row in full: a 10 by 4
    // one-bit bitmap reads 2 * 4 = 8 bytes.
    std::size_t size = static_cast<std::size_t>(platform::gdi::rowBytes(width, bitsPixel)) * height;
    platform::gdi::unpackBits(o->bitmap.image, static_cast<int>(bitsPixel),
                              static_cast<const BYTE*>(bits), size);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap) return 0;
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                        bitmap->bmBits);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
    GdiObject* o = findObject(bitmap, ObjectKind::Bitmap);
    if (!o || !bits || size <= 0) return 0;
    const QImage& img = o->bitmap.image;
    LONG total = platform::gdi::rowBytes(img.width(), o->bitmap.bitsPixel) * img.height();
    // A buffer smaller than the bitmap receives the leading bytes only, and the return value says
    // how many bytes were filled.
    LONG n = std::min(size, total);
    platform::gdi::packBits(img, o->bitmap.bitsPixel, static_cast<BYTE*>(bits),
                            static_cast<std::size_t>(n));
    return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    GdiObject* o = findObject(bitmap, ObjectKind::Bitmap);
    if (!o || !bits) return 0;
    QImage& img = o->bitmap.image;
    DWORD total = static_cast<DWORD>(platform::gdi::rowBytes(img.width(), o->bitmap.bitsPixel)) *
                  static_cast<DWORD>(img.height());
    // A short buffer replaces only the leading pixels, and a size of 0 changes nothing and returns
    // 0. Bytes beyond the bitmap's own size are not read.
    DWORD n = std::min(size, total);
    platform::gdi::unpackBits(img, o->bitmap.bitsPixel, static_cast<const BYTE*>(bits), n);
    return static_cast<LONG>(n);
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = findObject(object);
    if (!o) return FALSE;
    // Tested before the selection count, so deleting a stock object reports success even while it
    // is selected, and its handle stays valid.
    if (o->stock) return TRUE;
    // An object still counted as selected is kept, and the caller can delete it once the count is
    // back to zero.
    if (o->selections > 0) return FALSE;
    platform::gdi::table().remove(object);
    return TRUE;
}

// The size argument is the capacity of out. If it is too small for the structure of that kind,
// nothing is written and 0 is returned; otherwise the result is the number of bytes written.
// Copying with memcpy means out needs no particular alignment.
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
        if (o->brush.style == BS_PATTERN) b.lbHatch = o->brush.patternBitmap;
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    case ObjectKind::Palette: {
        if (size < static_cast<int>(sizeof(WORD))) return 0;
        // A palette reports only its number of entries, not the colours.
        WORD n = static_cast<WORD>(o->palette.entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    case ObjectKind::Bitmap: {
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        const QImage& img = o->bitmap.image;
        int bpp = o->bitmap.bitsPixel;
        // The row size uses the same formula as rowBytes. The bits pointer is null because the
        // pixels are fetched with GetBitmapBits.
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
    case ObjectKind::Font: {
        if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
        // Returns the description as requested, including the original face name, not the family
        // that mappedFace chose.
        std::memcpy(out, &o->font.logfont, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    default:
        return 0;
    }
}

int platform::liveGdiObjectCount() {
    return platform::gdi::liveObjects();
}
