// Damaged documents in the running program: a file named *.DTP that is no readable document is
// never opened as plain text and never written over without asking; its intact pages are
// offered as a new document. A file marked read-only is not replaced by saving.
#include "../shell/shell_fixture.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "document/file_format_inspect.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/open_document.h"
#include "shell/page_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "text/storage.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

// Reads the file byte for byte, so two results can be compared for "nothing was written". A file
// that cannot be opened yields an empty string, not an error.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lowest byte first, whatever the host's byte order: le32(14) gives 0E 00 00 00. The cast to DWORD
// keeps the shifts on an unsigned value.
std::string le32(LONG v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<DWORD>(v) >> (8 * i)) & 0xFF);
    return s;
}

// A section chain of one object record (tag 3 and the 40-byte record), written out by hand.
std::string sectionWithRecord(std::int16_t type, LONG id, const RECT& b) {
    // The record starts out as zeros and the setters write straight into the string's buffer, so
    // fields not set below stay 0.
    std::string record(obj::kSize, '\0');
    auto* r = reinterpret_cast<BYTE*>(record.data());
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, b);
    // Each item is a four-byte length followed by its bytes. The tag needs the explicit length 2,
    // because a plain literal would end at its zero byte. With a 40-byte record the items take 4 +
    // 2 + 4 + 40 = 50 bytes; two zero bytes and the length in front and a zero length behind make
    // a section of 60.
    std::string items = le32(2) + std::string("\x03\x00", 2) + le32(obj::kSize) + record;
    return std::string(2, '\0') + le32(static_cast<LONG>(items.size())) + items + le32(0);
}

// What is left of a two-page document cut off after its sections: the text area, the
// separator and both sections, without index, information block and tail.
std::string cutDocument() {
    // Different types and ids let a test tell which page it is looking at: the rectangle is page
    // 1, the ellipse page 2.
    const std::string s1 = sectionWithRecord(obj::kRectangle, 1, RECT{1000, 1000, 5000, 4000});
    const std::string s2 = sectionWithRecord(obj::kEllipse, 2, RECT{2000, 2000, 9000, 8000});
    // Each section is preceded by its own length, which is what makes the pages findable without
    // an index. With 60-byte sections the file has 2 + 64 + 64 = 130 bytes.
    return std::string("\x1A\x00", 2) + le32(static_cast<LONG>(s1.size())) + s1 +
           le32(static_cast<LONG>(s2.size())) + s2;
}

// Adds a scripted save dialog to the shell fixture. answerSaveDialogs installs a hook that logs
// each request and picks its answer by the length of that log, so the log has to be cleared before
// a second script is installed in the same test.
class DamagedDocumentsTest : public ShellTest {
protected:
    // The hook holds a pointer to this fixture, so it is taken out before the base class shuts
    // down and the fixture is destroyed.
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // The save dialog answers with the names in turn, then is cancelled.
    void answerSaveDialogs(std::vector<std::string> names) {
        // The names are captured by value because the hook outlives this call. The request is
        // logged first, so size() - 1 is its index: with one name, request 0 gets it and request 1
        // is cancelled. If an old request were still in the log, a new script's first name would
        // be skipped.
        platform::dialogs::setFileDialogHook([this, names](const FileDialogRequest& r) {
            requests.push_back(r);
            const std::size_t n = requests.size() - 1;
            return n < names.size() ? FileDialogAnswer{true, names[n], 1}
                                    : FileDialogAnswer{false, {}, 1};
        });
    }
    // Sent, not posted, so the whole command, message boxes included, has run on return. The tests
    // expect 1 from a save that wrote the file and 0 from one that did not.
    LRESULT command(HWND frame, UINT id) { return SendMessage(ViewOfFrame(frame), WM_COMMAND, id, 0); }
    // Every file dialog request since the last clear(), oldest first; its size also selects the
    // next answer.
    std::vector<FileDialogRequest> requests;
};

// Follows one damaged file through the rescue: open and accept the offer, try to save over the
// original and decline, then save elsewhere. The original's bytes are compared after both save
// attempts.
TEST_F(DamagedDocumentsTest, ACutDocumentIsOfferedAsItsIntactPagesAndNeverWrittenOver) {
    ASSERT_TRUE(startProgram());
    const std::string bytes = cutDocument();
    const std::string file = makeFile("Brief.DTP", bytes);
    const std::size_t framesBefore = documentFrames().size();
    // The answer has to be waiting before the open call, since the box is shown and answered
    // inside it.
    harness::answerMessageBox(IDYES);
    HWND frame = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(frame);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string& asked = harness::shownMessageBoxes()[0].text;
    EXPECT_NE(asked.find(file), std::string::npos) << asked;
    EXPECT_NE(asked.find("2 Seiten lassen sich daraus retten"), std::string::npos) << asked;
    EXPECT_EQ(documentFrames().size(), framesBefore + 1);

    DocumentOfWindow(frame);
    EXPECT_EQ(Doc().path[0], '\0') << "the recovered document has no file of its own";
    EXPECT_TRUE(Doc().docFlags & doc::kDocumentFormat);
    BYTE* first = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(obj::type(first), obj::kRectangle);

    // Saving asks for a name and proposes the original's; choosing it asks before replacing,
    // and "Nein" replaces nothing.
    answerSaveDialogs({file});
    // The dialog returns the damaged file's own name, the question about replacing it takes this
    // "no", and any further dialog is cancelled because the script has one name. The save
    // therefore ends with 0.
    harness::answerMessageBox(IDNO);
    EXPECT_EQ(command(frame, savecmd::kSave), 0);
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].initialName, file);
    EXPECT_EQ(harness::pendingMessageBoxAnswers(), 0) << "the replacing was asked about";
    EXPECT_EQ(harness::shownMessageBoxes().back().text,
              "Die Datei " + file + " existiert bereits.\nSoll sie ersetzt werden?");
    EXPECT_EQ(contents(file), bytes) << "the damaged file is unchanged";

    // Saved under another name, both pages are there.
    requests.clear();
    // The rescued file is checked through the page functions rather than the window, so the result
    // does not depend on what the open document still holds in memory.
    const std::string rescued = folder() + "/Gerettet.DTP";
    answerSaveDialogs({rescued});
    EXPECT_EQ(command(frame, savecmd::kSave), 1);
    std::vector<fileformat::IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(rescued, index));
    ASSERT_EQ(index.size(), 2u);
    // Page numbers count from 1 while the index vector counts from 0.
    EXPECT_EQ(index[1].page, 2);
    PageRecord page2;
    HGLOBAL guides = 0;
    ASSERT_EQ(LoadPageFromFile(rescued, 2, page2, guides), 1);
    ASSERT_NE(ChainFirst(page2.objects), nullptr);
    EXPECT_EQ(obj::type(ChainFirst(page2.objects)), obj::kEllipse);
    FreePageContents(page2);
    EXPECT_EQ(contents(file), bytes);
}

// Text boxes on three pages, saved, then the file cut after its sections and the third
// section damaged: the first two pages come back with their texts, found without the index.
TEST_F(DamagedDocumentsTest, RecoveredPagesKeepTheTextsOfTheirBoxes) {
    // The texts differ in length and wording, so a text attached to the wrong page would show up
    // in the comparison.
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    HWND view = ViewOfFrame(frame);
    const std::vector<std::string> texts{"Erste Seite", "Zweite Seite mit mehr Text", "Drei"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Page numbers start at 1, hence i + 1. The queue is drained and the document selected
        // again before the box is created, so that it lands on the page just reached.
        SendMessage(view, WM_COMMAND, pagecmd::kGoTo, static_cast<LPARAM>(i + 1));
        runUntilIdle();
        SelectDocument(view);
        // The extra byte takes the terminating zero along: "Drei" makes a block of 5 bytes.
        HGLOBAL chars = BlockFromBytes(texts[i].c_str(), static_cast<DWORD>(texts[i].size() + 1));
        CreateObject(obj::kTextBox, RECT{2000, 2000, 12000, 4000}, chars, 0);
        FreeBlock(chars);
        MarkChanged();
    }
    const std::string file = folder() + "/Drei.DTP";
    answerSaveDialogs({file});
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    std::vector<fileformat::IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    ASSERT_EQ(index.size(), 3u);
    std::string bytes = contents(file);
    // Everything later than ten bytes past the third section's offset goes. In the layout written
    // by hand above, 4 + 6 covers the section's length field and the six bytes ahead of its first
    // item, so no object of page 3 survives.
    bytes.resize(index[2].sectionOffset + 4 + 6); // the third section cut short, no index
    // The shortened bytes go to a new name, because Drei.DTP belongs to the document still open in
    // the first window.
    const std::string cut = makeFile("Abgeschnitten.DTP", bytes);

    harness::answerMessageBox(IDYES);
    HWND recovered = openThroughStrip(opencmd::kOpenFile, cut);
    ASSERT_TRUE(recovered);
    EXPECT_NE(harness::shownMessageBoxes().back().text.find("2 Seiten lassen sich"),
              std::string::npos)
        << harness::shownMessageBoxes().back().text;
    HWND recoveredView = ViewOfFrame(recovered);
    for (LONG page = 1; page <= 2; ++page) {
        SendMessage(recoveredView, WM_COMMAND, pagecmd::kGoTo, page);
        runUntilIdle();
        SelectDocument(recoveredView);
        BYTE* box = ChainFirst(Doc().currentPage.objects);
        ASSERT_NE(box, nullptr) << page;
        ASSERT_EQ(obj::type(box), obj::kTextBox);
        HGLOBAL chars = 0, runs = 0;
        // Both blocks belong to the caller. The characters are copied into a string up to their
        // terminating zero while locked, then unlocked and freed.
        ASSERT_TRUE(text::ExtractText(obj::dataHandle(box), &chars, &runs));
        EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(chars))),
                  texts[static_cast<std::size_t>(page - 1)]);
        GlobalUnlock(chars);
        FreeBlock(chars);
        FreeBlock(runs);
    }
    EXPECT_EQ(contents(cut), bytes);
}

// A page whose line has a damaged point chain opens without the line, and the user is told
// once which object of which page was left out.
TEST_F(DamagedDocumentsTest, AnObjectThatCannotBeReadIsLeftOutAndNamedOnce) {
    // Builds a file that is intact except for one object's payload: a good rectangle with id 1 and
    // a line with id 2 in the same section, followed by a proper index and trailer. The damage is
    // thus met while reading the page, not while looking for it.
    ASSERT_TRUE(startProgram());
    std::string record(obj::kSize, '\0');
    auto* r = reinterpret_cast<BYTE*>(record.data());
    obj::setId(r, 2);
    obj::setType(r, obj::kLine);
    obj::setBounds(r, RECT{1000, 1000, 5000, 5000});
    // Two "points" of 3 bytes each: a chain the line handler cannot read.
    const std::string badPoints = std::string(2, '\0') + le32(14) + le32(3) + "abc" + le32(3) +
                                  "def" + le32(0);
    std::string rectangle = sectionWithRecord(obj::kRectangle, 1, RECT{0, 0, 900, 900});
    // The rectangle's section with the line's tag 3, record, tag 4 and payload added.
    std::string items = rectangle.substr(6, rectangle.size() - 10) + le32(2) +
                        std::string("\x03\x00", 2) + le32(obj::kSize) + record + le32(2) +
                        std::string("\x04\x00", 2) + le32(static_cast<LONG>(badPoints.size())) +
                        badPoints;
    // The joined items get a fresh head and end. The substr above had cut off the rectangle
    // section's own: 2 + 4 bytes in front and 4 behind, 10 together.
    const std::string section =
        std::string(2, '\0') + le32(static_cast<LONG>(items.size())) + items + le32(0);
    const std::string file = makeFile("Linie.DTP", std::string("\x1A\x00", 2) +
                                                       le32(static_cast<LONG>(section.size())) +
                                                       section);
    {
        // Opened without O_TRUNC, so the section bytes already in the file stay and the trailer is
        // added to them.
        int fd = open(file.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        HGLOBAL index = 0;
        BYTE entry[fileformat::kEntrySize];
        // The entry is for page 1 and carries 2, the position of the section's length field right
        // after the two leading bytes.
        fileformat::WriteEntry(fileformat::IndexEntry{1, 0, 0, 2}, entry);
        ChainAppend(index, entry, fileformat::kEntrySize);
        DocumentRecord info;
        ApplyNewDocumentDefaults(info, opencmd::kNewDocument, SW_SHOWNORMAL);
        info.docFlags |= doc::kDocumentFormat;
        ASSERT_TRUE(WriteTrailer(fd, index, true, info));
        FreeBlock(index);
        close(fd);
    }
    // Taken after the descriptor is closed, so it includes the trailer and can serve as the
    // reference for the last check.
    const std::string stored = contents(file);
    harness::answerMessageBox(IDOK);
    HWND frame = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(frame);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Die Datei " + file +
                  " ist beschädigt:\nauf Seite 1 konnte nicht alles gelesen werden.\n"
                  "Weggelassen: das Objekt 2.");
    DocumentOfWindow(frame);
    // The rectangle stands before the line in the section, and it must survive the failure of the
    // object after it.
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    EXPECT_EQ(obj::type(ChainFirst(Doc().currentPage.objects)), obj::kRectangle);
    EXPECT_EQ(contents(file), stored) << "reading changes nothing";
}

// A page whose only text box is empty has no text at all: the checker finds nothing wrong.
TEST_F(DamagedDocumentsTest, TheCheckerTakesAnEmptyBoxOnAPageWithoutText) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    DocumentOfWindow(frame);
    // The data handle is 0: the box has no text block at all, rather than a block with an empty
    // string.
    CreateObject(obj::kTextBox, RECT{2000, 2000, 12000, 4000}, 0, 0);
    MarkChanged();
    const std::string file = folder() + "/Leer.DTP";
    answerSaveDialogs({file});
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    FileInspection inspection;
    ASSERT_TRUE(InspectDocumentFile(file, inspection));
    // The streamed front() is evaluated only if the expectation fails, which means the list is not
    // empty then.
    EXPECT_TRUE(inspection.problems.empty()) << inspection.problems.front();
    // An empty problem list would also fit a file that had lost its box, so the report must name
    // the object's type as well.
    EXPECT_NE(inspection.json.find("\"type\":405"), std::string::npos);
}

// Covers both spellings of the extension, since the refusal must not depend on upper or lower
// case. No window may appear, exactly one box is shown and the file keeps its bytes.
TEST_F(DamagedDocumentsTest, RandomBytesNamedAsADocumentGetTheMessageAndNothingElse) {
    ASSERT_TRUE(startProgram());
    std::string noise(3000, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps by definition,
    // and bits 16 to 23 are used because the low bits of such a generator repeat after short
    // periods.
    unsigned x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    for (const char* name : {"Rauschen.DTP", "rauschen.dtp"}) {
        const std::string file = makeFile(name, noise);
        // Both counts are taken anew in each round, as the boxes of the first name are still in
        // the list during the second.
        const std::size_t frames = documentFrames().size();
        const std::size_t boxes = harness::shownMessageBoxes().size();
        harness::answerMessageBox(IDOK);
        EXPECT_EQ(openThroughStrip(opencmd::kOpenFile, file), HWND{0}) << name;
        EXPECT_EQ(documentFrames().size(), frames) << name;
        ASSERT_EQ(harness::shownMessageBoxes().size(), boxes + 1) << name;
        EXPECT_EQ(harness::shownMessageBoxes().back().text,
                  "Die Datei " + file +
                      " ist kein lesbares Quill Dokument (beschädigt oder unvollständig)!");
        EXPECT_EQ(contents(file), noise);
    }
    // A text file with another extension still opens as text.
    const std::string text = makeFile("Notiz.txt", "Hallo");
    HWND opened = openThroughStrip(opencmd::kOpenFile, text);
    EXPECT_TRUE(opened);
}

// Saves once to give the document a path, write-protects that file, changes the document and saves
// again.
TEST_F(DamagedDocumentsTest, AWriteProtectedFileIsNotReplacedBySaving) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    DocumentOfWindow(frame);
    CreateObject(obj::kRectangle, RECT{0, 0, 1000, 1000}, 0, 0x0041);
    MarkChanged();
    const std::string file = folder() + "/Fest.DTP";
    answerSaveDialogs({file});
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    // The mode alone would not stop every way of saving: renaming a new file over this one depends
    // on the directory's permissions, so the program has to look at the file's mode itself.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string before = contents(file);
    DocumentOfWindow(frame);
    // A second object makes the document differ from the file, so a save that went through would
    // change the bytes compared below.
    CreateObject(obj::kEllipse, RECT{0, 0, 2000, 2000}, 0, 0x0041);
    MarkChanged();
    const std::size_t boxes = harness::shownMessageBoxes().size();
    harness::answerMessageBox(IDOK);
    EXPECT_EQ(command(frame, savecmd::kSave), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(harness::shownMessageBoxes().back().text,
              "Die Datei " + file +
                  " ist schreibgeschützt!\nSichern Sie das Dokument unter einem anderen Namen.");
    EXPECT_EQ(contents(file), before);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. A replacement file could have the same contents but new
    // permissions, which this would show.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Under another name it saves.
    requests.clear();
    answerSaveDialogs({folder() + "/Neu.DTP"});
    EXPECT_EQ(command(frame, savecmd::kSaveAs), 1);
    chmod(file.c_str(), 0644);
}

} // namespace
