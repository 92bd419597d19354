// Vector pages for printer DCs (inside the layer). While a printer band is drawn, the drawing
// operations that can be described as painter paths record them as well as drawing their
// pixels: text stays text and shapes stay shapes in a PDF. An operation that records nothing
// (a raster operation that reads the pixels below, a hatched brush, a separation plate) makes
// the whole band go onto the sheet as its pixels instead, so the page always looks the same
// as the raster rendering.
#pragma once

#include <QPainter>
#include <QRegion>
#include <functional>

#include "platform/gdi/dc_record.h"

namespace platform::gdi {

// Paints one operation in band image coordinates (the band's top-left is (0, 0)).
using VectorOp = std::function<void(QPainter&)>;

// Whether `d` draws into a printer band, so that it should record its vector form.
bool wantsVectors(const Drawing& d);
// Records `op` clipped to the drawing's clip set and marks the drawing as recorded.
void recordVector(Drawing& d, VectorOp op);
// Records what an operation that reads nothing below it (a copy of a picture) left in `area`
// of the band as an image.
void recordPixels(Drawing& d, const QRect& area);
// The band being drawn can only be printed as pixels.
void bandNeedsPixels(DeviceContext& dc);
// A pixel set as a region, and the surface's clip set as a region of image coordinates.
QRegion regionOf(const PixelSet& set);
QRegion regionOfClip(const Surface& s);

} // namespace platform::gdi
