// Device-independent bitmaps: drawing them stretched or 1:1, making device bitmaps from them and
// reading device bitmaps back, with palette-index colour tables, run-length encoded bits and the
// emulated screen depths.
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/tools.h"
#include "platform/gdi/vector_band.h"

namespace platform::gdi {
namespace {

// Moves pixels between packed DIB memory and the 32-bit images behind device contexts, in both
// directions. For drawing, DibReader first opens the caller's header, colour table and bits;
// transfer then maps visible destination pixels back to source pixels and either writes them
// directly or builds a block for a raster operation. CreateDIBitmap uses the same reader without
// transfer, GetDIBits packs an image into rows again, and TransparentBlt copies between contexts
// except for one colour. The depth below is shared state, read whenever a ScreenReduction is
// constructed, so a change affects later transfers and not pixels already drawn; 0 means no
// emulation.
int emulatedDepth = 0;

BITMAPINFOHEADER headerOf(const BITMAPINFO* info) {
    BITMAPINFOHEADER h;
    // Copied bytewise because the caller's block may not be aligned for the structure; later code
    // works on this copy.
    std::memcpy(&h, info, sizeof h);
    return h;
}

// A DIB as the transfer calls read it: pixels by column and top-based row.
class DibReader {
public:
    // Must succeed before any other member is used, since the row and pixel readers rely on the
    // sizes checked here. It keeps a pointer to the caller's bits instead of copying them, so the
    // bits have to outlive the reader; only run-length data gets a buffer of its own.
    bool open(const DeviceContext& dc, const BITMAPINFO* info, const void* bits, UINT usage) {
        if (!info || !bits) return false;
        h_ = headerOf(info);
        if (h_.biSize < 40 || h_.biPlanes != 1 || h_.biWidth <= 0 || h_.biHeight == 0) return false;
        depth_ = h_.biBitCount;
        if (depth_ != 1 && depth_ != 4 && depth_ != 8 && depth_ != 24) return false;
        width_ = h_.biWidth;
        height_ = h_.biHeight < 0 ? -h_.biHeight : h_.biHeight;
        if (width_ > 65535 || height_ > 65535) return false;
        bottomUp_ = h_.biHeight > 0;
        // Rows are padded to whole 32-bit words. A 24-bit row of 5 pixels has 120 bits: (120 + 31)
        // / 32 = 4 words, so 16 bytes for 15 bytes of colour.
        rowBytes_ = ((static_cast<std::size_t>(width_) * depth_ + 31) / 32) * 4;
        bits_ = static_cast<const BYTE*>(bits);
        // The table comes before the bits are decoded, because a run-length stream yields only
        // indices and pixel() looks them up in this table.
        if (!readTable(dc, info, usage)) return false;
        if (h_.biCompression == BI_RLE8 && depth_ == 8) return decodeRle(8);
        if (h_.biCompression == BI_RLE4 && depth_ == 4) return decodeRle(4);
        return h_.biCompression == BI_RGB;
    }
    int width() const { return width_; }
    // True only when row() yields blue, green, red triples, which is what lets the copy loops in
    // transfer bypass pixel().
    bool trueColour() const { return depth_ == 24 && decoded_.empty(); }
    int height() const { return height_; }
    bool bottomUp() const { return bottomUp_; }
    // Rows present: [firstRow, firstRow + rows) counted from the bottom (SetDIBitsToDevice bands).
    void limitRows(int firstRow, int rows) {
        firstRow_ = firstRow;
        rows_ = rows;
    }
    // With a band set, the caller's buffer holds only those rows, and row() would compute an
    // address outside it for others. For a bottom-up DIB 100 high with limitRows(20, 10), the rows
    // present are 70 to 79 from the top.
    bool hasRow(int top) const {
        int fromBottom = bottomUp_ ? height_ - 1 - top : top;
        if (rows_ < 0) return top >= 0 && top < height_;
        return fromBottom >= firstRow_ && fromBottom < firstRow_ + rows_;
    }
    // Row `top` (0 = top row of the picture); call only when hasRow(top).
    const BYTE* row(int top) const {
        std::size_t index;
        // A negative count means that no band was set and the whole picture is in memory.
        if (rows_ < 0)
            index = static_cast<std::size_t>(bottomUp_ ? height_ - 1 - top : top);
        else
            index = static_cast<std::size_t>((height_ - 1 - top) - firstRow_);
        if (!decoded_.empty()) return decoded_.data() + index * static_cast<std::size_t>(width_);
        return bits_ + index * rowBytes_;
    }
    QRgb pixel(const BYTE* r, int x) const {
        // Decoded rows hold one byte per pixel whatever the nominal depth, so this test has to
        // come before the switch: a 4-bit run-length DIB would otherwise be unpacked as nibbles.
        if (!decoded_.empty()) return table(r[x]);
        switch (depth_) {
        case 24:
            return qRgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
        case 8:
            return table(r[x]);
        case 4:
            // The left pixel of a pair sits in the high nibble: x = 4 reads the upper half of byte
            // 2 and x = 5 the lower half.
            return table((x & 1) ? (r[x / 2] & 15) : (r[x / 2] >> 4));
        default:
            // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by
            // 5.
            return table((r[x / 8] >> (7 - (x & 7))) & 1);
        }
    }

private:
    QRgb table(int i) const {
        // A DIB may declare fewer colours than its depth can index, so an index past the table
        // gives black instead of reading beyond it.
        return static_cast<std::size_t>(i) < colours_.size() ? colours_[static_cast<std::size_t>(i)]
                                                             : 0xFF000000u;
    }
    bool readTable(const DeviceContext& dc, const BITMAPINFO* info, UINT usage) {
        if (depth_ == 24) return true;
        // A zero count in the header stands for the full table of the depth, for example 16
        // entries at 4 bits.
        std::size_t count = h_.biClrUsed ? h_.biClrUsed : (1u << depth_);
        if (count > 256) return false;
        // The table follows the header at its declared size, so headers longer than 40 bytes work
        // too.
        const BYTE* t = reinterpret_cast<const BYTE*>(info) + h_.biSize;
        colours_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (usage == DIB_PAL_COLORS) {
                WORD index;
                std::memcpy(&index, t + 2 * i, 2);
                // In this mode the table holds 16-bit indices into the palette selected in the DC,
                // so the same DIB takes different colours under another palette. They are resolved
                // once here, which ties the reader to the palette in force at open().
                colours_[i] = pixelOf(resolveColor(dc.state.palette, PALETTEINDEX(index)));
            } else {
                colours_[i] = qRgb(t[4 * i + 2], t[4 * i + 1], t[4 * i]);
            }
        }
        return true;
    }
    // Run-length streams decode into one index byte per pixel, bottom row first.
    bool decodeRle(int bitsPerPixel) {
        decoded_.assign(static_cast<std::size_t>(width_) * height_, 0);
        std::size_t size = h_.biSizeImage;
        std::size_t at = 0;
        int x = 0, y = 0;
        auto put = [&](int index) {
            // Runs may go past the right edge; the surplus is dropped, but x still advances so
            // that later jumps count from the stream's own position.
            if (x < width_ && y < height_)
                decoded_[static_cast<std::size_t>(y) * width_ + x] = static_cast<BYTE>(index);
            ++x;
        };
        while (at + 1 < size && y < height_) {
            BYTE count = bits_[at], value = bits_[at + 1];
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(bitsPerPixel == 8 ? value : ((i & 1) ? (value & 15) : (value >> 4)));
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                // The jump's two operand bytes must both be present. They move right and up the
                // picture, as y counts from the bottom row.
                if (at + 1 >= size) break;
                x += bits_[at];
                y += bits_[at + 1];
                at += 2;
            } else {
                // Here value is a count of literal pixels. Five 4-bit pixels take (5 + 1) / 2 = 3
                // bytes, and the position then advances by 4 to stay on a word boundary.
                std::size_t bytes = bitsPerPixel == 8 ? value : (value + 1u) / 2;
                if (at + bytes > size) break;
                for (int i = 0; i < value; ++i) {
                    BYTE b = bits_[at + (bitsPerPixel == 8 ? i : i / 2)];
                    put(bitsPerPixel == 8 ? b : ((i & 1) ? (b & 15) : (b >> 4)));
                }
                at += (bytes + 1) & ~std::size_t{1}; // absolute runs are padded to words
            }
        }
        // The decoded rows are bottom-up like an uncompressed DIB.
        bottomUp_ = true;
        return true;
    }

    BITMAPINFOHEADER h_{};
    int depth_ = 0, width_ = 0, height_ = 0;
    bool bottomUp_ = true;
    std::size_t rowBytes_ = 0;
    const BYTE* bits_ = nullptr;
    std::vector<QRgb> colours_;
    std::vector<BYTE> decoded_;
    int firstRow_ = 0, rows_ = -1;
};

// A memory DC counts as a display unless a 1-bit bitmap is selected in it; one whose bitmap is not
// found counts too. Emulated depths and the choice of a mono bitmap in CreateDIBitmap both hang on
// this answer.
bool isDisplay(const DeviceContext& dc) {
    if (dc.printer) return false;
    if (dc.kind != DcKind::Memory) return true;
    GdiObject* b = findObject(dc.state.bitmap, ObjectKind::Bitmap);
    return !b || b->bitmap.bitsPixel != 1;
}

// What an emulated screen shows for a colour.
class ScreenReduction {
public:
    explicit ScreenReduction(const DeviceContext& dc) {
        depth_ = isDisplay(dc) ? emulatedDepth : 0;
        const auto& system = systemPalette();
        if (depth_ == 4) {
            choices_.assign(system.begin(), system.begin() + 16);
        } else if (depth_ == 8) {
            // At 8 bits a picture can show the system colours plus those of the DC's selected
            // palette, so both sets compete in the nearest-colour search.
            choices_ = system;
            if (GdiObject* p = findObject(dc.state.palette, ObjectKind::Palette))
                for (std::size_t i = 0; i < p->palette.entries.size(); ++i) {
                    COLORREF c = resolveColor(dc.state.palette, PALETTEINDEX(static_cast<WORD>(i)));
                    choices_.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
                }
        }
    }
    bool active() const { return depth_ == 4 || depth_ == 8 || depth_ == 16; }
    QRgb operator()(QRgb p) {
        if (depth_ == 16) {
            int r = qRed(p) & 0xF8, g = qGreen(p) & 0xFC, b = qBlue(p) & 0xF8;
            // Keeps 5, 6 and 5 bits and copies the top bits into the freed low ones, so full
            // intensity stays full: red 0xFF becomes 0xF8 | 0x07 = 0xFF, and red 0x80 becomes
            // 0x84.
            return qRgb(r | (r >> 5), g | (g >> 6), b | (b >> 5));
        }
        // The palette search runs once per distinct colour. Caching is sound because the choices
        // stay fixed for the life of the object.
        auto hit = cache_.find(p);
        if (hit != cache_.end()) return hit->second;
        int best = -1;
        QRgb out = p;
        for (const PALETTEENTRY& e : choices_) {
            int dr = e.peRed - qRed(p), dg = e.peGreen - qGreen(p), db = e.peBlue - qBlue(p);
            int d = dr * dr + dg * dg + db * db;
            // Strictly smaller, so of equally near entries the first one wins, and system colours
            // go before palette colours.
            if (best < 0 || d < best) {
                best = d;
                out = qRgb(e.peRed, e.peGreen, e.peBlue);
            }
        }
        cache_.emplace(p, out);
        return out;
    }

private:
    int depth_ = 0;
    std::vector<PALETTEENTRY> choices_;
    std::unordered_map<QRgb, QRgb> cache_;
};

// Calls fn(a, b) for the parts of [x0, x1) in row y that the surface's clip lets through.
template <typename Fn> void clippedRow(const Surface& s, int x0, int x1, int y, Fn fn) {
    if (x0 >= x1) return;
    const std::vector<Span>* row = s.clip.row(y);
    if (!row) return;
    for (const Span& c : *row) {
        // Stopping here relies on the spans of a row being sorted from left to right.
        if (c.left >= x1) break;
        int a = std::max(x0, c.left), b = std::min(x1, c.right);
        if (a < b) fn(a, b);
    }
}

// Draws source rectangle [sx, sx + sw) x [topRow, topRow + sh) of the DIB (top-based rows)
// scaled onto the logical rectangle, nearest pixel, mirrored by negative sizes.
int transfer(HDC hdc, int x, int y, int width, int height, DibReader& dib, int sx, int topRow,
             int sw, int sh, DWORD rop) {
    // The result is 0 only without a device context. Otherwise it is the source height, even when
    // clipping leaves nothing to draw.
    Drawing d(hdc);
    if (!d.dc) return 0;
    int lines = sh < 0 ? -sh : sh;
    if (!d.surface.valid() || sw == 0 || sh == 0) return lines;
    QRect area = imageRect(d, x, y, x + width, y + height);
    QRect visible = area & d.surface.clip.bounds();
    if (visible.isEmpty()) return lines;
    // imageRect puts its corners in order and so loses the sign of the sizes; mirroring is worked
    // out separately. Two negative signs on one axis cancel out.
    bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
    int aw = area.width(), ah = area.height();
    int absW = sw < 0 ? -sw : sw, absH = lines;
    int left = sw < 0 ? sx + sw : sx, top = sh < 0 ? topRow + sh : topRow;
    std::vector<int> columns(static_cast<std::size_t>(visible.width()));
    for (int i = 0; i < visible.width(); ++i) {
        // Measured from the unclipped area, so that a partial repaint picks the same source pixels
        // as a full one.
        int ox = visible.left() + i - area.left();
        if (mirrorX) ox = aw - 1 - ox;
        columns[static_cast<std::size_t>(i)] =
            left + static_cast<int>((2LL * ox + 1) * absW / (2LL * aw));
    }
    // Checked once for the whole row of columns, so that the inner loops can index the source
    // without a test per pixel.
    const bool columnsInside = std::all_of(columns.begin(), columns.end(),
                                           [&](int c) { return c >= 0 && c < dib.width(); });
    BYTE code = rop3Code(rop);
    ScreenReduction reduce(*d.dc);
    QImage* target = d.surface.image;
    const bool oneToOne = absW == aw && !mirrorX;
    // The direct path needs a plain copy with no pattern, no thresholding and no colour reduction;
    // anything else goes through the block and bltRop3 below.
    if (code == 0xCC && !d.surface.mono && !reduce.active() && columnsInside && dib.trueColour()) {
        // The common case of pictures on screen: copied straight into the clipped rows.
        for (int j = visible.top(); j <= visible.bottom(); ++j) {
            int oy = j - area.top();
            if (mirrorY) oy = ah - 1 - oy;
            int srcRow = top + static_cast<int>((2LL * oy + 1) * absH / (2LL * ah));
            // A row outside the DIB or its band is skipped, which leaves the destination untouched
            // there.
            if (srcRow < 0 || srcRow >= dib.height() || !dib.hasRow(srcRow)) continue;
            const BYTE* r = dib.row(srcRow);
            auto* line = reinterpret_cast<QRgb*>(target->scanLine(j));
            clippedRow(d.surface, visible.left(), visible.right() + 1, j, [&](int a, int b) {
                const int* col = columns.data() + (a - visible.left());
                if (oneToOne) {
                    // Unscaled: the source pixels follow one another.
                    const BYTE* p = r + 3 * static_cast<std::size_t>(*col);
                    for (int px = a; px < b; ++px, p += 3)
                        line[px] = 0xFF000000u | (static_cast<QRgb>(p[2]) << 16) |
                                   (static_cast<QRgb>(p[1]) << 8) | p[0];
                    return;
                }
                for (int px = a; px < b; ++px, ++col) {
                    const BYTE* p = r + 3 * static_cast<std::size_t>(*col);
                    line[px] = 0xFF000000u | (static_cast<QRgb>(p[2]) << 16) |
                               (static_cast<QRgb>(p[1]) << 8) | p[0];
                }
            });
        }
        recordPixels(d, visible); // a copy: the picture to print
        d.touch(visible);
        return lines;
    }
    // Covers only the visible part, so its pixel (0, 0) corresponds to the top left of visible and
    // not of the full area.
    QImage block(visible.size(), QImage::Format_RGB32);
    // Pixels that fall outside the DIB keep what the destination shows.
    for (int j = 0; j < visible.height(); ++j) {
        int oy = visible.top() + j - area.top();
        if (mirrorY) oy = ah - 1 - oy;
        int srcRow = top + static_cast<int>((2LL * oy + 1) * absH / (2LL * ah));
        auto* out = reinterpret_cast<QRgb*>(block.scanLine(j));
        const auto* under = reinterpret_cast<const QRgb*>(target->constScanLine(visible.top() + j));
        bool rowOk = srcRow >= 0 && srcRow < dib.height() && dib.hasRow(srcRow);
        const BYTE* r = rowOk ? dib.row(srcRow) : nullptr;
        if (r && columnsInside && dib.trueColour()) {
            // The common case of pictures on screen: every column inside, three bytes a pixel.
            for (int i = 0; i < visible.width(); ++i) {
                const BYTE* p =
                    r + 3 * static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]);
                out[i] = 0xFF000000u | (static_cast<QRgb>(p[2]) << 16) |
                         (static_cast<QRgb>(p[1]) << 8) | p[0];
            }
        } else {
            for (int i = 0; i < visible.width(); ++i) {
                int c = columns[static_cast<std::size_t>(i)];
                if (!r || c < 0 || c >= dib.width())
                    out[i] = under[visible.left() + i];
                else
                    out[i] = dib.pixel(r, c);
            }
        }
        if (reduce.active())
            for (int i = 0; i < visible.width(); ++i)
                out[i] = reduce(out[i]);
    }
    Fill pattern = Fill::of(0xFF000000u);
    // With a hollow brush brushFill returns false and writes nothing, so the black set above
    // remains as the pattern.
    if (rop3UsesPattern(code)) brushFill(*d.dc, d.surface, d.dc->state.brush, &pattern);
    if (d.surface.mono) {
        for (int j = 0; j < block.height(); ++j) {
            auto* line = reinterpret_cast<QRgb*>(block.scanLine(j));
            // On a mono surface the source becomes pure black or white before the raster
            // operation. The channel sum decides: 200 + 100 + 84 = 384 is white, 383 is black.
            for (int i = 0; i < block.width(); ++i)
                line[i] = qRed(line[i]) + qGreen(line[i]) + qBlue(line[i]) >= 3 * 128 ? 0xFFFFFFFFu
                                                                                      : 0xFF000000u;
        }
    }
    bltRop3(d.surface, visible, block, pattern, code);
    if (code == 0xCC) recordPixels(d, visible); // a copy: the picture to print
    d.touch(visible);
    return lines;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

void platform::setEmulatedScreenDepth(int bitsPixel) {
    // Unsupported depths switch the emulation off, and emulatedScreenDepth() then reports 24.
    platform::gdi::emulatedDepth =
        (bitsPixel == 4 || bitsPixel == 8 || bitsPixel == 16) ? bitsPixel : 0;
}
int platform::emulatedScreenDepth() {
    return platform::gdi::emulatedDepth ? platform::gdi::emulatedDepth : 24;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    DeviceContext* dc = findDc(hdc);
    DibReader dib;
    // The reader has to be open before bottomUp() is asked below, because run-length decoding can
    // change the answer.
    if (!dc || !dib.open(*dc, info, bits, usage)) return 0;
    // The classic source rectangle of a bottom-up DIB starts at its bottom row.
    int topRow = dib.bottomUp() ? dib.height() - sy - sourceHeight : sy;
    // transfer adds a negative height to topRow, so the row just below the range is passed. With
    // height 100, sy 10 and source height -20 it gets 90 and reads from row 70, the same rows as
    // for +20.
    if (dib.bottomUp() && sourceHeight < 0) topRow = dib.height() - sy;
    return transfer(hdc, x, y, width, height, dib, sx, topRow, sourceWidth, sourceHeight, rop);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int sx, int sy,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    DeviceContext* dc = findDc(hdc);
    DibReader dib;
    if (!dc || !dib.open(*dc, info, bits, usage) || width > 65535 || height > 65535) return 0;
    // The buffer of a bottom-up DIB starts at startScan, not at the picture's bottom row, so the
    // band must be set before transfer asks for rows.
    if (dib.bottomUp()) dib.limitRows(static_cast<int>(startScan), static_cast<int>(scanLines));
    int w = static_cast<int>(width), h = static_cast<int>(height);
    int topRow = dib.bottomUp() ? dib.height() - sy - h : sy;
    transfer(hdc, x, y, w, h, dib, sx, topRow, w, h, SRCCOPY);
    return static_cast<int>(scanLines);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !header || header->biWidth <= 0 || header->biHeight == 0) return 0;
    int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // A printer DC is not a display either, so it is excluded by name here and gets a colour
    // bitmap.
    bool mono = !isDisplay(*dc) && !dc->printer;
    HBITMAP bitmap = createBitmap(w, h, mono ? 1 : 24);
    if (!bitmap || !(init & CBM_INIT)) return bitmap;
    DibReader dib;
    if (!dib.open(*dc, info, bits, usage)) {
        // The bitmap already exists at this point and would leak if the bits turned out
        // unreadable.
        DeleteObject(bitmap);
        return 0;
    }
    QImage& image = findObject(bitmap, ObjectKind::Bitmap)->bitmap.image;
    // The new size comes from header but the pixels from info, and the two may differ; only the
    // overlap is copied.
    for (int row = 0; row < h && row < dib.height(); ++row) {
        const BYTE* r = dib.row(row);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int c = 0; c < w && c < dib.width(); ++c) {
            QRgb p = dib.pixel(r, c);
            out[c] =
                mono ? (qRed(p) + qGreen(p) + qBlue(p) >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u) : p;
        }
    }
    return bitmap;
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage) {
    DeviceContext* dc = findDc(hdc);
    GdiObject* o = findObject(bitmap, ObjectKind::Bitmap);
    if (!dc || !o || !info) return 0;
    const QImage& image = o->bitmap.image;
    BITMAPINFOHEADER h = headerOf(info);
    // A zero bit count asks for the bitmap's own format, answered as 1 or 24 bits.
    if (h.biBitCount == 0) h.biBitCount = o->bitmap.bitsPixel == 1 ? 1 : 24;
    int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 0;
    h.biSize = 40;
    h.biWidth = image.width();
    // The positive height declares the rows bottom-up, which is the order the loop at the end
    // writes them in.
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    std::size_t rowBytes = ((static_cast<std::size_t>(image.width()) * depth + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(rowBytes * image.height());
    h.biClrUsed = 0;
    // The colour table: black and white, the 16 classic colours, or the DC's palette.
    std::vector<QRgb> table;
    if (depth == 1)
        table = {0xFF000000u, 0xFFFFFFFFu};
    else if (depth == 4)
        for (int i = 0; i < 16; ++i)
            table.push_back(qRgb(systemPalette()[i].peRed, systemPalette()[i].peGreen,
                                 systemPalette()[i].peBlue));
    else if (depth == 8)
        for (int i = 0; i < 256; ++i)
            table.push_back(
                pixelOf(resolveColor(dc->state.palette, PALETTEINDEX(static_cast<WORD>(i)))));
    // Header and table are written even when no bits are wanted, so the caller's block needs room
    // for the whole table: at 8 bits 40 + 256 * 4 = 1064 bytes with RGB entries.
    std::memcpy(info, &h, sizeof h);
    BYTE* t = reinterpret_cast<BYTE*>(info) + 40;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (usage == DIB_PAL_COLORS) {
            // The table is the identity, 0, 1, 2 and so on, because pixel values are themselves
            // used as palette indices in this mode.
            WORD index = static_cast<WORD>(i);
            std::memcpy(t + 2 * i, &index, 2);
        } else {
            t[4 * i] = static_cast<BYTE>(qBlue(table[i]));
            t[4 * i + 1] = static_cast<BYTE>(qGreen(table[i]));
            t[4 * i + 2] = static_cast<BYTE>(qRed(table[i]));
            t[4 * i + 3] = 0;
        }
    }
    if (!bits) return image.height();
    int height = image.height();
    if (startScan >= static_cast<UINT>(height)) return 0;
    // Requests past the top are cut short: with height 100, startScan 90 and 20 lines asked for,
    // 10 are written and returned.
    UINT rows = std::min<UINT>(scanLines, static_cast<UINT>(height) - startScan);
    std::unordered_map<QRgb, int> nearest;
    // Finds the nearest table entry, the lowest index on a tie, and remembers it per colour, so
    // large areas of one colour cost a single search.
    auto indexOf = [&](QRgb p) {
        auto hit = nearest.find(p);
        if (hit != nearest.end()) return hit->second;
        int best = -1, index = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            int dr = qRed(table[i]) - qRed(p), dg = qGreen(table[i]) - qGreen(p),
                db = qBlue(table[i]) - qBlue(p);
            int d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                index = static_cast<int>(i);
            }
        }
        nearest.emplace(p, index);
        return index;
    };
    auto* out = static_cast<BYTE*>(bits);
    for (UINT k = 0; k < rows; ++k) {
        int fromBottom = static_cast<int>(startScan + k);
        const auto* line =
            reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - fromBottom));
        BYTE* r = out + k * rowBytes;
        // The 4-bit and 1-bit cases below only OR bits in, so the row must start at zero; this
        // also clears the padding.
        std::memset(r, 0, rowBytes);
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = line[x];
            if (depth == 24) {
                r[3 * x] = static_cast<BYTE>(qBlue(p));
                r[3 * x + 1] = static_cast<BYTE>(qGreen(p));
                r[3 * x + 2] = static_cast<BYTE>(qRed(p));
            } else if (depth == 8) {
                r[x] = static_cast<BYTE>(indexOf(p));
            } else if (depth == 4) {
                r[x / 2] |= static_cast<BYTE>(indexOf(p) << ((x & 1) ? 0 : 4));
            } else if (indexOf(p)) {
                r[x / 8] |= static_cast<BYTE>(0x80 >> (x & 7));
            }
        }
    }
    return static_cast<int>(rows);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int sourceWidth, int sourceHeight, COLORREF transparent) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
    Drawing s(source);
    s.recorded = true; // only read
    if (!s.dc || !s.surface.image) return FALSE;
    QRect r = imageRect(s, sx, sy, sx + sourceWidth, sy + sourceHeight);
    // The source rectangle must lie entirely within the source image; the row and column reads
    // below depend on it and do no checks of their own.
    if ((r & s.surface.image->rect()) != r) return FALSE;
    Drawing d(dest);
    if (!d.dc) return FALSE;
    if (!d.surface.valid()) return TRUE;
    // Reading and writing one image: take the source pixels out first.
    QImage copied;
    const QImage* from = s.surface.image;
    QPoint origin = r.topLeft();
    // Otherwise an overlapping copy would read pixels it had already overwritten. The copy holds
    // just the rectangle, hence the origin moves to zero.
    if (from == d.surface.image) {
        copied = from->copy(r);
        from = &copied;
        origin = QPoint(0, 0);
    }
    QRect area = imageRect(d, x, y, x + width, y + height);
    QRect visible = area & d.surface.clip.bounds();
    if (visible.isEmpty()) return TRUE;
    // The top byte is forced to opaque here and on every source pixel read, so only the three
    // colour channels take part in the comparison.
    const QRgb key = pixelOf(transparent & 0x00FFFFFF) | 0xFF000000u;
    const bool same = area.size() == r.size();
    const int pw = r.width(), ph = r.height();
    std::vector<int> columns(static_cast<std::size_t>(visible.width()));
    for (int i = 0; i < visible.width(); ++i) {
        int ox = visible.left() + i - area.left();
        columns[static_cast<std::size_t>(i)] =
            origin.x() + (same ? ox : static_cast<int>((2LL * ox + 1) * pw / (2LL * area.width())));
    }
    const bool mono = d.surface.mono;
    for (int j = visible.top(); j <= visible.bottom(); ++j) {
        int oy = j - area.top();
        int syImg = origin.y() +
                    (same ? oy : static_cast<int>((2LL * oy + 1) * ph / (2LL * area.height())));
        const auto* src = reinterpret_cast<const QRgb*>(from->constScanLine(syImg));
        QRgb* line = reinterpret_cast<QRgb*>(d.surface.image->scanLine(j));
        // Where the source has the key colour the mask keeps the destination.
        clippedRow(d.surface, visible.left(), visible.right() + 1, j, [&](int a, int b) {
            if (same && !mono) {
                // One to one, in pieces of 16 pixels: a piece without the key is copied, one of
                // the key only is left alone, and only mixed pieces take a select per pixel.
                const QRgb* in = src + origin.x() + (a - area.left());
                QRgb* out = line + a;
                const int count = b - a;
                int n = 0;
#if defined(__SSE2__)
                const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
                const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
                for (; n + 4 <= count; n += 4) {
                    const __m128i p = _mm_or_si128(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n)), opaque);
                    const __m128i isKey = _mm_cmpeq_epi32(p, keys);
                    // Each of the four pixels contributes four bits: 0xFFFF means all are the key
                    // colour and 0 means none is. Only the mixed case has to load the destination.
                    const int mask = _mm_movemask_epi8(isKey);
                    auto* to = reinterpret_cast<__m128i*>(out + n);
                    if (mask == 0xFFFF) continue;
                    if (mask != 0)
                        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(isKey, _mm_loadu_si128(to)),
                                                          _mm_andnot_si128(isKey, p)));
                    else
                        _mm_storeu_si128(to, p);
                }
#else
                for (; n + 16 <= count; n += 16) {
                    unsigned keys = 0;
                    for (int i = 0; i < 16; ++i)
                        keys += (in[n + i] | 0xFF000000u) == key;
                    if (keys == 16) continue;
                    if (keys == 0) {
                        for (int i = 0; i < 16; ++i)
                            out[n + i] = in[n + i] | 0xFF000000u;
                        continue;
                    }
                    for (int i = 0; i < 16; ++i) {
                        QRgb p = in[n + i] | 0xFF000000u;
                        out[n + i] = p == key ? out[n + i] : p;
                    }
                }
#endif
                // Takes the pixels left over from the blocks: a run of 10 leaves 2 after the
                // four-pixel steps, while the 16-pixel variant leaves all 10 to this loop.
                for (; n < count; ++n) {
                    QRgb p = in[n] | 0xFF000000u;
                    out[n] = p == key ? out[n] : p;
                }
                return;
            }
            const int* col = columns.data() + (a - visible.left());
            for (int px = a; px < b; ++px, ++col) {
                QRgb p = src[*col] | 0xFF000000u;
                // The key is tested on the original colour, before the mono conversion below,
                // which would make many different colours equal to a black or white key.
                if (p == key) continue;
                if (mono) p = qRed(p) + qGreen(p) + qBlue(p) >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
                line[px] = p;
            }
        });
    }
    d.touch(visible);
    return TRUE;
}
