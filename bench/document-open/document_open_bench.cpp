// Opening a large document against a one-page one, and saving one changed page against
// copying the file with cp.
//   bench_document_open [PAGES] [RUNS] [FOLDER]
// The large document has PAGES pages (default 500), each with a 24-bit picture of about
// 100 KB, a text record of about 2 KB and two shapes: about 50 MB. Opening is what the program
// does for a document window: the information block, then the stored current page (page 250),
// rendered at 100 %. Saving rewrites that page after a change and keeps the others' bytes.
// Medians of RUNS runs (default 15) are printed with their ratios.
//   bench_document_open --write PAGES FILE
// only writes such a document (bench/batch-memory uses it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/application.h"
#include "shell/open_document.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/subsystem_calls.h"
#include "view/page_export.h"

extern char** environ;

namespace {

constexpr LONG kShownPage = 250;

HGLOBAL blockOf(const std::vector<BYTE>& bytesIn) {
    HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(bytesIn.size()));
    std::memcpy(GlobalLock(h), bytesIn.data(), bytesIn.size());
    GlobalUnlock(h);
    return h;
}

// A bottom-up 24-bit picture of photographic noise (it does not pack).
std::vector<BYTE> picture(std::mt19937& random) {
    const int width = 190, height = 180, row = (width * 3 + 3) & ~3;
    std::vector<BYTE> dib(40 + static_cast<std::size_t>(row) * height);
    bytes::putU32(dib.data(), 40);
    bytes::putI32(dib.data() + 4, width);
    bytes::putI32(dib.data() + 8, height);
    bytes::putU16(dib.data() + 12, 1);
    bytes::putU16(dib.data() + 14, 24);
    for (std::size_t i = 40; i < dib.size(); ++i)
        dib[i] = static_cast<BYTE>(random());
    return dib;
}

std::vector<BYTE> text(LONG page) {
    std::string t;
    while (t.size() < 2000)
        t += "Seite " + std::to_string(page) + ": Ein Absatz mit gewöhnlichem deutschem Text. ";
    std::vector<BYTE> out(t.begin(), t.end());
    out.push_back(0);
    return out;
}

void addRecord(PageRecord& p, std::int16_t type, LONG id, const RECT& b, HGLOBAL payload) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, b);
    obj::setDataHandle(r, payload);
    ChainAppend(p.objects, r, obj::kSize);
}

PageRecord samplePage(LONG number, std::mt19937& random) {
    PageRecord p;
    p.number = number;
    LONG id = number * 10;
    addRecord(p, obj::kBitmap, id + 1, RECT{2500, 2500, 12000, 11500}, blockOf(picture(random)));
    addRecord(p, obj::kPageText, id + 2, RECT{2500, 12000, 18500, 20000}, blockOf(text(number)));
    addRecord(p, obj::kRectangle, id + 3, RECT{2500, 21000, 18500, 27000}, 0);
    addRecord(p, obj::kEllipse, id + 4, RECT{13000, 2500, 18500, 8000}, 0);
    return p;
}

void releasePage(PageRecord& p) {
    for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(p.objects);
    FreeBlock(p.masterLinks);
}

void writeDocument(const std::string& path, LONG pages) {
    std::mt19937 random(11);
    DocumentRecord info;
    ApplyNewDocumentDefaults(info, opencmd::kNewDocument, 0);
    info.docFlags |= doc::kDocumentFormat;
    info.nextObjectId = pages * 10 + 9;
    info.currentPage.number = std::min(kShownPage, pages);
    FileWriteRequest r;
    r.targetPath = path;
    std::vector<PageRecord> records;
    for (LONG n = 1; n <= pages; ++n)
        records.push_back(samplePage(n, random));
    for (const PageRecord& p : records) {
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        r.pages.push_back(plan);
    }
    if (WriteDocumentFile(r, info) != FileWriteResult::Saved) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    for (PageRecord& p : records)
        releasePage(p);
}

// Forgets the current document: its cached pages and its current page.
void closeDocument() {
    DocumentRecord& d = Doc();
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        PageRecord cached = unpackPage(item);
        if (cached.objects == d.currentPage.objects) d.currentPage = PageRecord{};
        releasePage(cached);
    }
    FreeBlock(d.pageCache);
    releasePage(d.currentPage);
    FreeBlock(d.guides);
    d = DocumentRecord{};
}

// Opens the document as a window does and renders its current page.
void openAndShow(const std::string& path) {
    OpenDocumentForBatch(path);
    QImage image = RenderPageImage(Doc().currentPage.number, 100);
    if (image.isNull()) std::exit(1);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

void copyWithCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        std::exit(1);
    int status = 0;
    waitpid(child, &status, 0);
}

long long fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write") {
        // Only the document: bench_document_open --write PAGES FILE (for the memory benchmark).
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!platform::initialise(argc, argv)) return 1;
        writeDocument(argv[3], std::atol(argv[2]));
        return 0;
    }
    const LONG pages = argc > 1 ? std::atol(argv[1]) : 500;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    std::string folder = argc > 3 ? argv[3] : "";
    char pattern[] = "/tmp/quillset-bench-XXXXXX";
    if (folder.empty()) folder = mkdtemp(pattern);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;

    const std::string large = folder + "/large.dtp", small = folder + "/small.dtp";
    writeDocument(large, pages);
    writeDocument(small, 1);
    std::printf("large document: %ld pages, %.1f MB; small document: 1 page, %.1f KB\n",
                static_cast<long>(pages), fileSize(large) / 1e6, fileSize(small) / 1e3);

    auto nothing = [] {};
    // The first render pays for fonts and caches: once for each document before timing.
    for (const std::string* f : {&small, &large}) {
        closeDocument();
        openAndShow(*f);
    }
    double openSmall = timeRuns(runs, closeDocument, [&] { openAndShow(small); });
    double openLarge = timeRuns(runs, closeDocument, [&] { openAndShow(large); });
    std::printf("open and show page %ld: %.2f ms, one-page document: %.2f ms, ratio %.2f "
                "(aim <= 1.5)\n",
                static_cast<long>(std::min(kShownPage, pages)), openLarge * 1e3, openSmall * 1e3,
                openLarge / openSmall);

    // Save after a change on the shown page, against copying the whole file.
    const std::string copy = folder + "/copy.dtp";
    auto changeShownPage = [&] {
        closeDocument();
        openAndShow(large);
        RECT b{3000, 3000, 4000, 4000};
        CreateObject(obj::kRectangle, b, 0, 0x0041);
        MarkChanged();
    };
    double save = timeRuns(runs, changeShownPage, [&] {
        if (SaveDocument(large, false) != 0) std::exit(1);
    });
    double cp = timeRuns(runs, nothing, [&] { copyWithCp(large, copy); });
    std::printf("save one changed page: %.2f ms, cp of the file: %.2f ms, ratio %.2f "
                "(aim <= 2)\n",
                save * 1e3, cp * 1e3, save / cp);
    closeDocument();
    for (const std::string& f : {large, small, copy, folder + "/large.BAK"})
        unlink(f.c_str());
    if (argc <= 3) rmdir(folder.c_str());
    platform::shutdown();
    return 0;
}
