// A chain of 600 boxes on 300 pages (two boxes a page, 160 x 120 mm each) filled with about
// 1 MB of German prose: the full flow from the first box through the chain, the re-flow after
// one paragraph is inserted on page 1, after one letter is typed on page 1 and after the whole
// text is pasted once more into the full first box, beside the full
// layout of the same text in one box. The one-letter edit reports how many boxes the pass laid
// out against how many changed (the pass should stop at the first box that stays as it was).
//   bench_text_flow [WORDLIST] [RUNS]
// The prose is made from a word list (default /usr/share/dict/ngerman) with a fixed seed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/pages.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "bench/german_prose.h"
#include "platform/user/application.h"
#include "text/chains.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_box_tool.h"

namespace {

// 1,048,576 bytes. prose() stops once it has at least this many, so the printed size can be a
// little larger.
constexpr std::size_t kProseBytes = 1 << 20;
constexpr LONG kPages = 300;
constexpr LONG kBoxWidth = 16000;  // document units: 160 mm
constexpr LONG kBoxHeight = 12000; // 120 mm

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

// Two parallel lists: entry i of both describes the same box. The page is kept because finding a
// box by its id also takes a page number.
struct Chain {
    std::vector<LONG> ids;   // in chain order
    std::vector<LONG> pages; // the page of each box
};

LONG newBox(LONG top) {
    CurrentTextBoxDefaults().mode = 2;
    CreateObject(obj::kTextBox, RECT{2000, top, 2000 + kBoxWidth, top + kBoxHeight}, 0, 0);
    // The new box is read back as the last record of the current page, so its id has to be taken
    // before anything else is added there.
    return obj::id(ChainLast(Doc().currentPage.objects));
}

// Two boxes a page, linked page after page (each link made from the page of its source).
Chain buildChain() {
    Chain c;
    for (LONG page = 1; page <= kPages; ++page) {
        // Page 1 is already the current page when building starts, so the first pass does not
        // switch.
        if (page > 1) {
            LeavePage(0);
            EnterPage(page, 0);
        }
        // With a height of 12000 the boxes cover 2000 to 14000 and 15000 to 27000, which leaves 10
        // mm between them.
        for (LONG top : {2000L, 15000L}) {
            c.ids.push_back(newBox(top));
            c.pages.push_back(page);
        }
    }
    LeavePage(0);
    EnterPage(1, 0);
    // 600 boxes need 599 links. Each pass sets the forward link of box i and the backward link of
    // box i + 1, so the first box gets no predecessor here and the last no successor.
    for (std::size_t i = 0; i + 1 < c.ids.size(); ++i) {
        text::LinkedBox a, b;
        text::FindLinkedBox(c.ids[i], true, c.pages[i], a);
        text::FindLinkedBox(c.ids[i + 1], true, c.pages[i], b);
        text::TextBoxRecord box;
        // The record is read, changed in one field and written back, so the box's other settings
        // survive.
        text::GetBoxRecord(obj::dataHandle(a.record), &box);
        box.nextBox = c.ids[i + 1];
        text::SetBoxRecord(obj::dataHandle(a.record), box);
        text::GetBoxRecord(obj::dataHandle(b.record), &box);
        box.prevBox = c.ids[i];
        text::SetBoxRecord(obj::dataHandle(b.record), box);
    }
    return c;
}

// Looks the box up afresh and returns its text handle, or 0 when there is no such box. Callers ask
// again after a flow instead of keeping an old handle.
HGLOBAL stateOf(const Chain& c, std::size_t i) {
    text::LinkedBox b;
    text::FindLinkedBox(c.ids[i], true, c.pages[i], b);
    return b.record ? obj::dataHandle(b.record) : 0;
}

std::vector<std::string> contents(const Chain& c) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        HGLOBAL s = stateOf(c, i);
        // Activating a box makes its text the active one, so the bytes are copied out before the
        // next box takes its place. Empty boxes get an entry too, which keeps index i the same box
        // in every snapshot.
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        out.emplace_back(reinterpret_cast<const char*>(t.charPtr),
                         static_cast<std::size_t>(t.length));
    }
    return out;
}

void flowFirst(const Chain& c) {
    text::LinkedBox first;
    text::FindLinkedBox(c.ids[0], true, 1, first);
    text::FlowOverflow(first.record, 1);
}

double oneBoxLayout(const std::string& prose, int runs) {
    // The width is the chain boxes' 160 mm converted for this layout: 16000 * 3 / 100 = 480.
    RECT box{0, 0, kBoxWidth * 3 / 100, 1000};
    HGLOBAL s = text::CreateText(0, box, box.right, 1000);
    text::ReplaceSelection(s, prose.c_str(), 0, text::kReplaceQuiet);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        text::ActivateText(s);
        // Stored paragraph heights and the known overflow position are dropped before the clock
        // starts; otherwise later runs could reuse the first run's work and would not time a full
        // layout.
        text::ClearParagraphHeights();
        text::ActiveText().overflowY = text::kOverflowUnknown;
        const auto start = std::chrono::steady_clock::now();
        text::TextHeight(s, text::kHeightAdopt);
        best = std::min(best, secondsSince(start));
    }
    text::DestroyText(s);
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "/usr/share/dict/ngerman";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    const std::vector<std::string> words = bench::readWords(list);
    if (words.empty()) {
        std::fprintf(stderr, "bench_text_flow: no words in %s\n", list);
        return 1;
    }
    const std::string text = bench::prose(words, kProseBytes, 1994);
    const std::string paragraph = bench::prose(words, 400, 7);
    text::InstallTextEngine();
    text::CurrentCharFormat() = benchStyle();
    Doc().zoomX = Doc().zoomY = 300;
    Doc().currentPage.number = 1;

    const double single = oneBoxLayout(text, runs);
    double full = 1e9, reflow = 1e9, letter = 1e9, paste = 1e9;
    std::size_t changed = 0, used = 0, boxes = 0, letterChanged = 0;
    int letterLaidOut = 0;
    for (int run = 0; run < runs; ++run) {
        Chain c = buildChain();
        boxes = c.ids.size();
        HGLOBAL first = stateOf(c, 0);
        text::ReplaceSelection(first, text.c_str(), 0, text::kReplaceQuiet);
        auto start = std::chrono::steady_clock::now();
        flowFirst(c);
        full = std::min(full, secondsSince(start));
        const std::vector<std::string> before = contents(c);
        used = static_cast<std::size_t>(std::count_if(
            before.begin(), before.end(), [](const std::string& s) { return !s.empty(); }));
        first = stateOf(c, 0);
        text::SetSelection(first, 0, 0);
        text::ReplaceSelection(first, paragraph.c_str(), 0, text::kReplaceQuiet);
        start = std::chrono::steady_clock::now();
        flowFirst(c);
        reflow = std::min(reflow, secondsSince(start));
        const std::vector<std::string> after = contents(c);
        changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        // One letter in the middle of the first box's second line.
        first = stateOf(c, 0);
        text::SetSelection(first, 60, 60);
        text::ReplaceSelection(first, "e", 0, text::kReplaceQuiet);
        start = std::chrono::steady_clock::now();
        flowFirst(c);
        letter = std::min(letter, secondsSince(start));
        letterLaidOut = text::LastFlowPassBoxes();
        const std::vector<std::string> typed = contents(c);
        letterChanged = 0;
        for (std::size_t i = 0; i < typed.size(); ++i)
            letterChanged += typed[i] != after[i];
        // The whole text once more at the start of the full chain: 1 MB through full boxes.
        first = stateOf(c, 0);
        text::SetSelection(first, 0, 0);
        text::ReplaceSelection(first, text.c_str(), 0, text::kReplaceQuiet);
        start = std::chrono::steady_clock::now();
        flowFirst(c);
        paste = std::min(paste, secondsSince(start));
        // Every page and its boxes go before the next run.
        for (LONG page = 1; page <= kPages; ++page) {
            LeavePage(0);
            EnterPage(page, 0);
            for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
                if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
            FreeBlock(Doc().currentPage.objects);
        }
        FreeBlock(Doc().pageCache);
        Doc().currentPage = PageRecord{};
        Doc().currentPage.number = 1;
    }
    std::printf("text: %zu bytes; chain of %zu boxes on %ld pages (160 x 120 mm, Times New Roman "
                "12 pt), best of %d\n",
                text.size(), boxes, static_cast<long>(kPages), runs);
    std::printf("full layout in one box:                    %8.1f ms\n", single * 1e3);
    std::printf(
        "full flow through the chain:               %8.1f ms (ratio %.2f), %zu boxes hold text\n",
        full * 1e3, full / single, used);
    std::printf(
        "re-flow after one paragraph on page 1:     %8.1f ms (ratio %.2f), %zu boxes changed\n",
        reflow * 1e3, reflow / single, changed);
    std::printf("1 MB more pasted into the full first box:  %8.1f ms (ratio %.2f)\n", paste * 1e3,
                paste / single);
    std::printf("re-flow after one letter on page 1:        %8.3f ms (ratio %.4f), %zu boxes "
                "changed, %d laid out (goal: changed + 1, under 1 ms)\n",
                letter * 1e3, letter / single, letterChanged, letterLaidOut);
    return 0;
}
