// The pages of the current document: entering and leaving a page (with the facing-pages spread),
// the page history, inserting and deleting pages with renumbering, master-page links and the
// page fields. Ordinary pages count from 1; master pages are -1, -2, ...
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

constexpr int kPageHistoryLength = 16;

// Makes page n current: from the cache, the file or blank. In double-page mode the partner page
// (n + 1, or n for a master page n) is shown beside it: copies of its objects, moved right by
// `partnerOffset` document units and marked as right-hand objects, join the current chain.
void EnterPage(LONG n, LONG partnerOffset);
// Saves the current page into the cache; a spread is split again, the objects right of the split
// going back to the partner page.
void LeavePage(LONG partnerOffset);
// The left edge from which an object of a spread belongs to the right-hand page.
LONG SpreadSplitX();

// The left page that entering n shows: in double-page mode a master page n shows n + 1 on the
// left and n beside it.
LONG LeftPageOf(LONG n);
// Next and previous page from the current one; 0 when there is none (page 1 and master page -1
// have no previous page).
LONG NextPageNumber();
LONG PreviousPageNumber();

// The page history: the number left on every move, at most 16 entries.
void PushPageHistory(LONG number);
// The last entry, removed; false when the history is empty.
bool PopPageHistory(LONG* number);
void ClearPageHistory();
std::vector<LONG> PageHistory();

// True when page n is in the page cache.
bool PageIsCached(LONG n);
// Batch work (exports, printing) releases a page it has written: a cached page that is neither
// current nor changed is freed and leaves the cache (the file still holds it). False when it
// stays.
bool ReleaseCachedPage(LONG n);

// Renumbers the current page, the cached pages and the pages in the file after inserting a page
// before n (inserted) or deleting page n. False when the file could not be rewritten.
bool RenumberPages(LONG n, bool inserted);
// Frees the current page (n): its objects and master links, its cache entry and its place in
// the file. False when the file could not be rewritten.
bool DropCurrentPage();

// Adds or removes master page m in the current page's links; the result says which, or
// kMasterRefused when the current page is not an ordinary page.
enum class MasterLink { kUnchanged, kAdded, kRemoved, kRefused };
MasterLink ToggleMasterLink(LONG m);
bool PageLinksMaster(LONG m);
// The master pages of the document (cache, current page and file), nearest to 0 first.
std::vector<LONG> MasterPageNumbers();

// Sends RefreshFields (or RefreshClock) to the objects of the current page (arg 0), of its
// master pages (arg 1) and of the partner's master pages (arg 2). True when any object answered.
bool RefreshPageFields(bool clockOnly);
