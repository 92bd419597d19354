// The strip decoders of the TIFF reader. Each writes at most `capacity` bytes and stops at the
// end of its input, so a damaged strip yields a short (zero-padded by the caller) result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures::tiff {

// TIFF LZW (compression 5), codes most significant bit first with the early width change; the
// pre-standard variant (codes least significant bit first) is recognised by its first bytes.
// Returns the bytes written.
std::size_t DecodeLzwStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                           std::size_t capacity);

// PackBits (32773), row by row: each row ends after `rowBytes` bytes, a run being cut there.
std::size_t DecodePackBitsStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                                std::size_t rowBytes, std::size_t rows);

// Deflate (8 and 32946) through zlib.
std::size_t InflateStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                         std::size_t capacity);

// Horizontal differencing (Predictor 2): byte[i] += byte[i - distance] from `distance` on.
void UndoHorizontalDifferencing(std::uint8_t* row, std::size_t length, unsigned distance);
// The same on 16-bit samples in the file's byte order.
void UndoHorizontalDifferencing16(std::uint8_t* row, std::size_t samples, unsigned distance,
                                  bool bigEndian);

enum class FaxCoding {
    ModifiedHuffman, // compression 2: one-dimensional rows, each starting on a byte
    Group3,          // compression 3: rows behind end-of-line codes, 1-D or 2-D
    Group4,          // compression 4: two-dimensional rows against the row above
};

// Decodes up to `rows` rows of `width` pixels into 1-bit rows of `rowBytes` bytes in which
// white is 1. Rows the data does not reach are left as the caller filled them. `fillBits`:
// Group 3 rows end on a byte boundary (also where their end-of-line codes are left out).
void DecodeFax(const std::uint8_t* in, std::size_t size, FaxCoding coding, bool twoDimensional,
               bool fillBits, std::uint32_t width, std::uint32_t rows, std::uint8_t* out,
               std::size_t rowBytes);

} // namespace pictures::tiff
