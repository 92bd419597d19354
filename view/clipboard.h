// Records on the clipboard: the private format "DcoO" (the marked records of a page with their
// payloads, in one chain block), cut, copy and paste, and pictures and text from other programs.
// The same block serves duplicating records and dragging them into another document window.
#pragma once

#include "platform/kernel/wintypes.h"

namespace clipcmd {
constexpr UINT kCut = 201;
constexpr UINT kCopy = 202;
constexpr UINT kPaste = 203;
} // namespace clipcmd

constexpr const char* kObjectFormatName = "DcoO";
constexpr const char* kTextAttributeFormatName = "DcoA";
UINT ObjectClipboardFormat();        // the registered id of "DcoO"
UINT TextAttributeClipboardFormat(); // of "DcoA"

// The marked records of the chain (run MarkSelection first) with their payloads, in chain
// order, as a "DcoO" chain block; 0 when nothing is marked or memory runs out.
HGLOBAL CopyRecordsToBlock(HGLOBAL chain);
// Gives every record of the block the next id of the current document, keeping the group links
// inside the block consistent. Groups are walked once each, so group cycles in outside data end
// the walk; a member whose group is not in the block is no longer a member. False when the
// block is not a well-formed "DcoO" chain (it is left unchanged then).
bool RenumberBlock(HGLOBAL block);
// Clears the marks, renumbers the block and appends its records with rebuilt payloads to the
// current page, moved by (dx, dy) window pixels. The block is changed but stays the caller's.
// False, adding nothing, when the block is not well formed.
bool PasteBlock(HGLOBAL block, LONG dx, LONG dy);

// Dropping the marked records of the current document into the document of `targetView`,
// moved by (dx, dy) window pixels: they are pasted there first and deleted here only when the
// paste succeeded. The target becomes the current document with the select tool. False when
// nothing was carried over (the source is unchanged then).
bool DragMarkedToDocument(HWND targetView, LONG dx, LONG dy);

// The commands 201, 202 and 203 on records. Cut deletes only after the copy reached the
// clipboard. Paste takes, in order, "DcoO", a device-independent bitmap and text; the
// clipboard's own data is copied before anything in it is changed.
bool CopyCommand();
bool CutCommand();
bool PasteCommand();
// Whether 203 finds something to paste.
bool ClipboardHasPasteData();

// Text boxes carry their text, run list, box record and path through the text engine, which
// installs these. Without them a text box travels as an empty box.
struct TextBoxClipboardHooks {
    // Appends the box's items (text item, the 19-byte box record, the path block when the box
    // is on a path) after its record item in `block`.
    bool (*write)(const BYTE* record, HGLOBAL& block) = nullptr;
    // Rebuilds the payload of a pasted record (dataHandle, extraHandle) from its items: the
    // text item, the box record and the path item (null when absent).
    bool (*read)(BYTE* record, const BYTE* textItem, const BYTE* boxItem,
                 const BYTE* pathItem) = nullptr;
    // A text box made at `at` (document units) as wide as `width` holding the ANSI text with
    // the attributes of a "DcoA" block (may be 0); false when none could be made.
    bool (*pasteText)(const char* text, const BYTE* attributes, DWORD attributeBytes, POINT at,
                      LONG width) = nullptr;
};
void SetTextBoxClipboardHooks(const TextBoxClipboardHooks& hooks);

// The length of the box record item that follows a text box's text item.
constexpr LONG kBoxRecordItemBytes = 19;
constexpr WORD kBoxOnPathOption = 0x0004;
