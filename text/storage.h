// Text states: creating, activating and destroying them, the single way characters change
// (ReplaceSelection), run lists and the style table.
#pragma once

#include "text/text_state.h"

namespace text {

// Makes the state active: the working copy goes back into the block of the state active so
// far and the requested block's image comes in. A 0 handle only saves the active one.
int ActivateText(HGLOBAL state);
HGLOBAL ActiveHandle();

// A state for a box of `box` window pixels and widthTU x heightTU text units, starting with
// the current character format; 0 when memory runs out (nothing is left behind).
HGLOBAL CreateText(HWND window, const RECT& box, LONG widthTU, LONG heightTU);
void DestroyText(HGLOBAL state);
// New geometry; clears the run-around short-cut. A new width or place also clears the cached
// paragraph heights, a new height only what was known about the text fitting into the box.
void ResizeText(HGLOBAL state, const RECT& box, LONG widthTU, LONG heightTU);
// Display scale (zoom value / 3); clears cached heights and the display fonts.
void SetTextScale(HGLOBAL state, WORD scaleX, WORD scaleY);
// Rotation of the box; the fonts of every style are made again for the new angle.
void SetTextAngle(HGLOBAL state, std::int16_t angle);

// Modes of ReplaceSelection
constexpr int kReplaceQuiet = 0; // no redisplay: importers, flow, search
constexpr int kReplaceInteractive = 1;
constexpr int kReplaceReturn = 11; // interactive with automatic indentation

// Replaces the selection by `source` (up to its first zero or Ctrl-Z byte). Without a run list
// every CR is followed by an LF; with one the bytes are taken as they are and get the run
// list's styles. Room is made before anything is deleted, so a failed insertion changes
// nothing. Refusals beep. Always 1.
int ReplaceSelection(HGLOBAL state, const char* source, HGLOBAL runList, int mode);
// Sets the selection (anchor, moving end); a boundary on an LF moves one position on.
void SetSelection(HGLOBAL state, LONG anchor, LONG end);
void GetSelection(HGLOBAL state, LONG* anchor, LONG* end);
LONG TextLength(HGLOBAL state);

// Run list of [first, end) of the active state; with first 0 and end >= length it carries the
// first-line indent and the tab stops too. 0 when memory runs out.
HGLOBAL BuildRunList(LONG first, LONG end);
// Gives [first, end) of the active state the styles of the runs in order.
void ApplyRunList(HGLOBAL runList, LONG first, LONG end);
// A copy of the whole text (zero-terminated) and its full run list.
int ExtractText(HGLOBAL state, HGLOBAL* chars, HGLOBAL* runList);
// One block: the characters, a zero byte, the full run list (and 32 zero bytes of slack).
HGLOBAL ExtractTextBlock(HGLOBAL state, DWORD* length);
// Removes unused styles and renumbers the characters' style indexes.
void CompactStyles(HGLOBAL state);
// Index of the identical style in the active state's table, appended when missing; -1 when
// memory runs out.
int FindOrAddStyle(const CharStyle& style);
CharStyle StyleAt(int index);    // of the active state (a default style for a bad index)
int StyleIndexAt(LONG position); // of the active state, repaired when out of range
int StyleCount();

HGLOBAL GetBoxRecord(HGLOBAL state, TextBoxRecord* box);
HGLOBAL SetBoxRecord(HGLOBAL state, const TextBoxRecord& box);
WORD GetOptions(HGLOBAL state);
void SetOptions(HGLOBAL state, WORD options);
void SetTabs(HGLOBAL state, std::int16_t firstIndent, const WORD tabs[kTabStops]);

// The format new boxes start with.
CharStyle& CurrentCharFormat();
// lfHeight in text units from points, and back (exact halves round toward zero).
int HeightFromPoints(double points);
double PointsFromHeight(int height);

// Number of live text states.
int LiveTextStates();

// Checks a run list taken from a file or the clipboard: a valid chain, runs of 61 bytes with
// counts >= 0 summing to at most `textLength`, then optionally the 2- and 40-byte box items.
// Styles are made safe (face name terminated, heights, spacing, alignment and decoration in
// range). Returns a cleaned copy, 0 when the list is unusable.
HGLOBAL CheckedRunList(const BYTE* data, DWORD size, LONG textLength);
// Makes a style read from outside safe to use.
void SanitiseStyle(CharStyle& style);

} // namespace text
