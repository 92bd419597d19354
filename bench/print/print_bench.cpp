// Pages per second of `quillset --export-pdf` (the print job at 300 dpi into a PDF) beside
// `quillset --export-png` (the view's painter at 100 %) on the same document: on every page 30
// rectangles and ellipses in several colours and a 480 x 360 true-colour picture. Both figures
// include the program's start; the PDF's size is reported too.
//   bench_print [PAGES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "platform/kernel/global_memory.h"

namespace {

namespace fs = std::filesystem;

void addRecord(PageRecord& p, std::int16_t type, LONG id, const RECT& b, COLORREF colour,
               HGLOBAL payload) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, b);
    obj::setColor(r, colour);
    obj::setDataHandle(r, payload);
    ChainAppend(p.objects, r, obj::kSize);
}

HGLOBAL picture(int seed) {
    constexpr int w = 480, h = 360;
    HGLOBAL dib = DibCreate(w, h, 24);
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    dib::Layout l;
    if (p && dib::ReadLayout(p, GlobalSize(dib), &l)) {
        for (int y = 0; y < h; ++y) {
            BYTE* row = p + l.bitsOffset + static_cast<size_t>(y) * l.rowBytes;
            for (int x = 0; x < w; ++x) {
                row[3 * x] = static_cast<BYTE>((x + seed) & 0xFF);
                row[3 * x + 1] = static_cast<BYTE>((y * 2) & 0xFF);
                row[3 * x + 2] = static_cast<BYTE>(((x ^ y) + seed * 7) & 0xFF);
            }
        }
    }
    GlobalUnlock(dib);
    return dib;
}

std::string writeDocument(const std::string& dir, int pageCount, std::vector<PageRecord>& pages) {
    std::mt19937 random(11);
    std::uniform_int_distribution<LONG> x(0, 14000), y(0, 22000), size(500, 3000);
    pages.resize(static_cast<size_t>(pageCount));
    LONG id = 1;
    for (int n = 0; n < pageCount; ++n) {
        PageRecord& p = pages[static_cast<size_t>(n)];
        p.number = n + 1;
        for (int i = 0; i < 30; ++i) {
            const LONG left = x(random), top = y(random);
            const COLORREF colour = RGB(random() & 0xFF, random() & 0xFF, random() & 0xFF);
            addRecord(p, i % 2 ? obj::kEllipse : obj::kRectangle, id++,
                      RECT{left, top, left + size(random), top + size(random)}, colour, 0);
        }
        addRecord(p, obj::kBitmap, id++, RECT{4000, 14000, 10000, 18500}, 0, picture(n));
    }
    FileWriteRequest r;
    r.targetPath = dir + "/bench.dtp";
    r.noPacking = true;
    for (PageRecord& p : pages) {
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        r.pages.push_back(plan);
    }
    DocumentRecord info;
    info.nextObjectId = id;
    info.zoomX = info.zoomY = 300;
    info.fileFlags = doc::kStoreUnpacked;
    info.docFlags = doc::kDocumentFormat;
    info.pageMode = doc::kSinglePages;
    info.paperCode = 9;
    info.pageRect = RECT{0, 0, 21000, 29700};
    info.marginRect = RECT{2500, 2500, 18500, 27200};
    info.printRect = RECT{0, 0, 21000, 29700};
    info.bandLimits = {1, 1};
    if (WriteDocumentFile(r, info) != FileWriteResult::Saved) return {};
    return r.targetPath;
}

double seconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) std::fprintf(stderr, "bench_print: '%s' failed\n", command.c_str());
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int pageCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    char pattern[] = "/tmp/quillset-print-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    std::vector<PageRecord> pages;
    const std::string file = writeDocument(dir, pageCount, pages);
    if (file.empty()) return 1;
    const std::string env = "QUILLSET_CONFIG_DIR='" + dir + "/config' ";
    fs::create_directories(dir + "/config");
    fs::create_directories(dir + "/png");
    const std::string pdf = dir + "/bench.pdf";
    const double pdfTime =
        seconds(env + "'" QUILLSET_PROGRAM "' --export-pdf '" + pdf + "' '" + file + "'");
    const double pngTime =
        seconds(env + "'" QUILLSET_PROGRAM "' --export-png '" + dir + "/png' '" + file + "'");
    const double pdfMb = fs::exists(pdf) ? fs::file_size(pdf) / 1e6 : 0.0;
    std::printf("pages                 %d\n", pageCount);
    std::printf("--export-pdf (300 dpi) %7.2f s  %6.1f pages/s  %.1f MB (%.0f KB a page)\n",
                pdfTime, pageCount / pdfTime, pdfMb, pdfMb * 1000 / pageCount);
    std::printf("--export-png (100 %%)   %7.2f s  %6.1f pages/s\n", pngTime, pageCount / pngTime);
    std::printf("ratio pdf / png time   %7.2f\n", pdfTime / pngTime);
    for (PageRecord& p : pages)
        FreePageContents(p);
    // QUILLSET_BENCH_KEEP keeps the document and what was printed, to look at.
    if (std::getenv("QUILLSET_BENCH_KEEP"))
        std::printf("kept in %s\n", dir.c_str());
    else
        fs::remove_all(dir);
    return 0;
}
