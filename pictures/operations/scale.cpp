// Nearest-neighbour resampling.
#include <vector>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

HGLOBAL DibScale(HGLOBAL block, int newWidth, int newHeight) {
    // Also keeps the ratios below from dividing by zero.
    if (newWidth < 1 || newHeight < 1) return 0;
    dib::Layout l;
    if (!DibLayout(block, &l)) return 0;
    HGLOBAL result = DibCreate(newWidth, newHeight, l.depth);
    if (result == 0) return 0;
    // The table goes in before any pixel, because SetColour below is given colours and not
    // indices.
    DibCopyColours(result, block);
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    std::vector<int> column(static_cast<std::size_t>(newWidth));
    // Source columns are the same for each row, so they are worked out once. Going from 10 to 4
    // pixels the ratio is 2.5, which picks columns 0, 2, 5 and 7.
    double xRatio = static_cast<double>(l.width) / newWidth;
    for (int i = 0; i < newWidth; ++i)
        column[static_cast<std::size_t>(i)] = std::min(static_cast<int>(xRatio * i), l.width - 1);
    double yRatio = static_cast<double>(l.height) / newHeight;
    for (int j = 0; j < newHeight; ++j) {
        // The limit guards against rounding that would reach past the last row.
        int sy = std::min(static_cast<int>(j * yRatio), l.height - 1);
        dst.Seek(dst, 0, j);
        for (int i = 0; i < newWidth; ++i) {
            // Source pixels may repeat or be skipped, so they are fetched by position while the
            // target advances in order.
            src.GetPixel(src, column[static_cast<std::size_t>(i)], sy);
            dst.SetColour(dst, src.GetColour(src));
            dst.WriteCurrent(dst);
            dst.Next(dst);
        }
        ReportPictureProgress(j, 40);
    }
    return result;
}
