// Opening files: what a file is decides how it opens; a file already shown is activated.
#include "shell_fixture.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/file_classification.h"
#include "shell/open_document.h"
#include "shell/shell_state.h"

namespace {

// A file that ends in the 13-byte tail of a document file.
std::string documentBytes(std::size_t size) {
    std::string bytes(size, 'x');
    // The explicit length keeps the zero byte, which a plain C string would end at. The marker
    // fills the first five bytes of the tail and the other eight stay 'x': with size 169 it lies
    // at offsets 156 to 160. A size below 13 would wrap the offset, and replace would throw.
    bytes.replace(size - 13, 5, std::string("kQd7\0", 5));
    return bytes;
}

} // namespace

// The kind is passed in, so this checks the decision alone, apart from reading files. A result of
// 0 means that the file is not opened.
TEST(FileClassification, ModeFollowsWhatTheFileIs) {
    struct Case {
        FileKind kind;
        const char* path;
        UINT requested;
        UINT expected;
    };
    // Without a path the requested mode comes back unchanged. For an empty file the extension
    // decides, in any case of letters and even when a document file was asked for; it is taken
    // from the last path component, so the folder in "/a.dtp/brief" does not count. For a file
    // with content the kind outweighs the name: text in brief.dtp opens as text, but is refused
    // when a document file was demanded.
    const Case cases[] = {
        {FileKind::NoPath, "", opencmd::kStartupNew, opencmd::kStartupNew},
        {FileKind::NoPath, "", opencmd::kNewText, opencmd::kNewText},
        {FileKind::Unreadable, "/a/b.dtp", opencmd::kOpenFile, 0},
        {FileKind::Empty, "/a/brief.DTP", opencmd::kOpenFile, opencmd::kNewDocument},
        {FileKind::Empty, "/a/brief.dtp", opencmd::kOpenFile, opencmd::kNewDocument},
        {FileKind::Empty, "/a/brief.Dtp", opencmd::kOpenDocumentFile, opencmd::kNewDocument},
        {FileKind::Empty, "/a/brief.txt", opencmd::kOpenFile, opencmd::kNewText},
        {FileKind::Empty, "/a.dtp/brief", opencmd::kOpenFile, opencmd::kNewText},
        {FileKind::Text, "/a/brief.dtp", opencmd::kOpenFile, opencmd::kOpenText},
        {FileKind::Text, "/a/brief.txt", opencmd::kOpenDocumentFile, 0},
        {FileKind::Document, "/a/brief.dtp", opencmd::kOpenFile, opencmd::kOpenFile},
        {FileKind::Document, "/a/brief.dtp", opencmd::kOpenDocumentFile,
         opencmd::kOpenDocumentFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettleOpeningMode(c.kind, c.path, c.requested), c.expected)
            << c.path << " asked with " << c.requested;
}

TEST_F(ShellTest, FilesAreClassifiedBySizeAndTrailer) {
    struct Case {
        const char* name;
        std::string bytes;
        FileKind expected;
    };
    // The trailer counts from 169 bytes on: the same tail in a file of 168 bytes still gives Text.
    // The names play no part, as short-trailer.dtp shows.
    const Case cases[] = {
        {"empty.dtp", "", FileKind::Empty},
        {"one.txt", "a", FileKind::Text},
        {"hundred.txt", std::string(100, 'a'), FileKind::Text},
        {"short-trailer.dtp", documentBytes(168), FileKind::Text},
        {"smallest.dtp", documentBytes(169), FileKind::Document},
        {"long-text.txt", std::string(5000, 'a'), FileKind::Text},
        {"document.dtp", documentBytes(4000), FileKind::Document},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyFile(makeFile(c.name, c.bytes)), c.expected) << c.name;

    EXPECT_EQ(ClassifyFile(""), FileKind::NoPath);
    EXPECT_EQ(ClassifyFile(folder() + "/missing.dtp"), FileKind::Unreadable);
    EXPECT_EQ(ClassifyFile(folder()), FileKind::Unreadable) << "a folder is not a file";
    // The name alone has kMaxDocumentPath characters, so the folder and slash in front push the
    // path past that length.
    std::string tooLong = folder() + "/" + std::string(kMaxDocumentPath, 'n');
    EXPECT_EQ(ClassifyFile(tooLong), FileKind::Unreadable);
}

TEST_F(ShellTest, OpeningByWhatTheFileIs) {
    ASSERT_TRUE(startProgram());
    struct Case {
        const char* name;
        std::string bytes;
        UINT mode;
        bool formatFlag; // docFlags 0x10: stored as a document, not as plain text
        BYTE viewFlags;
        BYTE rulerAndSidebar; // docFlags 0x01 | 0x40
        WORD pageMode;
    };
    const Case cases[] = {
        // A new file named *.DTP: a new document with that name.
        {"Neu.DTP", "", opencmd::kOpenFile, true, doc::kHRuler | doc::kVRuler | doc::kShowPageEdges,
         doc::kSidebar, doc::kSinglePages},
        // Any other empty file: a new text document.
        {"neu.txt", "", opencmd::kOpenFile, true, doc::kHRuler, doc::kTabRuler, doc::kNoPages},
        // 100 bytes: plain text.
        {"hundert.txt", std::string(100, 'a'), opencmd::kOpenFile, false, 0, 0, doc::kNoPages},
    };
    // The windows stay open from one case to the next, so each file is opened beside the earlier
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = makeFile(c.name, c.bytes);
        HWND frame = openThroughStrip(c.mode, path);
        ASSERT_TRUE(IsWindow(frame));
        // Called for its effect, not its result: Doc() is read afterwards and must describe the
        // document of this frame.
        DocumentOfWindow(frame);
        const DocumentRecord& d = Doc();
        EXPECT_EQ(std::string(d.path.data()), path);
        EXPECT_EQ((d.docFlags & doc::kDocumentFormat) != 0, c.formatFlag);
        EXPECT_EQ(d.viewFlags, c.viewFlags);
        // Masked to the two bits under test, because docFlags also carries the format, opened and
        // changed flags.
        EXPECT_EQ(d.docFlags & (doc::kTabRuler | doc::kSidebar), c.rulerAndSidebar);
        EXPECT_EQ(d.pageMode, c.pageMode);
        EXPECT_TRUE(d.docFlags & doc::kOpened);
        EXPECT_FALSE(d.docFlags & doc::kChanged);
        EXPECT_FALSE(IsZoomed(frame));
    }
    // Also the baseline for the exact count of one box further down.
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    // A file that ends in the document tail but whose index cannot be read is a damaged
    // document, never plain text: with nothing in it to recover, it gets a message and opens
    // nothing (saving it as text would have replaced it).
    const std::size_t frames = documentFrames().size();
    // 400 bytes is above the 169 limit, so the trailer makes this a Document and the failure comes
    // later, when its content is read.
    const std::string damaged = makeFile("dokument.dtp", documentBytes(400));
    harness::answerMessageBox(IDOK);
    EXPECT_EQ(openThroughStrip(opencmd::kOpenFile, damaged), HWND{0});
    EXPECT_EQ(documentFrames().size(), frames);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("kein lesbares Quill Dokument"),
              std::string::npos);
}

TEST_F(ShellTest, AFileThatCannotBeOpenedIsReportedAndOpensNothing) {
    ASSERT_TRUE(startProgram());
    const std::size_t before = documentFrames().size();
    struct Case {
        std::string path;
        UINT mode;
    };
    // A FIFO named like a document: answered at once, never waited on.
    const std::string fifo = folder() + "/rohr.dtp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Four ways to fail: a missing file, a folder, plain text demanded as a document file, and a
    // FIFO. They share one message, so the loop can build the expected text from the path.
    const Case cases[] = {
        {folder() + "/fehlt.dtp", opencmd::kOpenFile},
        {folder(), opencmd::kOpenFile},
        {makeFile("text.txt", std::string(100, 't')), opencmd::kOpenDocumentFile},
        {fifo, opencmd::kOpenFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case shows one box, so an answer is supplied anew for each round, before the call.
        harness::answerMessageBox(IDOK);
        std::vector<char> buffer(c.path.begin(), c.path.end());
        // OpenDocumentWindow takes a writable, zero-terminated path and clears it on failure, so
        // it gets a copy with room for the terminator. The message is compared with c.path, which
        // stays intact.
        buffer.resize(c.path.size() + 1, '\0');
        EXPECT_EQ(OpenDocumentWindow(buffer.data(), c.mode), 0);
        EXPECT_EQ(buffer[0], '\0') << "the caller's path is cleared";
        ASSERT_FALSE(harness::shownMessageBoxes().empty());
        const harness::ShownBox& box = harness::shownMessageBoxes().back();
        EXPECT_EQ(box.text, "Die Datei " + c.path + " kann nicht geöffnet werden!");
        EXPECT_EQ(box.caption, "Quillset");
        EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONSTOP);
    }
    EXPECT_EQ(documentFrames().size(), before);
    // A lower bound, so further error beeps do no harm; with four cases at least four are needed.
    EXPECT_GE(std::count(harness::beeps().begin(), harness::beeps().end(), MB_ICONHAND),
              static_cast<long>(std::size(cases)))
        << "each refusal sounds the error beep";
}

TEST_F(ShellTest, AFileAlreadyShownIsActivatedNotOpenedAgain) {
    std::string path = makeFile("brief.txt", std::string(300, 'b'));
    ASSERT_TRUE(startProgram(path));
    HWND frame = documentFrames()[0];
    // A second window takes the activation, otherwise the first would be active already and the
    // checks below would prove nothing.
    HWND other = openThroughStrip(opencmd::kNewDocument, "");
    ASSERT_EQ(GetActiveWindow(), other);

    // The same file under another name (a link, a relative form) is the same file.
    std::string link = folder() + "/verweis.txt";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    for (const std::string& name : {path, link, folder() + "/./brief.txt"}) {
        // Reset in each round, so that every name has to bring the window forward by itself.
        SetActiveWindow(other);
        EXPECT_EQ(openThroughStrip(opencmd::kOpenFile, name), frame) << name;
        EXPECT_EQ(GetActiveWindow(), frame);
        EXPECT_EQ(documentFrames().size(), 2u);
    }
    // A file whose name differs only in case is another file here.
    std::string upper = makeFile("BRIEF.TXT", std::string(300, 'c'));
    EXPECT_NE(openThroughStrip(opencmd::kOpenFile, upper), frame);
    EXPECT_EQ(documentFrames().size(), 3u);
}

TEST_F(ShellTest, TitlesShowTheShortenedPath) {
    std::filesystem::create_directories(folder() + "/Briefe/Privat");
    std::string path = makeFile("Briefe/Privat/ANNA.txt", std::string(50, 'a'));
    ASSERT_TRUE(startProgram(path));
    HWND frame = documentFrames()[0];
    // The last folder and the file name are kept, and what lies before them shrinks to "/..": the
    // test folder and "Briefe" both vanish from the title.
    EXPECT_EQ(windowTitle(frame), "/../Privat/ANNA.txt") << "the path keeps its case";
}

TEST(OpeningDefaults, NewAndTextDocumentsStartWithTheirDefaults) {
    DocumentRecord text;
    // The function fills the record and returns the show state to use. The state passed in differs
    // from the expected one in the other three calls, which shows that kOpenText passes it through
    // while the new modes replace it.
    EXPECT_EQ(ApplyNewDocumentDefaults(text, opencmd::kOpenText, SW_SHOWMINIMIZED),
              SW_SHOWMINIMIZED)
        << "a text file opens with the show state of the moment";
    EXPECT_EQ(text.framePlacement[2], 532);
    EXPECT_EQ(text.framePlacement[3], 200);
    // As a signed 16-bit value 0x8000 is -32768, the mark for a position or size that is left
    // undetermined. Here the position is open while the size is fixed at 532 by 200.
    EXPECT_EQ(text.framePlacement[0], static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(text.bandLimits[1], 1000);
    EXPECT_EQ(text.bandCounts[0], 1);

    DocumentRecord fresh;
    // The document made at startup is maximised although a normal window was asked for;
    // kNewDocument and kNewText below do the reverse.
    EXPECT_EQ(ApplyNewDocumentDefaults(fresh, opencmd::kStartupNew, SW_SHOWNORMAL),
              SW_SHOWMAXIMIZED);
    EXPECT_EQ(fresh.framePlacement[2], static_cast<std::int16_t>(0x8000));
    DocumentRecord added;
    EXPECT_EQ(ApplyNewDocumentDefaults(added, opencmd::kNewDocument, SW_SHOWMAXIMIZED),
              SW_SHOWNORMAL);
    DocumentRecord newText;
    EXPECT_EQ(ApplyNewDocumentDefaults(newText, opencmd::kNewText, SW_SHOWMAXIMIZED),
              SW_SHOWNORMAL);
}

TEST(OpeningDefaults, StoredPositionsOffTheScreenBecomeUndetermined) {
    constexpr std::int16_t kUndetermined = static_cast<std::int16_t>(0x8000);
    struct Case {
        std::int16_t x, y, expectedX, expectedY;
    };
    // On a 1024 by 768 screen x may run from 0 to 1023 and y from 0 to 767. The two are judged
    // separately: {1024, 20} loses its x and keeps 20. An undetermined value is negative, so it
    // comes out as it went in.
    const Case cases[] = {
        {10, 20, 10, 20},
        {1023, 767, 1023, 767},
        {1024, 20, kUndetermined, 20},
        {10, 768, 10, kUndetermined},
        {-5, 20, kUndetermined, 20},
        {kUndetermined, kUndetermined, kUndetermined, kUndetermined},
    };
    for (const Case& c : cases) {
        DocumentRecord d;
        // The size is valid throughout, so a change can come from the position alone.
        d.framePlacement = {c.x, c.y, 400, 300};
        KeepPlacementOnScreen(d, 1024, 768);
        EXPECT_EQ(d.framePlacement[0], c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(d.framePlacement[1], c.expectedY) << c.x << "," << c.y;
        EXPECT_EQ(d.framePlacement[2], 400);
    }
    // A zero or unusably small stored size lets the system choose it.
    const std::int16_t sizes[][4] = {{0, 0, kUndetermined, kUndetermined},
                                     {39, 300, kUndetermined, 300},
                                     {40, 40, 40, 40},
                                     {-20, 300, kUndetermined, 300}};
    for (const auto& s : sizes) {
        DocumentRecord d;
        d.framePlacement = {10, 20, s[0], s[1]};
        KeepPlacementOnScreen(d, 1024, 768);
        EXPECT_EQ(d.framePlacement[2], s[2]) << s[0] << "x" << s[1];
        EXPECT_EQ(d.framePlacement[3], s[3]) << s[0] << "x" << s[1];
    }
}

TEST(OpeningDefaults, FixedSizeDocumentsHaveNoThickFrameAndNoMaximiseBox) {
    // This is WS_OVERLAPPEDWINDOW (0x00CF0000) with WS_CLIPCHILDREN (0x02000000).
    EXPECT_EQ(DocumentFrameStyle(0), 0x02CF0000u);
    // Lower by 0x00050000, which is WS_THICKFRAME (0x00040000) plus WS_MAXIMIZEBOX (0x00010000).
    // Caption, system menu and minimise box remain.
    EXPECT_EQ(DocumentFrameStyle(doc::kFixedSize), 0x02CA0000u);
    EXPECT_FALSE(DocumentFrameStyle(doc::kFixedSize) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
}
