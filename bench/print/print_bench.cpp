// Pages per second of `quillset --export-pdf` (the print job at 300 dpi into a PDF) beside
// `quillset --export-png` (the view's painter at 100 %) on the same document: on every page a
// text box with a paragraph of some 80 words, 30 rectangles and ellipses in several colours and
// a 480 x 360 true-colour picture. Both figures include the program's start; the PDF's size is
// reported too, and whether its text came out as text.
//   bench_print [PAGES]
#include <algorithm>
#include <cctype>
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
#include "platform/user/application.h"
#include "text/storage.h"
#include "text/text_box_tool.h"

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

constexpr const char* kParagraph =
    "Seite %d. Ein Absatz im Blocksatz, wie ihn ein Satzprogramm auf jeder Seite setzt: "
    "Zeilen werden gemessen, umbrochen und Wort f\xFCr Wort an ihre Stelle gebracht, damit "
    "das Papier dieselben Zeilen zeigt wie der Bildschirm. Dazu kommen Rechtecke, Ellipsen "
    "und ein Bild, die zusammen eine typische Seite einer Zeitschrift oder eines Prospekts "
    "ergeben, mit genug Text, dass Schriften eingebettet und Zeichen gesetzt werden m\xFCssen.";

// A text box with a paragraph as the program makes one: created on the working page by its
// handler, then filled. The page takes the working page's objects over.
void addTextBox(PageRecord& p, int number) {
    DocumentRecord& d = Doc();
    d.currentPage = PageRecord{};
    d.currentPage.number = p.number;
    d.nextObjectId = 100000 * (number + 1);
    CreateObject(obj::kTextBox, RECT{1000, 500, 15000, 6500}, 0, 0);
    BYTE* box = ChainLast(d.currentPage.objects);
    if (box && obj::dataHandle(box)) {
        char text[1024];
        std::snprintf(text, sizeof text, kParagraph, number);
        text::ReplaceSelection(obj::dataHandle(box), text, 0, text::kReplaceQuiet);
    }
    p.objects = d.currentPage.objects;
    d.currentPage = PageRecord{};
}

std::string writeDocument(const std::string& dir, int pageCount, std::vector<PageRecord>& pages) {
    std::mt19937 random(11);
    std::uniform_int_distribution<LONG> x(0, 14000), y(7000, 22000), size(500, 3000);
    pages.resize(static_cast<size_t>(pageCount));
    LONG id = 1;
    for (int n = 0; n < pageCount; ++n) {
        PageRecord& p = pages[static_cast<size_t>(n)];
        p.number = n + 1;
        addTextBox(p, n + 1);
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
    info.nextObjectId = 100000 * (pageCount + 2);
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

// The words of the first page as pdftotext reads them, to show the text stayed text.
bool pdfHoldsText(const std::string& pdf, const std::string& dir) {
    const std::string out = dir + "/page1.txt";
    if (std::system(("pdftotext -f 1 -l 1 '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0)
        return false;
    FILE* f = std::fopen(out.c_str(), "rb");
    if (!f) return false;
    char buffer[4096] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    // Letters set apart by the layout's spacing come out with blanks between them.
    std::string letters(buffer, n);
    std::erase_if(letters, [](unsigned char c) { return std::isspace(c); });
    return letters.find("Satzprogramm") != std::string::npos;
}

int main(int argc, char** argv) {
    const int pageCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // The text boxes are made by the text engine, which measures with Qt's fonts.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    text::InstallTextEngine();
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
    std::printf("text as text in PDF    %s\n", pdfHoldsText(pdf, dir) ? "yes" : "no");
    for (PageRecord& p : pages)
        FreePageContents(p);
    // QUILLSET_BENCH_KEEP keeps the document and what was printed, to look at.
    if (std::getenv("QUILLSET_BENCH_KEEP"))
        std::printf("kept in %s\n", dir.c_str());
    else
        fs::remove_all(dir);
    platform::shutdown();
    return 0;
}
