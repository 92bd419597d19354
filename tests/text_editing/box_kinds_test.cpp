// The caret and the mouse in boxes of other kinds: an empty box of a flow chain, clicks beside
// every box, text on a path and rotated boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/user/caret.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "view/selection.h"

namespace {

BYTE* recordWithId(LONG id) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) return r;
    return nullptr;
}

HGLOBAL stateOf(LONG id) {
    BYTE* r = recordWithId(id);
    return r ? obj::dataHandle(r) : 0;
}

std::string textOf(LONG id) {
    text::ActivateText(stateOf(id));
    const text::TextState& t = text::ActiveText();
    return std::string(reinterpret_cast<const char*>(t.charPtr),
                       static_cast<std::size_t>(t.length));
}

LONG newFixedBox(const RECT& bounds) {
    CurrentTextBoxDefaults().mode = 2;
    CreateObject(obj::kTextBox, bounds, 0, 0);
    CurrentTextBoxDefaults().mode = 0;
    // As after a change to the text tool, nothing is selected.
    BYTE* r = ChainLast(Doc().currentPage.objects);
    obj::setFlagsA(r, obj::flagsA(r) & ~obj::kSelected);
    RecountSelection();
    return obj::id(r);
}

class BoxKindsTest : public EditingTest {
protected:
    // The screen point of a view point.
    // The view point of a character position in the box of `id` (the caret's middle).
    POINT pointIn(LONG id, LONG position) {
        HGLOBAL s = stateOf(id);
        text::SyncTextGeometry(s);
        text::ActivateText(s);
        const text::CaretPoint c = text::CaretGeometry(position);
        const RECT b = text::ActiveText().screenBox;
        return POINT{b.left + c.x, b.top + c.y + c.height / 2};
    }
    void clickView(POINT p) {
        harness::click(harness::Button::Left, screenOf(p));
        runUntilIdle();
        SelectDocument(view_);
    }
};

// A chain of three boxes: A holds "Anfang", B and C are empty and linked after it.
class EmptyChainedBoxTest : public BoxKindsTest {
protected:
    void openChain() {
        openWithBox("Anfang", RECT{2000, 2000, 14000, 5000});
        a_ = obj::id(box());
        b_ = newFixedBox(RECT{2000, 6000, 14000, 8000});
        c_ = newFixedBox(RECT{2000, 9000, 14000, 11000});
        ASSERT_TRUE(text::LinkBoxes(a_, b_));
        ASSERT_TRUE(text::LinkBoxes(b_, c_));
        InvalidateRect(view_, nullptr, FALSE);
        runUntilIdle();
        SelectDocument(view_);
    }
    void clickInto(LONG id) {
        const RECT b = DocRectToView(obj::bounds(recordWithId(id)));
        clickView(POINT{b.left + 40, b.top + 10});
    }
    LONG a_ = 0, b_ = 0, c_ = 0;
};

// An empty box of a chain has no text of its own: the click goes on editing at the end of the
// text before it, through any number of empty boxes, so what is typed continues that text.
TEST_F(EmptyChainedBoxTest, AClickIntoItEditsTheEndOfTheTextBefore) {
    openChain();
    for (LONG clicked : {b_, c_}) {
        SCOPED_TRACE(clicked == b_ ? "B" : "C");
        clickView(pointIn(a_, 2)); // somewhere else first
        clickInto(clicked);
        ASSERT_EQ(text::EditedText(), stateOf(a_));
        text::ActivateText(stateOf(a_));
        EXPECT_EQ(text::ActiveText().selStart, text::ActiveText().length);
        EXPECT_EQ(text::ActiveText().selEnd, text::ActiveText().length);
        POINT caret{};
        ASSERT_TRUE(GetCaretPos(&caret));
        const POINT end = pointIn(a_, text::ActiveText().length);
        EXPECT_NEAR(caret.x, end.x, 3);
    }
    type("!");
    EXPECT_EQ(textOf(a_), "Anfang!");
    EXPECT_EQ(textOf(b_), "");
    EXPECT_EQ(textOf(c_), "");
}

// When no box before it holds text, the empty box itself is edited.
TEST_F(EmptyChainedBoxTest, WithNoTextBeforeItTheBoxItselfIsEdited) {
    openChain();
    clickView(pointIn(a_, 0));
    press(VK_END, true);
    press(VK_DELETE);
    ASSERT_EQ(textOf(a_), "");
    clickInto(a_);
    EXPECT_EQ(text::EditedText(), stateOf(a_));
    type("neu");
    EXPECT_EQ(textOf(a_), "neu");
}

// The pixels of a rectangle of the view as they are now.
QImage pixelsOf(HWND view, const RECT& r) {
    return harness::clientImage(view).copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TEST_F(BoxKindsTest, APressBesideEveryBoxEndsTheEditing) {
    openWithBox("eins zwei drei");
    clickAt(0);
    text::ActivateText(state());
    const RECT b = text::ActiveText().screenBox;
    const POINT from = pointOf(5), to = pointOf(9);
    const RECT word{from.x + 1, from.y - 2, to.x - 1, from.y + 2};
    const QImage plain = pixelsOf(view_, word);
    for (const WORD tool : {WORD{400}, WORD{401}}) {
        SCOPED_TRACE(tool == 400 ? "with the text tool" : "with the selection tool");
        if (tool != Doc().tool) {
            SendMessage(view_, WM_COMMAND, 3005, tool);
            runUntilIdle();
            SelectDocument(view_);
        }
        ASSERT_TRUE(text::BeginEditingRecord(box()));
        text::SelectText(state(), 5, 9, 0);
        ASSERT_NE(pixelsOf(view_, word), plain);
        clickView(POINT{b.right + 60, b.bottom + 60});
        EXPECT_EQ(text::EditedText(), 0);
        POINT caret{};
        EXPECT_FALSE(GetCaretPos(&caret));
        EXPECT_EQ(pixelsOf(view_, word), plain) << "the selection is taken off the screen";
    }
    // After a press with the text tool the focus going and coming back resumes nothing.
    SendMessage(view_, WM_COMMAND, 3005, 400);
    runUntilIdle();
    SelectDocument(view_);
    text::BeginEditing(0);
    clickAt(2);
    ASSERT_EQ(text::EditedText(), state());
    clickView(POINT{b.right + 60, b.bottom + 60});
    SendMessage(view_, WM_KILLFOCUS, 0, 0);
    SendMessage(view_, WM_SETFOCUS, 0, 0);
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(text::EditedText(), 0);
}

// A path text whose path runs as a straight line up and to the right at 45 degrees from the
// document point `start`.
constexpr double kDiagonal = 0.70710678118654752;

struct PathBox {
    LONG id = 0;
    POINT start{}; // view pixels
};

class PathTextTest : public BoxKindsTest {
protected:
    void openPathText(const std::string& content) {
        openWithBox("");
        CurrentTextBoxDefaults().mode = 3;
        CreateObject(obj::kTextBox, RECT{2000, 3000, 12000, 4000}, 0, 0);
        CurrentTextBoxDefaults().mode = 0;
        BYTE* r = ChainLast(Doc().currentPage.objects);
        ASSERT_TRUE(r && obj::extraHandle(r));
        obj::setFlagsA(r, obj::flagsA(r) & ~obj::kSelected);
        RecountSelection();
        path_.id = obj::id(r);
        // The straight path of a new box, turned about its first point.
        const POINT a{2000, 12000};
        const LONG length = 10000, drop = 500;
        const POINT points[4] = {
            a,
            {a.x + static_cast<LONG>(drop * kDiagonal), a.y + static_cast<LONG>(drop * kDiagonal)},
            {a.x + static_cast<LONG>(length * kDiagonal),
             a.y - static_cast<LONG>(length * kDiagonal)},
            {a.x + static_cast<LONG>((length + drop) * kDiagonal),
             a.y - static_cast<LONG>((length - drop) * kDiagonal)}};
        HGLOBAL chain = 0;
        for (const POINT& p : points) {
            BYTE item[8];
            bytes::putI32(item, p.x);
            bytes::putI32(item + 4, p.y);
            ASSERT_TRUE(ChainAppend(chain, item, 8));
        }
        HGLOBAL old = obj::extraHandle(r);
        FreeBlock(old);
        obj::setExtraHandle(r, chain);
        // The box encloses the path and its letters (as a box does whose path was dragged).
        obj::setBounds(r, RECT{1500, 4000, 10500, 13000});
        HGLOBAL s = obj::dataHandle(r);
        text::ReplaceSelection(s, content.c_str(), 0, text::kReplaceQuiet);
        text::SetSelection(s, 0, 0);
        const RECT v = DocRectToView(RECT{a.x, a.y, a.x, a.y});
        path_.start = POINT{v.left, v.top};
        InvalidateRect(view_, nullptr, FALSE);
        runUntilIdle();
        SelectDocument(view_);
    }

    // The distance along the line of a position: the width of the text before it.
    double along(LONG position) {
        HGLOBAL s = stateOf(path_.id);
        text::SyncTextGeometry(s);
        text::ActivateText(s);
        return text::CaretGeometry(position).x;
    }
    // The view point on the path at that distance, lifted a few pixels off the path on the
    // side the letters stand on.
    POINT onPath(double distance, double lift = 5) {
        return POINT{static_cast<LONG>(path_.start.x + (distance + lift) * kDiagonal),
                     static_cast<LONG>(path_.start.y - (distance - lift) * kDiagonal)};
    }
    // The caret's top left corner: at most half a line from the place it marks.
    POINT caretPoint() {
        POINT c{};
        EXPECT_TRUE(GetCaretPos(&c));
        return c;
    }

    PathBox path_;
};

double distance(POINT a, POINT b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

TEST_F(PathTextTest, AClickOnThePathPutsTheCaretAtTheNearestCharacterAndTheKeysFollowIt) {
    const std::string content = "Mmmmm Wwwww Nnnnn";
    openPathText(content);
    const LONG id = path_.id;
    // Between the characters 6 and 7, a little nearer to 7.
    const double middle = (along(6) + 2 * along(7)) / 3;
    clickView(onPath(middle));
    ASSERT_EQ(text::EditedText(), stateOf(id));
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, 7);
    EXPECT_EQ(text::ActiveText().selEnd, 7);

    // The caret stands on the path at that character, not on the box's own line.
    POINT caret = caretPoint();
    EXPECT_LT(distance(caret, onPath(along(7))), 20);
    const POINT before = caret;
    press(VK_RIGHT);
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, 8);
    caret = caretPoint();
    EXPECT_LT(distance(caret, onPath(along(8))), 20);
    EXPECT_GT(caret.x, before.x) << "the caret moves up and to the right along the path";
    EXPECT_LT(caret.y, before.y);
    press(VK_LEFT);
    press(VK_LEFT);
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, 6);

    // Clicks at the two ends.
    clickView(onPath(-20));
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, 0);
    clickView(onPath(along(static_cast<LONG>(content.size())) + 40));
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, static_cast<LONG>(content.size()));
}

// A text on a path shows no selection: selecting changes nothing over its characters, and the
// selection is still what copying takes.
TEST_F(PathTextTest, TheSelectionIsNotShownOverItsCharacters) {
    openPathText("Mmmmm Wwwww Nnnnn");
    const LONG id = path_.id;
    clickView(onPath(along(1)));
    ASSERT_EQ(text::EditedText(), stateOf(id));
    auto square = [&](LONG position) {
        const POINT c = onPath((along(position) + along(position + 1)) / 2, 4);
        return RECT{c.x - 2, c.y - 2, c.x + 3, c.y + 3};
    };
    const QImage plain = harness::clientImage(view_);
    text::SelectText(stateOf(id), 1, 10, 0);
    runUntilIdle();
    for (LONG inside : {3, 5, 8}) {
        const RECT r = square(inside);
        EXPECT_EQ(pixelsOf(view_, r), plain.copy(r.left, r.top, 5, 5)) << inside;
    }
    text::ActivateText(stateOf(id));
    EXPECT_EQ(text::ActiveText().selStart, 1);
    EXPECT_EQ(text::ActiveText().selEnd, 10);
}

struct TurnCase {
    std::int16_t angle; // tenths of a degree, counter-clockwise
};

class RotatedBoxTest : public BoxKindsTest {
protected:
    void openTurned(std::int16_t angle) {
        openWithBox("Mmmm Wwww\r\nNnnn Oooo\r\nPppp", RECT{2000, 2000, 10000, 10000});
        obj::setRotation(box(), angle);
        text::SyncTextGeometry(state());
        InvalidateRect(view_, nullptr, FALSE);
        runUntilIdle();
        SelectDocument(view_);
        text::ActivateText(state());
        box_ = text::ActiveText().screenBox;
        angle_ = angle;
    }
    // Where a point of the unturned box lies on the screen: turned counter-clockwise about the
    // box centre.
    POINT turned(double x, double y) const {
        const double cx = (box_.left + box_.right) / 2.0, cy = (box_.top + box_.bottom) / 2.0;
        const double a = angle_ * std::acos(-1.0) / 1800.0;
        const double dx = x - cx, dy = y - cy;
        return POINT{static_cast<LONG>(std::lround(cx + dx * std::cos(a) + dy * std::sin(a))),
                     static_cast<LONG>(std::lround(cy - dx * std::sin(a) + dy * std::cos(a)))};
    }
    // The middle of the caret of a position, turned.
    POINT turnedCaret(LONG position, double dx = 0) {
        text::ActivateText(state());
        const text::CaretPoint c = text::CaretGeometry(position);
        return turned(box_.left + c.x + dx, box_.top + c.y + c.height / 2.0);
    }
    // The middle of a character, turned.
    POINT turnedMiddle(LONG position) {
        text::ActivateText(state());
        const text::CaretPoint a = text::CaretGeometry(position);
        const text::CaretPoint b = text::CaretGeometry(position + 1);
        return turned(box_.left + (a.x + b.x) / 2.0, box_.top + a.y + a.height / 2.0);
    }

    RECT box_{};
    std::int16_t angle_ = 0;
};

TEST_F(RotatedBoxTest, ClicksTheCaretAndTheSelectionFollowTheTurn) {
    for (const std::int16_t angle : {std::int16_t{900}, std::int16_t{300}}) {
        SCOPED_TRACE(angle);
        if (angle == 900) {
            openTurned(angle);
        } else {
            text::BeginEditing(0);
            obj::setRotation(box(), angle);
            text::SyncTextGeometry(state());
            text::ActivateText(state());
            angle_ = angle;
            InvalidateRect(view_, nullptr, FALSE);
            runUntilIdle();
            SelectDocument(view_);
        }
        // A click a little right of the middle of character 13 (the second line) goes after it.
        text::ActivateText(state());
        const text::CaretPoint c13 = text::CaretGeometry(13), c14 = text::CaretGeometry(14);
        clickView(
            turned(box_.left + (c13.x + 3 * c14.x) / 4.0, box_.top + c13.y + c13.height / 2.0));
        ASSERT_EQ(text::EditedText(), state());
        EXPECT_EQ(selection(), sel(14, 14));

        // The caret stands at that place of the turned line.
        POINT caret{};
        ASSERT_TRUE(GetCaretPos(&caret));
        const POINT expected = turnedCaret(14);
        EXPECT_LT(std::hypot(caret.x - expected.x, caret.y - expected.y), c14.height);

        // Down and Up go to the neighbouring lines of the turned box.
        press(VK_DOWN);
        EXPECT_GE(selection().second, 23);
        EXPECT_LE(selection().second, 26);
        press(VK_UP);
        press(VK_UP);
        EXPECT_GE(selection().second, 1);
        EXPECT_LE(selection().second, 4);

        // A click at the start of the third line is a click into the text, not into the left
        // margin, wherever the turn puts that start on the screen.
        clickView(turnedCaret(22, 1));
        EXPECT_EQ(selection(), sel(22, 22));

        // The selection is inverted over the turned characters, not beside them.
        clickView(turnedCaret(0, 1));
        const QImage plain = harness::clientImage(view_);
        text::SelectText(state(), 0, 4, 0);
        const QImage selected = harness::clientImage(view_);
        for (LONG inside : {1, 2}) {
            const POINT m = turnedMiddle(inside);
            EXPECT_NE(selected.pixel(m.x, m.y), plain.pixel(m.x, m.y)) << inside;
        }
        const POINT out = turnedMiddle(7);
        EXPECT_EQ(selected.pixel(out.x, out.y), plain.pixel(out.x, out.y));
        text::SelectText(state(), 0, 0, 0);
        EXPECT_EQ(harness::clientImage(view_).pixel(turnedMiddle(1).x, turnedMiddle(1).y),
                  plain.pixel(turnedMiddle(1).x, turnedMiddle(1).y));
    }
}

// What the view shows equals what a whole repaint draws.
void expectScreenAsRepainted(HWND view, const std::function<void()>& runUntilIdle) {
    const QImage shown = harness::clientImage(view);
    InvalidateRect(view, nullptr, FALSE);
    runUntilIdle();
    SelectDocument(view);
    EXPECT_EQ(harness::clientImage(view), shown);
}

TEST_F(RotatedBoxTest, TypingIntoATurnedBoxLeavesNoOldLettersBehind) {
    openTurned(300);
    clickView(turnedCaret(3, 1));
    ASSERT_EQ(text::EditedText(), state());
    type("XYZ");
    EXPECT_EQ(text().substr(0, 6), "MmmXYZ");
    expectScreenAsRepainted(view_, [this] { runUntilIdle(); });
    press(VK_BACK);
    expectScreenAsRepainted(view_, [this] { runUntilIdle(); });
}

TEST_F(PathTextTest, TypingOnThePathLeavesNoOldLettersBehind) {
    openPathText("Mmmmm Wwwww");
    clickView(onPath(along(2)));
    ASSERT_EQ(text::EditedText(), stateOf(path_.id));
    type("XYZ");
    EXPECT_EQ(textOf(path_.id), "MmXYZmmm Wwwww");
    expectScreenAsRepainted(view_, [this] { runUntilIdle(); });
}

} // namespace
