// Dragging selected text into another document's window: into a box there at the drop place,
// or onto a free place where it becomes a new box, moved or (with Ctrl) copied, keeping its
// character styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {

// Every character of the range gets the style of the first one with the weight raised to 700. The
// text stays active afterwards.
void makeBold(HGLOBAL state, LONG first, LONG end) {
    text::ActivateText(state);
    text::CharStyle bold = text::StyleAt(text::StyleIndexAt(first));
    bold.font.lfWeight = 700;
    const int index = text::FindOrAddStyle(bold);
    ASSERT_GE(index, 0);
    for (LONG p = first; p < end; ++p)
        text::ActiveText().attrPtr[p] = static_cast<WORD>(index);
}

bool boldAt(HGLOBAL state, LONG position) {
    text::ActivateText(state);
    return text::StyleAt(text::StyleIndexAt(position)).font.lfWeight == 700;
}

// Lists the text boxes of the current document's page in chain order, passing over other objects.
// The stored length bounds each text, and the last box visited remains the active text.
std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || obj::type(r) != obj::kTextBox) continue;
        text::ActivateText(obj::dataHandle(r));
        const text::TextState& t = text::ActiveText();
        out.emplace_back(reinterpret_cast<const char*>(t.charPtr),
                         static_cast<std::size_t>(t.length));
    }
    return out;
}

class DragBetweenDocuments : public EditingTest {
protected:
    // Two document windows side by side; the first one's box holds "eins zwei drei" with
    // "zwei" bold and selected.
    void openTwo(const std::string& second) {
        openWithBox("eins zwei drei");
        source_ = view_;
        // The view is a child of its document frame, and it is the frame that has to be moved.
        const HWND sourceFrame = GetParent(source_);
        target_ = openSecondDocument(second);
        ASSERT_NE(target_, 0);
        // Set side by side with a gap of 10, neither window covers the other, so a screen point in
        // the target really reaches the target.
        MoveWindow(sourceFrame, 0, 0, 500, 700, TRUE);
        MoveWindow(GetParent(target_), 510, 0, 500, 700, TRUE);
        runUntilIdle();
        // Opening the second document left it current. The source must be selected again before
        // state() can mean its box, and the click starts editing there.
        view_ = source_;
        SelectDocument(source_);
        clickAt(0);
        makeBold(state(), 5, 9);
        text::SelectText(state(), 5, 9, 0);
    }

    // Drags from character 6 of the source box to the view point `to` of the target window.
    void dragTo(POINT to, bool ctrl) {
        view_ = source_;
        // Character 6 lies inside the selection 5 to 9, so the press takes hold of the selected
        // text instead of starting a new selection.
        const POINT from = pointOf(6);
        harness::mouseDown(harness::Button::Left, screenOf(from));
        // A short move within the source window comes first, so the drag is under way before the
        // pointer jumps to the other window.
        harness::mouseMoveTo(screenOf(POINT{from.x + 3, from.y}));
        const POINT screen = harness::clientToScreen(target_, to.x, to.y);
        harness::mouseMoveTo(screen);
        // Ctrl goes down after the last move and is held over the release, so the choice between
        // moving and copying has to be made at the drop.
        if (ctrl) harness::keyDown(VK_CONTROL);
        harness::mouseUp(harness::Button::Left, screen);
        if (ctrl) harness::keyUp(VK_CONTROL);
        runUntilIdle();
    }

    // The view's document stays current after the call. Later uses of state() and selection()
    // therefore refer to the document asked for last.
    std::vector<std::string> textsOf(HWND view) {
        SelectDocument(view);
        return boxTexts();
    }

    HWND source_ = 0, target_ = 0;
};

TEST_F(DragBetweenDocuments, TheTextMovesIntoABoxOfTheOtherWindowWithItsStyles) {
    openTwo("abcd");
    view_ = target_;
    const POINT drop = pointOf(2);
    dragTo(drop, false);
    EXPECT_EQ(textsOf(target_), std::vector<std::string>{"abzweicd"});
    view_ = target_;
    EXPECT_EQ(text::EditedText(), state()) << "the box that took the text is edited";
    // The four characters dropped at 2 are selected as 2 to 6. Bold covers 2 to 5, while the
    // neighbours at 1 and 6 stay plain.
    EXPECT_EQ(selection(), sel(2, 6));
    EXPECT_FALSE(boldAt(state(), 1));
    EXPECT_TRUE(boldAt(state(), 2));
    EXPECT_TRUE(boldAt(state(), 5));
    EXPECT_FALSE(boldAt(state(), 6));
    // The blanks on both sides of "zwei" remain, hence two in a row. This check comes last because
    // it makes the source document current.
    EXPECT_EQ(textsOf(source_), std::vector<std::string>{"eins  drei"});
}

TEST_F(DragBetweenDocuments, WithCtrlTheTextIsCopied) {
    openTwo("abcd");
    view_ = target_;
    // Position 4 is the end of "abcd", so the text is appended. The argument is evaluated while
    // view_ is still the target.
    dragTo(pointOf(4), true);
    EXPECT_EQ(textsOf(target_), std::vector<std::string>{"abcdzwei"});
    EXPECT_EQ(textsOf(source_), std::vector<std::string>{"eins zwei drei"});
}

TEST_F(DragBetweenDocuments, OnAFreePlaceTheTextBecomesANewBox) {
    openTwo("abcd");
    view_ = target_;
    text::ActivateText(state());
    const RECT b = text::ActiveText().screenBox;
    dragTo(POINT{b.left + 10, b.bottom + 120}, false);
    EXPECT_EQ(textsOf(target_), (std::vector<std::string>{"abcd", "zwei"}));
    // After textsOf the target is current and box() returns the last text box in the chain, so
    // state() is now the new box, whose text starts at 0.
    EXPECT_TRUE(boldAt(state(), 0)) << "the new box is the last one";
    EXPECT_EQ(text::EditedText(), state());
    EXPECT_EQ(textsOf(source_), std::vector<std::string>{"eins  drei"});
}

TEST_F(DragBetweenDocuments, AWriteProtectedBoxTakesNothingAndTheSourceKeepsItsText) {
    openTwo("abcd");
    view_ = target_;
    // openTwo leaves the source current, and state() follows the current document. Without this
    // line the source box would be protected instead of the target.
    SelectDocument(target_);
    text::SetOptions(state(), text::GetOptions(state()) | text::kBoxWriteProtected);
    dragTo(pointOf(2), false);
    EXPECT_EQ(textsOf(target_), std::vector<std::string>{"abcd"});
    // The drag was a move, yet the refused drop must not delete the text at its origin.
    EXPECT_EQ(textsOf(source_), std::vector<std::string>{"eins zwei drei"});
}

} // namespace
