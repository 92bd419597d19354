// What surrounds the type area on a printed sheet: the white mask outside it (without
// separation), crop marks at its corners and the punch mark in the left margin.
#pragma once

#include "platform/kernel/wintypes.h"

struct SurroundSettings {
    bool separation = false;
    bool cropMarks = false;
    bool punchMark = false;
    bool mirroredMargins = false;
    LONG pageNumber = 1;
};

constexpr int kCropMarkLength = 64;

// Draws the surround of one band page; `typeArea` is that band page's type area as it lies on
// the sheet (device pixels, origin at the printable area's top-left corner). Returns the
// rectangle the separation marks go around (grown by a pixel when crop marks were drawn).
RECT DrawPrintSurround(HDC printer, const RECT& typeArea, const SurroundSettings& s);
