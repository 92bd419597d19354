// Lays out about 1 MB of German prose into a 160 mm wide box, beside Qt's QTextLayout breaking
// the same paragraphs at the same width in the same font, then re-lays out after typing one
// character in the middle.
//   bench_text_layout [WORDLIST] [RUNS]
// The prose is made from a word list (default /usr/share/dict/ngerman) with a fixed seed.
#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "bench/german_prose.h"
#include "platform/kernel/codepage.h"
#include "platform/user/application.h"
#include "text/layout.h"
#include "text/storage.h"

namespace {

constexpr std::size_t kProseBytes = 1 << 20;
// qtLayout passes the same number to QTextLayout as its line width, so one text unit of the box
// counts as one Qt layout unit and both sides wrap at 480.
constexpr LONG kBoxWidthTU = 480; // 160 mm in thirds of a millimetre

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}


// Both sides take their font from this record, so face and height cannot drift apart between them.
// Hyphenation is bit 0x10 of the paragraph bits; qtLayout asks for the style without it.
text::CharStyle benchStyle(bool hyphenate) {
    text::CharStyle s;
    s.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(12));
    s.font.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    std::snprintf(s.font.lfFaceName, LF_FACESIZE, "%s", "Times New Roman");
    s.paragraph = hyphenate ? 0x10 : 0x00;
    return s;
}

// Times are in seconds. Each is the minimum over the rounds taken for itself, so relayout and
// height may stem from different rounds and their sum need not be a time that was ever measured.
struct OurRun {
    double full = 0;
    double relayout = 0;
    double height = 0;
    LONG lines = 0;
};

// The current character format is assigned anew on each call, before the box is created and
// filled, so the hyphenated run does not start with the format left by the plain one. Needs runs
// of at least 1: the first loop is also what activates the text whose height is read after it.
OurRun ours(const std::string& text, bool hyphenate, int runs) {
    text::CurrentCharFormat() = benchStyle(hyphenate);
    RECT box{0, 0, kBoxWidthTU, 1000};
    HGLOBAL s = text::CreateText(0, box, kBoxWidthTU, 1000);
    text::ReplaceSelection(s, text.c_str(), 0, text::kReplaceQuiet);
    OurRun r;
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        text::ActivateText(s);
        // Dropping the cached heights before the clock starts makes each round a full layout;
        // otherwise later rounds could reuse the heights of the first.
        text::ClearParagraphHeights();
        auto start = std::chrono::steady_clock::now();
        text::TextHeight(s, text::kHeightAdopt);
        best = std::min(best, secondsSince(start));
    }
    r.full = best;
    // The lines are not counted but derived: the total height divided by the height of 12 pt, with
    // any remainder dropped. The figure holds as long as each line is exactly that tall.
    r.lines = text::ActiveText().heightTU / text::HeightFromPoints(12);
    // One character typed in the middle: the change, then the edited paragraph laid out again
    // and the text height brought up to date over the cached heights.
    LONG middle = text::TextLength(s) / 2;
    double change = 1e9;
    double height = 1e9;
    // Each round types the character and takes it out again, so the next one starts from the same
    // text. Setting the selection and removing the character stay outside both clocks.
    for (int i = 0; i < runs; ++i) {
        text::SetSelection(s, middle, middle);
        auto start = std::chrono::steady_clock::now();
        text::ReplaceSelection(s, "x", 0, text::kReplaceQuiet);
        text::ActivateText(s);
        // The returned value is not needed. LayoutParagraph takes no argument and works on the
        // paragraph this call has located, so the two must stay in this order.
        text::ParagraphOfPosition(middle);
        text::LayoutParagraph();
        change = std::min(change, secondsSince(start));
        auto h = std::chrono::steady_clock::now();
        text::TextHeight(s, text::kHeightAdopt);
        height = std::min(height, secondsSince(h));
        text::SetSelection(s, middle, middle + 1);
        text::ReplaceSelection(s, "", 0, text::kReplaceQuiet);
    }
    r.relayout = change;
    r.height = height;
    text::DestroyText(s);
    return r;
}

// The same paragraphs through QTextLayout, the same face and pixel size, no hyphenation.
double qtLayout(const std::string& text, int runs, long* lines) {
    text::CharStyle style = benchStyle(false);
    // The QFont is copied out of the GDI font object before the handle is deleted, so Qt measures
    // with the font the GDI layer made from the same record.
    HFONT f = CreateFontIndirect(&style.font);
    QFont font = platform::gdi::findObject(f, platform::gdi::ObjectKind::Font)->font.font;
    DeleteObject(f);
    std::vector<QString> paragraphs;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t cr = text.find('\r', from);
        if (cr == std::string::npos) cr = text.size();
        std::string utf8 = codepage::utf8FromAnsi(text.substr(from, cr - from));
        paragraphs.push_back(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
        // Steps over the two-byte paragraph end: in "ab\r\ncd\r\n" the starts are 0 and 4, and 8
        // ends the loop. A last paragraph without a return ends at text.size(), and the step then
        // leads past the end, which stops the loop as well.
        from = cr + 2;
    }
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        long count = 0;
        // The conversion to QString is done before the clock starts; building each QTextLayout is
        // part of the measured time.
        auto start = std::chrono::steady_clock::now();
        for (const QString& p : paragraphs) {
            QTextLayout layout(p, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                // The width must be set before the next createLine, since it decides how much text
                // this line takes and where the next one begins.
                line.setLineWidth(kBoxWidthTU);
                ++count;
            }
            layout.endLayout();
        }
        best = std::min(best, secondsSince(start));
        *lines = count;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "/usr/share/dict/ngerman";
    // atoi gives 0 for an argument that is not a number; the lower limit turns that into one run,
    // without which the best times would stay at their start value of 1e9.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Qt reads this variable when the application object is created, so it is set before
    // initialise; the 1 overrides a value from the user's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(argc, argv)) return 1;
    std::vector<std::string> words = bench::readWords(list);
    if (words.empty()) {
        std::fprintf(stderr, "bench_text_layout: no words in %s\n", list);
        return 1;
    }
    std::string text = bench::prose(words, kProseBytes, 1994);
    long paragraphs = static_cast<long>(std::count(text.begin(), text.end(), '\r'));
    std::printf("text: %zu bytes, %ld paragraphs, box 160 mm (%ld text units), Times New Roman "
                "12 pt, best of %d\n",
                text.size(), paragraphs, static_cast<long>(kBoxWidthTU), runs);
    long qtLines = 0;
    double qt = qtLayout(text, runs, &qtLines);
    OurRun plain = ours(text, false, runs);
    // Qt is measured without hyphenation, so the ratio printed for this run also contains the cost
    // of hyphenating.
    OurRun hyph = ours(text, true, runs);
    std::printf("QTextLayout full layout:               %8.1f ms (%ld lines)\n", qt * 1e3, qtLines);
    std::printf("quillset full layout:                  %8.1f ms (%ld lines, ratio to Qt %.2f)\n",
                plain.full * 1e3, static_cast<long>(plain.lines), plain.full / qt);
    std::printf("quillset full layout, hyphenation on:  %8.1f ms (%ld lines, ratio to Qt %.2f)\n",
                hyph.full * 1e3, static_cast<long>(hyph.lines), hyph.full / qt);
    std::printf("one character typed in the middle, edited paragraph laid out again: %.3f ms\n",
                plain.relayout * 1e3);
    std::printf("  ... with hyphenation on: %.3f ms\n", hyph.relayout * 1e3);
    std::printf("  text height brought up to date afterwards: %.3f ms\n", plain.height * 1e3);
    return 0;
}
