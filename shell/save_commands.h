// Saving documents: "&Sichern" (102), "Sichern &als..." (103) and the save of the close
// question, with the messages the user sees when a save fails.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace savecmd {
constexpr UINT kSave = 102;
constexpr UINT kSaveAs = 103;
} // namespace savecmd

// Saves the current document into `target`: the pages changed since the last save (every page
// when the file is new) are written, the others copied from the document's file. 0: saved;
// 1: failed, nothing said yet (the file system is full); 2: failed and already reported when
// `report` is set.
int SaveDocument(const std::string& target, bool report);

// Commands 102 and 103 of the view: `askName` shows the save dialog. 1 when the document was
// saved, 0 when not (cancelled or failed, with the reason shown).
int SaveCommand(HWND view, bool askName);

// Puts the current page into the page cache (shared handles: the cache record and the working
// copy name the same chains) and makes the stored current page current again.
void StoreCurrentPageInCache();
void EnterStoredCurrentPage();
