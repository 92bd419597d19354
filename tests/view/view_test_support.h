// The view state of a new document with pages, set up in the working copy without windows.
#pragma once

#include "document/document.h"

inline void UseNewPageDocument(DocumentRecord& d) {
    d = DocumentRecord{};
    d.zoomX = d.zoomY = 300;
    d.pageMode = doc::kSinglePages;
    d.currentPage.number = 1;
    d.pageRect = RECT{0, 0, 21000, 29700};
    d.printRect = RECT{1000, 1000, 20000, 28700};
    d.marginRect = RECT{2500, 2500, 18500, 27200};
    d.bandLimits = {1, 1};
    d.bandCounts = {1, 1};
    d.paperColor = {255, 255, 255};
    d.currentPage.pageFlags = page::kExtentValid; // an empty page
}
