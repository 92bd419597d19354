// Pages of German prose (one text box of 160 x 247 mm a page, 12 pt) printed into a PDF by
// `quillset --export-pdf`, beside Scribus exporting the same pages through its scripter
// (Debian's scribus, under the display in DISPLAY or a private Xvfb). Ours is timed as the whole
// process, start-up included; Scribus's export alone (its scripter times the save call) and
// its whole run, which also lays the pages out. Both PDFs are read back with pdftotext.
//   bench_print_prose [PAGES] [WORDLIST]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/german_prose.h"
#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/codepage.h"
#include "platform/user/application.h"
#include "text/storage.h"
#include "text/text_box_tool.h"
#include "text/text_state.h"

namespace {

namespace fs = std::filesystem;

// Wall-clock seconds of one shell command, taken on the monotonic clock. A failing command is only
// reported on stderr and its time is still returned, so callers judge the result by what it left
// behind.
double seconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "bench_print_prose: '%s' failed\n", command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shell's own lookup decides, so a program counts as present when it would start from the PATH
// that seconds() uses too.
bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The prose cut into `pages` parts at blanks, each about what a page of 12 pt holds.
std::vector<std::string> pageTexts(const std::string& prose, int pages) {
    std::vector<std::string> parts;
    // The division needs at least one page, which main guarantees by raising the count to 1.
    const std::size_t each = prose.size() / static_cast<std::size_t>(pages);
    std::size_t from = 0;
    for (int n = 0; n < pages; ++n) {
        // Each part but the last runs to the first blank at or after its share, so no word is
        // split; the last takes the rest. "aa bb cc" in 2 parts has a share of 4: the blank at 5
        // ends "aa bb", and "cc" remains.
        std::size_t to = n + 1 == pages ? prose.size() : prose.find(' ', from + each);
        if (to == std::string::npos) to = prose.size();
        parts.push_back(prose.substr(from, to - from));
        // The blank itself is skipped. Without the limit, substr would throw once the start lay
        // beyond the end; with it, pages left over get empty texts and the result still has one
        // part per page.
        from = std::min(prose.size(), to + 1);
    }
    return parts;
}

// Builds one page on the working page of Doc(), because CreateObject places its box there. The
// contents leave in the returned record, and the working page is cleared so the next call starts
// empty; writeDocument frees them.
PageRecord proseBox(int number, const std::string& ansi) {
    DocumentRecord& d = Doc();
    d.currentPage = PageRecord{};
    d.currentPage.number = number;
    // Page 1 starts at 2000 and page 2 at 3000, so the numbers of neighbouring pages stay apart.
    // The document's own counter is set beyond the last page's start in writeDocument.
    d.nextObjectId = 1000 * (number + 1);
    // The current format is changed in place through this reference, before the box is made and
    // filled.
    text::CharStyle& style = text::CurrentCharFormat();
    style.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(12));
    std::snprintf(style.font.lfFaceName, LF_FACESIZE, "%s", "Times New Roman");
    CreateObject(obj::kTextBox, RECT{0, 0, 16000, 24700}, 0, 0);
    BYTE* box = ChainLast(d.currentPage.objects);
    // If no box came into being, the page stays empty instead of stopping the run.
    if (box && obj::dataHandle(box))
        text::ReplaceSelection(obj::dataHandle(box), ansi.c_str(), 0, text::kReplaceQuiet);
    PageRecord p = d.currentPage;
    d.currentPage = PageRecord{};
    return p;
}

// Returns the path written, or an empty string when saving failed. The pages must live until
// WriteDocumentFile is done, and they are freed in both cases.
std::string writeDocument(const std::string& dir, const std::vector<std::string>& texts) {
    FileWriteRequest r;
    r.targetPath = dir + "/prose.dtp";
    std::vector<PageRecord> pages;
    for (std::size_t n = 0; n < texts.size(); ++n)
        pages.push_back(proseBox(static_cast<int>(n + 1), texts[n]));
    for (PageRecord& p : pages) {
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        r.pages.push_back(plan);
    }
    DocumentRecord info;
    info.nextObjectId = 1000 * (static_cast<LONG>(texts.size()) + 2);
    info.zoomX = info.zoomY = 300;
    info.docFlags = doc::kDocumentFormat;
    info.pageMode = doc::kSinglePages;
    info.paperCode = 9;
    // Lengths are in hundredths of a millimetre: A4 is 21000 x 29700, and margins of 25 mm leave
    // 16000 x 24700, the size of the text box.
    info.pageRect = RECT{0, 0, 21000, 29700};
    info.marginRect = RECT{2500, 2500, 18500, 27200};
    info.printRect = RECT{0, 0, 21000, 29700};
    info.bandLimits = {1, 1};
    const bool saved = WriteDocumentFile(r, info) == FileWriteResult::Saved;
    for (PageRecord& p : pages)
        FreePageContents(p);
    return saved ? r.targetPath : std::string();
}

// Counts pieces between white space in the extracted text. Zero stands both for a PDF without text
// and for a pdftotext that failed.
std::size_t wordsIn(const std::string& pdf) {
    const std::string out = pdf + ".txt";
    if (std::system(("pdftotext '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return 0;
    std::ifstream in(out);
    std::size_t n = 0;
    for (std::string w; in >> w;)
        ++n;
    return n;
}

// Scribus's export time from its scripter's report, or a negative value.
double scribusExport(const std::string& log) {
    std::ifstream in(log);
    double t = -1;
    // Only lines that begin with the marker count, and the last one wins; "EXPORT 1.25" yields
    // 1.25 from the text after its 7 characters.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("EXPORT ", 0) == 0) t = std::atof(line.c_str() + 7);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const int pageCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const char* list = argc > 2 ? argv[2] : "/usr/share/dict/ngerman";
    // Qt chooses its platform plugin when the application starts, so this has to precede
    // initialise.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    text::InstallTextEngine();
    const std::vector<std::string> words = bench::readWords(list);
    if (words.empty()) {
        std::fprintf(stderr, "bench_print_prose: no words in %s\n", list);
        return 1;
    }
    // About 2,600 characters a page: a full page of 12 pt in a box of 160 mm.
    std::string prose = bench::prose(words, static_cast<std::size_t>(pageCount) * 2600, 1994);
    // Line breaks become blanks so that pageTexts can cut there and the word count below can go by
    // blanks alone.
    std::replace(prose.begin(), prose.end(), '\r', ' ');
    std::replace(prose.begin(), prose.end(), '\n', ' ');
    const std::vector<std::string> texts = pageTexts(prose, pageCount);

    char pattern[] = "/tmp/quillset-prose-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    fs::create_directories(dir + "/config");
    fs::create_directories(dir + "/pages");
    // Scribus gets the same page texts as UTF-8 files; the padded numbers make 0002 sort before
    // 0010.
    for (std::size_t n = 0; n < texts.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/pages/%04zu.txt", n + 1);
        std::ofstream(dir + name) << codepage::utf8FromAnsi(texts[n]);
    }
    const std::string file = writeDocument(dir, texts);
    if (file.empty()) return 1;

    const std::string ours = dir + "/quillset.pdf";
    // A fresh configuration directory keeps the user's own settings out of the measurement.
    const double ourTime = seconds("QUILLSET_CONFIG_DIR='" + dir + "/config' '" QUILLSET_PROGRAM
                                   "' --export-pdf '" + ours + "' '" + file + "'");
    std::printf("pages                        %d (%zu words)\n", pageCount,
                static_cast<std::size_t>(std::count(prose.begin(), prose.end(), ' ') + 1));
    std::printf("quillset --export-pdf        %7.3f s  %6.1f ms a page  (whole process), "
                "%zu words read back\n",
                ourTime, 1000 * ourTime / pageCount, wordsIn(ours));

    if (!have("scribus")) {
        std::printf("scribus                      not installed (Debian package scribus)\n");
    } else {
        std::string display;
        // Without a display Scribus runs under xvfb-run, whose -a picks a free server number; its
        // start then counts in the whole run.
        if (!std::getenv("DISPLAY")) {
            if (!have("xvfb-run")) {
                std::printf("scribus                      needs a display or xvfb-run\n");
                fs::remove_all(dir);
                return 0;
            }
            display = "xvfb-run -a ";
        }
        const std::string theirs = dir + "/scribus.pdf";
        const std::string log = dir + "/scribus.log";
        // Both output streams go into the log, where scribusExport looks for the time the script
        // reports.
        const double whole = seconds(display + "scribus -g -ns -py '" QUILLSET_BENCH_DIR
                                     "/scribus_export.py' '" + dir + "/pages' '" + theirs +
                                     "' > '" + log + "' 2>&1");
        const double exportOnly = scribusExport(log);
        std::printf("scribus export (save only)   %7.3f s  %6.1f ms a page, %zu words read back\n",
                    exportOnly, 1000 * exportOnly / pageCount, wordsIn(theirs));
        std::printf("scribus whole run            %7.3f s  (start, layout and export)\n", whole);
        // No ratio is printed when the log held no time, which leaves the value at -1.
        if (exportOnly > 0)
            std::printf("scribus export / ours        %7.2f x\n", exportOnly / ourTime);
    }
    if (std::getenv("QUILLSET_BENCH_KEEP"))
        std::printf("kept in %s\n", dir.c_str());
    else
        fs::remove_all(dir);
    platform::shutdown();
    return 0;
}
