// Types 1,000 characters into a text box holding about 50 pages of prose in the running program
// (offscreen) and reports the time per keystroke, with relayout and repaint.
//   bench_typing [KEYS] [plain|growing|fixed|chain] [start|middle]
// The box is a plain one by default; "growing" makes its height follow the text, "fixed" keeps
// it fixed with an overflow mark; "chain" types into the first box of a chain of 600 fixed
// boxes on 300 pages (two 160 x 120 mm boxes a page) through which 1 MB of the prose flows.
// The caret starts in the second paragraph ("start", the default) or in the middle of the text
// ("middle"); the view shows the page at 100 %. bench/typing/compare runs the chain beside the
// single fixed box.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "document/pages.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {

constexpr int kPages = 50;
constexpr int kCharactersPerPage = 3000;

// Sentences of made-up German-looking words, paragraphs of about 600 characters.
std::string prose(std::size_t bytes) {
    static const char* const kSyllables[] = {"ge",
                                             "schaf",
                                             "ten",
                                             "wer",
                                             "ke",
                                             "lan",
                                             "der",
                                             "\xfc"
                                             "ber",
                                             "stra\xdf"
                                             "e",
                                             "mor",
                                             "gen",
                                             "in"};
    std::mt19937 random(1992);
    std::string out;
    while (out.size() < bytes) {
        std::string paragraph;
        while (paragraph.size() < 600) {
            const int syllables = 1 + static_cast<int>(random() % 4);
            for (int s = 0; s < syllables; ++s)
                paragraph += kSyllables[random() % std::size(kSyllables)];
            paragraph += random() % 10 == 0 ? ". " : " ";
        }
        out += paragraph + "\r\n";
    }
    return out;
}

constexpr LONG kChainPages = 300;
constexpr std::size_t kChainText = 1 << 20;

BYTE* lastTextBox() {
    BYTE* box = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) box = item;
    return box;
}

// Two flow boxes a page on pages 1 to 300, linked in order, the text poured in from the first;
// page 1 is shown again. The first box's state.
HGLOBAL buildChain(const std::string& text) {
    std::vector<LONG> ids;
    for (LONG page = 1; page <= kChainPages; ++page) {
        if (page > 1) {
            LeavePage(0);
            EnterPage(page, 0);
        }
        for (LONG top : {2000L, 15000L}) {
            CurrentTextBoxDefaults().mode = 2;
            CreateObject(obj::kTextBox, RECT{2000, top, 18000, top + 12000}, 0, 0);
            const BYTE* r = lastTextBox();
            if (!r) return 0;
            ids.push_back(obj::id(r));
        }
    }
    CurrentTextBoxDefaults().mode = 0;
    LeavePage(0);
    EnterPage(1, 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text::LinkedBox b;
        if (!text::FindLinkedBox(ids[i], true, 1 + static_cast<LONG>(i / 2), b)) return 0;
        text::TextBoxRecord box;
        text::GetBoxRecord(obj::dataHandle(b.record), &box);
        box.prevBox = i > 0 ? ids[i - 1] : 0;
        box.nextBox = i + 1 < ids.size() ? ids[i + 1] : 0;
        text::SetBoxRecord(obj::dataHandle(b.record), box);
    }
    text::LinkedBox first;
    if (!text::FindLinkedBox(ids[0], true, 1, first)) return 0;
    const HGLOBAL state = obj::dataHandle(first.record);
    text::ReplaceSelection(state, text.c_str(), 0, text::kReplaceQuiet);
    text::FlowOverflow(first.record, 1);
    return state;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string kind = argc > 2 ? argv[2] : "plain";
    const std::string where = argc > 3 ? argv[3] : "start";
    harness::start();
    harness::reset();
    const std::string folder =
        (std::filesystem::temp_directory_path() / "quillset-bench-typing").string();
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
    const bool chain = kind == "chain";
    const std::string text = prose(chain ? kChainText : kPages * kCharactersPerPage);
    HGLOBAL state = 0;
    if (chain) {
        state = buildChain(text);
    } else {
        CreateObject(obj::kTextBox, RECT{1000, 1000, 17000, 26000}, 0, 0);
        BYTE* box = lastTextBox();
        state = box ? obj::dataHandle(box) : 0;
    }
    if (!state) return 1;
    if (kind == "growing")
        text::SetOptions(state, text::GetOptions(state) | text::kBoxHeightFollows);
    if (kind == "fixed") text::SetOptions(state, text::GetOptions(state) | text::kBoxFixedHeight);
    if (!chain) text::ReplaceSelection(state, text.c_str(), 0, text::kReplaceQuiet);
    SendMessage(view, WM_COMMAND, 3005, 400);
    text::BeginEditing(state);
    // Into the middle of the second paragraph, so the rest of the box lies below, or into the
    // middle of the text.
    const LONG caret = where == "middle" ? text::TextLength(state) / 2
                                         : std::min<LONG>(700, text::TextLength(state) / 2);
    text::SelectText(state, caret, caret, 0);
    text::ScrollToCaret(0);
    InvalidateRect(view, nullptr, FALSE);
    harness::runUntilIdle();

    const std::string typed = "Ein Satz mit \xfc"
                              "berlangen W\xf6rtern und einer Stra\xdf"
                              "e. ";
    std::vector<double> perKey;
    perKey.reserve(static_cast<std::size_t>(std::max(keys, 0)));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; ++i) {
        const auto before = std::chrono::steady_clock::now();
        SendMessage(view, WM_CHAR, static_cast<BYTE>(typed[i % typed.size()]), 0);
        harness::runUntilIdle();
        perKey.push_back(secondsSince(before) * 1000.0);
    }
    const double seconds = secondsSince(start);
    std::printf("%s box, caret at the %s, zoom %d %%, text: %zu characters (%ld pages), typed: "
                "%d keys\n",
                kind.c_str(), where.c_str(), Doc().zoomY / 3, text.size(),
                static_cast<long>(chain ? kChainPages : kPages), keys);
    std::printf("per keystroke: %.3f ms (relayout, repaint and caret included)\n",
                seconds * 1000.0 / keys);
    if (!perKey.empty()) {
        // The keys that move lines (a word wrapping, a new line) repaint the rest of the box.
        std::sort(perKey.begin(), perKey.end());
        const auto at = [&](double share) {
            return perKey[std::min(perKey.size() - 1,
                                   static_cast<std::size_t>(share * perKey.size()))];
        };
        std::printf("median %.3f ms, 90th percentile %.3f ms, slowest %.3f ms\n", at(0.5), at(0.9),
                    perKey.back());
    }
    ShutDown();
    harness::stop();
    std::filesystem::remove_all(folder);
    return 0;
}
