// The title of a document frame: the document's own title when it has one, else its path in a
// short display form, else "Quillset - (Ohne Namen)" with the document's unnamed number.
#pragma once

#include <string>

// The display form of a path (ANSI): with three or more slashes, everything between the first
// and the second-to-last slash becomes "..". The case of the path is kept.
std::string ShortenPathForTitle(const std::string& ansiPath);

// The title of the current document; an unnamed document takes the next unnamed number the
// first time and keeps it (stored behind the terminating zero of its empty path).
std::string BuildDocumentTitle();
// Builds the title of the current document and shows it on its frame.
void SetDocumentTitle();

// The unnamed number of the current document (0 when it has none yet).
int UnnamedNumber();
