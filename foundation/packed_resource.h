// Pictures and layouts of the tool windows are kept as packed resources of type "PAC".
#pragma once

#include "platform/kernel/wintypes.h"

// The unpacked data of the "PAC" resource with the given name in a new block (0 when there is
// no such resource; the packed copy itself when it cannot be unpacked).
HGLOBAL LoadPackedResource(HINSTANCE module, const char* name);
