// Text on the clipboard: the selected characters as plain text together with their character
// attributes in the private format "DcoA", and pasting either back into the edited box.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace text {

// The registered id of "DcoA".
UINT TextAttributesFormat();
// Copies the edited box's selection; false when nothing is selected or the clipboard is busy.
bool CopyText();
// Copies, then deletes the selection (nothing is deleted when the copy failed).
bool CutText();
// Pastes the clipboard's text with its attributes when it has them; false when nothing was
// pasted.
bool PasteText();

// The "DcoA" block of [first, end) of the active state: its runs, then the box's first-line
// indent and tab stops. 0 when memory runs out.
HGLOBAL TextAttributesBlock(LONG first, LONG end);
// Clipboard text made fit for insertion: up to the first zero byte, every line end as CR LF.
std::string PastableText(const char* text, DWORD size);

} // namespace text
