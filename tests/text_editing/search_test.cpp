// Search and replace: the matching rules on plain texts, and the dialog "SEARCHDLG" and the keys
// F2 to F6 in the running program over three boxes on two pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/menu_state.h"
#include "shell/page_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/search.h"
#include "text/storage.h"
#include "view/undo.h"

namespace {

constexpr WORD kCase = text::kSearchCaseSensitive;
constexpr WORD kWord = text::kSearchWholeWords;

TEST(FindInText, TheRulesOfOneBox) {
    // Positions:     0123456789012345678901234567890
    const std::string t = "Haus hausboot (Haus) das HAUS";
    struct Case {
        const char* what;
        UINT kind;
        LONG selFirst, selLength;
        const char* needle;
        WORD options;
        LONG expected;
    };
    const Case cases[] = {
        {"from the start, any case", 403, 0, 0, "haus", 0, 0},
        {"from the start, case-sensitive", 403, 0, 0, "haus", kCase, 5},
        {"whole words skip hausboot", 403, 0, 0, "haus", kWord, 0},
        {"whole words between brackets", 401, 0, 4, "haus", kWord, 15},
        {"case and whole word", 403, 0, 0, "Haus", kCase | kWord, 0},
        {"down after the selected match", 401, 0, 4, "haus", 0, 5},
        {"down from a caret checks the caret's place", 401, 5, 0, "haus", 0, 5},
        {"down from a selection of another length", 401, 5, 2, "haus", 0, 5},
        {"down past the last match", 401, 25, 4, "haus", 0, -1},
        {"up before the selected match", 402, 15, 4, "haus", 0, 5},
        {"up from the first match finds nothing", 402, 0, 4, "haus", 0, -1},
        {"from the end takes a match that ends the text", 405, 0, 0, "haus", 0, 25},
        {"from the end, case-sensitive", 405, 0, 0, "Haus", kCase, 15},
        {"a text that is not there", 403, 0, 0, "x", 0, -1},
        {"longer than the text", 403, 0, 0, "Haus hausboot (Haus) das HAUS!", 0, -1},
        {"empty search text", 403, 0, 0, "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::FindInText(t.data(), static_cast<LONG>(t.size()), c.selFirst, c.selLength,
                                   c.kind, c.needle, c.options),
                  c.expected);
    }
    // The code page's upper case: ä/Ä, ö/Ö, ü/Ü, é/É, š/Š, ÿ/Ÿ match without regard to case;
    // ß has no upper case and matches only itself.
    const std::string umlauts = "GR\xDC\xDF"
                                "E \xC4RGER \xD6L \xC9T\xC9 \x8A \x9F";
    struct Umlaut {
        const char* needle;
        LONG expected;
    };
    const Umlaut u[] = {{"gr\xFC\xDF"
                         "e",
                         0},
                        {"\xE4rger", 6},
                        {"\xF6l", 12},
                        {"\xE9t\xE9", 15},
                        {"\x9A", 19},
                        {"\xFF", 21},
                        {"grsse", -1}};
    for (const Umlaut& c : u) {
        SCOPED_TRACE(c.needle);
        EXPECT_EQ(text::FindInText(umlauts.data(), static_cast<LONG>(umlauts.size()), 0, 0, 403,
                                   c.needle, 0),
                  c.expected);
        EXPECT_EQ(text::FindInText(umlauts.data(), static_cast<LONG>(umlauts.size()), 0, 0, 403,
                                   c.needle, kCase),
                  -1);
    }
}

// Page 1 holds boxes A and B, page 2 box C; the text tool is current and A is edited.
class SearchTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        text::Searching() = text::SearchSettings{};
        openWithBox("Ein Haus am See.", RECT{2000, 2000, 14000, 6000});
        a_ = state();
        command(121); // single pages
        CreateObject(obj::kTextBox, RECT{2000, 8000, 14000, 12000}, 0, 0);
        b_ = state();
        text::ReplaceSelection(b_, "Kein haus, ein Hausboot.", 0, text::kReplaceQuiet);
        go(2);
        CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 6000}, 0, 0);
        c_ = state();
        text::ReplaceSelection(c_, "Das dritte Haus.", 0, text::kReplaceQuiet);
        go(1);
        clickIn(a_, 0);
    }
    void go(LONG page) {
        SendMessage(view_, WM_COMMAND, 1300, page);
        runUntilIdle();
        SelectDocument(view_);
    }
    void clickIn(HGLOBAL s, LONG position) {
        SelectDocument(view_);
        text::BeginEditing(s);
        text::SelectText(s, position, position, 0);
        runUntilIdle();
        SelectDocument(view_);
    }
    std::string textOf(HGLOBAL s) {
        HGLOBAL chars = 0, runs = 0;
        text::ExtractText(s, &chars, &runs);
        std::string out(static_cast<const char*>(GlobalLock(chars)));
        GlobalUnlock(chars);
        FreeBlock(chars);
        FreeBlock(runs);
        return out;
    }
    std::pair<LONG, LONG> selectionOf(HGLOBAL s) {
        LONG x = 0, y = 0;
        text::GetSelection(s, &x, &y);
        return {x, y};
    }
    // F2, then the dialog filled in and one of its buttons clicked.
    void dialog(const char* find, const char* replacement, std::vector<int> boxes, int button) {
        harness::onDialog("SEARCHDLG", [=](HWND d) {
            SetDlgItemText(d, 101, find);
            SetDlgItemText(d, 108, replacement);
            for (int id : boxes)
                harness::clickDialogItem(d, id);
            harness::clickDialogItem(d, button);
            if (IsWindow(d) && IsWindowVisible(d)) harness::clickDialogItem(d, IDCANCEL);
        });
        press(VK_F2);
    }

    HGLOBAL a_ = 0, b_ = 0, c_ = 0;
};

TEST(SearchCommands, TheirOperationsExist) {
    for (UINT id : {400u, 401u, 402u, 403u, 405u, 411u, 412u, 413u})
        EXPECT_TRUE(CommandAvailable(id)) << id;
    EXPECT_FALSE(CommandAvailable(404)) << "404 is no command";
}

TEST_F(SearchTest, TheDialogFindsFromTheStartAndTheKeysRepeat) {
    // Not whole words: "haus" in B's "Kein haus" is the first after A's "Haus" at 4.
    dialog("haus", "", {}, IDOK);
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    EXPECT_EQ(text::EditedText(), a_);
    EXPECT_EQ(selectionOf(a_), sel(4, 8));

    press(VK_F3); // the next one, in box B
    EXPECT_EQ(text::EditedText(), b_);
    EXPECT_EQ(selectionOf(b_), sel(5, 9));
    press(VK_F3);
    EXPECT_EQ(selectionOf(b_), sel(15, 19)) << "inside Hausboot";
    press(VK_F4); // back to the one before
    EXPECT_EQ(selectionOf(b_), sel(5, 9));

    // Box C lies on page 2, and "über alle Seiten" is off: F3 beeps and nothing moves.
    press(VK_F3);
    const std::size_t beeps = harness::beeps().size();
    press(VK_F3);
    EXPECT_EQ(harness::beeps().size(), beeps + 1);
    EXPECT_EQ(harness::beeps().back(), 1u);
    EXPECT_EQ(Doc().currentPage.number, 1);
    EXPECT_EQ(selectionOf(b_), sel(15, 19));

    // F6 from the end of B's text; F5 from its start.
    press(VK_F6);
    EXPECT_EQ(selectionOf(b_), sel(15, 19));
    press(VK_F5);
    EXPECT_EQ(selectionOf(b_), sel(5, 9));
}

TEST_F(SearchTest, TheOptionsOfTheDialog) {
    struct Case {
        const char* what;
        const char* find;
        std::vector<int> boxes; // check boxes clicked (each toggles its option)
        HGLOBAL* box;
        std::pair<LONG, LONG> selection;
        LONG page;
    };
    const Case cases[] = {
        {"case-sensitive", "haus", {105}, &b_, sel(5, 9), 1},
        {"whole words (case on from before)", "Haus", {104}, &a_, sel(4, 8), 1},
        {"whole words, case off: haus", "haus", {105}, &a_, sel(4, 8), 1},
        {"all pages reach box C", "dritte", {104, 107}, &c_, sel(4, 10), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog(c.find, "", c.boxes, IDOK);
        EXPECT_EQ(text::EditedText(), *c.box);
        EXPECT_EQ(selectionOf(*c.box), c.selection);
        EXPECT_EQ(Doc().currentPage.number, c.page);
    }
    EXPECT_EQ(text::Searching().options, text::kSearchAllPages);
}

TEST_F(SearchTest, NothingFoundSaysSoAndKeepsThePage) {
    harness::answerMessageBoxes({IDOK});
    const std::size_t before = harness::beeps().size();
    dialog("dritte", "", {}, IDOK);
    ASSERT_FALSE(harness::shownMessageBoxes().empty());
    EXPECT_EQ(harness::shownMessageBoxes().back().text, "Textstelle [dritte] nicht gefunden!");
    ASSERT_GT(harness::beeps().size(), before);
    EXPECT_EQ(harness::beeps()[before], 1u) << "MessageBeep(1) before the message";
    EXPECT_EQ(Doc().currentPage.number, 1);

    // With all pages, a text that is nowhere leaves page 1 current after the walk.
    harness::answerMessageBoxes({IDOK});
    dialog("Schloss", "", {107}, IDOK);
    EXPECT_EQ(harness::shownMessageBoxes().back().text, "Textstelle [Schloss] nicht gefunden!");
    EXPECT_EQ(Doc().currentPage.number, 1);
}

TEST_F(SearchTest, ReplacingAllOverAllPagesCountsAndEndsOnTheLastPage) {
    dialog("Haus", "Heim", {107, 119}, 106);
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    EXPECT_TRUE(harness::shownMessageBoxes().empty()) << "Automatisch asks nothing";
    EXPECT_EQ(Doc().currentPage.number, 2);
    EXPECT_EQ(textOf(c_), "Das dritte Heim.");
    go(1);
    EXPECT_EQ(textOf(a_), "Ein Heim am See.");
    EXPECT_EQ(textOf(b_), "Kein Heim, ein Heimboot.");
    EXPECT_EQ(text::LastReplacementCount(), 4);
    ASSERT_FALSE(harness::statusTexts().empty());
    bool counted = false;
    for (const std::string& s : harness::statusTexts())
        counted = counted || s == "4 Textstellen ersetzt";
    EXPECT_TRUE(counted);
}

TEST_F(SearchTest, ReplacingAsksForEachMatchAndCancelStops) {
    // A: Yes. B: No for "haus", Yes for the "Haus" of "Hausboot". C on page 2 is not reached
    // without all pages.
    harness::answerMessageBoxes({IDYES, IDNO, IDYES});
    dialog("haus", "Dach", {}, 106);
    EXPECT_EQ(textOf(a_), "Ein Dach am See.");
    EXPECT_EQ(textOf(b_), "Kein haus, ein Dachboot.");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 3u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Textstelle ersetzen mit [Dach] ?");
    EXPECT_EQ(text::LastReplacementCount(), 2);
    EXPECT_TRUE(UndoAvailable());

    // Cancel at the first question keeps what was replaced so far: nothing here.
    harness::answerMessageBoxes({IDCANCEL});
    dialog("See", "Meer", {}, 106);
    EXPECT_EQ(textOf(a_), "Ein Dach am See.");
    EXPECT_EQ(harness::pendingDialogScripts(), 0) << "the dialog closed after the cancel";
}

TEST_F(SearchTest, ReplacingNextToEachOtherMissesNone) {
    text::SelectText(a_, 0, textOf(a_).size(), 0);
    text::ReplaceSelection(a_, "aaaa", 0, text::kReplaceQuiet);
    dialog("a", "bb", {119}, 106);
    EXPECT_EQ(textOf(a_), "bbbbbbbb");
    EXPECT_EQ(text::LastReplacementCount(), 4 + 2)
        << "four in A, two in B (\"haus\", \"Hausboot\")";
}

TEST_F(SearchTest, ALongDocumentIsSearchedPageByPageFromItsFileAndEscEndsTheWalk) {
    // 300 pages, a box on each from page 3 on; "Ziel" stands only on page 300. Saved and opened
    // again, only the first page is read at first; the others are loaded as the search visits.
    for (LONG n = 3; n <= 300; ++n) {
        VisitPageQuietly(n);
        CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 6000}, 0, 0);
        const std::string t = n == 300 ? "Seite 300, das Ziel" : "Seite " + std::to_string(n);
        text::ReplaceSelection(state(), t.c_str(), 0, text::kReplaceQuiet);
    }
    VisitPageQuietly(1);
    const std::string file = configFolder() + "/lang.DTP";
    ASSERT_EQ(SaveDocument(file, false), 0);
    SendMessage(Doc().frameWindow, WM_CLOSE, 0, 0);
    runUntilIdle();
    HWND frame = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_NE(frame, 0);
    view_ = ViewOfFrame(frame);
    SelectDocument(view_);
    ASSERT_EQ(Doc().currentPage.number, 1);
    LONG cached = 0;
    for (BYTE* p = ChainFirst(Doc().pageCache); p; p = ChainNext(p))
        ++cached;
    EXPECT_LT(cached, 10) << "the pages stay in the file until they are visited";

    // Esc pressed while the walk goes on ends it: no message, the first page stays.
    harness::onDialog("SEARCHDLG", [](HWND d) {
        SetDlgItemText(d, 101, "Ziel");
        harness::clickDialogItem(d, 107);
        harness::keyDown(VK_ESCAPE);
        harness::clickDialogItem(d, IDOK);
        EXPECT_TRUE(IsWindowVisible(d)) << "the dialog stays after Esc";
        harness::keyUp(VK_ESCAPE);
        harness::clickDialogItem(d, IDCANCEL);
    });
    press(VK_F2);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    EXPECT_EQ(Doc().currentPage.number, 1);

    // Without Esc the walk reaches page 300, which becomes the page shown.
    dialog("Ziel", "", {}, IDOK);
    EXPECT_EQ(Doc().currentPage.number, 300);
    ASSERT_NE(text::EditedText(), 0);
    EXPECT_EQ(selectionOf(text::EditedText()), sel(15, 19));
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(SearchTest, ReplacingAllInAChainOverTwoPagesKeepsItsTextWhole) {
    // A and B on page 1 and C on page 2 become one flow chain; its text runs on from box to box.
    const LONG idA = obj::id(text::RecordOfText(a_));
    LONG idB = 0;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::dataHandle(r) == b_) idB = obj::id(r);
    go(2);
    const LONG idC = obj::id(text::RecordOfText(c_));
    go(1);
    ASSERT_TRUE(text::LinkBoxes(idA, idB));
    ASSERT_TRUE(text::LinkBoxes(idB, idC));
    // The replacement holds the search text: text searched once and flowed on must not be
    // searched again.
    dialog("Haus", "Haushalt", {107, 119}, 106);
    EXPECT_EQ(text::LastReplacementCount(), 4);
    go(1);
    std::string whole = textOf(a_) + "|" + textOf(b_);
    go(2);
    whole += "|" + textOf(c_);
    // Whatever the flow moved between the boxes, the chain holds each word once, in order.
    std::string joined;
    for (char ch : whole)
        if (ch != '|') joined += ch;
    EXPECT_EQ(joined, "Ein Haushalt am See.Kein Haushalt, ein Haushaltboot.Das dritte Haushalt.");
}

} // namespace
