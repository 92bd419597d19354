// The tone curves of the tuning window: a table of 256 output values per channel, built from the
// channel's sliders as two cubic Béziers through a pivot point (contrast) plus the bow of a third
// one (midtones), and applied to a true-colour picture with a saturation change.
#pragma once

#include "platform/kernel/wintypes.h"

namespace tuning {

// One channel's parameters: sliders in percent (-100 .. 100), end points 0 .. 255 with the y
// values counted from the top of the graph.
struct ToneParameters {
    int midtone = 0;
    int contrast = 0;
    int pivot = 0;
    int x0 = 0, y0 = 0, x1 = 255, y1 = 255;
};

using ToneTable = BYTE[256];

// Builds the table of one channel (the identity for the defaults).
void BuildToneTable(const ToneParameters& p, ToneTable& table);

// A line drawn with the mouse in graph values (x and y 0 .. 254, y counted upwards): every x on
// the line from (xa, ya) to (xb, yb) takes the y of that point.
void DrawToneLine(ToneTable& table, int xa, int ya, int xb, int yb);

// r' = red[r], g' = green[g], b' = blue[b]; then, for saturation s != 0, each component moves
// away from the luma y of (r', g', b') by s (v - y) / 100, limited to 0 .. 255. A new 24-bit
// picture, or 0 for another depth or no memory.
HGLOBAL ApplyTuning(HGLOBAL picture, const ToneTable& red, const ToneTable& green,
                    const ToneTable& blue, int saturation);

} // namespace tuning
