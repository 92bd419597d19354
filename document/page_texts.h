// The per-page text of master-page boxes of field kind 107: each ordinary page keeps its own text
// for such a box in a page text record (type 2) whose colour field names the box; a master page
// keeps one for itself. The text of a box is read and set through the text engine's access.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

struct PageTextAccess {
    std::string (*boxText)(const BYTE* box) = nullptr;
    void (*setBoxText)(BYTE* box, const char* text) = nullptr;
};
void SetPageTextAccess(const PageTextAccess& access);

enum class PageTextSide { kAny, kLeft, kRight };

// The current page's text record for a master box, null when it has none.
BYTE* FindPageText(LONG boxId, PageTextSide side);
// Stores the box's current text as the current page's record (made when missing).
void StorePageText(const BYTE* box, PageTextSide side);
// Copies a record's text into the box.
void LoadPageText(BYTE* box, const BYTE* record);
// Loads the text a box of kind 107 shows on the current page (arg as RefreshFields gives it);
// the box keeps its text when neither the page nor the master page has a record. True when
// a text was loaded.
bool LoadPageTextFor(BYTE* box, WORD arg);
// Stores the texts of every kind-107 box the current page shows (its own on a master page,
// those of its master pages and of the partner's on an ordinary page).
void StorePageTexts();
// Removes the page text records whose master box exists nowhere the page can see.
void PurgePageTexts();
