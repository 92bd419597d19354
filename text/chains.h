// Flow chains of text boxes: finding linked boxes on this and the neighbouring pages, text that
// overflows a box flowing on into the next one (and back when room becomes free), cutting the
// overflow, linking and unlinking boxes, and moving the editing from box to box.
//
// Links name boxes by their object id. Every walk along a chain keeps the ids it has visited:
// a link back into the part already walked (a box linked to itself, or a cycle read from a
// file) is cleared and ends the walk, so no chain can make flowing loop.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

// Posted to the view window with the text-state handle by every change that may alter the
// height of the text.
constexpr UINT kFlowMessage = 1326;

// How many pages beyond the current one a linked box is looked for.
constexpr LONG kLinkSearchPages = 3;

// A growing box always takes the height of a text taller than this (document units, 300 mm).
constexpr LONG kGrowLimit = 30000;

// A box found through a link: its record (valid until that page's chain changes) and its page.
struct LinkedBox {
    BYTE* record = nullptr;
    LONG page = 0;
};

// The box with object id `id`: on page `fromPage` first, then on up to three following
// (forward) or preceding pages, never crossing page 0, so ordinary and master pages are never
// mixed. Pages that are not cached are loaded into the cache, the current page stays.
bool FindLinkedBox(LONG id, bool forward, LONG fromPage, LinkedBox& out);
// The text box on the current page whose text state is `state`.
BYTE* BoxOfState(HGLOBAL state);

// Removes the text from the first line whose bottom lies below `height` (text units) to the
// end. `height` receives the height of the text that remains; `chars` (zero-terminated) and
// `runs` receive the removed text and its run list when they are not null. When the removed
// text began right after a paragraph break, that break is taken out too and the box's
// cutAtBreak becomes 13. False when the whole text lies above `height` (nothing changes).
bool CutOverflow(HGLOBAL state, LONG* height, HGLOBAL* chars, HGLOBAL* runs);

// Settles a box after a change of its text: a box of a chain gives what does not fit to the
// next box and takes text back when room is free, walking on along the chain; the last box
// handled takes its height (growing and following boxes) or its overflow mark (fixed boxes).
// `page` is the page that holds the record.
void FlowOverflow(BYTE* record, LONG page);
// How many boxes the last flow pass laid out (the box it began with included).
int LastFlowPassBoxes();
// Repaints what a box on the current page uncovers or covers when its height changes from
// `old` to `now` (its bounds in document units): the strip between the two bottoms, widened to
// the frame, from the top of the first line of text that did not fit into the old height. The
// text above it is the business of whoever changed it.
void InvalidateHeightChange(HGLOBAL state, const RECT& old, const RECT& now);
// The view's answer to kFlowMessage: the box of `state` on the current page flows. A state that
// belongs to no box of the current page any more is ignored.
void HandleFlowMessage(HGLOBAL state);

// Makes box `targetId` follow box `sourceId` (the source looked for backwards, the target
// forwards from the current page) and flows the source's overflow into it. A target that
// begins a chain of its own brings that chain along. Refused (false) when either is not a text
// box, they are the same box, the target already belongs to the source's chain, already follows
// a box, or has followers while the source has one too.
bool LinkBoxes(LONG sourceId, LONG targetId);
// Takes the box out of its chain on both sides; the two remaining parts are not joined.
void UnlinkBox(BYTE* record);
// A chained box is being deleted: its neighbours are joined and its text goes to the end of
// the previous box (or the start of the next one), so it is never lost.
void RemoveFromChain(BYTE* record);
// "Rest Abschneiden": the text that does not fit into the box is discarded; then it flows.
void CutRest(BYTE* record);

// Reasons of FollowChain
constexpr int kFollowOther = 0;
constexpr int kFollowBackspace = 8;
constexpr int kFollowCaretKey = 55;
constexpr int kFollowDelete = 204;
// Moves the editing into the next (forward) or previous box of the chain: its page becomes
// current, the caret goes to its start (forward) or end (backward). A caret key does not enter
// an empty next box. Backspace joins the two boxes' paragraphs again. The new box's state, or 0
// when there is no box to go to (a link that leads nowhere is cleared).
HGLOBAL FollowChain(HGLOBAL state, bool forward, int reason);
// An empty box of a chain has no text of its own to edit: the editing goes to the end of the
// nearest box before it that holds text (its page becomes current). That box's state, or 0
// when the box holds text or no box before it does.
HGLOBAL EditEndOfTextBefore(HGLOBAL state);

// How the editing moves to a box on another page (the shell shows that page as the user's page
// commands do). Without one the page is left and entered directly.
using PageSwitcher = void (*)(LONG page);
void SetPageSwitcher(PageSwitcher switcher);
// Marks a page (the current one or one in the page cache) and the document as changed.
void MarkPageChanged(LONG page);

} // namespace text
