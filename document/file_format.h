// The byte layer of the document file: the 13-byte tail, the page index, the 156-byte
// information block and the page section chains. Everything read from a file is checked before
// use; a damaged trailer, index or section is refused and nothing is read past the file.
#pragma once

#include <vector>

#include "document/records.h"

namespace fileformat {
constexpr DWORD kTailSize = 13;
constexpr DWORD kInfoSize = 156;
constexpr DWORD kTrailerSize = kInfoSize + kTailSize; // 169
constexpr DWORD kEntrySize = 16;
constexpr DWORD kMinIndexDistance = kTrailerSize + 10; // an empty index chain
constexpr char kMagic[5] = {'k', 'Q', 'd', '7', 0};

// Section chain tags.
constexpr WORD kTagMasterLinks = 1;
constexpr WORD kTagRecord = 3;
constexpr WORD kTagPayload = 4;
constexpr WORD kTagNoFormat = 5;
constexpr WORD kTagSecondPicture = 6;
constexpr WORD kTagPath = 7;
constexpr WORD kTagGuides = 10;

struct IndexEntry {
    LONG page = 0;
    DWORD textStart = 0;
    DWORD textEnd = 0;
    DWORD sectionOffset = 0; // of the length word L
};
IndexEntry ReadEntry(const BYTE* item);
void WriteEntry(const IndexEntry& e, BYTE* item);
} // namespace fileformat

// Result of reading the end of a file. `index` is 0 when the file has no index (or is damaged).
struct Trailer {
    bool damaged = false; // a tail is present but something in it or the index is inconsistent
    bool validTail = false;
    HGLOBAL index = 0;    // the page index chain, owned by the caller
    DWORD indexStart = 0; // file offset of the index (file size - distance)
};

// Reads and checks tail and index of an open file (descriptor). Offsets in the index are
// shifted by the growth when bytes were added in front of the sections since the last write.
Trailer ReadTrailer(int fd);
// Writes index, information block (from `d`) and tail, then truncates the file there. The
// position is the start of the old index when the file had a valid tail, else the end of the
// file; an empty index puts block and tail at offset 0.
bool WriteTrailer(int fd, HGLOBAL index, bool fileHadNoTail, const DocumentRecord& d);

// The 156-byte information block.
void PackInfoBlock(const DocumentRecord& d, BYTE* out);
void UnpackInfoBlock(const BYTE* in, DocumentRecord& d);

enum class InfoMode { Full, ViewStateOnly };
// Reads the stored block of the file at `path`; false when the file has no valid tail.
bool ReadInfoBlock(const char* path, BYTE* out);
// Updates the block in place. Full: writes the current block (a file of 168 bytes or less gets
// a fresh block and tail at offset 0). ViewStateOnly: keeps the stored block and takes over the
// window rectangle, clears the edited text box, and takes the page number, zoom and scroll
// position when the current page has objects.
bool WriteInfoBlock(int fd, InfoMode mode, const DocumentRecord& d);

// Per-type hooks for objects whose stored form is more than the record and one payload (text
// boxes, OLE objects, bitmaps with a second block). A writer appends the object's items after
// the tag-3 record and may append to the page text (a block holding the texts followed by one
// zero byte; the zero is not stored); false leaves the object out of the file.
// A reader consumes the items that follow the record (advancing `item`); false refuses the page.
using ObjectWriter = bool (*)(const BYTE* record, HGLOBAL& section, HGLOBAL& pageText);
using ObjectReader = bool (*)(BYTE* record, const BYTE*& item, const BYTE* pageText,
                              DWORD pageTextLength);
void SetObjectFormat(std::int16_t type, ObjectWriter writer, ObjectReader reader);

// Builds the page text and the section chain of a page. `guides` is the document's guide block.
bool SerialisePage(const PageRecord& p, HGLOBAL guides, HGLOBAL& pageText, HGLOBAL& section);
// What a page rebuilt from a section could not take over. An object whose payload breaks the
// payload rules is left out with it; master links or guide lines whose items are not 4 or 8
// bytes long are left out; an object that was read only in part (a text range outside the
// page text, a run list that does not fit) is named as well.
struct PageReadReport {
    std::vector<LONG> droppedObjects;    // ids
    std::vector<LONG> partlyReadObjects; // ids
    bool droppedLinks = false;
    bool droppedGuides = false;
    bool complete() const;
};
// Frees the page's objects and links and rebuilds them from the two blocks; `guides` is replaced
// when the section holds sound guide lines. A section whose structure is broken leaves the page
// empty (false); what was left out of a page read otherwise goes into `report`.
bool RebuildPage(PageRecord& p, HGLOBAL pageText, HGLOBAL section, HGLOBAL& guides,
                 PageReadReport* report = nullptr);
// Called by object readers during RebuildPage when they had to leave part of an object out.
void NoteObjectPartlyRead(const BYTE* record);
// Frees a page's object chain with all payloads, and its master links.
void FreePageContents(PageRecord& p);

// Packs a section for storage unless `noPacking`; returns L: -(packed length) with `section`
// replaced by the packed block, or +(block size) with `section` unchanged.
LONG PackSection(HGLOBAL& section, bool noPacking);
// Reads the section whose length word is at `offset` (abs(L) bytes after it, unpacked when
// L < 0), checking it lies before `limit`. Returns 0 when damaged.
HGLOBAL ReadSection(int fd, DWORD offset, DWORD limit);
