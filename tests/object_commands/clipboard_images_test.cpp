// Pictures at the clipboard's boundary: DIB blocks to images and back, damaged blocks refused,
// and an image another program put on the clipboard pasted as a bitmap object.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "document/records.h"
#include "object_fixture.h"
#include "pictures/dib.h"
#include "platform/kernel/bytes.h"
#include "platform/user/clipboard_images.h"
#include "view/clipboard.h"

namespace {

// A 2 x 2 DIB of 8 bits with four palette colours, bottom row first: index 0 1 / 2 3 on top.
QByteArray paletteDib() {
    // 40 bytes of header, four palette entries of 4 bytes and two rows padded from 2 to 4 bytes
    // make 64. The zero fill leaves the compression field at 0, meaning uncompressed.
    QByteArray dib(40 + 4 * 4 + 2 * 4, '\0');
    auto* p = reinterpret_cast<BYTE*>(dib.data());
    bytes::putU32(p, 40);
    bytes::putI32(p + 4, 2);
    bytes::putI32(p + 8, 2);
    bytes::putU16(p + 12, 1);
    bytes::putU16(p + 14, 8);
    bytes::putU32(p + 32, 4);
    // Each entry is stored as blue, green, red and a reserved byte, so 0, 0, 255, 0 is red.
    const BYTE table[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(p + 40, table, 16);
    const BYTE rows[8] = {2, 3, 0, 0, 0, 1, 0, 0}; // bottom row, then top row
    std::memcpy(p + 56, rows, 8);
    return dib;
}

// The rows are stored bottom up, so the second stored row, with indexes 0 and 1, must appear at y
// = 0 as red and green.
TEST(ClipboardImages, APaletteDibBecomesTheImageItShows) {
    const QImage image = ImageFromDib(paletteDib());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(ClipboardImages, AnImageComesBackFromItsDibUnchanged) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Marks in opposite corners reveal a flipped image, and three different values in each colour
    // reveal swapped channels.
    image.setPixel(0, 0, qRgb(10, 20, 30));
    image.setPixel(2, 1, qRgb(200, 100, 50));
    const QByteArray dib = DibFromImage(image);
    ASSERT_TRUE(ValidateDib(dib.constData(), static_cast<std::uint64_t>(dib.size())));
    const QImage back = ImageFromDib(dib);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(back.pixel(2, 1), qRgb(200, 100, 50));
    EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255)) << "transparent pixels become white";
}

// Each damaged copy differs from the good block in one thing: compression 1, the last byte
// missing, 32 bits for each pixel, or a width of 70000 with the data for 2. The 12-byte block is
// shorter than the header itself.
TEST(ClipboardImages, DamagedDibsGiveNoImage) {
    QByteArray compressed = paletteDib();
    bytes::putU32(compressed.data() + 16, 1);
    QByteArray cut = paletteDib();
    cut.chop(1);
    QByteArray deep = paletteDib();
    bytes::putU16(deep.data() + 14, 32);
    QByteArray huge = paletteDib();
    bytes::putI32(huge.data() + 4, 70000);
    for (const QByteArray& bad : {compressed, cut, deep, huge, QByteArray(12, '\0')})
        EXPECT_TRUE(ImageFromDib(bad).isNull());
}

class ForeignImageTest : public ObjectCommandTest {};

TEST_F(ForeignImageTest, AnImageFromAnotherProgramIsPastedAsABitmap) {
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    auto* data = new QMimeData;
    data->setImageData(image);
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    command(clipcmd::kPaste);
    ASSERT_EQ(order().size(), 1u);
    BYTE* r = record(order()[0]);
    EXPECT_EQ(obj::type(r), obj::kBitmap);
    int w = 0, h = 0;
    ASSERT_TRUE(DibSize(obj::dataHandle(r), &w, &h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
}

} // namespace
