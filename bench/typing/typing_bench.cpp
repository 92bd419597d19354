// Types 1,000 characters into a text box holding about 50 pages of prose in the running program
// (offscreen) and reports the time per keystroke, with relayout and repaint.
//   bench_typing [KEYS] [plain|growing|fixed]
// The box is a plain one by default; "growing" makes its height follow the text, "fixed" keeps
// it fixed with an overflow mark.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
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

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string kind = argc > 2 ? argv[2] : "plain";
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
    CreateObject(obj::kTextBox, RECT{1000, 1000, 17000, 26000}, 0, 0);
    BYTE* box = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) box = item;
    HGLOBAL state = box ? obj::dataHandle(box) : 0;
    if (!state) return 1;
    if (kind == "growing")
        text::SetOptions(state, text::GetOptions(state) | text::kBoxHeightFollows);
    if (kind == "fixed") text::SetOptions(state, text::GetOptions(state) | text::kBoxFixedHeight);
    const std::string text = prose(kPages * kCharactersPerPage);
    text::ReplaceSelection(state, text.c_str(), 0, text::kReplaceQuiet);
    SendMessage(view, WM_COMMAND, 3005, 400);
    text::BeginEditing(state);
    // Into the middle of the second paragraph, so the rest of the box lies below.
    text::SelectText(state, 700, 700, 0);
    InvalidateRect(view, nullptr, FALSE);
    harness::runUntilIdle();

    const std::string typed = "Ein Satz mit \xfc"
                              "berlangen W\xf6rtern und einer Stra\xdf"
                              "e. ";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; ++i) {
        SendMessage(view, WM_CHAR, static_cast<BYTE>(typed[i % typed.size()]), 0);
        harness::runUntilIdle();
    }
    const double seconds = secondsSince(start);
    std::printf("%s box, text: %zu characters (%d pages), typed: %d keys\n", kind.c_str(),
                text.size(), kPages, keys);
    std::printf("per keystroke: %.3f ms (relayout, repaint and caret included)\n",
                seconds * 1000.0 / keys);
    ShutDown();
    harness::stop();
    std::filesystem::remove_all(folder);
    return 0;
}
