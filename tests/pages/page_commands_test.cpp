// Pages of a running document: navigation with the history, the go-to dialog, inserting and
// deleting with renumbering (also in the file), master-page links, page modes and spreads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/page_file.h"
#include "document/pages.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/page_commands.h"
#include "shell/save_commands.h"
#include "shell_fixture.h"
#include "text/storage.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/page_export.h"

namespace {

// A test calls open() first, which fills frame and view. The helpers then make that view's
// document current again before they read Doc(), because handling messages can select another
// document.
class Pages : public ShellTest {
protected:
    HWND frame = 0;
    HWND view = 0;

    // Fails when the program does not start or no view exists. Messages are run until idle before
    // the window is looked up, so that startup work is finished.
    bool open() {
        if (!startProgram()) return false;
        runUntilIdle();
        frame = TopmostDocumentWindow();
        view = ViewOfFrame(frame);
        SelectDocument(view);
        return view != 0;
    }
    void command(UINT id, LPARAM lParam = 0) {
        // The command is handled before SendMessage returns, but work it posts is still queued.
        // Running until idle completes that work before the test looks at the result.
        SendMessage(view, WM_COMMAND, id, lParam);
        runUntilIdle();
        SelectDocument(view);
    }
    LONG current() {
        SelectDocument(view);
        return Doc().currentPage.number;
    }
    // A page with one object whose id tells the page it was made on.
    void makePageWithMark(LONG n, LONG left) {
        command(pagecmd::kGoTo, n);
        CreateObject(obj::kRectangle, RECT{left, 1000, left + 500, 1500}, 0, 0);
        // The mark goes on the first record of the chain, so the page should be empty beforehand.
        // Negative page numbers survive the cast: -2 is stored as 0xFFFFFFFE and markOf turns it
        // back into -2.
        obj::setColor(ChainFirst(Doc().currentPage.objects), static_cast<COLORREF>(n));
    }
    // The colour mark of the first object of page n, -1 when it has none.
    LONG markOf(LONG n) {
        SelectDocument(view);
        PageRecord p;
        // The page on screen is read from the live currentPage record; other pages are looked up
        // by number.
        if (n == Doc().currentPage.number)
            p = Doc().currentPage;
        else
            FindPage(n, p);
        BYTE* r = ChainFirst(p.objects);
        // An empty page gives -1, which is also the mark of master page -1, so a check for that
        // mark would not tell the two apart.
        return r ? static_cast<LONG>(obj::color(r)) : -1;
    }
    void TearDown() override {
        // The chooser is global, so one left installed would answer the menus of later tests.
        platform::setPopupChooser(nullptr);
        ShellTest::TearDown();
    }
};

// The history holds the pages that were left. Next and the three jumps leave 1, 2, 1 and 4 in
// turn. Going back takes 4 and then 1 off the end, without adding the page being left, so 1 and 2
// remain.
TEST_F(Pages, NextPreviousGoToAndBackThroughTheHistory) {
    ASSERT_TRUE(open());
    command(pagecmd::kPrevious);
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(harness::beeps().empty()); // no page before 1
    command(pagecmd::kNext);
    EXPECT_EQ(current(), 2);
    command(pagecmd::kGoTo, 1);
    command(pagecmd::kGoTo, 4);
    command(pagecmd::kGoTo, 2);
    command(pagecmd::kBack);
    EXPECT_EQ(current(), 4);
    command(pagecmd::kBack);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(PageHistory(), (std::vector<LONG>{1, 2}));
}

TEST_F(Pages, TheHistoryKeepsSixteenEntries) {
    ASSERT_TRUE(open());
    // Starting on page 1, the nineteen jumps leave pages 1 to 19. Only the last sixteen are kept,
    // so the oldest entry is 4 and the newest 19; page 20 is current and not yet in the list.
    for (LONG n = 2; n <= 20; ++n) command(pagecmd::kGoTo, n);
    const std::vector<LONG> h = PageHistory();
    ASSERT_EQ(h.size(), 16u);
    EXPECT_EQ(h.front(), 4);
    EXPECT_EQ(h.back(), 19);
}

TEST_F(Pages, TheGoToDialogTakesTheAbsoluteNumber) {
    ASSERT_TRUE(open());
    // Starts as true so that the check below also fails if the dialog never opens. The handler
    // stores the state of OK while the dialog still shows the current page.
    bool okWhileCurrent = true;
    harness::onDialog("GOTOPAGE", [&](HWND dialog) {
        okWhileCurrent = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        EXPECT_EQ(GetDlgItem(dialog, 120), 0); // the master check box is gone
        // The sign is dropped: -7 leads to page 7, not to a master page.
        SetDlgItemText(dialog, 111, "-7");
        // After the change notice has enabled OK.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(pagecmd::kGoToDialog);
    EXPECT_FALSE(okWhileCurrent);
    EXPECT_EQ(current(), 7);
}

TEST_F(Pages, ObjectsStayWithTheirPagesAndTheSidebarGoesThere) {
    ASSERT_TRUE(open());
    makePageWithMark(1, 0);
    makePageWithMark(2, 0);
    makePageWithMark(3, 0);
    // Page 3 is current here, so these two marks come from stored pages. After the jump the mark
    // of page 1 is read from the current page instead, which checks that its objects were brought
    // back.
    EXPECT_EQ(markOf(1), 1);
    EXPECT_EQ(markOf(2), 2);
    command(pagecmd::kGoTo, 1);
    EXPECT_EQ(markOf(1), 1);
    // A click on the sidebar's second symbol goes to page 2.
    HWND strip = Doc().sidebarWindow;
    ASSERT_TRUE(strip);
    // The number of boxes is set directly, so the sidebar must be fitted and the frame laid out
    // again before a click position on it is valid.
    Doc().sidebarPageBoxes = 4;
    FitSidebar();
    SendMessage(frame, WM_SIZE, 0, 0);
    runUntilIdle();
    // The harness takes mouse positions on the screen, so the point inside the strip is converted
    // first.
    const POINT at = harness::clientToScreen(strip, 7 + 20 + 9, 14);
    harness::mouseDown(harness::Button::Left, at);
    // The press is processed before the release is sent, so the strip sees two separate events.
    runUntilIdle();
    harness::mouseUp(harness::Button::Left, at);
    runUntilIdle();
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(markOf(2), 2);
}

TEST_F(Pages, InsertingAndDeletingRenumberInMemoryAndInTheFile) {
    ASSERT_TRUE(open());
    for (LONG n = 1; n <= 5; ++n) makePageWithMark(n, 0);
    const std::string path = folder() + "/five.dtp";
    // The document needs a file before the deletion, because the test then checks the page numbers
    // in that file.
    ASSERT_EQ(SaveDocument(path, false), 0);
    SelectDocument(view);
    command(pagecmd::kGoTo, 2);
    // The answer is set before the command, since the message box opens and closes while the
    // command is still running.
    harness::answerMessageBox(IDYES);
    command(pagecmd::kDelete);
    EXPECT_EQ(current(), 2);
    // Marks 1 to 5 lose the 2, so pages 1 to 4 now carry 1, 3, 4 and 5. The current number stays 2
    // and shows what was page 3.
    EXPECT_EQ(markOf(2), 3);
    EXPECT_EQ(markOf(4), 5);
    std::vector<fileformat::IndexEntry> index;
    // The index is read from the file without saving again, so the deletion itself must have
    // renumbered it.
    ASSERT_TRUE(ReadPageIndex(path, index));
    std::vector<LONG> numbers;
    for (const auto& e : index) numbers.push_back(e.page);
    EXPECT_EQ(numbers, (std::vector<LONG>{1, 2, 3, 4}));
    // Inserting before page 1 shows an empty page 1; the old page 1 is page 2.
    command(pagecmd::kGoTo, 1);
    harness::answerMessageBox(IDYES);
    command(pagecmd::kInsert);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(markOf(1), -1);
    EXPECT_EQ(markOf(2), 1);
    // Page 3 carries mark 3 because that page moved down to 2 with the deletion and up again with
    // the insertion.
    EXPECT_EQ(markOf(3), 3);
    // Saying no changes nothing.
    harness::answerMessageBox(IDNO);
    command(pagecmd::kDelete);
    EXPECT_EQ(markOf(2), 1);
}

TEST_F(Pages, BatchWorkReleasesThePagesItReadButKeepsChangedAndCurrentOnes) {
    ASSERT_TRUE(open());
    for (LONG n = 1; n <= 5; ++n) makePageWithMark(n, 0);
    const std::string path = folder() + "/five.dtp";
    ASSERT_EQ(SaveDocument(path, false), 0);
    SelectDocument(view);
    command(pagecmd::kGoTo, 3);
    CreateObject(obj::kRectangle, RECT{5000, 1000, 5500, 1500}, 0, 0);
    MarkChanged(); // page 3 now differs from the file
    command(pagecmd::kGoTo, 1);
    ASSERT_TRUE(PageIsCached(2));
    ASSERT_TRUE(PageIsCached(3));
    EXPECT_FALSE(ReleaseCachedPage(1)); // the current page
    EXPECT_FALSE(ReleaseCachedPage(3)); // changed: only the cache holds the change
    EXPECT_TRUE(PageIsCached(3));
    EXPECT_TRUE(ReleaseCachedPage(2));
    EXPECT_FALSE(PageIsCached(2));
    EXPECT_EQ(markOf(2), 2); // read from the file again
    EXPECT_TRUE(ReleaseCachedPage(2));

    // Exporting every page reads pages 2, 4 and 5 from the file and lets them go again.
    ASSERT_TRUE(ReleaseCachedPage(4));
    ASSERT_TRUE(ReleaseCachedPage(5));
    PngExport request;
    request.folder = folder();
    std::string error;
    ASSERT_TRUE(ExportPagesAsPng(request, error)) << error;
    for (LONG n : {2L, 4L, 5L})
        EXPECT_FALSE(PageIsCached(n)) << n;
    EXPECT_TRUE(PageIsCached(3));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(markOf(5), 5);
    PageRecord three;
    ASSERT_EQ(FindPage(3, three), 1);
    EXPECT_EQ(ChainCount(three.objects), 2);
}

TEST_F(Pages, MasterLinksFromTheMenuListAndTheirRenumbering) {
    ASSERT_TRUE(open());
    makePageWithMark(-1, 0);
    makePageWithMark(-2, 0);
    command(pagecmd::kGoTo, 3);
    // The menu item opens the list of master pages; choosing the second links it.
    platform::setPopupChooser([](HMENU menu, HWND) -> UINT { return GetMenuItemID(menu, 1); });
    // Without a page number the command opens the list. With one, as below, it switches the link
    // to that master on or off.
    command(pagecmd::kMasterLink);
    EXPECT_TRUE(PageLinksMaster(-2));
    EXPECT_FALSE(PageLinksMaster(-1));
    command(pagecmd::kMasterLink, -2);
    EXPECT_FALSE(PageLinksMaster(-2));
    // The link was just removed, so this puts it back for the renumbering check at the end.
    command(pagecmd::kMasterLink, -2);
    // Assigning while a master page is current is refused with a message.
    command(pagecmd::kGoTo, -1);
    // The list of shown boxes keeps growing during a test, so the count is taken first and exactly
    // one more is expected.
    const size_t boxes = harness::shownMessageBoxes().size();
    harness::answerMessageBox(IDOK);
    command(pagecmd::kMasterLink, -2);
    ASSERT_EQ(harness::shownMessageBoxes().size(), boxes + 1);
    EXPECT_NE(harness::shownMessageBoxes().back().text.find("ordentliche Seiten"), std::string::npos);
    // A master page inserted before -1 moves -1 and -2 to -2 and -3, and page 3's link follows.
    harness::answerMessageBox(IDYES);
    command(pagecmd::kInsert);
    // The master marked -2 has moved to -3, and the link of page 3 must name the same master under
    // its new number.
    EXPECT_EQ(markOf(-3), -2);
    command(pagecmd::kGoTo, 3);
    EXPECT_TRUE(PageLinksMaster(-3));
    EXPECT_FALSE(PageLinksMaster(-2));
}

TEST_F(Pages, TheMasterMenuListsMastersAndMakesANewOne) {
    ASSERT_TRUE(open());
    platform::setPopupChooser([](HMENU menu, HWND) -> UINT {
        return GetMenuItemID(menu, GetMenuItemCount(menu) - 1); // "Neue Stammseite"
    });
    // Going to page 0 opens the menu of master pages, where the chooser picks the last item. The
    // first choice makes -1, the second -2.
    command(pagecmd::kGoTo);
    EXPECT_EQ(current(), -1);
    CreateObject(obj::kRectangle, RECT{0, 0, 100, 100}, 0, 0);
    command(pagecmd::kGoTo, 1);
    command(pagecmd::kGoTo);
    EXPECT_EQ(current(), -2);
}

TEST_F(Pages, ASpreadShowsThePartnerBesideAndSplitsBack) {
    ASSERT_TRUE(open());
    makePageWithMark(1, 0);
    makePageWithMark(2, 200);
    command(pagecmd::kGoTo, 1);
    command(pagecmd::kDoublePages);
    EXPECT_EQ(Doc().pageMode, doc::kDoublePages);
    // The spread holds the objects of both pages in one chain, those of page 1 first. The object
    // of page 2 is shifted right by the partner offset and flagged as belonging to the right page.
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 2);
    BYTE* right = ChainNext(ChainFirst(Doc().currentPage.objects));
    const LONG offset = PartnerOffset(1);
    EXPECT_GT(offset, SpreadSplitX() - 1000);
    EXPECT_EQ(obj::bounds(right).left, 200 + offset);
    EXPECT_NE(obj::flagsB(right) & obj::kRightPage, 0);
    // An object drawn on the right half belongs to page 2 afterwards.
    CreateObject(obj::kRectangle, RECT{offset + 900, 0, offset + 1000, 100}, 0, 0);
    // Saving keeps the two pages apart in the file and the spread on the screen.
    const std::string path = folder() + "/spread.dtp";
    ASSERT_EQ(SaveDocument(path, false), 0);
    SelectDocument(view);
    // The three objects on screen are split in the file: two on page 2 and one on page 1.
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 3);
    PageRecord stored;
    HGLOBAL guides = 0;
    ASSERT_EQ(LoadPageFromFile(path, 2, stored, guides), 1);
    ASSERT_EQ(ChainCount(stored.objects), 2);
    // The file holds positions relative to the page itself, so the offset is taken off again and
    // the left edge is back at 200.
    EXPECT_EQ(obj::bounds(ChainFirst(stored.objects)).left, 200);
    // Loading hands over new blocks that the caller must free. They are released before the next
    // load overwrites the handles.
    FreeBlock(stored.objects);
    FreeBlock(stored.masterLinks);
    FreeBlock(guides);
    ASSERT_EQ(LoadPageFromFile(path, 1, stored, guides), 1);
    EXPECT_EQ(ChainCount(stored.objects), 1);
    FreeBlock(stored.objects);
    FreeBlock(stored.masterLinks);
    FreeBlock(guides);
    command(pagecmd::kSinglePages);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 1);
    PageRecord two;
    FindPage(2, two);
    ASSERT_EQ(ChainCount(two.objects), 2);
    EXPECT_EQ(obj::bounds(ChainFirst(two.objects)).left, 200);
    // Drawn at offset + 900 on the spread, the object ends up at 900 on page 2.
    EXPECT_EQ(obj::bounds(ChainNext(ChainFirst(two.objects))).left, 900);
}

} // namespace

namespace {

// Returns the text of a box, or an empty string when nothing can be extracted. The characters are
// copied before their block is unlocked and freed.
std::string boxText(const BYTE* record) {
    HGLOBAL chars = 0, runs = 0;
    std::string out;
    if (text::ExtractText(obj::dataHandle(record), &chars, &runs) && chars) {
        out = static_cast<const char*>(GlobalLock(chars));
        GlobalUnlock(chars);
    }
    FreeBlock(chars);
    FreeBlock(runs);
    return out;
}

TEST_F(Pages, AMasterPageNumberFieldShowsEachPagesNumber) {
    ASSERT_TRUE(open());
    // The number shown is the page number plus the first number minus 1, so page 7 gives 7 + 3 - 1
    // = 9.
    Doc().firstPageNumber = 3;
    command(pagecmd::kGoTo, -1);
    CreateObject(obj::kTextBox, RECT{0, 0, 4000, 800}, 0, 0);
    BYTE* box = ChainFirst(Doc().currentPage.objects);
    ASSERT_TRUE(box && obj::dataHandle(box));
    obj::setFlagsA(box, obj::flagsA(box) | obj::kField);
    obj::setStyle(box, 2); // "Seite -Nr-"
    command(pagecmd::kGoTo, 7);
    command(pagecmd::kMasterLink, -1);
    PageRecord master;
    FindPage(-1, master);
    // The master's box is read while page 7 is current, so it shows that page's number. Once the
    // master page itself is current, the same box shows 1.
    EXPECT_EQ(boxText(ChainFirst(master.objects)), "- 9 -");
    command(pagecmd::kGoTo, -1);
    EXPECT_EQ(boxText(ChainFirst(Doc().currentPage.objects)), "- 1 -");
}

} // namespace

namespace {

void setBoxText(BYTE* box, const char* text) {
    HGLOBAL state = obj::dataHandle(box);
    // The selection covers the whole text, so the replacement leaves nothing of the old one; in an
    // empty box it is a plain insertion.
    text::SetSelection(state, 0, text::TextLength(state));
    text::ReplaceSelection(state, text, 0, text::kReplaceQuiet);
}

// The record is looked up anew on each call, because a pointer into the chain should not be kept
// across a page command.
BYTE* masterBox() {
    PageRecord master;
    FindPage(-1, master);
    return ChainFirst(master.objects);
}

TEST_F(Pages, EachPageKeepsItsOwnTextOfAMasterBox) {
    ASSERT_TRUE(open());
    command(pagecmd::kGoTo, -1);
    CreateObject(obj::kTextBox, RECT{0, 0, 4000, 800}, 0, 0);
    BYTE* box = ChainFirst(Doc().currentPage.objects);
    obj::setFlagsA(box, obj::flagsA(box) | obj::kField);
    obj::setStyle(box, 107);
    setBoxText(box, "Stamm");
    // The text is written into the master's box while page n is current, so it must be kept for
    // page n alone.
    for (LONG n : {2, 3}) {
        command(pagecmd::kGoTo, n);
        command(pagecmd::kMasterLink, -1);
        setBoxText(masterBox(), n == 2 ? "Kapitel 2" : "Kapitel 3");
    }
    command(pagecmd::kGoTo, 2);
    EXPECT_EQ(boxText(masterBox()), "Kapitel 2");
    command(pagecmd::kGoTo, 3);
    EXPECT_EQ(boxText(masterBox()), "Kapitel 3");
    // The master page shows the text it keeps for itself.
    command(pagecmd::kGoTo, -1);
    EXPECT_EQ(boxText(ChainFirst(Doc().currentPage.objects)), "Stamm");
    // Unlinked, page 3's record goes with the link.
    command(pagecmd::kGoTo, 3);
    command(pagecmd::kMasterLink, -1);
    // Each page's own text is held in a record of type kPageText on that page. The second link
    // command removes the link, and no such record may remain.
    int records = 0;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        records += obj::isRecord(r) && obj::type(r) == obj::kPageText;
    EXPECT_EQ(records, 0);
}

} // namespace

// Assigning a master page is one undo step: undo takes the link away, a second undo brings it
// back.
TEST_F(Pages, AMasterAssignmentIsUndone) {
    ASSERT_TRUE(open());
    makePageWithMark(-1, 0);
    command(pagecmd::kGoTo, 3);
    command(pagecmd::kMasterLink, -1);
    ASSERT_TRUE(PageLinksMaster(-1));
    command(200);
    EXPECT_FALSE(PageLinksMaster(-1));
    command(200);
    EXPECT_TRUE(PageLinksMaster(-1));
}
