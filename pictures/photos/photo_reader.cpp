/*
 * Decodes a picture held in memory with Qt and repacks it as a 24-bit DIB block. The stored size
 * is asked for before decoding, so that PhotoReadingSize can choose a reduced size and Qt delivers
 * the picture already scaled. The decoded image is then brought to 32 bits a pixel, blended over
 * white row by row and written through a PictureBuilder, which hands over the finished block.
 * ReadPhoto is reached through the pointer that UsePhotoReader installs.
 */
#include "pictures/photos/photo_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

#include "pictures/readers/picture_builder.h"
#include "pictures/readers/raster_file.h"

namespace pictures {
namespace {} // namespace

PhotoSize PhotoReadingSize(int width, int height) {
    if (width < 1 || height < 1) return {width, height};
    // Three bytes a pixel, and a little for the row padding.
    const double most = double(kMaxPictureBytes) / 3.01;
    // Multiplied as doubles, since 50000 × 50000 would overflow an int.
    const double pixels = double(width) * height;
    // The root spreads the reduction over both sides: four times too many pixels gives a scale of
    // 0.5.
    double scale = pixels > most ? std::sqrt(most / pixels) : 1.0;
    scale = std::min({scale, double(kMaxPictureSide) / width, double(kMaxPictureSide) / height});
    if (scale >= 1.0) return {width, height};
    // A very thin picture keeps at least one pixel: a side of 1 at scale 0.5 would otherwise
    // become 0.
    return {std::max(1, int(width * scale)), std::max(1, int(height * scale))};
}

HGLOBAL ReadPhoto(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > std::size_t(std::numeric_limits<int>::max()))
        return 0;
    // fromRawData does not copy, so data must stay valid until the read below has finished.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // EXIF orientation
    reader.setAllocationLimit(0);  // sizes are bounded here, by the scaled size
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return 0;
    // The scaled size is for the stored picture; turning by 90 degrees exchanges the sides,
    // which the limits do not mind.
    const PhotoSize target = PhotoReadingSize(stored.width(), stored.height());
    if (target.width != stored.width() || target.height != stored.height())
        reader.setScaledSize(QSize(target.width, target.height));
    QImage image = reader.read();
    if (image.isNull()) return 0;
    // Both formats let a scan line be read as QRgb, and ARGB32 keeps colours unmultiplied by alpha
    // for OverWhite.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
    PictureBuilder out;
    if (!out.create(std::uint32_t(image.width()), std::uint32_t(image.height()), 24)) return 0;
    const bool alpha = image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* to = out.row(std::uint32_t(y));
        for (int x = 0; x < image.width(); ++x, to += 3) {
            const QRgb c = from[x];
            const auto a = static_cast<std::uint8_t>(alpha ? qAlpha(c) : 255);
            to[0] = OverWhite(static_cast<std::uint8_t>(qBlue(c)), a);
            to[1] = OverWhite(static_cast<std::uint8_t>(qGreen(c)), a);
            to[2] = OverWhite(static_cast<std::uint8_t>(qRed(c)), a);
        }
    }
    // Dots per metre, where the file says.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        out.setResolution(image.dotsPerMeterX(), image.dotsPerMeterY());
    return out.release();
}

void UsePhotoReader() {
    InstallPhotoReader(&ReadPhoto);
}

} // namespace pictures
