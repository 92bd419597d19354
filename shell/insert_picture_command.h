// "Bild einfügen..." (command 216, Ctrl+4): a picture file becomes a bitmap object at the
// insertion point; a file with no picture extension is taken as text, as "Text einfügen..."
// takes it.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace picturecmd {
constexpr unsigned kInsertPicture = 216;
} // namespace picturecmd

// What a chosen file turned into.
enum class PictureImport {
    Placed,  // a new bitmap object
    Text,    // no picture extension: a new text box with the file's text
    Refused, // a picture extension the reader could not read: message 18
    Nothing, // cancelled, unreadable as text (message 12), or the object could not be made
};

// Shows the open dialog of string 700 and imports the chosen file.
void InsertPictureCommand();
// The import of one file into the current page of the current document.
PictureImport InsertPictureFile(const std::string& path);
// A new growing text box holding `text` (ANSI, zero-terminated), as wide as the type area, 32
// pixels inside the visible top left corner of the view; false when it could not be made.
bool InsertTextAsNewBox(HGLOBAL text);
