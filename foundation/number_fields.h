// The number fields of a dialog checked before it is accepted: a field holding no whole number,
// or one outside its range, is named in a message, selected, and the dialog stays open.
#pragma once

#include <cstddef>

#include "platform/kernel/wintypes.h"

struct NumberField {
    int id;
    const char* name; // as the dialog labels it, without the colon (ANSI)
    LONG lowest;
    LONG highest;
};

// True when every enabled field of the list holds a whole number within its range. Otherwise
// the first that does not is reported (string 1090 with its name and range), its text is
// selected and it gets the focus; false.
bool CheckNumberFields(HWND dialog, const NumberField* fields, std::size_t count);
// The whole number the text holds (blanks around it allowed); false when it holds none.
bool ParseWholeNumber(const char* text, LONG* value);
