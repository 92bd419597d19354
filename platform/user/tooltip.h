// Tooltips: the short name a desktop shows beside the pointer when it rests on a button. The
// classic system had none; here the program's tool windows show the names of their buttons.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

// Shows `text` (ANSI) below the pointer until the pointer leaves `area` (client coordinates of
// the window), another tip is shown, or HideToolTip is called.
void ShowToolTip(HWND hwnd, const RECT& area, const char* text);
void HideToolTip();
// The text of the tip shown now (UTF-8), empty when none is.
std::string VisibleToolTip();
