// Helpers shared by the storage and layout files of the text engine (not for other subsystems).
#pragma once

#include "text/text_state.h"

namespace text {

// Refreshes the locked addresses of the active state's buffers (after activation or resizing).
void LockTextBuffers();
// Deletes the fonts of every style and frees the table (styleMax -1).
void DropStyleTable();
// Clears the cached height of the paragraph ending at the first CR at or after `position`.
void ClearParagraphHeightAt(LONG position);
// The segment array is shared by all states; it is freed with the last state.
void ReserveSegments();
void FreeSegments();
// A box record field change that layout cares about.
void ForgetLayout();

} // namespace text

namespace text {
// Metrics of the style selected by SelectStyleFont (text units).
int SelectedFontAscent();
int SelectedFontCell();
// Keeps the layout of the paragraph holding `position` before a change of one character, so
// that the layout after it stops where the old lines resume.
void BeginIncrementalEdit(LONG position, LONG removed, LONG inserted);
// Makes the kept layout usable again after the change (any other change forgets it).
void ResumeIncrementalEdit();
} // namespace text
