// The page commands of the view: going to pages (1300-1303, 1306), inserting and deleting pages
// (1307, 1308), master pages (1300 and 1305 from the menu choose from a list of master pages),
// and the page modes (120-122).
#pragma once

#include "platform/kernel/wintypes.h"

namespace pagecmd {
constexpr UINT kNoPages = 120;
constexpr UINT kSinglePages = 121;
constexpr UINT kDoublePages = 122;
constexpr UINT kGoTo = 1300; // lParam: the page number; 0 from the menu: choose a master page
constexpr UINT kNext = 1301;
constexpr UINT kPrevious = 1302;
constexpr UINT kBack = 1303;
constexpr UINT kMasterLink = 1305; // lParam: the master page; 0 from the menu: choose one
constexpr UINT kGoToDialog = 1306;
constexpr UINT kInsert = 1307;
constexpr UINT kDelete = 1308;
// The lists of master pages the menu items open post these with the index of the choice.
constexpr UINT kChooseMasterFirst = 13100; // go to master page -(id - first + 1)
constexpr UINT kChooseMasterLast = 13131;
constexpr UINT kLinkMasterFirst = 13140; // link or unlink master page -(id - first + 1)
constexpr UINT kLinkMasterLast = 13171;
} // namespace pagecmd

// True when the command was a page command (and was carried out).
bool HandlePageCommand(HWND view, UINT id, LPARAM lParam);
// Goes to page n with the page history, as the sidebar and the commands do.
void GoToPage(HWND view, LONG n);
// Makes page n current for reading without showing it: no page history, sidebar or redraw
// (a search walking through the pages).
void VisitPageQuietly(LONG n);
// The horizontal offset of the right-hand page of a spread, in document units.
LONG PartnerOffset(LONG leftPage);
