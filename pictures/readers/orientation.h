// Pictures stored in another orientation than the one they are viewed in (TIFF's Orientation
// tag, a camera's EXIF orientation): turned and mirrored into rows from the top, columns from
// the left.
#pragma once

#include "pictures/readers/picture_builder.h"

namespace pictures {

// Orientation values as TIFF 6.0 defines them: where row 0 and column 0 of the stored picture
// lie when it is viewed (1: top, left; 2: top, right; 3: bottom, right; 4: bottom, left;
// 5: left, top; 6: right, top; 7: right, bottom; 8: left, bottom). Values 5 to 8 exchange
// width and height. 1 and unknown values leave the picture alone; false when the turned
// picture cannot be allocated (the picture is then unchanged).
bool ApplyOrientation(PictureBuilder& picture, unsigned orientation);

} // namespace pictures
