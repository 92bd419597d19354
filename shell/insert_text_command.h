// Bringing text files into a document: "Text einfügen..." (215) at the caret of the edited box
// or into a new text box, and "Text einformatieren" (112), which pours a file into columns of
// flow boxes over as many pages as it needs.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace insertcmd {
constexpr UINT kInsertText = 215;
constexpr UINT kFlowIntoColumns = 112;
} // namespace insertcmd

// Tells the user once how many characters of the file at `path` had no ANSI code and became
// '?' (nothing when none did).
void TellReplacedCharacters(DWORD replaced, const std::string& path);

// The open dialog of string 702: the chosen path and whether the "OEM Text" filter was chosen.
// False when cancelled.
bool ChooseTextFile(std::string& path, bool& oem);
// Reads the file as text (message 12 and 0 when it cannot be read); `replaced` receives the
// count of characters the code page lacks.
HGLOBAL ReadChosenTextFile(const std::string& path, bool oem, DWORD& replaced);

// Command 215.
void InsertTextFileCommand();
// Command 112.
void FlowIntoColumnsCommand();
