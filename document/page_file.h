// Pages in the document file: loading one page when it is visited, and writing the file again
// when pages are saved, deleted or renumbered.
//
// A file is never changed in place. Every write builds the complete new file beside the old one
// (same folder), copying the text and section of every page that is not rewritten byte for byte
// from the old file, then the index, the information block and the tail; the new file is
// flushed to disk and renamed over the old one, and the folder is flushed. Whatever happens
// during a write, the path names either the old or the new document. The layout is the one a
// page-by-page update in place would produce: texts in page order, the bytes between the texts
// and the sections (the separator 0x1A 0x00), sections in page order, index, block, tail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/file_format.h"
#include "document/records.h"

// How a write ended. Everything but Saved leaves the file at the path untouched.
enum class FileWriteResult {
    Saved,
    NoSpace,        // the file system holding the folder is full
    CannotCreate,   // the new file cannot be made in the folder (missing, no permission)
    WriteProtected, // the new file could not be completed or put in place (read-only, I/O error)
    PageFailed,     // a page could not be serialised or packed (out of memory)
    ReadOnlyFile,   // the file to be replaced is marked write-protected (no write permission)
};

// One page of the file to be written: either new contents from a page record, or the page's
// bytes copied from the old file (under `number`, which may differ from the stored number when
// pages are renumbered).
struct PagePlan {
    LONG number = 0;
    bool fromOldFile = false;
    fileformat::IndexEntry old{}; // with fromOldFile
    PageRecord page{};            // otherwise; not owned
    bool readFirst = false;       // instead of `page`: read by the request's reader (see there)
};

struct FileWriteRequest {
    std::string oldPath;    // the document's file until now ("" when none); read, never changed
    std::string targetPath; // where the result goes (may equal oldPath)
    bool documentFormat = true;
    bool noPacking = false;
    bool backup = false;         // keep the replaced target as NAME.BAK
    HGLOBAL guides = 0;          // the document's guide lines, stored with every written page
    std::vector<PagePlan> pages; // ascending page numbers
    // Called before each page is serialised (the status line names the page).
    void (*pageStarted)(LONG number) = nullptr;
    // Plain text: turns the page text into the file's bytes (its character set and line ends);
    // without one the page text is written as it is.
    std::function<std::vector<BYTE>(const std::vector<BYTE>& text)> encodePlainText;
    // Pages planned with readFirst are read by `readPage` and given to `releasePage` right
    // after they are serialised, twice: once for their text and size, once more when their
    // section is written, so that writing every page of a long document holds one page and one
    // section at a time. A page the reader cannot give at first is left out of the file; one it
    // cannot give again (or that comes out different) fails the write.
    bool (*readPage)(LONG number, PageRecord& out, void* context) = nullptr;
    void (*releasePage)(PageRecord& page) = nullptr;
    void* readContext = nullptr;
};

// Writes the file the request describes (document format: every page of `pages`; plain text:
// the page text of the first page alone) and puts it in place of `targetPath`. The information
// block is built from `info`.
FileWriteResult WriteDocumentFile(const FileWriteRequest& request, const DocumentRecord& info);

// The index entries of a document file, in file order (empty when the file has no index or is
// not a document file); false when the file cannot be read or its trailer is damaged.
bool ReadPageIndex(const std::string& path, std::vector<fileformat::IndexEntry>& entries);

// Serialises one page and packs its section for storage: the page text and the section bytes
// preceded by the length word L. False when the page cannot be serialised.
bool WritePage(const PageRecord& page, HGLOBAL guides, bool noPacking, std::vector<BYTE>& text,
               std::vector<BYTE>& section);

// Reads one page of the current document from its file into `out` (a blank record with only
// `number` when the page is not in the file: result false). A page whose stored bytes are
// damaged is reported through the damaged-page hook and comes back empty (result true), so that
// it is not rewritten unless the user changes it; the rest of the document stays usable.
bool LoadPage(LONG number, PageRecord& out);
// Reads one page from an explicit file (the same checks); `guides` is replaced when the page
// stores guide lines. 1: loaded; 0: not in the file; -1: damaged (the record is left empty).
// What could not be taken over from a page that was read goes into `report` (may be null).
int LoadPageFromFile(const std::string& path, LONG number, PageRecord& out, HGLOBAL& guides,
                     PageReadReport* report = nullptr);

// Who hears about a page that cannot be read (the shell shows a message).
using DamagedPageReporter = void (*)(const char* path, LONG number);
void SetDamagedPageReporter(DamagedPageReporter reporter);
// Who hears about a page that was read without some of its objects (once per page).
using PartlyReadPageReporter = void (*)(const char* path, LONG number,
                                        const PageReadReport& report);
void SetPartlyReadPageReporter(PartlyReadPageReporter reporter);

// Installs LoadPage as the loader of FindPage.
void InstallPageLoader();

// Removes a page's text, section and index entry from the current document's file. The numbers
// of the following pages are not changed. False when the file could not be rewritten.
bool DeletePageFromFile(LONG number);

// Calls `callback` for the current page, every cached page and every page of the file's index
// (a record with only `number` set); when a callback reports a change to an index page (a new
// number, for renumbering) the file is rewritten with the new numbers. False when a callback
// gave two pages of the file one number, or the file could not be rewritten.
using PageRecordCallback = bool (*)(PageRecord& page, void* context);
bool ForEachPageRecord(PageRecordCallback callback, void* context);

// Opens `input` as the program opens a document (its information block, then every page of its
// index) and writes it to `output` through the save path with every page written anew. Pages
// that cannot be read are left out and listed in `unreadable`. False in `isDocument` when the
// input has no valid tail (nothing is written then).
// Pages read without some of their contents go into `partlyRead` with what they lost.
struct PartlyReadPage {
    LONG number = 0;
    PageReadReport report;
};
FileWriteResult ResaveDocumentFile(const std::string& input, const std::string& output,
                                   std::vector<LONG>& unreadable, bool& isDocument,
                                   std::vector<PartlyReadPage>* partlyRead = nullptr);

// Tests of crash safety and of failing file systems observe every step of a file write
// ("created", "texts", each "section", "trailer", "flushed", "backup", "rename", "renamed"):
// the observer may end the process at any of them, or return an errno value that the step then
// fails with (0 lets it go on; the steps after the rename cannot fail any more).
using FileWriteObserver = int (*)(const char* step);
void SetFileWriteObserver(FileWriteObserver observer);
