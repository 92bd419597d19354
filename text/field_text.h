// Field boxes take the text of their field for the page shown: page numbers, times, dates.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {
// Replaces a field box's text by its field's text (arg as RefreshFields gives it); starts the
// field clock for times. 1 when the text changed, 0 when it was already right.
LONG RefreshFieldText(BYTE* record, WORD arg);
// Gives the pages' own texts of master boxes access to the boxes' text.
void InstallFieldText();
} // namespace text
