// Text boxes in the object clipboard format: the items after a box's record (its text with
// the run list, the box record, the path) and rebuilding a pasted box from them, and text
// from other programs pasted as a new box.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

bool WriteTextBoxClipboardItems(const BYTE* record, HGLOBAL& block);
bool ReadTextBoxClipboardItems(BYTE* record, const BYTE* textItem, const BYTE* boxItem,
                               const BYTE* pathItem);
bool PasteTextAsBox(const char* chars, const BYTE* attributes, DWORD attributeBytes, POINT at,
                    LONG width);
// Installs the three with the clipboard of the page view.
void InstallTextBoxClipboard();

} // namespace text
