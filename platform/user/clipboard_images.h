// Pictures between the clipboard's device-independent bitmaps and the images other programs
// exchange: a DIB block (40-byte header, colour table, bottom-up rows) to a QImage and back.
#pragma once

#include <QByteArray>
#include <QImage>

// The picture of an uncompressed DIB of 1, 4, 8 or 24 bits per pixel; a null image for
// anything else or for a block too short for what its header says.
QImage ImageFromDib(const QByteArray& dib);
// A 24-bit DIB at 96 dots per inch; transparent pixels become white. Empty for a null image.
QByteArray DibFromImage(const QImage& image);
