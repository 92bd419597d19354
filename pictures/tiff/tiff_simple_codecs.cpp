/*
 * Expands PackBits and Deflate data into a buffer owned by the caller, and undoes horizontal
 * differencing in rows already expanded. Both decoders stop at the end of input or output and
 * return how many bytes they filled from the start, so the caller can clear the rest. The
 * differencing functions work in place and keep no state between rows.
 */
#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "pictures/tiff/tiff_decoders.h"

namespace pictures::tiff {

std::size_t DecodePackBitsStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                                std::size_t rowBytes, std::size_t rows) {
    const std::uint8_t* end = in + size;
    std::size_t written = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        std::uint8_t* row = out + r * rowBytes;
        std::size_t done = 0;
        while (done < rowBytes) {
            if (in == end) return written + done;
            const std::uint8_t n = *in++;
            // A control byte below 128 announces n + 1 literal bytes, one above it repeats the
            // next byte 257 - n times, and 128 does nothing. So 2 copies 3 bytes and 253 repeats
            // one byte 4 times.
            if (n < 128) {
                const std::size_t count = std::min<std::size_t>(n + 1u, end - in);
                // A run that passes the row's end is cut there, but its input is still consumed in
                // full, so the next row starts at a control byte.
                const std::size_t kept = std::min(count, rowBytes - done);
                std::memcpy(row + done, in, kept);
                in += count;
                done += kept;
            } else if (n > 128) {
                if (in == end) return written + done;
                const std::size_t kept = std::min<std::size_t>(257u - n, rowBytes - done);
                std::memset(row + done, *in++, kept);
                done += kept;
            }
        }
        written += rowBytes;
    }
    return written;
}

std::size_t InflateStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                         std::size_t capacity) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    std::size_t written = 0;
    // zlib counts in 32 bits; feed and drain in pieces it can count.
    constexpr std::size_t kPiece = 1u << 30;
    const std::uint8_t* next = in;
    std::size_t left = size;
    while (written < capacity) {
        // Refilled only once zlib has used up the previous piece, so next and left always describe
        // input not yet handed over.
        if (z.avail_in == 0 && left > 0) {
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = static_cast<uInt>(std::min(left, kPiece));
            next += z.avail_in;
            left -= z.avail_in;
        }
        z.next_out = out + written;
        z.avail_out = static_cast<uInt>(std::min(capacity - written, kPiece));
        const uInt before = z.avail_out;
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = before - z.avail_out;
        written += produced;
        if (status != Z_OK && status != Z_BUF_ERROR) break; // the end, or damaged data
        // Input is exhausted and nothing more came out: without this exit, truncated data could
        // keep the loop going.
        if (produced == 0 && z.avail_in == 0 && left == 0) break;
        if (status == Z_BUF_ERROR && produced == 0) break;
    }
    inflateEnd(&z);
    return written;
}

// Must run forwards, since each byte adds the already restored one before it: 10, 5, 3 at distance
// 1 becomes 10, 15, 18. The first distance bytes are stored as they are, and sums wrap at 256.
void UndoHorizontalDifferencing(std::uint8_t* row, std::size_t length, unsigned distance) {
    for (std::size_t i = distance; i < length; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - distance]);
}

void UndoHorizontalDifferencing16(std::uint8_t* row, std::size_t samples, unsigned distance,
                                  bool bigEndian) {
    auto get = [&](std::size_t i) -> unsigned {
        return bigEndian ? (row[2 * i] << 8) | row[2 * i + 1] : row[2 * i] | (row[2 * i + 1] << 8);
    };
    for (std::size_t i = distance; i < samples; ++i) {
        // Added as whole 16-bit numbers so that a carry reaches the high byte: 0x00FF + 0x0001
        // gives 0x0100. The sum goes back in the file's byte order, which later readers of the row
        // expect.
        const unsigned v = (get(i) + get(i - distance)) & 0xFFFF;
        row[2 * i] = static_cast<std::uint8_t>(bigEndian ? v >> 8 : v);
        row[2 * i + 1] = static_cast<std::uint8_t>(bigEndian ? v : v >> 8);
    }
}

} // namespace pictures::tiff
