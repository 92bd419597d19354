// "Metafile einfügen..." (command 113, Ctrl+3): a WMF, APM, CLP or CGM file becomes a metafile
// object at the insertion point.
#pragma once

#include <string>

namespace picturecmd {
constexpr unsigned kInsertMetafile = 113;
} // namespace picturecmd

// Shows the open dialog of string 703 and imports the chosen file.
void InsertMetafileCommand();
// The import of one file into the current page; false when nothing was placed (message 18
// shown for a file the readers could not take).
bool InsertMetafileFile(const std::string& path);
