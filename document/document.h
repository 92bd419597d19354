// The current document and page. Exactly one document is current: its record lives in the
// working copy returned by Doc(), and its current page in Doc().currentPage. SelectDocument
// swaps the working copy with the stored block of another view window. Nothing may keep the
// address of a working-copy field, or of a chain item, across a call that may swap or change it.
#pragma once

#include "document/records.h"

DocumentRecord& Doc();
// The view window whose document is in the working copy (0 when none).
HWND CurrentDocumentView();

// Makes the document of a view window current and returns the address of its stored block
// (null when the window has no document record: word 0 is 0xFFFF).
BYTE* SelectDocument(HWND view);
// For any window inside a document frame: selects the document of the frame's view window and
// returns the frame; the window itself when it is not inside a document frame.
HWND DocumentOfWindow(HWND window);
// Releases the stored document record of a view that is being destroyed (word 0 becomes
// 0xFFFF). Pages, caches and payloads must have been freed by the caller.
void ReleaseDocumentRecord(HWND view);

// The frame procedure of document windows, through which DocumentOfWindow recognises a document
// frame; set by the shell when it registers the frame class.
using WindowProcAddress = const void*;
void SetDocumentFrameProc(WindowProcAddress proc);

void MarkChanged();

// The hook through which FindPage loads a page that is not cached from the document file; the
// file format installs it. It returns true and fills the record when the page was found.
using PageLoader = bool (*)(LONG number, PageRecord& out);
void SetPageLoader(PageLoader loader);

// 1: found in the page cache; 2: loaded from the file and appended to the cache; 0: neither, a
// blank record with only `number` set.
int FindPage(LONG number, PageRecord& out);

// The current drawing attributes with which new objects start.
struct DrawingAttributes {
    COLORREF firstColor = 0x000000;
    COLORREF secondColor = 0xFFFFFF;
    BYTE lineWidth = 0; // tenths of a millimetre; 0 is the one-pixel pen
    // The `style` new records start with: the current line kind 0..10 (lines keep it).
    BYTE style = 0;
    // Low nibble fill pattern 0..6, high nibble pen kind 0..2: filled shapes and pies take it
    // into `style` when they are created.
    BYTE fillStyle = 0;
    bool drawingWithRightButton = false;
};
DrawingAttributes& CurrentDrawingAttributes();

// Appends a new object to the current page and sends it the Created message with the payload
// handle. Returns 1 when the record could not be appended (nothing is created), else the
// answer of the Created message.
LONG CreateObject(std::int16_t type, const RECT& bounds, HGLOBAL payload, WORD initialFlags);

// Recomputes the selection counts of the working copy from the current page's chain.
void RecountSelection();

// The content extent of a page record (recomputed when not valid): the union of its objects'
// bounds and those of its master pages. Links to master pages that no longer exist are removed.
RECT PageExtent(PageRecord& page);
