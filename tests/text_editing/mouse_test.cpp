// Selecting with the mouse: clicks, Shift clicks, drags, double and triple clicks, the left
// margin, and the selection shown inverted.
#include <gtest/gtest.h>

#include <QImage>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {

// The paragraphs take 0 to 11, 13 to 25 and 27 to 31, with CR LF at 11 and 25. The expected
// positions of the tests below follow from this.
const char* const kText = "foo_bar baz\r\nzweite Zeile\r\ndrei";

// Counts pixels with a grey value below 96. The rectangle is clipped to the image, its right and
// bottom edges are excluded, and one that lies outside gives 0.
int darkPixels(const QImage& image, const RECT& r) {
    int n = 0;
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(image.height(), r.bottom); ++y)
        for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(image.width(), r.right); ++x)
            n += qGray(image.pixel(x, y)) < 96;
    return n;
}

TEST_F(EditingTest, AClickPlacesTheCaretAndShiftClickExtends) {
    openWithBox(kText);
    clickAt(5);
    EXPECT_EQ(selection(), sel(5, 5));
    harness::keyDown(VK_SHIFT);
    // The click goes through the harness directly, because Shift has to be held while it happens.
    harness::click(harness::Button::Left, screenOf(pointOf(18)));
    harness::keyUp(VK_SHIFT);
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(selection(), sel(5, 18));
    EXPECT_EQ(harness::statusTexts().back(), "Abs: 1  Spl: 6");
}

TEST_F(EditingTest, DraggingSelectsAndTheSelectionIsShownInverted) {
    openWithBox(kText);
    clickAt(0);
    const QImage before = harness::clientImage(view_);
    const POINT from = pointOf(1), to = pointOf(20);
    harness::mouseDown(harness::Button::Left, screenOf(from));
    // The stop at 10 gives the drag a point on the first line before it goes on to the second, so
    // the selection has to grow while the button is down.
    harness::mouseMoveTo(screenOf(pointOf(10)));
    harness::mouseMoveTo(screenOf(to));
    harness::mouseUp(harness::Button::Left, screenOf(to));
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(selection(), sel(1, 20));

    // The whole first line right of the start is inverted: light paper turns dark.
    const QImage after = harness::clientImage(view_);
    text::ActivateText(state());
    const RECT b = text::ActiveText().screenBox;
    // A strip 4 pixels high at mid line, from just right of the start to the box's edge. The
    // selection runs on into the next line, so the inversion has to cover the empty paper behind
    // the text too.
    const RECT firstLine{from.x + 2, from.y - 2, b.right - 2, from.y + 2};
    const int area = (firstLine.right - firstLine.left) * (firstLine.bottom - firstLine.top);
    // Comparing with half the area leaves room for the letters, which are the opposite shade of
    // their background in both images.
    EXPECT_GT(darkPixels(after, firstLine), area / 2);
    EXPECT_LT(darkPixels(before, firstLine), area / 2);
    // The third line lies outside the selection and keeps its look.
    const POINT third = pointOf(29);
    const RECT outside{b.left, third.y - 2, b.right, third.y + 2};
    EXPECT_EQ(darkPixels(after, outside), darkPixels(before, outside));

    // Collapsing the selection where the caret was gives the screen back as it was.
    clickAt(0);
    const QImage collapsed = harness::clientImage(view_);
    EXPECT_EQ(darkPixels(collapsed, firstLine), darkPixels(before, firstLine));
}

TEST_F(EditingTest, ARepaintKeepsTheSelectionInverted) {
    openWithBox(kText);
    clickAt(0);
    text::SelectText(state(), 0, 11, 0);
    const QImage shown = harness::clientImage(view_);
    InvalidateRect(view_, nullptr, FALSE);
    runUntilIdle();
    SelectDocument(view_);
    const QImage repainted = harness::clientImage(view_);
    text::ActivateText(state());
    const RECT b = text::ActiveText().screenBox;
    const POINT p = pointOf(3);
    // The strip ends at position 11, where the selection ends.
    const RECT line{b.left, p.y - 3, pointOf(11).x, p.y + 3};
    // Inverting a second time during the repaint would cancel the first, and leaving it out would
    // give light paper, so either mistake changes the count.
    EXPECT_EQ(darkPixels(repainted, line), darkPixels(shown, line));
    // The strip is 6 pixels high, so three times its width is half its area.
    EXPECT_GT(darkPixels(repainted, line), (line.right - line.left) * 3);
}

// The clicks all fall at position at; anchor and end are the selection expected afterwards.
struct ClickCase {
    const char* name;
    int clicks;
    LONG at;
    LONG anchor, end;
};

TEST_F(EditingTest, DoubleAndTripleClicksSelectWordsAndParagraphs) {
    // The underscore belongs to the word, so a double click at 5 gives 0 to 7. The triple click at
    // 16 stops at 25, before the CR.
    const std::vector<ClickCase> cases = {
        {"double click selects a word with its underscore", 2, 5, 0, 7},
        {"double click on the second word", 2, 9, 8, 11},
        {"double click in the second paragraph", 2, 15, 13, 19},
        {"triple click selects the paragraph without its break", 3, 16, 13, 25},
    };
    openWithBox(kText);
    clickAt(0);
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Far apart in time from the clicks before.
        harness::advanceClock(2000);
        // The point is worked out once, so the clicks of a case hit the same pixel and can count
        // as a double or triple click.
        const POINT p = screenOf(pointOf(c.at));
        for (int i = 0; i < c.clicks; ++i)
            harness::click(harness::Button::Left, p);
        runUntilIdle();
        SelectDocument(view_);
        EXPECT_EQ(selection(), sel(c.anchor, c.end));
    }
}

TEST_F(EditingTest, AClickIntoTheLeftMarginSelectsTheParagraph) {
    openWithBox(kText);
    clickAt(0);
    const POINT p = pointOf(16);
    text::ActivateText(state());
    const LONG left = text::ActiveText().screenBox.left;
    // Six pixels left of the box, at the height of position 16, lies the margin of the second
    // paragraph. Its selection leaves out the break at 25.
    harness::click(harness::Button::Left, screenOf(POINT{left - 6, p.y}));
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(selection(), sel(13, 25));
}

TEST_F(EditingTest, AHitTestNeverLandsBetweenCrAndLf) {
    openWithBox(kText);
    clickAt(0);
    text::ActivateText(state());
    const RECT b = text::ActiveText().screenBox;
    // Far right of the first line: the position before its CR.
    const POINT p = pointOf(3);
    // Position 12 would be between CR and LF, so even a point 50 pixels beyond the box gives 11.
    EXPECT_EQ(text::TextHitTest(state(), POINT{b.right + 50, p.y}), 11);
    // Below the text: on the last line.
    EXPECT_GE(text::TextHitTest(state(), POINT{b.left + 1, b.bottom + 400}), 27);
}

} // namespace

namespace {

// dropAt is a position in the text before the drop, while anchor and end refer to the text after
// it.
struct DragCase {
    const char* name;
    harness::Button button;
    LONG dropAt;
    const char* text;
    LONG anchor, end;
};

TEST_F(EditingTest, DraggingTheSelectionMovesOrCopiesIt) {
    // A move to 14 first takes 4 characters away in front of the drop, so "zwei" ends up at 10 to
    // 14. The copy at 0 removes nothing and is selected at 0 to 4.
    const std::vector<DragCase> cases = {
        {"the left button moves the text", harness::Button::Left, 14, "eins  dreizwei", 10, 14},
        {"the right button copies it", harness::Button::Right, 0, "zweieins zwei drei", 0, 4},
        {"a drop inside the selection changes nothing", harness::Button::Left, 7, "eins zwei drei",
         5, 9},
    };
    openWithBox("");
    clickAt(0);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one box, so the whole text is replaced before each of them.
        text::SetSelection(state(), 0, text::TextLength(state()));
        text::ReplaceSelection(state(), "eins zwei drei", 0, text::kReplaceQuiet);
        text::SelectText(state(), 5, 9, 0); // "zwei"
        const POINT from = pointOf(6), to = pointOf(c.dropAt);
        harness::mouseDown(c.button, screenOf(from));
        // One pixel of movement inside the selection precedes the long move. A press without
        // movement collapses the selection instead, as the next test shows.
        harness::mouseMoveTo(screenOf(POINT{from.x, from.y + 1}));
        harness::mouseMoveTo(screenOf(to));
        harness::mouseUp(c.button, screenOf(to));
        runUntilIdle();
        SelectDocument(view_);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(selection(), sel(c.anchor, c.end));
    }
}

TEST_F(EditingTest, APressInsideTheSelectionThatDoesNotMoveCollapsesIt) {
    openWithBox("eins zwei drei");
    clickAt(0);
    text::SelectText(state(), 5, 9, 0);
    // Position 7 lies inside 5 to 9. The press alone must not clear the selection, since a drag
    // could follow; the release without movement sets the caret.
    clickAt(7);
    EXPECT_EQ(text(), "eins zwei drei");
    EXPECT_EQ(selection(), sel(7, 7));
}

} // namespace
