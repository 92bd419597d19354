// PNG, JPEG and WebP pictures (the formats of cameras and web pages) through Qt's image
// readers, delivered as 24-bit DIB blocks like every other picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

namespace pictures {

// The picture in a PNG, JPEG or WebP file held in memory, turned upright by its EXIF
// orientation, transparent parts laid over white paper. A picture beyond what a DIB block may
// hold is read scaled down to fit (the import then offers the large-picture reduction as for
// any large picture). 0 when Qt cannot read the file.
HGLOBAL ReadPhoto(const std::uint8_t* data, std::size_t size);

// The size a photo of `width` × `height` pixels is read at: its own, or the largest of the same
// proportions (rounded down) that a 24-bit picture of the readers may have.
struct PhotoSize {
    int width, height;
};
PhotoSize PhotoReadingSize(int width, int height);

// Makes ReadRasterFile read PNG, JPEG and WebP files with ReadPhoto.
void UsePhotoReader();

} // namespace pictures
