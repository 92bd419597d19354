// Bringing back the pages of a document file whose tail or index is lost or damaged (a file cut
// off in the middle, a tail overwritten). The page sections follow the text area and its
// separator 0x1A 0x00 one after the other, each a length word L and a chain the reader checks,
// so they can be found without the index. A page's text length is the largest end of its text
// boxes' ranges, so the texts of the pages before the first lost section are found from the
// start of the file, and those after the last lost section from the separator backwards. Page
// numbers are not stored in the sections: the pages found are numbered 1, 2, ... in file order.
#pragma once

#include <string>
#include <vector>

#include "document/file_format.h"
#include "document/page_file.h"
#include "document/records.h"

struct RecoveredPages {
    std::vector<PageRecord> pages; // numbered from 1; owned by the caller (FreeRecoveredPages)
    HGLOBAL guides = 0;            // the guide lines of the last page that had them
    bool sectionsLost = false;     // damaged bytes were passed over between sections
    bool textsLost = false;        // a page's texts could not be placed
};

// Reads what can be read from the file's bytes; no pages when nothing is intact (or the file
// has no separator followed by a sound section, as random bytes have not).
RecoveredPages RecoverPages(const std::vector<BYTE>& file);
// The same for a file (at most 256 MiB are looked at); false when it cannot be read.
bool RecoverPagesFromFile(const std::string& path, RecoveredPages& out);
void FreeRecoveredPages(RecoveredPages& r);
// Writes the recovered pages as a new document file at `target` with the information block of
// `info` (its next object id raised above every object's id).
FileWriteResult WriteRecoveredDocument(const RecoveredPages& r, const std::string& target,
                                       DocumentRecord info);
