// Colour separation: the settings of the print dialog's separation block and the conversion of
// a colour into the grey that stands for one plate's amount of ink.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/wintypes.h"

// Application-wide, kept in memory while the program runs. Percentages in tenths.
struct SeparationSettings {
    std::int16_t blackGeneration = -1; // -1: not set yet; the dialog then takes the defaults
    std::int16_t underColourRemoval = 0;
    std::int16_t totalInk = 0;
    std::array<std::int16_t, 4> screenAngles{}; // cyan, magenta, yellow, black; 0.1 degree
};
SeparationSettings& Separation();
// The "Default" column: 30 %, 10 %, 300 %, angles 105, 75, 90 and 45 degrees.
SeparationSettings DefaultSeparation();

// Plate 0 returns the colour; plates 1 (black), 2 (cyan), 3 (magenta), 4 (yellow) a grey.
COLORREF MapColourToPlate(COLORREF colour, int plate, const SeparationSettings& s);
COLORREF MapColourToPlate(COLORREF colour, int plate);

// The limits the dialog clamps to.
constexpr std::int16_t kMaxShare = 1000;
constexpr std::int16_t kMinTotalInk = 2000;
constexpr std::int16_t kMaxTotalInk = 4000;
