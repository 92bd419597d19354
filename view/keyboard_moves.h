// The keyboard side of the selection: arrow commands move it by one view pixel, Tab cycles
// through the records, and the select-all and deselect commands.
#pragma once

#include "platform/kernel/wintypes.h"

namespace keymove {
constexpr UINT kLeft = 12000;
constexpr UINT kRight = 12001;
constexpr UINT kUp = 12002;
constexpr UINT kDown = 12003;
constexpr UINT kHome = 12004;
constexpr UINT kEnd = 12005;
constexpr UINT kPageUp = 12006;
constexpr UINT kPageDown = 12007;
constexpr UINT kSelectAll = 207;
constexpr UINT kDeselect = 416;
} // namespace keymove

// Moves the marked selection by one view pixel (converted to document units, so the step
// shrinks as the zoom grows). False, changing nothing, under the text and bitmap tools and
// when nothing is selected.
bool NudgeSelection(UINT command);
// The cursor keys with nothing to move scroll the view through its scroll bars: the arrows by
// a line, Page Up and Page Down by a page, Home and End to the top and the bottom. False for
// other commands.
bool ScrollViewByKey(UINT command);
// Tab outside text editing: the select tool becomes current and the next record is selected.
void CycleSelection(HWND view);
// "Alles selektieren" and "Deselektieren" on the current page.
void SelectAllCommand();
void DeselectAllCommand();
