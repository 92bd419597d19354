// Paragraph layout: the paragraph cursor, paragraphs broken into segments and lines, tabs,
// alignment, line spacing, fonts of the styles and measuring.
#pragma once

#include "text/line_segment.h"
#include "text/text_state.h"

namespace text {

// The measuring context: the 96 dpi screen context, obtained once; its logical units are text
// units.
HDC MeasuringContext();
// Gives the measuring context back when the program ends (the next use obtains it again).
void ReleaseMeasuringContext();

// Moves the paragraph cursor of the active state; 0 past the end (the cursor then stays on
// the last paragraph, and overflowY holds the total text height).
int GoToParagraph(LONG index);
// Lays out the paragraph under the cursor into the segment array.
void LayoutParagraph();
// Cursor to the paragraph containing y (display pixels from the box top); 0 below the text.
int ParagraphAtY(LONG y);
void ParagraphOfPosition(LONG position);
// Modes of TextHeight
constexpr int kHeightAdopt = 1;    // the box height follows the text
constexpr int kHeightToBottom = 2; // stop at the box bottom
LONG TextHeight(HGLOBAL state, int mode);

// Selects the measuring font of the style of the character at `position` and loads its
// metrics into the line state (creating the style's fonts when needed).
void SelectStyleFont(LONG position);
// Width of characters in the selected measuring font, corrected by extentFactor.
int MeasureText(const char* text, int count);
// Restores the font the measuring context had before the paragraph (after layout).
void ReleaseMeasuringFont();
// Display and measuring fonts of a style of the active state, created when missing.
HFONT StyleDisplayFont(int index);
HFONT StyleMeasureFont(int index);
// Deletes the fonts of every style of the active state (after rotation or zoom changes).
void DeleteStyleFonts();

// The segments of the paragraph laid out last (valid until the next layout).
const LineSegment* Segments();
int SegmentCount();
// True when the last layout, after a one-character change, stopped at a line that starts as it
// did before and took over the old segments from there (the paragraph height is unchanged, so
// only the changed lines need repainting).
bool LayoutResumedOldLines();
// The layout of the same paragraph of the same text is done again only after this.
void InvalidateLayoutCache();
// Clears every cached paragraph height of the active state.
void ClearParagraphHeights();

// Free interval of a line of the box for run-around; without obstacles the whole width.
// Sets the line state's x and limits.
int LineLimits(LONG startX, LONG lineHeight);
// Who answers LineLimits when run-around is installed (0 gives the whole width back).
using LineLimitsProvider = int (*)(LONG startX, LONG lineHeight);
void SetLineLimitsProvider(LineLimitsProvider provider);

// Split length of word w of `length` characters of which `fit` fit on the line, 0 for none.
int HyphenateWord(const BYTE* word, int length, int fit);

// The extentFactor of a style's measuring font (128 = 1.0).
WORD ExtentFactorFor(bool trueType, int lfHeight);

// Redisplay after changes (invalidates the box area from the paragraph of the position):
// mode 0 and 1 down to the box bottom, 2 to the paragraph end, 3 only the line of the position.
void RedisplayFrom(LONG position, int mode);

} // namespace text
