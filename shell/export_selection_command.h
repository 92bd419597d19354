// Command 415: the selection written to a file of its own kind: selected text (or a selected
// text box's whole text) as a text file, a selected bitmap as a BMP file, a selected metafile
// picture as a WMF file.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace exportcmd {
constexpr UINT kExportSelection = 415;
} // namespace exportcmd

enum class ExportKind { Nothing, Text, Bitmap, Metafile };

// What the command would export now.
ExportKind SelectionExportKind();
// Asks for the name with the save dialog of the kind and writes the file (message 13 when it
// cannot be created or written). Does nothing without something to export.
void ExportSelectionCommand();
// The writing alone, for a name already chosen: true when the file was written.
bool ExportSelectionTo(ExportKind kind, const std::string& path);
