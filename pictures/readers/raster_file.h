// Turning a picture file into a DIB block, with the reader chosen by the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kernel/wintypes.h"

namespace pictures {

enum class RasterKind { None, Bmp, Dib, Rle, Ico, Tif, Pcx, Gif, Tga, Iff, Pcd, Png, Jpeg, Webp };

// The kind named by a path's extension, compared without regard to case; ".tiff" is TIF, and
// ".png", ".jpg", ".jpeg", ".jpe" and ".webp" name the pictures of cameras and web pages.
RasterKind RasterKindForPath(std::string_view path);

// Runs the reader of `kind` over a file held in memory: the DIB block, or 0 when it fails
// (always for PCD and None, and for PNG, JPEG and WebP while no photo reader is installed).
HGLOBAL ReadRasterData(RasterKind kind, const std::uint8_t* data, std::size_t size);

// PNG, JPEG and WebP are read by a reader outside this library (over Qt's image readers), so
// that the program's own readers stay free of Qt; the import command and quilltool install it.
using PhotoReader = HGLOBAL (*)(const std::uint8_t* data, std::size_t size);
void InstallPhotoReader(PhotoReader reader);

} // namespace pictures

// Result words of ReadRasterFile besides a block handle.
constexpr WORD kRasterNotAPicture = 0; // cannot be opened, or no picture extension
constexpr WORD kRasterUnreadable = 1;  // a picture extension, but the reader failed

// The DIB block of the picture in `path` (owned by the caller), or one of the two words above.
WORD ReadRasterFile(const char* path);
