// The readers of vector picture files: Windows metafiles (plain and placeable), Windows
// clipboard files (their metafile picture) and Computer Graphics Metafiles (clear text and
// binary), each turned into a metafile block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/kernel/wintypes.h"

// The metafile of the file at `path`, the reader chosen by the extension (CGM, CLP; anything
// else is read as WMF or APM); 0 when the file holds no picture the readers can take.
HMETAFILE ReadMetafileFile(const char* path);

// The metafile picture of a clipboard file's bytes; 0 when it has none or it is damaged.
HMETAFILE ReadClipboardFile(const std::vector<BYTE>& file);

// Interprets a CGM (clear text when it starts with "BEGMF" in any case, else binary) into
// records of `out`. The VDC extent's four values go to `extent` (x1, y1, x2, y2) when the file
// gives one. True when the file ended with an end element.
struct CgmExtent {
    bool given = false;
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool PlayCgm(const std::vector<BYTE>& file, metafile::Writer& out, CgmExtent* extent);
// The whole CGM as a metafile (even when the interpretation stopped part-way); 0 only when the
// metafile could not be made.
HMETAFILE ReadCgmFile(const std::vector<BYTE>& file);
