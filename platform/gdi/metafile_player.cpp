// Playing a metafile: every record is turned into the call it recorded, with its parameters
// read from the record only (a record too short for its call is skipped) and object indexes
// checked against the metafile's own table.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace metafile;

// One record: its function and parameter words.
struct Record {
    WORD function = 0;
    // Points into the byte copy held by PlayMetaFile, so a Record and whatever it hands out last
    // only as long as that copy.
    const BYTE* params = nullptr;
    // The three words of size and function are not counted: a record of 7 words has 4 parameter
    // words.
    DWORD count = 0; // parameter words

    // The readers below do no checking of their own, so a caller asks this first, with the highest
    // index it reads plus one.
    bool has(DWORD n) const { return count >= n; }
    std::int16_t s(DWORD i) const { return static_cast<std::int16_t>(bytes::getU16(params + 2 * i)); }
    WORD u(DWORD i) const { return bytes::getU16(params + 2 * i); }
    // Low word first, taking words i and i + 1, so it needs has(i + 2). The words 0x0020, 0x00CC
    // give 0x00CC0020.
    DWORD dw(DWORD i) const { return bytes::getU16(params + 2 * i) | (DWORD(u(i + 1)) << 16); }
    const BYTE* at(DWORD i) const { return params + 2 * i; }
    // An index past the end gives 0; the plain subtraction would wrap to a huge unsigned count.
    DWORD bytesFrom(DWORD i) const { return i <= count ? (count - i) * 2 : 0; }
};

// The metafile's object table: slots filled by the creating records in order of the lowest
// free slot, as they were recorded.
class Objects {
public:
    // The table gets its full size here and never grows; every slot starts as 0, which means free.
    explicit Objects(HDC hdc, std::size_t size) : hdc_(hdc), slots_(size, 0) {
        // The caller's pen, brush and font, selected again at the end.
        for (std::size_t i = 0; i < kKinds.size(); ++i) {
            // SelectObject returns what it displaces, so a stock object is selected for a moment
            // just to learn the caller's object, which is put straight back.
            callers_[i] = SelectObject(hdc_, GetStockObject(kKinds[i]));
            if (callers_[i]) SelectObject(hdc_, callers_[i]);
        }
    }
    // The caller's objects go back first: that takes the metafile's own pen, brush and font out of
    // the context, and a selected object cannot be deleted.
    ~Objects() {
        for (HGDIOBJ o : callers_)
            if (o) SelectObject(hdc_, o);
        for (HGDIOBJ o : slots_)
            if (o && o != kFailed) release(o);
    }
    // Takes over ownership of the object. With slots 0 to 2 in use and slot 1 removed, the next
    // object lands in slot 1, as it did when the metafile was recorded.
    void add(HGDIOBJ o) {
        auto free = std::find(slots_.begin(), slots_.end(), HGDIOBJ(0));
        if (free == slots_.end()) {
            // A table smaller than the metafile uses: the object cannot be referred to.
            if (o) DeleteObject(o);
            return;
        }
        // A creation that failed still takes its slot, so later indexes stay right.
        *free = o ? o : kFailed;
    }
    // Gives 0 for an index outside the table, a free slot and a failed creation alike; play then
    // leaves the current selection as it is.
    HGDIOBJ get(WORD index) const {
        if (index >= slots_.size() || slots_[index] == kFailed) return 0;
        return slots_[index];
    }
    // A failed creation is freed here too, without a delete, because a later creating record
    // expects to find the slot free.
    void remove(WORD index) {
        if (index >= slots_.size() || !slots_[index]) return;
        if (slots_[index] != kFailed) release(slots_[index]);
        slots_[index] = 0;
    }

private:
    // Has to differ from 0, or add would take the slot of a failed creation for a free one and
    // shift the objects that follow.
    static constexpr HGDIOBJ kFailed = static_cast<HGDIOBJ>(0xFFFF);
    // One stock object for each kind that is saved and restored; callers_ uses the same order and
    // the same length.
    static constexpr std::array<int, 3> kKinds{BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT};

    // Deleting a selected object is refused, so the object in use is replaced by the stock
    // object of its kind first; the other selections stay.
    void release(HGDIOBJ o) {
        // In the usual case the object is not selected and this is all that happens.
        if (DeleteObject(o)) return;
        for (int stock : kKinds) {
            HGDIOBJ previous = SelectObject(hdc_, GetStockObject(stock));
            // When another object was displaced, o is not of this kind and the displaced one
            // returns. When o itself was displaced, the stock object stays in its place.
            if (previous && previous != o) SelectObject(hdc_, previous);
        }
        // Still refused, so none of the three kinds freed it. A palette is selected separately
        // from these, so the default palette is put in before the last try.
        if (!DeleteObject(o)) {
            SelectPalette(hdc_, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
            DeleteObject(o);
        }
    }

    HDC hdc_;
    // Each slot is 0 when free, kFailed when its creation failed, or else a handle this table owns
    // and must delete.
    std::vector<HGDIOBJ> slots_;
    std::array<HGDIOBJ, 3> callers_{};
};

// The top byte of a COLORREF is a flag for palette use, not a colour part, so it is dropped:
// 0x02FF0000 becomes 0x00FF0000.
COLORREF colourAt(const Record& r, DWORD i) {
    return r.dw(i) & 0x00FFFFFF;
}

// The points of a polygon or polyline: a count, then x, y pairs.
bool points(const Record& r, DWORD first, DWORD n, std::vector<POINT>& out) {
    if (!r.has(first + 2 * n)) return false;
    out.resize(n);
    // Here x comes before y, unlike the records with a single position, which store y first. A
    // triangle read from word 1 takes words 1 to 6.
    for (DWORD i = 0; i < n; ++i)
        out[i] = POINT{r.s(first + 2 * i), r.s(first + 2 * i + 1)};
    return true;
}

// A DIB inside a record from word `i` on: header, colour table and bits, checked against the
// record. Null when it does not fit.
const BITMAPINFO* dibAt(const Record& r, DWORD i, const BYTE** bits) {
    const DWORD available = r.bytesFrom(i);
    // The fixed part of a bitmap header is 40 bytes, and the fields below are read at fixed
    // offsets within it.
    if (available < 40) return nullptr;
    const BYTE* p = r.at(i);
    const DWORD headerSize = bytes::getU32(p);
    const std::int32_t width = static_cast<std::int32_t>(bytes::getU32(p + 4));
    const std::int32_t height = static_cast<std::int32_t>(bytes::getU32(p + 8));
    const WORD depth = bytes::getU16(p + 14);
    const DWORD compression = bytes::getU32(p + 16);
    DWORD used = bytes::getU32(p + 32);
    // A negative height means rows stored top first. The lower bound also keeps the negation
    // further down from overflowing.
    if (headerSize != 40 || width <= 0 || height == 0 || height < -32768 || width > 32767) return nullptr;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return nullptr;
    // Zero colours used stands for a full table: 2 entries at 1 bit, 16 at 4 bits, 256 at 8 bits.
    if (used == 0 && depth <= 8) used = 1u << depth;
    if (depth > 8) used = 0;
    if (used > 256) return nullptr;
    const std::uint64_t table = 40 + std::uint64_t(used) * 4;
    // Rows are padded to 4 bytes: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 = 2 double
    // words, so 8 bytes. The sum is done in 64 bits so that large dimensions cannot wrap.
    const std::uint64_t rowBytes = (std::uint64_t(width) * depth + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    // Run-length coded rows have no fixed length, so for them the image size given in the header
    // is used instead of the row arithmetic.
    const std::uint64_t needed =
        compression == BI_RGB ? table + rowBytes * rows : table + bytes::getU32(p + 20);
    if (compression != BI_RGB && compression != BI_RLE8 && compression != BI_RLE4) return nullptr;
    if (needed > available) return nullptr;
    *bits = p + table;
    // Nothing is copied: both the header and the bits point into the record, and the caller must
    // not free them.
    return reinterpret_cast<const BITMAPINFO*>(p);
}

// The record's string of `n` bytes from word `i`, kept inside the record.
std::string textAt(const Record& r, DWORD i, DWORD n) {
    // A count larger than the record is cut down, so the result can be shorter than n; extTextOut
    // compares the two to notice this.
    n = std::min(n, r.bytesFrom(i));
    return std::string(reinterpret_cast<const char*>(r.at(i)), n);
}

// Reads five 16-bit numbers, eight single bytes and then the face name. The caller has checked for
// 9 words, which covers the numbers and the eight bytes; the name may be missing.
LOGFONT fontAt(const Record& r) {
    LOGFONT lf{};
    lf.lfHeight = r.s(0);
    lf.lfWidth = r.s(1);
    lf.lfEscapement = r.s(2);
    lf.lfOrientation = r.s(3);
    lf.lfWeight = r.s(4);
    const BYTE* b = r.at(5);
    const DWORD rest = r.bytesFrom(5);
    BYTE flags[8]{};
    std::memcpy(flags, b, std::min<DWORD>(8, rest));
    lf.lfItalic = flags[0];
    lf.lfUnderline = flags[1];
    lf.lfStrikeOut = flags[2];
    lf.lfCharSet = flags[3];
    lf.lfOutPrecision = flags[4];
    lf.lfClipPrecision = flags[5];
    lf.lfQuality = flags[6];
    lf.lfPitchAndFamily = flags[7];
    if (rest > 8) {
        // The name in the record need not be terminated, so one place is kept for the zero written
        // after it. A longer name is cut.
        const DWORD n = std::min<DWORD>(rest - 8, LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, b + 8, n);
        lf.lfFaceName[n] = 0;
    }
    return lf;
}

// The platform's fonts are sized in device pixels, while a metafile gives them in its logical
// units: the height and width are mapped with the scaling in force when the font is made (the
// metafile sets its window before its fonts).
LOGFONT deviceFont(HDC hdc, LOGFONT lf) {
    const int mode = GetMapMode(hdc);
    // In this mode a logical unit is a pixel, so there is nothing to scale.
    if (mode == MM_TEXT) return lf;
    const DWORD window = GetWindowExt(hdc), viewport = GetViewportExt(hdc);
    auto scale = [](LONG v, WORD logical, WORD device) {
        // Extents may be negative to flip an axis. Only their size matters here, because the sign
        // of a font height has a meaning of its own (cell height or character height) and must
        // survive.
        const long long l = std::abs(static_cast<std::int16_t>(logical));
        const long long d = std::abs(static_cast<std::int16_t>(device));
        // A zero height or width asks for a default size and has to stay zero, rather than be
        // raised to one pixel below.
        if (l == 0 || v == 0) return v;
        // Half the divisor is added with the sign of v, so negative heights round like positive
        // ones: -13 with a window of 100 and a viewport of 50 gives (-650 - 50) / 100 = -7.
        const long long scaled = (static_cast<long long>(v) * d + (v < 0 ? -l / 2 : l / 2)) / l;
        // A font keeps at least a pixel, and stays within what a LOGFONT holds.
        const long long bounded = std::clamp<long long>(scaled, -32767, 32767);
        return static_cast<LONG>(bounded != 0 ? bounded : (v < 0 ? -1 : 1));
    };
    // The extents come packed in one value, the width in the low word and the height in the high
    // word.
    lf.lfHeight = scale(lf.lfHeight, HIWORD(window), HIWORD(viewport));
    lf.lfWidth = scale(lf.lfWidth, LOWORD(window), LOWORD(viewport));
    return lf;
}

HPALETTE paletteAt(const Record& r) {
    if (!r.has(2)) return 0;
    const WORD entries = r.u(1);
    // Each entry takes 4 bytes from word 2 on, so 16 colours need 64 bytes there. A 0 returned
    // from here becomes a failed slot in the object table.
    if (entries == 0 || entries > 256 || r.bytesFrom(2) < entries * 4u) return 0;
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = entries;
    for (WORD i = 0; i < entries; ++i) {
        const BYTE* e = r.at(2) + 4 * i;
        lp->palPalEntry[i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
    }
    return CreatePalette(lp);
}

HBRUSH dibPatternBrushAt(HDC hdc, const Record& r) {
    const BYTE* bits = nullptr;
    const BITMAPINFO* info = r.has(2) ? dibAt(r, 2, &bits) : nullptr;
    if (!info) return 0;
    HBITMAP bitmap = CreateDIBitmap(hdc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (!bitmap) return 0;
    HBRUSH brush = CreatePatternBrush(bitmap);
    // The brush does not depend on the bitmap once it is made, so the bitmap can go at once.
    DeleteObject(bitmap);
    return brush;
}

void extTextOut(HDC hdc, const Record& r) {
    if (!r.has(4)) return;
    // The layout is y, x, byte count, options, [left, top, right, bottom,] text padded to a word,
    // [one advance for each byte].
    const int y = r.s(0), x = r.s(1);
    const DWORD count = r.u(2);
    const UINT options = r.u(3);
    DWORD next = 4;
    RECT clip{};
    // The rectangle is in the record only when one of these options asks for it; reading it
    // regardless would take text for coordinates.
    const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    if (hasRect) {
        if (!r.has(8)) return;
        clip = RECT{r.s(4), r.s(5), r.s(6), r.s(7)};
        next = 8;
    }
    const std::string text = textAt(r, next, count);
    // Text of odd length is padded: 5 bytes fill 3 words, so without a rectangle the text starts
    // at word 4 and the advances at word 7.
    const DWORD afterText = next + (count + 1) / 2;
    std::vector<int> dx;
    // The advances are optional. They are used only when the text is whole and there is a word for
    // every byte of it; otherwise the font's own widths apply.
    if (r.has(afterText + text.size()) && text.size() == count) {
        dx.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            dx[i] = r.s(afterText + static_cast<DWORD>(i));
    }
    ExtTextOut(hdc, x, y, options, hasRect ? &clip : nullptr, text.data(),
               static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
}

void stretchDib(HDC hdc, const Record& r) {
    // rop, usage, source height, width, y, x, destination height, width, y, x, DIB
    if (!r.has(11)) return;
    const BYTE* bits = nullptr;
    const BITMAPINFO* info = dibAt(r, 11, &bits);
    if (!info) return;
    // The record keeps the call's arguments from last to first, hence the falling indexes:
    // destination from word 10 down, then source, with the raster operation in words 0 and 1.
    StretchDIBits(hdc, r.s(10), r.s(9), r.s(8), r.s(7), r.s(6), r.s(5), r.s(4), r.s(3), bits, info,
                  r.u(2), r.dw(0));
}

void dibStretchBlt(HDC hdc, const Record& r, bool stretch) {
    // rop, [source height, width,] y, x, destination height, width, y, x, DIB
    const DWORD fields = stretch ? 10 : 8;
    if (!r.has(fields)) return;
    // The source size in words 2 and 3 exists only in the stretching form and pushes the source
    // position two words on.
    const int sy = r.s(stretch ? 4 : 2), sx = r.s(stretch ? 5 : 3);
    // Counted back from the DIB, so one expression serves both forms: the destination is in words
    // 6 to 9 when stretching and in words 4 to 7 when not.
    const int h = r.s(fields - 4), w = r.s(fields - 3), y = r.s(fields - 2), x = r.s(fields - 1);
    // The plain form copies one to one, so the source has the size of the destination.
    const int sh = stretch ? r.s(2) : h, sw = stretch ? r.s(3) : w;
    const BYTE* bits = nullptr;
    const BITMAPINFO* info = dibAt(r, fields, &bits);
    if (!info) {
        // Without a bitmap the record is a pattern fill.
        PatBlt(hdc, x, y, w, h, r.dw(0));
        return;
    }
    StretchDIBits(hdc, x, y, w, h, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, r.dw(0));
}

void setDibToDevice(HDC hdc, const Record& r) {
    // usage, scan lines, start scan, source y, x, height, width, y, x, DIB
    if (!r.has(9)) return;
    const BYTE* bits = nullptr;
    const BITMAPINFO* info = dibAt(r, 9, &bits);
    if (!info) return;
    // Positions are read as signed, since they can lie left of or above the origin; sizes and scan
    // numbers are read as unsigned.
    SetDIBitsToDevice(hdc, r.s(8), r.s(7), r.u(6), r.u(5), r.s(4), r.s(3), r.u(2), r.u(1), bits,
                      info, r.u(0));
}

// Carries out one record. Parameters are mostly stored in the reverse order of the call, so y
// comes before x and the first argument has the highest index. A creating record that is too short
// still adds an empty result, because later records name objects by slot number.
void play(HDC hdc, const Record& r, Objects& objects) {
    std::vector<POINT> pts;
    switch (r.function) {
    case fn::kSaveDC:
        SaveDC(hdc);
        break;
    case fn::kRestoreDC:
        // Must be read as signed: a negative number counts back from the latest saved state, so -1
        // undoes the last SaveDC.
        if (r.has(1)) RestoreDC(hdc, r.s(0));
        break;
    case fn::kSetBkMode:
        if (r.has(1)) SetBkMode(hdc, r.s(0));
        break;
    case fn::kSetMapMode:
        if (r.has(1)) SetMapMode(hdc, r.s(0));
        break;
    case fn::kSetROP2:
        if (r.has(1)) SetROP2(hdc, r.s(0));
        break;
    case fn::kSetPolyFillMode:
        if (r.has(1)) SetPolyFillMode(hdc, r.s(0));
        break;
    case fn::kSetStretchBltMode:
        if (r.has(1)) SetStretchBltMode(hdc, r.s(0));
        break;
    case fn::kSetTextCharExtra:
        if (r.has(1)) SetTextCharacterExtra(hdc, r.s(0));
        break;
    case fn::kSetTextAlign:
        if (r.has(1)) SetTextAlign(hdc, r.u(0));
        break;
    case fn::kSetBkColor:
        if (r.has(2)) SetBkColor(hdc, colourAt(r, 0));
        break;
    case fn::kSetTextColor:
        if (r.has(2)) SetTextColor(hdc, colourAt(r, 0));
        break;
    case fn::kSetTextJustification:
        if (r.has(2)) SetTextJustification(hdc, r.s(1), r.s(0));
        break;
    case fn::kSetWindowOrg:
        if (r.has(2)) SetWindowOrg(hdc, r.s(1), r.s(0));
        break;
    case fn::kSetWindowExt:
        if (r.has(2)) SetWindowExt(hdc, r.s(1), r.s(0));
        break;
    case fn::kSetViewportOrg:
        if (r.has(2)) SetViewportOrg(hdc, r.s(1), r.s(0));
        break;
    case fn::kSetViewportExt:
        if (r.has(2)) SetViewportExt(hdc, r.s(1), r.s(0));
        break;
    case fn::kOffsetWindowOrg:
        if (r.has(2)) OffsetWindowOrg(hdc, r.s(1), r.s(0));
        break;
    case fn::kOffsetViewportOrg:
        if (r.has(2)) OffsetViewportOrg(hdc, r.s(1), r.s(0));
        break;
    case fn::kScaleWindowExt:
    case fn::kScaleViewportExt:
        // y denominator, y numerator, x denominator, x numerator
        if (r.has(4) && r.s(0) != 0 && r.s(2) != 0) {
            POINT e{};
            SIZE old{};
            if (r.function == fn::kScaleWindowExt) {
                const DWORD ext = GetWindowExt(hdc);
                // Each packed half is turned back into a signed number before it is multiplied;
                // otherwise an extent of -100 would count as 65436.
                e = POINT{static_cast<std::int16_t>(LOWORD(ext)), static_cast<std::int16_t>(HIWORD(ext))};
                // Multiplying comes before dividing to keep precision: an extent of 1000 scaled by
                // 1/3 becomes 333, while dividing first would give 0. Two 16-bit factors fit in an
                // int.
                SetWindowExtEx(hdc, e.x * r.s(3) / r.s(2), e.y * r.s(1) / r.s(0), &old);
            } else {
                const DWORD ext = GetViewportExt(hdc);
                e = POINT{static_cast<std::int16_t>(LOWORD(ext)), static_cast<std::int16_t>(HIWORD(ext))};
                SetViewportExtEx(hdc, e.x * r.s(3) / r.s(2), e.y * r.s(1) / r.s(0), &old);
            }
        }
        break;
    case fn::kLineTo:
        if (r.has(2)) LineTo(hdc, r.s(1), r.s(0));
        break;
    case fn::kMoveTo:
        if (r.has(2)) MoveTo(hdc, r.s(1), r.s(0));
        break;
    case fn::kExcludeClipRect:
        if (r.has(4)) ExcludeClipRect(hdc, r.s(3), r.s(2), r.s(1), r.s(0));
        break;
    case fn::kIntersectClipRect:
        if (r.has(4)) IntersectClipRect(hdc, r.s(3), r.s(2), r.s(1), r.s(0));
        break;
    case fn::kOffsetClipRgn:
        if (r.has(2)) OffsetClipRgn(hdc, r.s(1), r.s(0));
        break;
    case fn::kArc:
    case fn::kPie:
    case fn::kChord:
        if (r.has(8)) {
            // The figure's rectangle is in the last four words and the two points that bound the
            // arc in the first four, all in reverse.
            const int args[8] = {r.s(7), r.s(6), r.s(5), r.s(4), r.s(3), r.s(2), r.s(1), r.s(0)};
            // The three calls take the same arguments, so only the function to call is chosen.
            auto figure = r.function == fn::kArc ? Arc : r.function == fn::kPie ? Pie : Chord;
            figure(hdc, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        }
        break;
    case fn::kEllipse:
        if (r.has(4)) Ellipse(hdc, r.s(3), r.s(2), r.s(1), r.s(0));
        break;
    case fn::kRectangle:
        if (r.has(4)) Rectangle(hdc, r.s(3), r.s(2), r.s(1), r.s(0));
        break;
    case fn::kRoundRect:
        if (r.has(6)) RoundRect(hdc, r.s(5), r.s(4), r.s(3), r.s(2), r.s(1), r.s(0));
        break;
    case fn::kPatBlt:
        if (r.has(6)) PatBlt(hdc, r.s(5), r.s(4), r.s(3), r.s(2), r.dw(0));
        break;
    case fn::kSetPixel:
        if (r.has(4)) SetPixel(hdc, r.s(3), r.s(2), colourAt(r, 0));
        break;
    case fn::kFloodFill:
        if (r.has(4)) FloodFill(hdc, r.s(3), r.s(2), colourAt(r, 0));
        break;
    case fn::kExtFloodFill:
        if (r.has(5)) ExtFloodFill(hdc, r.s(4), r.s(3), colourAt(r, 1), r.u(0));
        break;
    case fn::kTextOut:
        if (r.has(1)) {
            const DWORD n = r.u(0);
            // The position follows the padded text here, unlike in ExtTextOut: 5 bytes fill words
            // 1 to 3, y is word 4 and x is word 5.
            const DWORD after = 1 + (n + 1) / 2;
            if (r.has(after + 2)) {
                const std::string text = textAt(r, 1, n);
                TextOut(hdc, r.s(after + 1), r.s(after), text.data(), static_cast<int>(text.size()));
            }
        }
        break;
    case fn::kExtTextOut:
        extTextOut(hdc, r);
        break;
    case fn::kPolygon:
    case fn::kPolyline:
        if (r.has(1) && points(r, 1, r.u(0), pts)) {
            if (r.function == fn::kPolygon)
                Polygon(hdc, pts.data(), static_cast<int>(pts.size()));
            else
                Polyline(hdc, pts.data(), static_cast<int>(pts.size()));
        }
        break;
    case fn::kPolyPolygon:
        if (r.has(1)) {
            // The counts of all polygons come first, then their points in one run. Two polygons of
            // 3 and 4 points have their counts in words 1 and 2 and seven points from word 3 on.
            const DWORD polygons = r.u(0);
            if (!r.has(1 + polygons)) break;
            std::vector<int> counts(polygons);
            DWORD total = 0;
            for (DWORD i = 0; i < polygons; ++i)
                total += counts[i] = r.u(1 + i);
            if (points(r, 1 + polygons, total, pts))
                PolyPolygon(hdc, pts.data(), counts.data(), static_cast<int>(polygons));
        }
        break;
    case fn::kStretchDib:
        stretchDib(hdc, r);
        break;
    case fn::kDibStretchBlt:
        dibStretchBlt(hdc, r, true);
        break;
    case fn::kDibBitBlt:
        dibStretchBlt(hdc, r, false);
        break;
    case fn::kSetDibToDev:
        setDibToDevice(hdc, r);
        break;
    case fn::kSelectObject:
        if (r.has(1)) {
            if (HGDIOBJ o = objects.get(r.u(0))) SelectObject(hdc, o);
        }
        break;
    case fn::kSelectPalette:
        if (r.has(1)) {
            // Palettes have a selecting call of their own; SelectObject does not take them.
            if (HGDIOBJ o = objects.get(r.u(0))) SelectPalette(hdc, static_cast<HPALETTE>(o), FALSE);
        }
        break;
    case fn::kRealizePalette:
        RealizePalette(hdc);
        break;
    case fn::kDeleteObject:
        if (r.has(1)) objects.remove(r.u(0));
        break;
    case fn::kCreatePenIndirect:
        if (r.has(5)) {
            // A pen's width is stored as a point of which only x counts, so the colour starts at
            // word 3.
            LOGPEN pen{r.u(0), POINT{r.s(1), r.s(2)}, colourAt(r, 3)};
            objects.add(CreatePenIndirect(&pen));
        } else {
            objects.add(0);
        }
        break;
    case fn::kCreateBrushIndirect:
        if (r.has(4)) {
            LOGBRUSH brush{r.u(0), colourAt(r, 1), r.s(3)};
            // Pattern brushes need a bitmap, which this record cannot carry.
            if (brush.lbStyle == BS_PATTERN) brush.lbStyle = BS_SOLID;
            objects.add(CreateBrushIndirect(&brush));
        } else {
            objects.add(0);
        }
        break;
    case fn::kCreateFontIndirect:
        if (r.has(9)) {
            const LOGFONT lf = deviceFont(hdc, fontAt(r));
            objects.add(CreateFontIndirect(&lf));
        } else {
            objects.add(0);
        }
        break;
    case fn::kCreatePalette:
        objects.add(paletteAt(r));
        break;
    case fn::kDibCreatePatternBrush:
        objects.add(dibPatternBrushAt(hdc, r));
        break;
    case fn::kCreatePatternBrush:
    case fn::kCreateRegion:
        // Device-dependent bitmaps and regions in this layout are not drawn; their slot is
        // kept so that later indexes stay right.
        objects.add(0);
        break;
    default:
        // Escapes, palette changes and the rest leave the picture as it is.
        break;
    }
}

} // namespace

BOOL PlayMetaFile(HDC hdc, HMETAFILE mf) {
    // The block may be larger than the metafile in it; Validate checks the size given in the
    // header against this one.
    const DWORD size = GlobalSize(mf);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    Header h;
    if (!p || !Validate(p, size, &h)) {
        // The lock is given back on this path as well, but only if it was obtained.
        if (p) GlobalUnlock(mf);
        return FALSE;
    }
    // Copied, so that a record that changes memory cannot move the block under the player.
    const std::vector<BYTE> bytes(p, p + h.sizeWords * 2);
    GlobalUnlock(mf);
    {
        // The table lives in a block of its own, so that leaving the loop puts the caller's
        // objects back and deletes the metafile's before the function returns.
        Objects objects(hdc, h.objects);
        // The loop has no bounds check and relies on Validate: every record is at least 3 words,
        // so the position advances and words - 3 cannot wrap, and a record of function 0 ends it.
        for (DWORD at = kHeaderBytes;;) {
            const DWORD words = bytes::getU32(bytes.data() + at);
            // The size takes bytes 0 to 3, the function bytes 4 and 5, and the parameters start at
            // byte 6. A record of 5 words has 2 parameter words, and the next one starts 10 bytes
            // on.
            Record r{bytes::getU16(bytes.data() + at + 4), bytes.data() + at + 6, words - 3};
            if (r.function == fn::kEof) break;
            play(hdc, r, objects);
            at += words * 2;
        }
    }
    return TRUE;
}

namespace metafile {

// maxHeight must be at least 1, because clamp needs its lower bound not to exceed the upper one.
int HeightForWidth(HMETAFILE mf, int width, int maxHeight) {
    SIZE extent{0, 0};
    if (!WindowFrame(mf, nullptr, &extent) || extent.cx == 0 || extent.cy == 0)
        return std::clamp(width, 1, maxHeight);
    // Extents can be negative when an axis is flipped, so their sizes are used. A width of 200
    // with a window of 4000 by 3000 gives 150; a very flat window can give 0, which the clamp
    // raises to 1.
    const long long h = static_cast<long long>(width) * std::abs(extent.cy) / std::abs(extent.cx);
    return static_cast<int>(std::clamp<long long>(h, 1, maxHeight));
}

bool PlayIntoBitmap(HMETAFILE mf, int width, int height, std::vector<BYTE>* rows) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    bool ok = bitmap != 0;
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    // The mode comes before the extents, since a context in its default mode ignores them. The
    // viewport stays at the bitmap's size, and a window extent set by the metafile replaces the
    // one given here, which stretches its picture over the bitmap.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, width, height);
    SetViewportExt(dc, width, height);
    // The result is not looked at: an invalid metafile leaves the bitmap white and does not make
    // this function return false.
    PlayMetaFile(dc, mf);
    // The bitmap has to leave the context before GetDIBits reads it and before it can be deleted.
    SelectObject(dc, old);
    if (ok && rows) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height asks for the rows bottom first, which is why they are turned over
        // below.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives 15 bytes, padded
        // to 16.
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        std::vector<BYTE> bottomUp(rowBytes * static_cast<std::size_t>(height));
        // GetDIBits returns the number of rows it copied, so anything other than the full height
        // counts as a failure.
        ok = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bottomUp.data(), &info,
                       DIB_RGB_COLORS) == height;
        rows->resize(bottomUp.size());
        // With a height of 3, output row 0 is taken from row 2 of the buffer. After a failed read
        // nothing is copied, and the resized output keeps its size.
        for (int y = 0; ok && y < height; ++y)
            std::memcpy(rows->data() + static_cast<std::size_t>(y) * rowBytes,
                        bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                        rowBytes);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return ok;
}

} // namespace metafile
