// Opening a document window: a frame of class "DoC" with its view of class "DC", for a new
// document, a document file, a new text or a text file.
#pragma once

#include "document/records.h"
#include "platform/kernel/wintypes.h"

// Opens a window for `path` (empty or null: a new document) with an opening mode 3000-3016 and
// returns its frame. The file decides the mode in the end (a text file opens as text, an empty
// *.DTP file as a new document). When the file cannot be opened the user is told (string 12),
// the caller's path is cleared (when given) and 0 is returned.
HWND OpenDocumentWindow(char* path, UINT mode);

// The values a new or plain-text document starts with (the part of the record its file's
// information block would otherwise give), and the show command its window opens with
// (`showState` when the mode leaves it open).
int ApplyNewDocumentDefaults(DocumentRecord& values, UINT mode, int showState);

// A stored window position at or beyond the screen's right or bottom edge, or left of or above
// it, becomes undetermined (0x8000).
void KeepPlacementOnScreen(DocumentRecord& values, int screenWidth, int screenHeight);

// The frame style for a document: fixed-size documents have no thick frame and no maximise box.
DWORD DocumentFrameStyle(WORD fileFlags);
