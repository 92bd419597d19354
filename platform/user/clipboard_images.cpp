/*
 * Converts between DIB blocks in memory and QImage, for the clipboard's exchange of pictures with
 * other programs. Reading checks the header, the size limits and the block's length before it
 * touches a pixel, then resolves palette indexes to 32-bit colours. Writing paints the image on
 * white and stores it as 24-bit rows, bottom row first. Both directions share the row length rule,
 * and both answer input they cannot handle with an empty result.
 */
#include "platform/user/clipboard_images.h"

#include <QPainter>
#include <cstdint>
#include <cstring>

#include "platform/kernel/bytes.h"
#include "platform/kernel/wintypes.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 40;
// 96 dots per inch / 0.0254 metres per inch = 3779.5, rounded up.
constexpr std::int32_t kPixelsPerMetre96Dpi = 3780;
constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

std::uint64_t rowBytes(std::uint64_t width, int depth) {
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    return (width * static_cast<std::uint64_t>(depth) + 31) / 32 * 4;
}

} // namespace

QImage ImageFromDib(const QByteArray& dib) {
    const auto* p = reinterpret_cast<const BYTE*>(dib.constData());
    const std::uint64_t size = static_cast<std::uint64_t>(dib.size());
    if (size < kHeaderBytes || bytes::getU32(p) != kHeaderBytes) return {};
    const std::int32_t width = bytes::getI32(p + 4);
    const std::int32_t rawHeight = bytes::getI32(p + 8);
    const int depth = bytes::getU16(p + 14);
    const std::uint32_t compression = bytes::getU32(p + 16);
    std::uint32_t colours = bytes::getU32(p + 32);
    const bool topDown = rawHeight < 0;
    // Negated in 64 bits, because the lowest 32-bit height has no positive 32-bit counterpart.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (bytes::getU16(p + 12) != 1 || compression != 0 || width < 1 || height < 1 ||
        width > 65535 || height > 65535 || static_cast<std::int64_t>(width) * height > kMaxPixels)
        return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return {};
    const std::uint32_t maxColours = depth == 24 ? 0 : 1u << depth;
    // A count of 0 means the full table, 16 entries at 4 bits; a count too large is cut to that.
    if (colours == 0 || colours > maxColours) colours = maxColours;
    const std::uint64_t tableEnd = kHeaderBytes + 4ull * colours;
    const std::uint64_t stride = rowBytes(static_cast<std::uint64_t>(width), depth);
    // The sum is formed in 64 bits and the limits above keep it from overflowing, so the loops
    // below stay inside the block.
    if (tableEnd + stride * static_cast<std::uint64_t>(height) > size) return {};
    QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::int64_t sourceRow = topDown ? y : height - 1 - y;
        const BYTE* row = p + tableEnd + stride * static_cast<std::uint64_t>(sourceRow);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (depth == 24) {
                const BYTE* px = row + 3 * x;
                out[x] = qRgb(px[2], px[1], px[0]);
                continue;
            }
            const int bitsPerByte = 8 / depth;
            const BYTE byte = row[x / bitsPerByte];
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and x =
            // 1 gives shift 0.
            const int shift = 8 - depth * (x % bitsPerByte + 1);
            const std::uint32_t index = (byte >> shift) & ((1u << depth) - 1);
            // A short table can leave indexes without an entry; those pixels turn black instead of
            // reading pixel data as colours.
            if (index >= colours) {
                out[x] = qRgb(0, 0, 0);
                continue;
            }
            const BYTE* entry = p + kHeaderBytes + 4 * index;
            out[x] = qRgb(entry[2], entry[1], entry[0]);
        }
    }
    return image;
}

QByteArray DibFromImage(const QImage& source) {
    if (source.isNull()) return {};
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
    }
    const int width = flat.width();
    const int height = flat.height();
    const std::uint64_t stride = rowBytes(static_cast<std::uint64_t>(width), 24);
    const std::uint64_t bits = stride * static_cast<std::uint64_t>(height);
    if (width > 65535 || height > 65535 || bits > 0x7FFFFFF0ull - kHeaderBytes) return {};
    // The zero fill also supplies the header fields not written below, such as compression and
    // colour count, and the padding of the rows.
    QByteArray dib(static_cast<qsizetype>(kHeaderBytes + bits), '\0');
    auto* p = reinterpret_cast<BYTE*>(dib.data());
    bytes::putU32(p, kHeaderBytes);
    bytes::putI32(p + 4, width);
    bytes::putI32(p + 8, height);
    bytes::putU16(p + 12, 1);
    bytes::putU16(p + 14, 24);
    bytes::putU32(p + 20, static_cast<std::uint32_t>(bits));
    bytes::putI32(p + 24, kPixelsPerMetre96Dpi);
    bytes::putI32(p + 28, kPixelsPerMetre96Dpi);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the DIB is the bottom line of the image.
        const auto* in = reinterpret_cast<const QRgb*>(flat.constScanLine(height - 1 - y));
        BYTE* row = p + kHeaderBytes + stride * static_cast<std::uint64_t>(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<BYTE>(qBlue(in[x]));
            row[3 * x + 1] = static_cast<BYTE>(qGreen(in[x]));
            row[3 * x + 2] = static_cast<BYTE>(qRed(in[x]));
        }
    }
    return dib;
}
