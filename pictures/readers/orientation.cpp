/*
 * Builds the reoriented picture in a second PictureBuilder, one pixel at a time, then swaps it
 * into the caller's. pixelAt and putPixel use the same packing for each depth, so a colour index
 * or 24-bit value passes between them unchanged.
 */
#include "pictures/readers/orientation.h"

#include <cstring>

namespace pictures {
namespace {

std::uint32_t pixelAt(const std::uint8_t* row, std::uint32_t x, unsigned depth) {
    switch (depth) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted down by 5.
        return (row[x / 8] >> (7 - (x & 7))) & 1u;
    case 4:
        return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15u;
    case 8:
        return row[x];
    default:
        return std::uint32_t{row[3 * x]} | (std::uint32_t{row[3 * x + 1]} << 8) |
               (std::uint32_t{row[3 * x + 2]} << 16);
    }
}

// Rows of the new picture start zeroed, so indexed pixels only need their bits set.
void putPixel(std::uint8_t* row, std::uint32_t x, unsigned depth, std::uint32_t v) {
    switch (depth) {
    case 1:
        // OR keeps the neighbours already stored in this byte; v must fit the depth, or it would
        // spill into them.
        row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (v << (7 - (x & 7))));
        break;
    case 4:
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (v << ((x & 1) ? 0 : 4)));
        break;
    case 8:
        row[x] = static_cast<std::uint8_t>(v);
        break;
    default:
        row[3 * x] = static_cast<std::uint8_t>(v);
        row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
        break;
    }
}

} // namespace

bool ApplyOrientation(PictureBuilder& picture, unsigned orientation) {
    if (orientation < 2 || orientation > 8) return true;
    const std::uint32_t w = picture.width(), h = picture.height();
    const unsigned depth = picture.depth();
    // From 5 up, x comes from the stored row and y from the column, so the sizes must change
    // places too.
    const bool turned = orientation >= 5;
    PictureBuilder out;
    if (!out.create(turned ? h : w, turned ? w : h, depth)) return false;
    out.copyColours(picture);
    if (depth != 24) std::memset(out.bits(), 0, out.bitsSize());
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* from = picture.row(r);
        for (std::uint32_t c = 0; c < w; ++c) {
            // Where stored column c of row r is seen.
            std::uint32_t x = c, y = r;
            switch (orientation) {
            case 2:
                x = w - 1 - c, y = r;
                break;
            case 3:
                x = w - 1 - c, y = h - 1 - r;
                break;
            case 4:
                x = c, y = h - 1 - r;
                break;
            case 5:
                x = r, y = c;
                break;
            case 6:
                // A clockwise quarter turn: with w = 3 and h = 2, stored row 0, column 0 lands at
                // x = 1, y = 0, the top right.
                x = h - 1 - r, y = c;
                break;
            case 7:
                x = h - 1 - r, y = w - 1 - c;
                break;
            case 8:
                x = r, y = w - 1 - c;
                break;
            default:
                break;
            }
            putPixel(out.row(y), x, depth, pixelAt(from, c, depth));
        }
    }
    // Swapped only after the loop, which still reads its rows from the old picture.
    picture.swap(out);
    return true;
}

} // namespace pictures
