// The sample document a first start shows: made at build time by the program's own code, it
// must open in the program with everything it promises its reader.
#include "shell_fixture.h"

#include <filesystem>
#include <string>

#include "document/document.h"
#include "document/file_format_inspect.h"
#include "document/pages.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/page_commands.h"
#include "text/chains.h"
#include "text/storage.h"
#include "text/text_state.h"

namespace {

// The macro has to be a string literal, since the compiler joins it with the rest of the path.
const std::string kWelcome = QUILLSET_BINARY_DIR "/share/quillset/Willkommen.DTP";

// Gives the characters of a text box, or an empty string when none can be extracted.
std::string textOf(const BYTE* box) {
    HGLOBAL chars = 0, runs = 0;
    std::string out;
    if (text::ExtractText(obj::dataHandle(box), &chars, &runs) && chars) {
        // The pointer is good only until the unlock, so the text is copied into the string first,
        // up to its terminating 0.
        out = static_cast<const char*>(GlobalLock(chars));
        GlobalUnlock(chars);
    }
    // Both blocks belong to the caller of ExtractText, so the runs are freed too although only the
    // characters are used.
    FreeBlock(chars);
    FreeBlock(runs);
    return out;
}

text::TextBoxRecord boxRecordOf(const BYTE* box) {
    text::TextBoxRecord r;
    text::GetBoxRecord(obj::dataHandle(box), &r);
    return r;
}

class WelcomeDocument : public ShellTest {
protected:
    // The page number travels in lParam, and -1 leads to the master page. Waiting work is
    // processed before the document is selected again, so that the checks that follow read this
    // view's document.
    void go(HWND view, LONG page) {
        SendMessage(view, WM_COMMAND, pagecmd::kGoTo, page);
        runUntilIdle();
        SelectDocument(view);
    }
};

TEST_F(WelcomeDocument, OpensWithTitlePictureShapesAChainOverTwoPagesAndAMasterPage) {
    ASSERT_TRUE(std::filesystem::exists(kWelcome)) << "made by the build: " << kWelcome;
    // The file keeps every rule of the format: reading it changes nothing.
    FileInspection inspection;
    ASSERT_TRUE(InspectDocumentFile(kWelcome, inspection));
    // Each problem is reported without stopping, so one run lists them all.
    for (const std::string& p : inspection.problems)
        ADD_FAILURE() << p;
    // The program opens a copy in the test's folder, so nothing it does can change the built file.
    const std::string copy = folder() + "/Willkommen.DTP";
    std::filesystem::copy_file(kWelcome, copy);
    ASSERT_TRUE(startProgram(copy));
    runUntilIdle();
    HWND view = ViewOfFrame(TopmostDocumentWindow());
    ASSERT_NE(view, 0);
    SelectDocument(view);
    EXPECT_EQ(Doc().paperColor, (std::array<BYTE, 3>{255, 255, 255})) << "white paper";

    go(view, 1);
    EXPECT_TRUE(PageLinksMaster(-1));
    // Both point into the objects of the current page and are therefore used only while page 1 is
    // shown, before the move to page 2.
    const BYTE* title = nullptr;
    const BYTE* body = nullptr;
    bool avoidedPicture = false;
    int filledShapes = 0;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        // The chain may hold entries that are no records; their type must not be read.
        if (!obj::isRecord(r)) continue;
        if (obj::type(r) == obj::kTextBox && textOf(r).starts_with("Willkommen")) title = r;
        // A box with a successor is part of a chain, and that is how the body is told from the
        // other boxes.
        if (obj::type(r) == obj::kTextBox && boxRecordOf(r).nextBox != 0) body = r;
        // Both flags must be set; either one alone leaves the result false.
        if (obj::type(r) == obj::kBitmap)
            avoidedPicture = (obj::flagsB(r) & obj::kTextInteracts) &&
                             (obj::flagsA(r) & obj::kRunAroundVariant);
        filledShapes += obj::type(r) == obj::kFilledEllipse || obj::type(r) == obj::kFilledRoundRect;
    }
    ASSERT_NE(title, nullptr);
    // The style functions below take no box, they read the active text, so the title has to be
    // activated first.
    text::ActivateText(obj::dataHandle(title));
    const text::CharStyle titleStyle = text::StyleAt(text::StyleIndexAt(0));
    EXPECT_EQ(titleStyle.font.lfWeight, FW_BOLD);
    EXPECT_GE(text::PointsFromHeight(titleStyle.font.lfHeight), 24.0) << "a large face";
    EXPECT_TRUE(avoidedPicture) << "the text runs around the picture";
    EXPECT_EQ(filledShapes, 2);
    ASSERT_NE(body, nullptr);
    const std::string first = textOf(body);
    const LONG next = boxRecordOf(body).nextBox;
    EXPECT_FALSE(first.empty());

    // The body continues in the box on page 2, where the sentence left off.
    text::LinkedBox following;
    // Finds the box by its number in the link while page 1 is still the current page.
    ASSERT_TRUE(text::FindLinkedBox(next, true, 1, following));
    EXPECT_EQ(following.page, 2);
    const std::string rest = textOf(following.record);
    ASSERT_FALSE(rest.empty()) << "the text flows on to page 2";
    // The closing words must stand in the second box and be missing from the first, which shows
    // that the text is divided between them and not repeated.
    EXPECT_NE(rest.find("Viel Freude"), std::string::npos) << rest;
    EXPECT_EQ(first.find("Viel Freude"), std::string::npos) << "not all of it on page 1";
    go(view, 2);
    EXPECT_TRUE(PageLinksMaster(-1));

    // The master page carries the page-number field.
    go(view, -1);
    // One text box with both the field flag and style 2 is enough; once found, the result stays
    // true for the rest of the chain.
    bool field = false;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        field = field || (obj::isRecord(r) && obj::type(r) == obj::kTextBox &&
                          (obj::flagsA(r) & obj::kField) && obj::style(r) == 2);
    EXPECT_TRUE(field);
}

} // namespace
