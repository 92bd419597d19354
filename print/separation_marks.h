// The marks on a separated sheet: registration marks, the grey wedge, the colour patches, the
// information line and the plate names, placed around the type area in document units.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

struct SeparationMarkText {
    std::string documentName; // the title, or the path without one
    LONG pageNumber = 1;
    int plate = 1;
};

// `around` is the rectangle DrawPrintSurround returned (device pixels); the current document's
// view must be set for the band page being printed, so that device pixels and document units
// convert as they do for the objects.
void DrawSeparationMarks(HDC printer, const RECT& around, const SeparationMarkText& text);

// The grey of wedge square k (0..11): black next to the centre, white at the far end.
BYTE WedgeGrey(int k);
