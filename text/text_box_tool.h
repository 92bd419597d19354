// The text engine as the page objects see it: text boxes made with the text-box tool or by
// opening plain text, painting their text in the view, and the path of a path text.
#pragma once

#include "platform/kernel/wintypes.h"
#include "text/text_file.h"

namespace text {

// Installs the engine's services for text-box records and the text payload of page sections.
void InstallTextEngine();
// Releases what the engine keeps for the program's life (the measuring context, the show-all
// symbols, the character positions) when the program ends.
void ShutDownTextEngine();

// The page-size box of a new plain-text document: locked, with frame handles.
bool CreatePageTextBox(const RECT& bounds);
// Opens a plain-text file into the page-size box of its document (read as ReadTextFile reads
// it, from OEM when `oem`); the document keeps the file's form for saving, and `info` (when not
// null) receives what reading found. False when the file cannot be read.
bool ReadTextIntoPageBox(const char* path, bool oem = false, textfile::TextFileInfo* info = nullptr);

// Size of the box of an opened text file, document units.
constexpr LONG kPageTextWidth = 32000;
constexpr LONG kPageTextHeight = 30000;
constexpr BYTE kPageTextFlags = 0x60; // locked, frame handles

// Inserts the text of a block (characters up to a zero byte, then optionally a run list) into
// the state without redisplay.
void InsertTextBlock(HGLOBAL state, HGLOBAL block);

} // namespace text
