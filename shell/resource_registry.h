// Long-lived GDI objects, icons and menus that are made once per run are registered here and
// released together at shut-down. The registry is a chain of 3-byte items: the 16-bit handle
// and a kind letter ('I' icon, 'M' menu, anything else a GDI object: 'B' brush, 'P' palette ...).
#pragma once

#include "platform/kernel/wintypes.h"

bool RegisterResource(HANDLE16 handle, char kind);
// Releases every registered handle by its kind and empties the registry.
void ReleaseRegisteredResources();
int RegisteredResourceCount();
