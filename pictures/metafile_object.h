// Metafile objects (type 3): an object record whose payload is a metafile block, played scaled
// into the object's bounds. This is their object handler and the placing of new ones.
#pragma once

#include "platform/gdi/metafile.h"
#include "platform/kernel/wintypes.h"

LONG MetafileObjectMessage(BYTE* record, WORD message, WORD arg, void* data);
// Registers the handler of type 3.
void RegisterMetafileObjects();

// The side of a new metafile object in document units, before its height follows the
// metafile's aspect ratio.
constexpr LONG kNewMetafileSide = 5000;
// Creates a metafile object at `insertion` that owns `mf`; the new object's id, or 0 (the
// metafile then freed) when no object could be made.
LONG PlaceMetafile(HMETAFILE mf, POINT insertion);
