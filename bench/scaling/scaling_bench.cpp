// Writes a document that is large in one direction, for the scaling table of
// bench/scaling/compare:
//   bench_scaling pages N FILE     N pages, each with one rectangle
//   bench_scaling objects N FILE   one page with N rectangles in a grid
//   bench_scaling text N FILE [WORDLIST]
//                                  one page with one text box holding N bytes of German prose
//   bench_scaling word N FILE      one page with one text box holding a single word of N letters
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/german_prose.h"
#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_file.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/user/application.h"
#include "shell/open_document.h"
#include "shell/shell_state.h"
#include "text/storage.h"
#include "text/text_box_tool.h"

namespace {

void addRectangle(PageRecord& p, LONG id, const RECT& b) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, obj::kRectangle);
    obj::setBounds(r, b);
    ChainAppend(p.objects, r, obj::kSize);
}

void releasePage(PageRecord& p) {
    for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(p.objects);
    FreeBlock(p.masterLinks);
}

bool write(const std::string& path, std::vector<PageRecord>& pages, LONG nextId) {
    DocumentRecord info;
    ApplyNewDocumentDefaults(info, opencmd::kNewDocument, 0);
    info.docFlags |= doc::kDocumentFormat;
    info.nextObjectId = nextId;
    info.currentPage.number = 1;
    FileWriteRequest r;
    r.targetPath = path;
    for (const PageRecord& p : pages) {
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        r.pages.push_back(plan);
    }
    const bool saved = WriteDocumentFile(r, info) == FileWriteResult::Saved;
    for (PageRecord& p : pages)
        releasePage(p);
    return saved;
}

bool writePages(const std::string& path, LONG n) {
    std::vector<PageRecord> pages;
    for (LONG i = 1; i <= n; ++i) {
        PageRecord p;
        p.number = i;
        addRectangle(p, i, RECT{2000, 2000, 8000, 6000});
        pages.push_back(p);
    }
    return write(path, pages, n + 1);
}

bool writeObjects(const std::string& path, LONG n) {
    PageRecord p;
    p.number = 1;
    for (LONG i = 0; i < n; ++i) {
        const LONG x = 1000 + (i % 200) * 90, y = 1000 + (i / 200) % 300 * 90;
        addRectangle(p, i + 1, RECT{x, y, x + 60, y + 60});
    }
    std::vector<PageRecord> pages{p};
    return write(path, pages, n + 1);
}

bool writeBox(const std::string& path, const std::string& prose) {
    text::InstallTextEngine();
    Doc().zoomX = Doc().zoomY = 300;
    Doc().currentPage.number = 1;
    CurrentTextBoxDefaults().mode = 0; // the box grows with its text
    HGLOBAL block = BlockFromBytes(prose.c_str(), static_cast<DWORD>(prose.size()) + 1);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 18000, 27000}, block, 0);
    FreeBlock(block);
    std::vector<PageRecord> pages{Doc().currentPage};
    Doc().currentPage = PageRecord{};
    return write(path, pages, 2);
}

bool writeText(const std::string& path, LONG bytes, const char* list) {
    const std::vector<std::string> words = bench::readWords(list);
    if (words.empty()) return false;
    return writeBox(path, bench::prose(words, static_cast<std::size_t>(bytes), 64));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_scaling pages|objects|text N FILE [WORDLIST]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const LONG n = std::atol(argv[2]);
    const std::string path = argv[3];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    bool ok = false;
    if (kind == "pages") ok = writePages(path, n);
    if (kind == "objects") ok = writeObjects(path, n);
    if (kind == "word") ok = writeBox(path, std::string(static_cast<std::size_t>(n), 'w'));
    if (kind == "text") ok = writeText(path, n, argc > 4 ? argv[4] : "/usr/share/dict/ngerman");
    if (!ok) std::fprintf(stderr, "bench_scaling: %s was not written\n", path.c_str());
    return ok ? 0 : 1;
}
