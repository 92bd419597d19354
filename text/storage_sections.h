// Text boxes in page sections, in shared text blocks and in the clipboard format "DcoA".
#pragma once

#include <string>

#include "text/text_state.h"

namespace text {

// Registers the text-box items with the page-section reader and writer.
void InstallTextStorage();
// The items after a text box's record: pool range, box record, run list (tag 4) or none
// (tag 5), and the path (tag 7). The pool is the section's text, ending with one zero byte.
bool WriteTextBoxItems(const BYTE* record, HGLOBAL& section, HGLOBAL& pool);
// Rebuilds the box's text state from checked items; false when the items are malformed.
bool ReadTextBoxItems(BYTE* record, const BYTE*& item, const BYTE* pool, DWORD poolLength);
// A state for a box of `bounds` (document units) holding the characters with the run list.
HGLOBAL RebuildTextState(const RECT& bounds, const TextBoxRecord& box, const BYTE* chars,
                         LONG length, HGLOBAL runs, std::int16_t angle);

// A block made by ExtractTextBlock: the characters up to the first zero, and the run list
// right after it (checked; 0 when absent or damaged). False without a terminating zero.
bool ReadTextBlock(const BYTE* data, DWORD size, std::string& chars, HGLOBAL& runs);

// "DcoA": the run list of the selection (no box items unless it is the whole text), and the
// checked run list of pasted data for `textLength` characters.
HGLOBAL SelectionFormats(HGLOBAL state);
HGLOBAL PastedFormats(const void* data, DWORD size, LONG textLength);

} // namespace text
