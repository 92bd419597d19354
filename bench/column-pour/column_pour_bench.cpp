// "Text einformatieren": about 1 MB of German prose poured into three columns on A4 pages (type
// area 160 x 247 mm, Times New Roman 12 pt) in the running program, offscreen. Reports the
// total time, the pages made per second, and the full layout of the same text in one box of
// the column's width, which the pour is compared with.
//   bench_column_pour [WORDLIST] [KILOBYTES] [COLUMNS]
// The prose is made from a word list (default /usr/share/dict/ngerman) with a fixed seed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/german_prose.h"
#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/flow_into_columns.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "text/layout.h"
#include "text/storage.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

text::CharStyle benchStyle() {
    text::CharStyle s;
    s.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(12));
    s.font.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    std::snprintf(s.font.lfFaceName, LF_FACESIZE, "%s", "Times New Roman");
    return s;
}

HGLOBAL blockOf(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 2);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// The full layout of the text in one box `widthUnits` wide (document units).
double oneBoxLayout(const std::string& prose, LONG widthUnits) {
    const LONG widthTU = widthUnits * 3 / 100;
    RECT box{0, 0, widthTU, 1000};
    HGLOBAL s = text::CreateText(0, box, widthTU, 1000);
    text::ReplaceSelection(s, prose.c_str(), 0, text::kReplaceQuiet);
    text::ActivateText(s);
    text::ClearParagraphHeights();
    text::ActiveText().overflowY = text::kOverflowUnknown;
    const auto start = std::chrono::steady_clock::now();
    text::TextHeight(s, text::kHeightAdopt);
    const double seconds = secondsSince(start);
    text::DestroyText(s);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "/usr/share/dict/ngerman";
    const std::size_t kilobytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
    const int columns = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::vector<std::string> words = bench::readWords(list);
    if (words.empty()) {
        std::fprintf(stderr, "bench_column_pour: no words in %s\n", list);
        return 1;
    }
    const std::string prose = bench::prose(words, kilobytes * 1024, 1994);
    harness::start();
    harness::reset();
    const std::string folder =
        (std::filesystem::temp_directory_path() / "quillset-bench-column-pour").string();
    std::filesystem::create_directories(folder);
    StartOptions options;
    options.configFolder = folder;
    if (StartUp(options) != StartResult::Running) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    std::vector<char> noPath(4096, '\0');
    HWND frame =
        static_cast<HWND>(SendMessage(FindWindow("MaC", nullptr), WM_COMMAND, opencmd::kNewDocument,
                                      reinterpret_cast<LPARAM>(noPath.data())));
    harness::runUntilIdle();
    HWND view = ViewOfFrame(frame);
    SelectDocument(view);
    text::CurrentCharFormat() = benchStyle();
    const RECT area = Doc().marginRect;
    const LONG columnWidth =
        (area.right - area.left + columnflow::kColumnGap) / columns - columnflow::kColumnGap;

    const double single = oneBoxLayout(prose, columnWidth);
    HGLOBAL block = blockOf(prose);
    const auto start = std::chrono::steady_clock::now();
    const PourResult result = PourIntoColumns(view, block, columns);
    harness::runUntilIdle();
    const double pour = secondsSince(start);
    GlobalFree(block);
    const LONG pages = result.lastPage - result.firstPage + 1;
    std::printf("text: %zu bytes, %d columns of %.1f mm on a type area of %.0f x %.0f mm, "
                "Times New Roman 12 pt\n",
                prose.size(), columns, columnWidth / 100.0, (area.right - area.left) / 100.0,
                (area.bottom - area.top) / 100.0);
    std::printf("full layout in one box of the column width: %8.1f ms\n", single * 1e3);
    std::printf("pour into columns:                          %8.1f ms (ratio %.2f), %d boxes on "
                "%ld pages, %.1f pages/s%s\n",
                pour * 1e3, pour / single, result.boxes, static_cast<long>(pages), pages / pour,
                result.end == PourEnd::Complete ? "" : " (did not complete)");
    ShutDown();
    harness::stop();
    std::filesystem::remove_all(folder);
    return 0;
}
