// Printing from the running program into a PDF file: a text box's text arrives as text and the
// shapes as paths, so the sheet holds no picture of the page.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/harness/harness.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/caret.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/win_ini.h"
#include "print/print_document.h"
#include "print/print_job_dialog.h"
#include "print/separation.h"
#include "shell/document_windows.h"
#include "shell/page_commands.h"
#include "shell/print_commands.h"
#include "shell_fixture.h"
#include "text/editing.h"
#include "text/layout.h"
#include "view/page_export.h"
#include "text/storage.h"
#include "text/text_state.h"

namespace {

// Builds documents inside the running program, prints them through the print dialog or exports
// them directly, and reads the result back. The fixture's printTo installs the printer, the dialog
// answers and fresh settings before it sends the print command, so a test supplies just a view and
// a target path. PDF content is read with poppler's command-line tools; where they are missing a
// test skips, but only after the print or export itself was checked. The text helpers reduce both
// sides of a comparison to bare letters, lines or words, since blanks and breaks in extracted text
// are not reliable.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shell that cannot find a command returns a nonzero status, so 0 from both calls means both
// tools start.
bool havePoppler() {
    return std::system("pdftotext -v > /dev/null 2>&1") == 0 &&
           std::system("pdfimages -v > /dev/null 2>&1") == 0;
}

// Searches the current page only, so that page must be selected first. Null stands for no text box
// and also for two or more, so a caller's null check catches an ambiguous page too.
BYTE* onlyTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) {
            if (found) return nullptr;
            found = item;
        }
    return found;
}

class PrintText : public ShellTest {
protected:
    void TearDown() override {
        // The hook printTo installs stays in place after it returns; without this it would still
        // be set, with this test's path, once the test is over.
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // Prints the current page (or every page) into `pdf` through the print dialog and the PDF
    // printer.
    void printTo(HWND view, const std::string& pdf, bool everyPage = false) {
        // The entry holds device name, driver and port. The port FILE: makes the output path a
        // question for the file dialog, which the hook below answers.
        WriteProfileString("windows", "device", "PDF-Datei,PDF,FILE:");
        platform::dialogs::setFileDialogHook([pdf](const platform::dialogs::FileDialogRequest& r) {
            platform::dialogs::FileDialogAnswer a;
            // Only a save dialog is accepted; an open dialog counts as cancelled, so the PDF path
            // is never opened as a document.
            a.accepted = r.save;
            a.path = pdf;
            return a;
        });
        // Both settings outlive a print job, so they are reset here; otherwise a page choice or
        // separations from an earlier job would carry over.
        PrintState() = PrintSettings{};
        Separation() = SeparationSettings{};
        // Must be registered before the print command goes out. Without everyPage the dialog's own
        // preset stands, and after the reset above that is expected to be the current page.
        harness::onDialog("MYPRINTDL", [everyPage](HWND d) {
            if (everyPage) harness::clickDialogItem(d, printdlg::kPages);
            harness::clickDialogItem(d, IDOK);
        });
        SendMessage(view, WM_COMMAND, printcmd::kPrint, 0);
        runUntilIdle();
        // Doc() and the chains read from it belong to whichever document is selected, so the
        // view's own is selected again once the messages have run.
        SelectDocument(view);
    }
    void goTo(HWND view, LONG page) {
        SendMessage(view, WM_COMMAND, pagecmd::kGoTo, page);
        runUntilIdle();
        SelectDocument(view);
    }
    // A new document whose master page -1 holds a page-number field ("- %ld -") and whose
    // pages 1 to 3 are linked to it.
    void threePagesWithAPageNumberField(HWND& view) {
        // The ASSERT macros return from the enclosing function, which therefore has to be void and
        // hands the view out by reference. They end only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(startProgram());
        runUntilIdle();
        view = ViewOfFrame(TopmostDocumentWindow());
        ASSERT_NE(view, 0);
        // The master has to be the current page before the box is created, because a new object
        // lands on the current page.
        goTo(view, -1);
        CreateObject(obj::kTextBox, RECT{2000, 2000, 10000, 3000}, 0, 0);
        BYTE* field = onlyTextBox();
        ASSERT_TRUE(field && obj::dataHandle(field));
        // The flag is added to the bits already set. Together with style 2 it makes the program
        // fill in the text; on page 2 the tests expect "- 2 -".
        obj::setFlagsA(field, obj::flagsA(field) | obj::kField);
        obj::setStyle(field, 2);
        for (LONG page : {1, 2, 3}) {
            // The link command carries only the master's number, -1, and so acts on the page the
            // view shows; going there has to come first.
            goTo(view, page);
            SendMessage(view, WM_COMMAND, pagecmd::kMasterLink, -1);
            runUntilIdle();
        }
    }
};

TEST_F(PrintText, ATextBoxPrintsAsTextAndTheShapesAsPaths) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 8000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(obj::dataHandle(box), 0);
    text::ReplaceSelection(obj::dataHandle(box), "Druckprobe im Kasten", 0, text::kReplaceQuiet);
    CreateObject(obj::kEllipse, RECT{2000, 10000, 8000, 14000}, 0, 0);
    CreateObject(obj::kRectangle, RECT{9000, 10000, 15000, 14000}, 0, 0);
    const std::string pdf = folder() + "/text.pdf";
    printTo(view, pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext and pdfimages (poppler-utils) are not installed";
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
    // Where pdftotext breaks words depends on how far apart the layout sets the letters; the
    // letters themselves come in their order.
    std::string letters = contents(pdf + ".txt");
    letters.erase(std::remove_if(letters.begin(), letters.end(),
                                 [](unsigned char c) { return std::isspace(c); }),
                  letters.end());
    EXPECT_NE(letters.find("DruckprobeimKasten"), std::string::npos) << letters;
    ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + pdf + ".img'").c_str()), 0);
    const std::string list = contents(pdf + ".img");
    // Two header lines and no image.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
}

// The cast to unsigned char matters for letters beyond ASCII, as isspace is undefined for negative
// values. Line feeds go too, and so does the form feed pdftotext puts after a page.
std::string withoutSpaces(std::string text) {
    text.erase(
        std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
        text.end());
    return text;
}

// The non-blank lines of a text, each without its blanks.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        // Without a further line feed, find returns npos and min turns it into the end of the
        // text. For "ab\n\ncd" the ends are 2, 3 and 6: the empty middle line is dropped, and from
        // becomes 7, which ends the loop.
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string line = withoutSpaces(text.substr(from, end - from));
        if (!line.empty()) lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// The lines of the box's first paragraph as its layout breaks them, without blanks.
std::vector<std::string> laidOutLines(HGLOBAL state, const std::string& chars) {
    // The order counts: the segments read below describe the paragraph laid out last. The chars
    // argument must be the box's own text, since segment offsets index into it.
    text::ActivateText(state);
    text::GoToParagraph(0);
    text::LayoutParagraph();
    std::vector<std::string> lines;
    int lineTop = -1;
    for (int i = 0; i < text::SegmentCount(); ++i) {
        const text::LineSegment& s = text::Segments()[i];
        // One line can consist of several segments with the same top, so a new entry starts only
        // when the top changes: tops 0, 0, 40 give two lines. Starting from -1 makes the first
        // segment open a line before back() is used.
        if (s.lineTop != lineTop) lines.emplace_back();
        lineTop = s.lineTop;
        lines.back() += withoutSpaces(chars.substr(s.start, s.count));
    }
    // linesOf drops blank lines as well, so both lists stay comparable.
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    return lines;
}

std::string boxText(BYTE* box) {
    // Both handles start at 0 because they reach FreeBlock on every path, even when box is null
    // and nothing was extracted.
    HGLOBAL chars = 0, runs = 0;
    std::string out;
    if (box && text::ExtractText(obj::dataHandle(box), &chars, &runs) && chars) {
        // The text is copied up to its terminating zero while the block is locked; the pointer
        // must not be used after the unlock.
        out = static_cast<const char*>(GlobalLock(chars));
        GlobalUnlock(chars);
    }
    FreeBlock(chars);
    FreeBlock(runs);
    return out;
}

std::string pdfText(const std::string& pdf, const std::string& options) {
    // Repeated calls for one PDF overwrite the same text file. A failed run gives an empty string,
    // which makes the caller's comparison fail.
    const std::string out = pdf + ".txt";
    if (std::system(("pdftotext " + options + " '" + pdf + "' '" + out + "'").c_str()) != 0)
        return {};
    return contents(out);
}

TEST_F(PrintText, ABoxBreaksItsLinesOnPaperWhereTheScreenBreaksThem) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    // 6000 units are 60 mm, narrow enough for the sentence to wrap several times.
    CreateObject(obj::kTextBox, RECT{2000, 2000, 8000, 20000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    const std::string words = "Ein Absatz aus vielen Worten bricht in einem schmalen Kasten "
                              "mehrmals um, und jede Zeile endet auf dem Papier mit demselben "
                              "Wort wie auf dem Bildschirm, auch bei feiner Rasterung.";
    text::ReplaceSelection(obj::dataHandle(box), words.c_str(), 0, text::kReplaceQuiet);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view); // laid out at the screen's scale
    SelectDocument(view);
    // Taken before printing, while the layout still has the screen's scale.
    const std::vector<std::string> screen = laidOutLines(obj::dataHandle(onlyTextBox()), words);
    ASSERT_GE(screen.size(), 4u);

    const std::string pdf = folder() + "/lines.pdf";
    printTo(view, pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The -layout option keeps the lines as they stand on the sheet, so each one can be compared
    // with a screen line.
    EXPECT_EQ(linesOf(pdfText(pdf, "-layout")), screen);
}

// The blank-separated words of a text, with the words the layout hyphenated at a line end
// joined again.
std::vector<std::string> wordsOf(std::string text) {
    // "Sommer-\nfest" becomes "Sommerfest". A hyphen belonging to the word would vanish at a line
    // end too, so a text compared this way should contain none.
    for (size_t at; (at = text.find("-\n")) != std::string::npos;)
        text.erase(at, 2);
    std::vector<std::string> words;
    std::string word;
    // The added blank flushes the last word, which no separator would otherwise end.
    for (const char c : text + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

TEST_F(PrintText, GermanProseComesBackFromThePdfWordForWord) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 17000, 24000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    // UTF-8 here; the box takes the program's code page.
    const std::string prose =
        "Am Samstag feiern die Nachbarn aus der Lindenstraße ihr Sommerfest. Wir treffen uns "
        "um drei Uhr im Hof, bringen Kuchen, Salate und Getränke mit und stellen die Bänke "
        "unter die großen Kastanien. Für die Kinder gibt es ein Würfelspiel, für die "
        "Erwachsenen Musik bis in den späten Abend. Wer mithelfen möchte, meldet sich bitte "
        "bis Donnerstag bei Frau Müller im Erdgeschoss; sie verteilt die Aufgaben und hält "
        "die Liste der Spenden. Bei Regen weichen wir in den Gemeinschaftsraum aus.";
    text::ReplaceSelection(obj::dataHandle(box), codepage::ansiFromUtf8(prose).c_str(), 0,
                           text::kReplaceQuiet);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    SelectDocument(view);
    const std::string pdf = folder() + "/prose.pdf";
    printTo(view, pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string extracted = pdfText(pdf, "");
    // pdftotext writes UTF-8 by default, so the umlauts must survive the way into the code page
    // and back. Splitting both sides into words makes the different line breaks irrelevant.
    EXPECT_EQ(wordsOf(extracted), wordsOf(prose)) << extracted;
}

TEST_F(PrintText, APageNumberFieldShowsTheNumberOfThePrintedPage) {
    HWND view = 0;
    ASSERT_NO_FATAL_FAILURE(threePagesWithAPageNumberField(view));
    const auto go = [this, view](LONG page) { goTo(view, page); };
    go(2); // the screen shows page 2's number
    const std::string pdf = folder() + "/fields.pdf";
    printTo(view, pdf, true);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string range = "-f " + std::to_string(page) + " -l " + std::to_string(page);
        // The three pages come out as sheets 1 to 3, so the sheet number is also the expected
        // field value; "- 2 -" is compared as "-2-".
        EXPECT_EQ(withoutSpaces(pdfText(pdf, range)), "-" + std::to_string(page) + "-");
    }
    // The screen's page shows its own number again.
    SelectDocument(view);
    EXPECT_EQ(Doc().currentPage.number, 2);
    PageRecord master;
    ASSERT_NE(FindPage(-1, master), 0);
    // All three pages share this one box on the master, so its text has to return to page 2's
    // number after page 3 was printed.
    EXPECT_EQ(boxText(ChainFirst(master.objects)), "- 2 -");
}

// The page pictures of --export-png show each page's own number, as printing does.
TEST_F(PrintText, APageNumberFieldShowsTheNumberOfTheExportedPage) {
    HWND view = 0;
    ASSERT_NO_FATAL_FAILURE(threePagesWithAPageNumberField(view));
    const auto go = [this, view](LONG page) { goTo(view, page); };
    go(2);
    const QImage first = RenderPageImage(1, 50);
    const QImage second = RenderPageImage(2, 50);
    const QImage third = RenderPageImage(3, 50);
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, third) << "pages 1 and 3 differ only in their numbers";
    EXPECT_NE(second, third);
    // A second rendering of the same page must be identical; otherwise the differences found above
    // could come from something other than the numbers.
    EXPECT_EQ(RenderPageImage(3, 50), third);
    SelectDocument(view);
    EXPECT_EQ(Doc().currentPage.number, 2);
    PageRecord master;
    ASSERT_NE(FindPage(-1, master), 0);
    EXPECT_EQ(boxText(ChainFirst(master.objects)), "- 2 -");
}

TEST_F(PrintText, TheCaretOfTheEditedBoxStaysWhereItWasAfterPrinting) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 8000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(text::BeginEditingRecord(box));
    text::ReplaceSelection(obj::dataHandle(box), "Zeile mit Schreibmarke", 0, text::kReplaceQuiet);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    runUntilIdle();
    // Read only after painting and idle work, so that the position comes from a settled layout.
    POINT before{};
    ASSERT_TRUE(GetCaretPos(&before));
    const std::string pdf = folder() + "/caret.pdf";
    printTo(view, pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    SelectDocument(view);
    text::ShowTextCaret(); // as when the view has the focus again
    POINT after{};
    ASSERT_TRUE(GetCaretPos(&after));
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

// A sheet of a fine printer is taller in pixels than a screen ever is: an A4 page at 1200 dpi
// has 14,031 rows, and what lies near its foot prints there instead of being pushed up.
TEST_F(PrintText, ObjectsNearTheFootOfAFineSheetPrintWhereTheyLie) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    // Just above the foot of the type area; objects lie in the type area's coordinates.
    const RECT& area = Doc().marginRect;
    const LONG typeHeight = area.bottom - area.top;
    CreateObject(obj::kRectangle, RECT{2000, typeHeight - 1500, 6000, typeHeight - 500}, 0, 0);
    // The bounds are read back from the new object, last in the chain, so the checks follow what
    // was really stored.
    const RECT b = obj::bounds(ChainLast(Doc().currentPage.objects));
    // Converts from type-area to paper coordinates. With a margin top of 2500 and a page top of 0,
    // an object at 22500 lies 25000 units down the sheet.
    const LONG sheetTop = b.top + area.top - Doc().pageRect.top;
    const LONG sheetBottom = b.bottom + area.top - Doc().pageRect.top;
    // 25400 units are 254 mm or 10 inches, which is 12,000 rows at 1200 dpi.
    ASSERT_GT(sheetTop, 25400) << "the rectangle must lie below 12,000 rows at 1200 dpi";
    PdfExport request;
    request.path = folder() + "/fine.pdf";
    request.dpi = 1200;
    std::string error;
    ASSERT_TRUE(ExportPagesAsPdf(request, error)) << error;
    if (std::system("pdftoppm -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const std::string stem = folder() + "/fine";
    ASSERT_EQ(std::system(("pdftoppm -png -singlefile -r 50 '" + request.path + "' '" + stem +
                           "'").c_str()),
              0);
    const QImage sheet(QString::fromStdString(stem + ".png"));
    ASSERT_FALSE(sheet.isNull());
    // Uniting with a null rectangle yields the other one, so ink grows from the first dark pixel
    // to the box around them all. The rectangle must therefore be the only dark thing on the
    // sheet.
    QRect ink;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (qGray(sheet.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // Where the rectangle lies on the paper, in pixels at 50 dpi (document units: 1/100 mm).
    const double perUnit = 50.0 / 2540.0;
    // At 50 dpi, 25400 units come to 500 pixels.
    const double top = sheetTop * perUnit;
    const double bottom = sheetBottom * perUnit;
    EXPECT_NEAR(ink.top(), top, 2.0);
    // QRect::bottom() is the last row inside the box, one less than top plus height; the tolerance
    // of 2 covers that as well as rounding.
    EXPECT_NEAR(ink.bottom(), bottom, 2.0);
}

} // namespace
