// Logical palettes. The screen shows 24-bit colour, so a palette changes no pixel: it answers
// index colours and nearest-colour questions.
#include <climits>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"

using namespace platform::gdi;

namespace {

// Null covers both an unknown handle and a handle of another kind. Otherwise the pointer leads
// into the object itself, so no copy is made.
std::vector<PALETTEENTRY>* entriesOf(HPALETTE h) {
    GdiObject* o = findObject(h, ObjectKind::Palette);
    return o ? &o->palette.entries : nullptr;
}

// A PC_EXPLICIT entry holds an index into the system palette instead of a colour, low byte in
// peRed and high byte in peGreen. With peRed 7 and peGreen 0 it shows system colour 7; with
// peGreen 1 the index is 263, past the table, and entry 0 is shown.
PALETTEENTRY shown(const PALETTEENTRY& e) {
    if (!(e.peFlags & PC_EXPLICIT)) return e;
    const auto& system = systemPalette();
    std::size_t i = e.peRed | (static_cast<std::size_t>(e.peGreen) << 8);
    return system[i < system.size() ? i : 0];
}

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palVersion != 0x300) return 0;
    GdiObject o;
    o.kind = ObjectKind::Palette;
    o.palette.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return addObject(std::move(o));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    DeviceContext* dc = findDc(hdc);
    GdiObject* o = findObject(palette, ObjectKind::Palette);
    if (!dc || !o) return 0;
    HPALETTE old = dc->state.palette;
    // Selecting the current palette again must leave before the counts change, or its selection
    // count would drift.
    if (old == palette) return old;
    if (GdiObject* prev = findObject(old); prev && prev->selections > 0) --prev->selections;
    ++o->selections;
    dc->state.palette = palette;
    return old;
}

UINT RealizePalette(HDC hdc) {
    // No entry is ever remapped, so a valid DC reports 0 changed entries and an unknown one the
    // error value.
    return findDc(hdc) ? 0 : static_cast<UINT>(-1);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
    std::vector<PALETTEENTRY>* e = entriesOf(palette);
    if (!e || start >= e->size()) return 0;
    // The check above keeps start below the size, so the subtraction cannot wrap. Start 250 of 256
    // with count 10 copies 6.
    UINT n = std::min<UINT>(count, static_cast<UINT>(e->size()) - start);
    // Without a buffer the answer is the size of the whole palette, not what remains after start.
    if (!out) return static_cast<UINT>(e->size());
    std::copy(e->begin() + start, e->begin() + start + n, out);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* in) {
    GdiObject* o = findObject(palette, ObjectKind::Palette);
    if (!o || o->stock || !in || start >= o->palette.entries.size()) return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(o->palette.entries.size()) - start);
    std::copy(in, in + n, o->palette.entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    std::vector<PALETTEENTRY>* e = entriesOf(palette);
    if (!e || e->empty()) return CLR_INVALID;
    int best = INT_MAX;
    UINT index = 0;
    for (UINT i = 0; i < e->size(); ++i) {
        PALETTEENTRY p = shown((*e)[i]);
        int dr = p.peRed - GetRValue(color), dg = p.peGreen - GetGValue(color),
            db = p.peBlue - GetBValue(color);
        // At most 3 * 255 * 255 = 195075, well inside an int. The strict comparison below keeps
        // the lowest index when two entries are equally near.
        int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    Drawing d(hdc);
    d.recorded = true; // a question: nothing is drawn
    if (!d.dc) return CLR_INVALID;
    COLORREF c = resolveColor(d.dc->state.palette, color);
    // A monochrome surface rounds by the average of the channels: 200, 100, 90 adds up to 390,
    // reaches 384 and turns white; 127 three times is 381 and turns black.
    if (d.surface.image && d.surface.mono)
        return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128 ? RGB(255, 255, 255)
                                                                     : RGB(0, 0, 0);
    return c;
}
