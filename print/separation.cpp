/*
 * Computes how much ink a colour needs on one plate and returns it as a grey, where darker means
 * more ink. The ink shares are the complements of red, green and blue, and their common part feeds
 * the black plate and is partly removed from the others.
 */
#include "print/separation.h"

#include <algorithm>

#include "print/print_job.h"

SeparationSettings& Separation() {
    static SeparationSettings settings;
    return settings;
}

SeparationSettings DefaultSeparation() {
    SeparationSettings s;
    s.blackGeneration = 300;
    s.underColourRemoval = 100;
    s.totalInk = 3000;
    s.screenAngles = {1050, 750, 900, 450};
    return s;
}

// With the defaults, RGB(55, 105, 155) gives c 200, m 150, y 100 and k 100. Black gets 100 * 300 /
// 1000 = 30, grey 225; cyan gets 200 - 10 = 190, grey 65.
COLORREF MapColourToPlate(COLORREF colour, int plateNumber, const SeparationSettings& s) {
    if (plateNumber < plate::kBlack || plateNumber > plate::kYellow) return colour;
    const int c = 255 - GetRValue(colour);
    const int m = 255 - GetGValue(colour);
    const int y = 255 - GetBValue(colour);
    const int k = std::min({c, m, y});
    int ink = 0;
    if (plateNumber == plate::kBlack) {
        ink = k * std::max<int>(0, s.blackGeneration) / 1000;
    } else {
        const int removal = k * s.underColourRemoval / 1000;
        const int base = plateNumber == plate::kCyan ? c : plateNumber == plate::kMagenta ? m : y;
        // A total of 3000 leaves the ink as it is; 4000 turns 190 into 253 and 240 into 320, which
        // the clamp below brings back to 255.
        ink = std::max(0, base - removal) * s.totalInk / 3000;
    }
    ink = std::clamp(ink, 0, 255);
    const BYTE grey = static_cast<BYTE>(255 - ink);
    return RGB(grey, grey, grey);
}

COLORREF MapColourToPlate(COLORREF colour, int plateNumber) {
    return MapColourToPlate(colour, plateNumber, Separation());
}
