// Reading plain text files for import and for opening them as documents.
#pragma once

#include <cstdio>

#include "platform/kernel/wintypes.h"

// Reads the rest of an open file into a new block holding the cleaned ANSI text, followed by two
// zero bytes (the block has 34 bytes of slack for the inserter). OEM files are converted to ANSI
// first. The text ends at the first Ctrl-Z; every other control byte except tab, LF and CR
// becomes a space; an LF that does not follow a CR becomes CR LF, so files with Unix line ends
// arrive as paragraphs. Returns 0 when the file cannot be read or no memory is left.
HGLOBAL ReadTextFile(std::FILE* file, bool oem);

// The same for a path; 0 when the file cannot be opened.
HGLOBAL ReadTextFileAt(const char* path, bool oem);

namespace textfile {
// Cleans `length` raw bytes into `out` (room for 2 × length bytes) and returns the cleaned length.
// The bytes are taken as ANSI; convert OEM text before.
DWORD CleanText(const BYTE* raw, DWORD length, BYTE* out);
} // namespace textfile
