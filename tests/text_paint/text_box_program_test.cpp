// Text boxes in the running program: a plain text file opens into its page-size box and shows
// its text in the view; a box drawn with the text-box tool shows the text put into it.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shapes/curve_trace.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "text/layout.h"
#include "text/storage.h"

namespace {

BYTE* onlyTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) {
            if (found) return nullptr;
            found = item;
        }
    return found;
}

std::string textOf(HGLOBAL state) {
    HGLOBAL chars = 0, runs = 0;
    text::ExtractText(state, &chars, &runs);
    std::string s(static_cast<const char*>(GlobalLock(chars)));
    GlobalUnlock(chars);
    FreeBlock(chars);
    FreeBlock(runs);
    return s;
}

// Dark pixels of the view's client image inside [left, right) x [top, bottom).
int darkPixels(const QImage& image, const RECT& r) {
    int n = 0;
    for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(image.height(), r.bottom); ++y)
        for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(image.width(), r.right); ++x)
            n += qGray(image.pixel(x, y)) < 96;
    return n;
}

// The rows of the view that the first line of the box covers, at the current zoom.
RECT firstLineArea(BYTE* box) {
    text::ActivateText(obj::dataHandle(box));
    text::GoToParagraph(0);
    text::LayoutParagraph();
    const text::TextState& t = text::ActiveText();
    const RECT view = DocRectToView(obj::bounds(box));
    const text::LineSegment& s = text::Segments()[0];
    return RECT{view.left, view.top + (s.lineTop) * t.scaleY / 100, view.right,
                view.top + (s.lineTop + s.lineHeight) * t.scaleY / 100};
}

TEST_F(ShellTest, APlainTextFileOpensIntoItsPageBoxAndShowsIt) {
    ASSERT_TRUE(startProgram());
    const std::string path = makeFile("brief.txt", "Hallo Welt\nzweite Zeile\x1A"
                                                   "danach");
    HWND frame = openThroughStrip(opencmd::kOpenFile, path);
    ASSERT_NE(frame, 0);
    runUntilIdle();
    HWND view = ViewOfFrame(frame);
    SelectDocument(view);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(obj::bounds(box).right - obj::bounds(box).left, 32000);
    EXPECT_EQ(obj::bounds(box).bottom - obj::bounds(box).top, 30000);
    EXPECT_TRUE(obj::flagsA(box) & obj::kLocked);
    EXPECT_EQ(textOf(obj::dataHandle(box)), "Hallo Welt\r\nzweite Zeile");

    InvalidateRect(view, nullptr, FALSE);
    runUntilIdle();
    const QImage shot = harness::clientImage(view);
    const RECT line = firstLineArea(box);
    EXPECT_GT(darkPixels(shot, line), 60) << "the first line shows";
    // The second line lies right below the first, and nothing after the two lines.
    const LONG height = line.bottom - line.top;
    EXPECT_GT(darkPixels(shot, RECT{line.left, line.bottom, line.right, line.bottom + height}), 60);
    EXPECT_EQ(darkPixels(shot, RECT{line.left, line.bottom + height + 2, line.right,
                                    line.bottom + 6 * height}),
              0);
}

TEST_F(ShellTest, ABoxDrawnWithTheTextBoxToolShowsItsText) {
    ASSERT_TRUE(startProgram());
    HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
    ASSERT_NE(frame, 0);
    runUntilIdle();
    HWND view = ViewOfFrame(frame);
    SelectDocument(view);
    SendMessage(view, WM_COMMAND, 3005, MAKELONG(obj::kTextBox, 0));
    ASSERT_EQ(Doc().tool, obj::kTextBox);
    harness::mouseDown(harness::Button::Left, harness::clientToScreen(view, 60, 60));
    harness::mouseMoveTo(harness::clientToScreen(view, 200, 100));
    harness::mouseMoveTo(harness::clientToScreen(view, 300, 160));
    harness::mouseUp(harness::Button::Left, harness::clientToScreen(view, 300, 160));
    runUntilIdle();
    SelectDocument(view);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    HGLOBAL state = obj::dataHandle(box);
    ASSERT_NE(state, 0);
    const RECT area = DocRectToView(obj::bounds(box));
    // As wide as the drag (where the page lies in the view may have moved since).
    EXPECT_NEAR(area.right - area.left, 240, 2);

    QImage before = harness::clientImage(view);
    const int emptyInk =
        darkPixels(before, RECT{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2});
    text::ReplaceSelection(state, "Neuer Kasten", 0, text::kReplaceQuiet);
    InvalidateRect(view, nullptr, FALSE);
    runUntilIdle();
    SelectDocument(view);
    const QImage after = harness::clientImage(view);
    const RECT line = firstLineArea(onlyTextBox());
    EXPECT_GT(darkPixels(after, line), emptyInk + 60);
    // The text stays inside its box.
    EXPECT_EQ(darkPixels(after, RECT{area.right + 2, area.top, area.right + 200, area.bottom}),
              darkPixels(before, RECT{area.right + 2, area.top, area.right + 200, area.bottom}));
}

std::vector<POINT> pathPoints(BYTE* box) {
    std::vector<POINT> p(64);
    p.resize(static_cast<std::size_t>(curve::ReadChainPoints(obj::extraHandle(box), p.data(), 64)));
    return p;
}

POINT viewOf(POINT doc) {
    const RECT v = DocRectToView(RECT{doc.x, doc.y, doc.x, doc.y});
    return POINT{v.left, v.top};
}

TEST_F(ShellTest, PathTextPointsAreDraggedInsertedAndKeptAboveTheMinimum) {
    ASSERT_TRUE(startProgram());
    HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
    ASSERT_NE(frame, 0);
    runUntilIdle();
    HWND view = ViewOfFrame(frame);
    SelectDocument(view);
    CurrentTextBoxDefaults().mode = 3; // text on a path
    CreateObject(obj::kTextBox, RECT{2000, 2000, 8000, 4000}, 0, 0x41);
    CurrentTextBoxDefaults().mode = 0;
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(obj::extraHandle(box), 0);
    const std::vector<POINT> before = pathPoints(box);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(DispatchObjectMessage(box, objmsg::GetHandlePoints, 0, nullptr), 4);
    // On the screen the path shows as a grey line along the box's baseline.
    InvalidateRect(view, nullptr, FALSE);
    runUntilIdle();
    SelectDocument(view);
    box = onlyTextBox();
    {
        const QImage shot = harness::clientImage(view);
        const POINT a = viewOf(before[0]), b = viewOf(before[2]);
        int grey = 0;
        for (LONG x = a.x + 1; x < b.x - 1; ++x)
            grey += shot.pixel(x, a.y) == qRgb(128, 128, 128);
        EXPECT_GT(grey, (b.x - a.x) / 2);
    }

    // Dragging the second anchor (point 3) moves it and its handle by the same distance.
    const POINT from = viewOf(before[2]);
    const POINT to{from.x + 30, from.y - 40};
    harness::mouseMoveTo(harness::clientToScreen(view, to.x, to.y));
    harness::mouseUp(harness::Button::Left, harness::clientToScreen(view, to.x, to.y));
    HandleDrag press{WM_LBUTTONDOWN, static_cast<std::int16_t>(from.x),
                     static_cast<std::int16_t>(from.y)};
    DispatchObjectMessage(box, objmsg::EditHandle, 3, &press);
    runUntilIdle();
    SelectDocument(view);
    box = onlyTextBox();
    const std::vector<POINT> dragged = pathPoints(box);
    ASSERT_EQ(dragged.size(), 4u);
    const POINT moved = viewOf(dragged[2]);
    EXPECT_NEAR(moved.x, to.x, 1);
    EXPECT_NEAR(moved.y, to.y, 1);
    EXPECT_EQ(dragged[3].x - dragged[2].x, before[3].x - before[2].x);
    EXPECT_EQ(dragged[3].y - dragged[2].y, before[3].y - before[2].y);
    EXPECT_EQ(dragged[0].x, before[0].x);

    // A right press on an anchor of a two-anchor path deletes nothing.
    HandleDrag right{WM_RBUTTONDOWN, static_cast<std::int16_t>(from.x),
                     static_cast<std::int16_t>(from.y)};
    DispatchObjectMessage(box, objmsg::EditHandle, 1, &right);
    EXPECT_EQ(pathPoints(box).size(), 4u);

    // A double click on the first anchor inserts a corner pair after it, dragged at once.
    const POINT first = viewOf(dragged[0]);
    harness::mouseMoveTo(harness::clientToScreen(view, first.x + 50, first.y + 20));
    harness::mouseUp(harness::Button::Left,
                     harness::clientToScreen(view, first.x + 50, first.y + 20));
    HandleDrag twice{WM_LBUTTONDBLCLK, static_cast<std::int16_t>(first.x),
                     static_cast<std::int16_t>(first.y)};
    DispatchObjectMessage(box, objmsg::EditHandle, 1, &twice);
    runUntilIdle();
    SelectDocument(view);
    box = onlyTextBox();
    const std::vector<POINT> inserted = pathPoints(box);
    ASSERT_EQ(inserted.size(), 6u);
    EXPECT_NEAR(viewOf(inserted[2]).x, first.x + 50, 1);
    EXPECT_EQ(inserted[3].x - inserted[2].x, 0); // a corner: its handle on it
    // With three anchors a right press deletes the pair again.
    DispatchObjectMessage(box, objmsg::EditHandle, 3, &right);
    EXPECT_EQ(pathPoints(box).size(), 4u);

    // Moving and resizing the box map the points with it.
    const std::vector<POINT> placed = pathPoints(box);
    const RECT b = obj::bounds(box);
    RECT moved2{b.left + 1000, b.top + 500, b.left + 1000 + 2 * (b.right - b.left),
                b.top + 500 + (b.bottom - b.top)};
    DispatchObjectMessage(box, objmsg::SetBounds, 0, &moved2);
    const std::vector<POINT> mapped = pathPoints(box);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(mapped[i].x, moved2.left + 2 * (placed[i].x - b.left)) << i;
        EXPECT_EQ(mapped[i].y, moved2.top + (placed[i].y - b.top)) << i;
    }
    // Turning by 180 degrees about the box centre swaps the ends.
    EXPECT_EQ(DispatchObjectMessage(box, objmsg::SetRotation, 1800, nullptr), 1);
    const std::vector<POINT> turned = pathPoints(box);
    const LONG cx = (moved2.left + moved2.right) / 2, cy = (moved2.top + moved2.bottom) / 2;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        EXPECT_NEAR(turned[i].x, 2 * cx - mapped[i].x, 60) << i; // within a pixel or two
        EXPECT_NEAR(turned[i].y, 2 * cy - mapped[i].y, 60) << i;
    }
}

} // namespace
