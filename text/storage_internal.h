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
// Keeps the layout of the paragraph holding `position` before a change, so that the lines the
// change altered can be told from those it left alone; after a change of one character
// (`resumable`) the layout also stops where the old lines resume.
void BeginIncrementalEdit(LONG position, LONG removed, LONG inserted, bool resumable);
// Makes the kept layout usable again after the change (any other change forgets it).
void ResumeIncrementalEdit();

// The lines of the changed paragraph that differ from its layout before the change, in text
// units from the paragraph top.
struct ChangedLines {
    LONG top = 0;        // the first line that differs
    LONG x = 0;          // where on that line the difference starts
    LONG lineHeight = 0; // that line's height
    LONG bottom = 0;     // the lines from here down are as they were
    bool heightKept = false;
};
// Compares the paragraph just laid out with the one kept by BeginIncrementalEdit (once; false
// when nothing was kept for it or nothing differs).
bool ChangedLinesOfEdit(ChangedLines& out);
// Repaints what a change at `position` altered on the screen: the changed lines, or everything
// from the first changed line down when lines moved (the paragraph's height changed, from
// `heightBefore`, or paragraph breaks came or went).
void RedisplayEdit(LONG position, WORD heightBefore, bool breaksChanged);
} // namespace text
