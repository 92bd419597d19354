// Loading single pages from the document file, and the file changes that touch pages without
// saving them: deleting a page and renumbering pages.
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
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

bool documentHasFile(const DocumentRecord& d) {
    return d.path[0] != '\0' && (d.docFlags & doc::kDocumentFormat);
}

// The page's text as the text readers take it: the stored bytes and one closing zero.
HGLOBAL readTextRange(int fd, const IndexEntry& e) {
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
    std::sort(plans.begin(), plans.end(),
              [](const PagePlan& a, const PagePlan& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < plans.size(); ++i)
        if (plans[i].number == plans[i - 1].number) return false;
    FileWriteRequest request;
    request.oldPath = d.path.data();
    request.targetPath = d.path.data();
    request.documentFormat = true;
    request.pages = std::move(plans);
    return WriteDocumentFile(request, d) == FileWriteResult::Saved;
}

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

int LoadPageFromFile(const std::string& path, LONG number, PageRecord& out, HGLOBAL& guides,
                     PageReadReport* report) {
    out = PageRecord{};
    out.number = number;
    int fd = kernel::openRegularFile(path.c_str());
    if (fd < 0) return 0;
    Trailer t = ReadTrailer(fd);
    int result = t.damaged ? -1 : 0;
    for (BYTE* item = ChainFirst(t.index); item != nullptr; item = ChainNext(item)) {
        IndexEntry e = ReadEntry(item);
        if (e.page > number) break;
        if (e.page != number) continue;
        HGLOBAL text = readTextRange(fd, e);
        HGLOBAL section = ReadSection(fd, e.sectionOffset, t.indexStart);
        bool textRead = text != 0 || e.textEnd == e.textStart;
        result =
            textRead && section != 0 && RebuildPage(out, text, section, guides, report) ? 1 : -1;
        FreeBlock(text);
        FreeBlock(section);
        break;
    }
    FreeBlock(t.index);
    close(fd);
    out.pageFlags = 0;
    out.savedScrollX = out.savedScrollY = 0;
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
    if (found == entries.end()) return true;
    entries.erase(found);
    return rewriteWithPlans(plansOf(entries));
}

bool ForEachPageRecord(PageRecordCallback callback, void* context) {
    DocumentRecord& d = Doc();
    callback(d.currentPage, context);
    for (BYTE* item = ChainFirst(d.pageCache); item != nullptr; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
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
    for (BYTE* r = ChainFirst(page.objects); r != nullptr; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(page.objects);
    FreeBlock(page.masterLinks);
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
    std::vector<PageRecord> pages;
    for (const IndexEntry& e : entries) {
        PageRecord page;
        PageReadReport report;
        if (LoadPageFromFile(input, e.page, page, d.guides, &report) == 1) {
            for (BYTE* r = ChainFirst(page.objects); r != nullptr; r = ChainNext(r))
                if (obj::isRecord(r) && obj::id(r) > d.nextObjectId) d.nextObjectId = obj::id(r);
            pages.push_back(page);
            if (partlyRead && !report.complete()) partlyRead->push_back({e.page, report});
        } else {
            unreadable.push_back(e.page);
        }
    }
    FileWriteRequest request;
    request.targetPath = output;
    request.noPacking = (d.fileFlags & doc::kStoreUnpacked) != 0;
    request.guides = d.guides;
    for (const PageRecord& p : pages) {
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        request.pages.push_back(plan);
    }
    FileWriteResult result = WriteDocumentFile(request, d);
    for (PageRecord& p : pages)
        releasePage(p);
    FreeBlock(d.guides);
    return result;
}
