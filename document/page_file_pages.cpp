// Loading single pages from the document file, and the file changes that touch pages without
// saving them: deleting a page and renumbering pages.
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <set>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

using namespace fileformat;

namespace {

DamagedPageReporter damagedPageReporter = nullptr;
PartlyReadPageReporter partlyReadPageReporter = nullptr;

// A plain text file also has a path but no pages to load, delete or renumber one by one, so both
// conditions must hold before the index is read.
bool documentHasFile(const DocumentRecord& d) {
    return d.path[0] != '\0' && (d.docFlags & doc::kDocumentFormat);
}

// The page's text as the text readers take it: the stored bytes and one closing zero.
HGLOBAL readTextRange(int fd, const IndexEntry& e) {
    // With textStart 100 and textEnd 140 the length is 40 and the block 41 bytes; GHND fills it
    // with zeros, which supplies the closing one. An empty text gives 0 just as a failed read
    // does, so the caller compares the two offsets to tell them apart.
    DWORD length = e.textEnd - e.textStart;
    if (length == 0) return 0;
    HGLOBAL block = GlobalAlloc(GHND, length + 1);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    bool ok = p && pread(fd, p, length, e.textStart) == static_cast<ssize_t>(length);
    GlobalUnlock(block);
    if (!ok) FreeBlock(block);
    return block;
}

// Rewrites the current document's file with the pages of `plans` (all copied from the file).
bool rewriteWithPlans(std::vector<PagePlan> plans) {
    const DocumentRecord& d = Doc();
    // The writer expects ascending numbers, and sorting puts equal numbers side by side. Two plans
    // both numbered 3 end the call here, before anything is written.
    std::sort(plans.begin(), plans.end(),
              [](const PagePlan& a, const PagePlan& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < plans.size(); ++i)
        if (plans[i].number == plans[i - 1].number) return false;
    FileWriteRequest request;
    // Guides and packing keep their defaults because all these pages are copied as stored bytes
    // and none is serialised.
    request.oldPath = d.path.data();
    request.targetPath = d.path.data();
    request.documentFormat = true;
    request.pages = std::move(plans);
    return WriteDocumentFile(request, d) == FileWriteResult::Saved;
}

// The number starts as the stored one, but the index entry is kept apart from it. A caller can
// thus change the number while the entry still locates the old bytes.
std::vector<PagePlan> plansOf(const std::vector<IndexEntry>& entries) {
    std::vector<PagePlan> plans;
    for (const IndexEntry& e : entries) {
        PagePlan p;
        p.number = e.page;
        p.fromOldFile = true;
        p.old = e;
        plans.push_back(p);
    }
    return plans;
}

} // namespace

void SetDamagedPageReporter(DamagedPageReporter reporter) {
    damagedPageReporter = reporter;
}

void SetPartlyReadPageReporter(PartlyReadPageReporter reporter) {
    partlyReadPageReporter = reporter;
}

namespace {
// The checked index of an open document file, read once for a series of page loads.
struct KnownIndex {
    bool damaged = false;
    DWORD indexStart = 0;
    std::vector<IndexEntry> entries; // in file order
    bool ascending = true;
};

KnownIndex indexOf(int fd) {
    Trailer t = ReadTrailer(fd);
    KnownIndex known{t.damaged, t.indexStart, {}, true};
    for (BYTE* item = ChainFirst(t.index); item != nullptr; item = ChainNext(item)) {
        known.entries.push_back(ReadEntry(item));
        if (known.entries.size() > 1 && known.entries.back().page < known.entries.end()[-2].page)
            known.ascending = false;
    }
    FreeBlock(t.index);
    return known;
}

// The entry of page `number`: the first one in file order, the search ending at an entry of a
// higher page.
const IndexEntry* entryOf(const KnownIndex& k, LONG number) {
    if (k.ascending) {
        auto at = std::lower_bound(k.entries.begin(), k.entries.end(), number,
                                   [](const IndexEntry& e, LONG n) { return e.page < n; });
        return at != k.entries.end() && at->page == number ? &*at : nullptr;
    }
    for (const IndexEntry& e : k.entries) {
        if (e.page > number) break;
        if (e.page == number) return &e;
    }
    return nullptr;
}

int loadPageWith(int fd, const KnownIndex& k, LONG number, PageRecord& out, HGLOBAL& guides,
                 PageReadReport* report) {
    out = PageRecord{};
    out.number = number;
    int result = k.damaged ? -1 : 0;
    if (const IndexEntry* found = entryOf(k, number)) {
        const IndexEntry e = *found;
        HGLOBAL text = readTextRange(fd, e);
        HGLOBAL section = ReadSection(fd, e.sectionOffset, k.indexStart);
        bool textRead = text != 0 || e.textEnd == e.textStart;
        result =
            textRead && section != 0 && RebuildPage(out, text, section, guides, report) ? 1 : -1;
        FreeBlock(text);
        FreeBlock(section);
    }
    out.pageFlags = 0;
    out.savedScrollX = out.savedScrollY = 0;
    return result;
}
} // namespace

int LoadPageFromFile(const std::string& path, LONG number, PageRecord& out, HGLOBAL& guides,
                     PageReadReport* report) {
    int fd = kernel::openRegularFile(path.c_str());
    if (fd < 0) {
        out = PageRecord{};
        out.number = number;
        return 0;
    }
    const int result = loadPageWith(fd, indexOf(fd), number, out, guides, report);
    close(fd);
    return result;
}

bool LoadPage(LONG number, PageRecord& out) {
    DocumentRecord& d = Doc();
    out = PageRecord{};
    out.number = number;
    if (!documentHasFile(d)) return false;
    std::string path = d.path.data();
    PageReadReport report;
    int result = LoadPageFromFile(path, number, out, d.guides, &report);
    if (result < 0) {
        if (damagedPageReporter) damagedPageReporter(path.c_str(), number);
        out = PageRecord{};
        out.number = number;
        return true; // kept as an empty, unchanged page: its stored bytes stay in the file
    }
    // New objects must never take an id that a stored object already has.
    for (BYTE* r = ChainFirst(out.objects); r != nullptr; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) > Doc().nextObjectId) Doc().nextObjectId = obj::id(r);
    if (result == 1 && !report.complete() && partlyReadPageReporter)
        partlyReadPageReporter(path.c_str(), number, report);
    return result == 1;
}

void InstallPageLoader() {
    SetPageLoader(LoadPage);
}

bool DeletePageFromFile(LONG number) {
    const DocumentRecord& d = Doc();
    if (!documentHasFile(d)) return false;
    std::vector<IndexEntry> entries;
    if (!ReadPageIndex(d.path.data(), entries)) return false;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [number](const IndexEntry& e) { return e.page == number; });
    // A page that was never saved has nothing to remove, which counts as success and spares the
    // rewrite.
    if (found == entries.end()) return true;
    entries.erase(found);
    return rewriteWithPlans(plansOf(entries));
}

// The same page can be reported several times, as the current page, from the cache and from the
// index, so a callback must cope with repeats.
bool ForEachPageRecord(PageRecordCallback callback, void* context) {
    DocumentRecord& d = Doc();
    callback(d.currentPage, context);
    for (BYTE* item = ChainFirst(d.pageCache); item != nullptr; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        // The callback works on an unpacked copy; its changes reach the cache only when it returns
        // true.
        PageRecord cached = unpackPage(item);
        if (callback(cached, context)) packPage(cached, item);
    }
    if (!documentHasFile(d)) return true;
    std::vector<IndexEntry> entries;
    if (!ReadPageIndex(d.path.data(), entries)) return false;
    std::vector<PagePlan> plans = plansOf(entries);
    bool changed = false;
    for (PagePlan& plan : plans) {
        PageRecord stored;
        stored.number = plan.number;
        // Only a new number counts here, as the record holds nothing else from the file. If the
        // callback turns 1, 2, 3 into 1, 3, 4, the file is rewritten once, after the last page has
        // been asked.
        if (callback(stored, context) && stored.number != plan.number) {
            plan.number = stored.number;
            changed = true;
        }
    }
    return !changed || rewriteWithPlans(std::move(plans));
}

namespace {
// Every object releases its own payloads (a text box its whole text state).
void releasePage(PageRecord& page) {
    // The payload handles sit inside the records, so they must be released before the chain that
    // holds them.
    for (BYTE* r = ChainFirst(page.objects); r != nullptr; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(page.objects);
    FreeBlock(page.masterLinks);
}
} // namespace

namespace {
// The input stays open and its index is read once while every page is written.
struct ResaveReading {
    int fd = -1;
    KnownIndex index;
    std::vector<LONG>* unreadable = nullptr;
    std::vector<PartlyReadPage>* partlyRead = nullptr;
    std::set<LONG> seen; // each page is read twice and reported once
};

bool readForResave(LONG number, PageRecord& out, void* context) {
    auto& r = *static_cast<ResaveReading*>(context);
    HGLOBAL guides = 0; // the guide lines were taken before the pages
    PageReadReport report;
    const bool read = loadPageWith(r.fd, r.index, number, out, guides, &report) == 1;
    FreeBlock(guides);
    const bool first = r.seen.insert(number).second;
    if (read) {
        // New objects must never take an id that a stored object already has.
        DocumentRecord& d = Doc();
        for (BYTE* o = ChainFirst(out.objects); o != nullptr; o = ChainNext(o))
            if (obj::isRecord(o) && obj::id(o) > d.nextObjectId) d.nextObjectId = obj::id(o);
        if (first && r.partlyRead && !report.complete()) r.partlyRead->push_back({number, report});
        return true;
    }
    releasePage(out);
    if (first) r.unreadable->push_back(number);
    return false;
}
} // namespace

FileWriteResult ResaveDocumentFile(const std::string& input, const std::string& output,
                                   std::vector<LONG>& unreadable, bool& isDocument,
                                   std::vector<PartlyReadPage>* partlyRead) {
    unreadable.clear();
    if (partlyRead) partlyRead->clear();
    BYTE block[kInfoSize];
    std::vector<IndexEntry> entries;
    isDocument = ReadInfoBlock(input.c_str(), block) && ReadPageIndex(input, entries);
    if (!isDocument) return FileWriteResult::PageFailed;
    DocumentRecord& d = Doc();
    UnpackInfoBlock(block, d);
    d.docFlags |= doc::kDocumentFormat;
    // Every page is written with the guide lines of the last page that stores them, as when
    // the whole document is opened; the pages themselves are read one at a time while the
    // file is written.
    ResaveReading reading;
    reading.fd = kernel::openRegularFile(input.c_str());
    if (reading.fd < 0) return FileWriteResult::PageFailed;
    reading.index = indexOf(reading.fd);
    reading.unreadable = &unreadable;
    reading.partlyRead = partlyRead;
    for (auto e = entries.rbegin(); e != entries.rend() && !d.guides; ++e) {
        PageRecord page;
        loadPageWith(reading.fd, reading.index, e->page, page, d.guides, nullptr);
        releasePage(page);
    }
    FileWriteRequest request;
    request.targetPath = output;
    request.noPacking = (d.fileFlags & doc::kStoreUnpacked) != 0;
    request.guides = d.guides;
    request.readPage = readForResave;
    request.releasePage = releasePage;
    request.readContext = &reading;
    for (const IndexEntry& e : entries) {
        PagePlan plan;
        plan.number = e.page;
        plan.readFirst = true;
        request.pages.push_back(plan);
    }
    FileWriteResult result = WriteDocumentFile(request, d);
    close(reading.fd);
    FreeBlock(d.guides);
    return result;
}
