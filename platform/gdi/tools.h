// What drawing operations share (inside the layer): the DC's colours and brushes as pixels.
#pragma once

#include "platform/gdi/raster.h"

namespace platform::gdi {

// A COLORREF as a pixel of this DC (palette colours resolved).
QRgb drawColour(const DeviceContext& dc, COLORREF color);
// The brush as the DC paints it on the surface: colours, hatch gaps by the background mode,
// the cell placed at the brush origin. A brush handle, or a system colour index + 1 where
// FillRect and classes allow it; false for the null brush and wrong handles.
bool brushFill(const DeviceContext& dc, const Surface& s, HBRUSH brush, Fill* out);

// Logical coordinates of the DC to image coordinates of its surface; a logical rectangle
// becomes the pixels it covers, corners sorted, right and bottom edges left out.
QPoint imagePoint(const Surface& s, POINT device);
QPoint imagePointOf(const Drawing& d, POINT logical);
QRect imageRect(const Drawing& d, int left, int top, int right, int bottom);

} // namespace platform::gdi
