// The format readers behind ReadRasterFile. Each takes the whole file in memory and returns a
// new uncompressed DIB block (depth 1, 4, 8 or 24), or 0 when the file is not one it can read.
// None of them reads or writes outside the file or the picture, whatever the file says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

namespace pictures {

// Windows bitmap: a file header ("BM") or a bare DIB; core, info, V4 and V5 headers;
// run-length coded, 16- and 32-bit (bit fields) and top-down pictures.
HGLOBAL ReadBmp(const std::uint8_t* data, std::size_t size);
HGLOBAL ReadPcx(const std::uint8_t* data, std::size_t size);
HGLOBAL ReadGif(const std::uint8_t* data, std::size_t size);
HGLOBAL ReadTga(const std::uint8_t* data, std::size_t size);
HGLOBAL ReadIff(const std::uint8_t* data, std::size_t size);
HGLOBAL ReadTiff(const std::uint8_t* data, std::size_t size);

} // namespace pictures
