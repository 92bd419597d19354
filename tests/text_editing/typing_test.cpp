// Typing into a box, the caret, the cursor keys with Shift and Control, and the editing
// commands, all through the program's own input path.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/date_time.h"
#include "document/view_units.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/caret.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "ui/rulers/rulers.h"
#include "view/undo.h"

namespace {

// The value recorded for the plain beep. Tests compare it with the values 1 and 64 that other
// refusals produce, so they can tell which refusal took place.
constexpr UINT kBeepDefault = 0xFFFFFFFF;

// The expected text goes through `ansi`, because each umlaut is one byte in the box but two in the
// UTF-8 source. "Grüße, Welt" thus takes 11 positions, the paragraph break 2, "x" and the tab one
// each, which puts the caret at 15.
TEST_F(EditingTest, ClickingIntoABoxStartsEditingAndTypingFillsIt) {
    openWithBox("");
    clickAt(0);
    ASSERT_EQ(text::EditedText(), state());
    type("Grüße, Welt");
    EXPECT_EQ(text(), ansi("Grüße, Welt"));
    press(VK_RETURN);
    type("x");
    press(VK_TAB);
    EXPECT_EQ(text(), ansi("Grüße, Welt\r\nx\t"));
    EXPECT_EQ(selection(), sel(15, 15));
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);

    // The caret stands right after the tab, on the second line.
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // `CaretGeometry` and `ActiveText` take no handle and work on the active text, so the box has
    // to be activated first. The caret point is relative to the box, hence the addition of its
    // left and top edges.
    text::ActivateText(state());
    const text::CaretPoint expected = text::CaretGeometry(15);
    const RECT b = text::ActiveText().screenBox;
    EXPECT_EQ(caret.x, b.left + expected.x);
    EXPECT_EQ(caret.y, b.top + expected.y);
    EXPECT_GT(expected.y, 0);
}

// Position 6 lies behind the four letters of "eins" and the two characters of CR LF. The first
// backspace removes both characters and leaves the caret at 4; the second removes just the "s"
// before it.
TEST_F(EditingTest, BackspaceTakesAParagraphBreakAsOneStep) {
    openWithBox("eins\r\nzwei");
    clickAt(6);
    press(VK_BACK);
    EXPECT_EQ(text(), "einszwei");
    EXPECT_EQ(selection(), sel(4, 4));
    press(VK_BACK);
    EXPECT_EQ(text(), "einzwei");
}

TEST_F(EditingTest, AWriteProtectedBoxBeepsAndKeepsItsText) {
    openWithBox("fest");
    clickAt(2);
    // The flag is added to the options already set, so the box keeps its other options.
    text::SetOptions(state(), text::GetOptions(state()) | text::kBoxWriteProtected);
    const std::size_t before = harness::beeps().size();
    type("ab");
    press(VK_BACK);
    command(204);
    EXPECT_EQ(text(), "fest");
    // Four refused actions give four beeps: the letters "a" and "b", the backspace and the delete
    // command.
    ASSERT_EQ(harness::beeps().size(), before + 4);
    EXPECT_EQ(harness::beeps().back(), kBeepDefault);
}

struct Stroke {
    WORD vk;
    bool shift = false;
    bool control = false;
};

// `caret` is the collapsed selection before the strokes. `anchor` and `end` are the selection
// expected after them, where `end` is the side that moves: Shift+Right from 2 gives 2 and 3.
struct KeyCase {
    const char* name;
    LONG caret;
    std::vector<Stroke> strokes;
    LONG anchor, end;
};

// "foo_bar baz" (0..11), CR LF, "zweite Zeile" (13..25), CR LF, "drei" (27..31)
const char* const kThreeParagraphs = "foo_bar baz\r\nzweite Zeile\r\ndrei";

// All cases share one box, which works because these keys never change the text. The underscore
// belongs to the word: Control+Right from 1 stops at 7, behind "foo_bar", and a second one at 8,
// where "baz" starts. CR LF counts as one step, so Right goes from 11 to 13.
TEST_F(EditingTest, CursorKeysMoveAndExtendTheSelection) {
    const std::vector<KeyCase> cases = {
        {"ctrl right stops after a word with an underscore", 1, {{VK_RIGHT, false, true}}, 7, 7},
        {"a second ctrl right stops at the next word",
         1,
         {{VK_RIGHT, false, true}, {VK_RIGHT, false, true}},
         8,
         8},
        {"ctrl left goes to the word start", 10, {{VK_LEFT, false, true}}, 8, 8},
        {"shift right extends", 2, {{VK_RIGHT, true}}, 2, 3},
        {"left collapses an extended selection to its start",
         2,
         {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_LEFT}},
         2,
         2},
        {"right collapses to the end", 2, {{VK_RIGHT, true}, {VK_RIGHT, true}, {VK_RIGHT}}, 4, 4},
        {"right steps over CR LF", 11, {{VK_RIGHT}}, 13, 13},
        {"left steps over CR LF", 13, {{VK_LEFT}}, 11, 11},
        {"end goes to the line end", 16, {{VK_END}}, 25, 25},
        {"home goes to the line start", 16, {{VK_HOME}}, 13, 13},
        {"shift end selects to the line end", 1, {{VK_END, true}}, 1, 11},
        {"ctrl end goes to the text end", 3, {{VK_END, false, true}}, 31, 31},
        {"ctrl home goes to the text start", 20, {{VK_HOME, false, true}}, 0, 0},
        {"down goes into the next paragraph", 0, {{VK_DOWN}}, 13, 13},
        {"up comes back", 13, {{VK_UP}}, 0, 0},
        {"shift down extends over the line", 0, {{VK_DOWN, true}}, 0, 13},
        {"escape collapses to the moving end", 5, {{VK_RIGHT, true}, {VK_ESCAPE}}, 6, 6},
    };
    openWithBox(kThreeParagraphs);
    clickAt(0);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a collapsed selection anew, so no case depends on where the one before it ended.
        text::SelectText(state(), c.caret, c.caret, 0);
        for (const Stroke& s : c.strokes)
            press(s.vk, s.shift, s.control);
        EXPECT_EQ(selection(), sel(c.anchor, c.end));
    }
}

// The range 13 to 27 is the second paragraph with its break: 12 letters and blanks plus CR LF.
// With exactly such a range selected, Up moves to the whole first paragraph, 0 to 13, instead of
// moving a caret, and Down comes back.
TEST_F(EditingTest, UpWithAWholeParagraphSelectedSelectsThePreviousOne) {
    openWithBox(kThreeParagraphs);
    clickAt(0);
    text::SelectText(state(), 13, 27, 0);
    press(VK_UP);
    EXPECT_EQ(selection(), sel(0, 13));
    press(VK_DOWN);
    EXPECT_EQ(selection(), sel(13, 27));
}

// Both counts are measured from the same starting value, so the second expects two beeps in total,
// one for each end of the text.
TEST_F(EditingTest, MovingPastEitherEndBeeps) {
    openWithBox("ab");
    clickAt(0);
    const std::size_t before = harness::beeps().size();
    press(VK_LEFT);
    EXPECT_EQ(harness::beeps().size(), before + 1);
    text::SelectText(state(), 2, 2, 0);
    press(VK_RIGHT);
    EXPECT_EQ(harness::beeps().size(), before + 2);
    EXPECT_EQ(selection(), sel(2, 2));
}

// `anchor` and `end` are set before the command and may run backwards. `text`, `newAnchor` and
// `newEnd` are what the command has to leave behind.
struct CommandCase {
    const char* name;
    LONG anchor, end;
    UINT id;
    const char* text;
    LONG newAnchor, newEnd;
};

// In the starting text "ab" is at 0 to 2, "cd" at 4 to 6 and "ef" at 8 to 10. Indenting with 1 to
// 5 selected touches two paragraphs: the start goes back to the paragraph start 0, and the end
// moves by the two inserted blanks from 5 to 7. Deselecting from 6 to 2 leaves the caret at 2, the
// moving end, although it is the smaller position.
TEST_F(EditingTest, EditingCommandsChangeTextAndSelection) {
    const std::vector<CommandCase> cases = {
        {"select all", 3, 3, 207, "ab\r\ncd\r\nef", 0, 10},
        {"delete removes CR LF as one", 2, 2, 204, "abcd\r\nef", 2, 2},
        {"delete removes the selection", 1, 5, 204, "ad\r\nef", 1, 1},
        {"backspace at a selection deletes it", 4, 6, 8, "ab\r\n\r\nef", 4, 4},
        {"indent by a space", 1, 5, 220, " ab\r\n cd\r\nef", 0, 7},
        {"indent by a tab", 8, 9, 221, "ab\r\ncd\r\n\tef", 8, 10},
        {"outdent only where there is room", 0, 9, 222, "ab\r\ncd\r\nef", 0, 9},
        {"deselect keeps the moving end", 6, 2, 416, "ab\r\ncd\r\nef", 2, 2},
        {"text end", 0, 0, 407, "ab\r\ncd\r\nef", 10, 10},
        {"text start", 7, 7, 406, "ab\r\ncd\r\nef", 0, 0},
    };
    openWithBox("");
    clickAt(0);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects everything first, so the replacement removes whatever the previous case left.
        // The selection under test is set after that, because the replacement changes it.
        text::SetSelection(state(), 0, text::TextLength(state()));
        text::ReplaceSelection(state(), "ab\r\ncd\r\nef", 0, text::kReplaceQuiet);
        text::SelectText(state(), c.anchor, c.end, 0);
        command(c.id);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(selection(), sel(c.newAnchor, c.newEnd));
    }
}

// A blank and a tab each count as one removable character. Two are removed, so the end of the
// selection goes from 11 to 9, while "ef" has nothing to give up. On the second call no paragraph
// has a leading blank left, and that alone causes the beep.
TEST_F(EditingTest, OutdentRemovesLeadingBlanksAndBeepsWhenThereAreNone) {
    openWithBox(" ab\r\n\tcd\r\nef");
    clickAt(0);
    text::SelectText(state(), 0, 11, 0);
    command(222);
    EXPECT_EQ(text(), "ab\r\ncd\r\nef");
    EXPECT_EQ(selection(), sel(0, 9));
    const std::size_t before = harness::beeps().size();
    command(222);
    EXPECT_EQ(harness::beeps().size(), before + 1);
    EXPECT_EQ(text(), "ab\r\ncd\r\nef");
}

TEST_F(EditingTest, BackspaceAtTheStartAndDeleteAtTheEndBeepDifferently) {
    openWithBox("ab");
    clickAt(0);
    command(8);
    text::SelectText(state(), 2, 2, 0);
    command(204);
    const auto& beeps = harness::beeps();
    // The two last beeps are compared counting from the end, so earlier beeps do not matter. The
    // size check keeps the index `size() - 2` from wrapping around.
    ASSERT_GE(beeps.size(), 2u);
    EXPECT_EQ(beeps[beeps.size() - 2], kBeepDefault);
    EXPECT_EQ(beeps.back(), 64u);
    EXPECT_EQ(text(), "ab");
}

// Typing at 4 leaves the caret at 5, but the remembered position is 4, where the edit began. Each
// command exchanges the caret with the remembered position: from 12 to 4, then back to 12.
TEST_F(EditingTest, LastPositionSwapsWithTheLastEdit) {
    openWithBox("eins zwei drei");
    clickAt(4);
    type("X");
    text::SelectText(state(), 12, 12, 0);
    command(408);
    EXPECT_EQ(selection(), sel(4, 4));
    command(408);
    EXPECT_EQ(selection(), sel(12, 12));
}

// The paragraphs with their breaks cover 0 to 6, 6 to 12 and 12 to 16. The input "-2" leads to the
// second one, so the minus sign has no effect on the destination here.
TEST_F(EditingTest, GoToLineSelectsTheParagraphWithItsBreak) {
    openWithBox("eins\r\nzwei\r\ndrei");
    clickAt(0);
    bool okAtOpening = true;
    std::string shownNumber;
    harness::onDialog("GOTOZEILE", [&](HWND dialog) {
        char field[16] = {};
        GetDlgItemText(dialog, 118, field, sizeof field);
        shownNumber = field;
        okAtOpening = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        SetDlgItemText(dialog, 118, "-2");
        // After the change notice has enabled OK.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(409);
    EXPECT_EQ(shownNumber, "1");
    EXPECT_FALSE(okAtOpening) << "the current paragraph is no destination";
    EXPECT_EQ(selection(), sel(6, 12));

    // Paragraph 0 is refused: OK does nothing and the dialog stays until cancelled.
    harness::onDialog("GOTOZEILE", [](HWND dialog) {
        SetDlgItemText(dialog, 118, "0");
        // Posted messages are handled in order, so the cancel arrives only after OK has been tried
        // with 0. Without it the dialog would stay open and the command would not return.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(409);
    EXPECT_EQ(selection(), sel(6, 12));

    harness::onDialog("GOTOZEILE", [](HWND dialog) {
        // The text has three paragraphs. Unlike 0, a number that is too large is accepted by the
        // dialog, which closes; the refusal follows as a beep, and the selection stays where it
        // was.
        SetDlgItemText(dialog, 118, "7");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const std::size_t before = harness::beeps().size();
    command(409);
    ASSERT_EQ(harness::beeps().size(), before + 1);
    EXPECT_EQ(harness::beeps().back(), 1u);
    EXPECT_EQ(selection(), sel(6, 12));
}

TEST_F(EditingTest, LeavingTheTextToolAndComingBackResumesTheSelection) {
    openWithBox("eins zwei");
    clickAt(0);
    text::SelectText(state(), 2, 7, 0);
    SendMessage(view_, WM_COMMAND, 3005, 401);
    runUntilIdle();
    SelectDocument(view_);
    // Leaving the tool ends the editing, but the document keeps the id of the box. Choosing tool
    // 400 again finds the same box and the selection 2 to 7.
    EXPECT_EQ(text::EditedText(), 0);
    EXPECT_EQ(Doc().editBoxId, obj::id(box()));
    SendMessage(view_, WM_COMMAND, 3005, 400);
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(text::EditedText(), state());
    EXPECT_EQ(selection(), sel(2, 7));
}

// The file's single LF becomes CR LF in the box. After the "X", the second line starts at 8: six
// letters plus the break. Position 9 therefore lies inside "Welt", and the double click selects 8
// to 12.
TEST_F(EditingTest, ThePageBoxOfAPlainTextDocumentIsEditedAtOnce) {
    ASSERT_TRUE(startProgram());
    const std::string path = makeFile("notiz.txt", "Hallo\nWelt");
    HWND frame = openThroughStrip(opencmd::kOpenFile, path);
    ASSERT_NE(frame, 0);
    runUntilIdle();
    view_ = ViewOfFrame(frame);
    SelectDocument(view_);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(text::EditedText(), state());
    type("X");
    EXPECT_EQ(text(), "XHallo\r\nWelt");
    // A double click in the page box selects a word there.
    const POINT p = screenOf(pointOf(9));
    // Moves the clock on so that the first click cannot pair with an earlier one. The clock is not
    // advanced between the two clicks, so they form a double click.
    harness::advanceClock(2000);
    harness::click(harness::Button::Left, p);
    harness::click(harness::Button::Left, p);
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(selection(), sel(8, 12));
}

TEST_F(EditingTest, TheCaretFollowsZoomingAndScrolling) {
    openWithBox("eins zwei drei");
    clickAt(5);
    // Works out the caret's place from the text layout at the moment of the call, so the same
    // function serves after the zoom and after the scroll. The geometry is brought up to date
    // before the text is activated and measured.
    auto expectedCaret = [&] {
        text::SyncTextGeometry(state());
        text::ActivateText(state());
        const text::CaretPoint c = text::CaretGeometry(5);
        const RECT b = text::ActiveText().screenBox;
        return POINT{b.left + c.x, b.top + c.y};
    };
    POINT before{};
    GetCaretPos(&before);
    command(1002); // 200 %
    POINT zoomed{};
    ASSERT_TRUE(GetCaretPos(&zoomed));
    const POINT wanted = expectedCaret();
    EXPECT_EQ(zoomed.x, wanted.x);
    EXPECT_EQ(zoomed.y, wanted.y);
    // Guards against a caret and a layout that both stayed at the old zoom and would still agree
    // with each other.
    EXPECT_NE(zoomed.x, before.x);

    SendMessage(view_, 2024, 0, 40);
    runUntilIdle();
    SelectDocument(view_);
    POINT scrolled{};
    ASSERT_TRUE(GetCaretPos(&scrolled));
    const POINT wantedAfterScroll = expectedCaret();
    EXPECT_EQ(scrolled.y, wantedAfterScroll.y);
    EXPECT_NE(scrolled.y, zoomed.y);
}

} // namespace

namespace {

// Takes the ruler's data through a full round: read from the edited box, changed, written back and
// read again from the active text. Reading has to fail both before editing starts and after it
// ends.
TEST_F(EditingTest, TheParagraphRulerReadsAndWritesTheEditedBox) {
    openWithBox("a\tb");
    EditedParagraph seen;
    EXPECT_FALSE(EditedParagraphOfView(view_, &seen)) << "nothing is edited yet";
    clickAt(0);
    ASSERT_TRUE(EditedParagraphOfView(view_, &seen));
    text::ActivateText(state());
    EXPECT_EQ(seen.screenBox.left, text::ActiveText().screenBox.left);
    EXPECT_TRUE(seen.tabs.empty());

    ParagraphRulerData data = ParagraphRulerFor(&seen, Doc().zoomX);
    // The indent is given relative to the left edge in the ruler's data, which was made for the
    // current zoom. The checks below therefore ask only for a positive indent and exactly one tab,
    // not for exact amounts.
    data.indentX = static_cast<std::int16_t>(data.leftX + 30);
    data.rulerTabs[0] = tabword::make(90, 0, 0);
    data.tabCount = 1;
    ApplyParagraphRuler(view_, data);
    runUntilIdle();
    SelectDocument(view_);
    text::ActivateText(state());
    EXPECT_GT(text::ActiveText().firstIndent, 0);
    EXPECT_NE(text::ActiveText().tabs[0], 0);
    EXPECT_EQ(text::ActiveText().tabs[1], 0);

    text::BeginEditing(0);
    EXPECT_FALSE(EditedParagraphOfView(view_, &seen));
}

} // namespace

namespace {

// Fifty paragraphs in a box that reaches below the window force Control+End to scroll. The caret's
// y must then lie inside the client area, with the bottom edge excluded.
TEST_F(EditingTest, TheCaretIsKeptInViewAndPageKeysScrollWithoutMovingIt) {
    std::string lines;
    for (int i = 0; i < 50; ++i)
        lines += "Zeile " + std::to_string(i) + "\r\n";
    openWithBox(lines, RECT{2000, 2000, 14000, 27000}); // within the page, below the window
    clickAt(0);
    RECT client{};
    GetClientRect(view_, &client);
    const LONG scrollBefore = Doc().scrollY;
    press(VK_END, false, true);
    EXPECT_GT(Doc().scrollY, scrollBefore);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_GE(caret.y, client.top);
    EXPECT_LT(caret.y, client.bottom);
    const auto selected = selection();
    EXPECT_EQ(selected.second, text::TextLength(state()));

    const LONG scrolled = Doc().scrollY;
    press(VK_PRIOR);
    EXPECT_LT(Doc().scrollY, scrolled);
    EXPECT_EQ(selection(), selected);
    press(VK_NEXT);
    // Page down has to undo page up exactly, and the selection stays the same through both.
    EXPECT_EQ(Doc().scrollY, scrolled);
    EXPECT_EQ(selection(), selected);
}

TEST_F(EditingTest, TheDateGoesInAtTheCaretWithABlank) {
    openWithBox("[]");
    clickAt(1);
    command(223);
    char date[80];
    const int n = FormatDateTime(date, sizeof date, kLongDate);
    ASSERT_GT(n, 0);
    EXPECT_EQ(text(), "[" + std::string(date) + " ]");
    // The caret stands behind the bracket, the n characters of the date and the blank, so at 1 + n
    // + 1.
    EXPECT_EQ(selection(), sel(n + 2, n + 2));
}

} // namespace

namespace {

// Takes a snapshot by hand and then tells two kinds of command apart: copying changes nothing and
// leaves the snapshot, while typing over the selection makes it unavailable.
TEST_F(EditingTest, TypingGivesUpThePageSnapshot) {
    openWithBox("ab");
    clickAt(1);
    StoreUndo(true);
    ASSERT_TRUE(UndoAvailable());
    text::SelectText(state(), 0, 1, 0);
    command(202);
    EXPECT_TRUE(UndoAvailable()) << "copying keeps it";
    type("x");
    EXPECT_FALSE(UndoAvailable());
}

} // namespace

namespace {

// Returns an empty string when the extraction fails or yields no characters. The characters are
// copied while the block is locked, and both blocks are released on either path, so the caller
// owns nothing but the string.
std::string textOf(const BYTE* record) {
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

TEST_F(EditingTest, ABoxDrawnWithTheTextBoxToolIsTypedIntoAtOnce) {
    openWithBox("alt");
    SendMessage(view_, WM_COMMAND, 3005, 405);
    runUntilIdle();
    SelectDocument(view_);
    const RECT at = DocRectToView(RECT{2000, 10000, 12000, 14000});
    // The drag's events are handed over one at a time while the tracking loop waits for them.
    std::deque<std::function<void()>> events{
        [&] { harness::mouseDown(harness::Button::Left, screenOf(POINT{at.left, at.top})); },
        [&] {
            harness::mouseMoveTo(
                screenOf(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
        },
        [&] { harness::mouseMoveTo(screenOf(POINT{at.right, at.bottom})); },
        [&] { harness::mouseUp(harness::Button::Left, screenOf(POINT{at.right, at.bottom})); },
    };
    // Hands over one event per call and returns false once none is left. The event is copied and
    // removed before it runs, because handling it may lead back here through the idle handler;
    // otherwise the same event could run twice.
    auto next = [&events] {
        if (events.empty()) return false;
        auto event = events.front();
        events.pop_front();
        event();
        return true;
    };
    harness::advanceClock(1000);
    // The same function feeds the tracking loop when that loop is idle and the loop below when it
    // is not. Whichever asks first gets the next event, so the order of press, moves and release
    // is kept.
    harness::setIdleHandler(next);
    while (next()) runUntilIdle();
    // The handler refers to the local `events`, so it must not stay installed after the test.
    harness::setIdleHandler(nullptr);
    harness::runFor(300);
    SelectDocument(view_);
    // Finishing the box switches from tool 405 to the text tool, so "Neu" goes into the new box
    // and "alt" stays unchanged.
    EXPECT_EQ(Doc().tool, 400);
    type("Neu");
    SelectDocument(view_);
    std::vector<std::string> texts;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::type(r) == obj::kTextBox) texts.push_back(textOf(r));
    EXPECT_EQ(texts, (std::vector<std::string>{"alt", "Neu"}));
}

} // namespace

namespace {

TEST_F(EditingTest, ACharacterOutsideTheCodePageBeepsAndIsNotTyped) {
    openWithBox("");
    clickAt(0);
    const size_t beeps = harness::beeps().size();
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape. The omega is two bytes in UTF-8 but one character, so a single beep is
    // expected.
    type("a\xce\xa9" "b"); // a, Greek capital omega, b
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(harness::beeps().size(), beeps + 1);
}

} // namespace
