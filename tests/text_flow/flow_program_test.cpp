// Flowing inside the running program: a change posts the overflow message to the view, which
// lets the text flow on; moving an object with run-around lays the text under it out again.
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "text/chains.h"
#include "text/layout.h"
#include "text/storage.h"
#include "view/keyboard_moves.h"

namespace {

// Runs the real program with a window and checks that text is laid out again through its message
// handling. open() has to come first, because the helpers work on whatever document Doc()
// currently selects. The tests then create objects directly in the current page, trigger a change,
// let the waiting messages run with runUntilIdle() and select the view's document again before
// reading the result.
BYTE* recordOf(LONG id) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) return r;
    return nullptr;
}

std::string textOf(LONG id) {
    text::ActivateText(obj::dataHandle(recordOf(id)));
    const text::TextState& t = text::ActiveText();
    return std::string(reinterpret_cast<const char*>(t.charPtr),
                       static_cast<std::size_t>(t.length));
}

// Puts the mode back to 0 so that later boxes do not inherit it. The id is returned instead of the
// record, and callers look the record up again after creating more objects.
LONG newBox(const RECT& bounds, int mode) {
    CurrentTextBoxDefaults().mode = mode;
    CreateObject(obj::kTextBox, bounds, 0, 0);
    CurrentTextBoxDefaults().mode = 0;
    return obj::id(ChainLast(Doc().currentPage.objects));
}

class FlowProgram : public ShellTest {
protected:
    HWND view = 0;
    bool open() {
        if (!startProgram()) return false;
        HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
        runUntilIdle();
        view = ViewOfFrame(frame);
        SelectDocument(view);
        return view != 0;
    }
};

TEST_F(FlowProgram, TypingIntoAFullBoxFlowsOnOnceTheChangeIsDone) {
    ASSERT_TRUE(open());
    // Both boxes have a fixed height of 10 mm, so twelve paragraphs cannot fit into the first one
    // and it cannot grow either.
    const LONG a = newBox(RECT{2000, 2000, 12000, 3000}, 2);
    const LONG b = newBox(RECT{2000, 5000, 12000, 6000}, 2);
    ASSERT_TRUE(text::LinkBoxes(a, b));
    HGLOBAL sa = obj::dataHandle(recordOf(a));
    std::string typed;
    for (int i = 1; i <= 12; ++i)
        typed += "Absatz " + std::to_string(i) + "\r\n";
    text::SetSelection(sa, 0, 0);
    text::ReplaceSelection(sa, typed.c_str(), 0, text::kReplaceInteractive);
    EXPECT_EQ(textOf(b), ""); // nothing moves before the view has handled the message
    runUntilIdle();
    SelectDocument(view);
    const std::string first = textOf(a), second = textOf(b);
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(first.substr(0, 8), "Absatz 1");
    // The break at the cut belongs to neither box and is added back here: if the first box ends
    // with "Absatz 2", the second starts with "Absatz 3". The comparison also proves that nothing
    // was lost or reordered.
    EXPECT_EQ(first + "\r\n" + second, typed);
}

TEST_F(FlowProgram, MovingAnObjectWithRunAroundLaysOutTheTextUnderIt) {
    ASSERT_TRUE(open());
    const LONG box = newBox(RECT{2000, 2000, 20000, 8000}, 2);
    HGLOBAL s = obj::dataHandle(recordOf(box));
    std::string words;
    for (int i = 0; i < 80; ++i)
        words += "wort ";
    text::ReplaceSelection(s, words.c_str(), 0, text::kReplaceQuiet);
    text::HandleFlowMessage(s);
    // The mark must be set while nothing lies over the box, otherwise finding it cleared at the
    // end would prove nothing.
    ASSERT_TRUE(text::GetOptions(s) & text::kBoxNoRunAround);

    CreateObject(obj::kRectangle, RECT{1500, 1500, 9000, 4000}, 0, 0);
    BYTE* shape = ChainLast(Doc().currentPage.objects);
    obj::setFlagsA(shape, obj::flagsA(shape) | obj::kSelected | obj::kRunAroundVariant);
    obj::setFlagsB(shape, obj::flagsB(shape) | obj::kTextInteracts);
    // The selected flag was written straight into the record, so the selection is counted again
    // before a command acts on it.
    RecountSelection();
    SendMessage(view, WM_COMMAND, keymove::kRight, 0);
    runUntilIdle();
    SelectDocument(view);
    EXPECT_FALSE(text::GetOptions(s) & text::kBoxNoRunAround);
    text::ActivateText(s);
    text::InvalidateLayoutCache();
    text::GoToParagraph(0);
    text::LayoutParagraph();
    // Guards the access to the first segment. Before the move the object's right edge lies at
    // (9000 - 2000) * 0.03 = 210 text units, so the limit of 200 leaves some slack.
    ASSERT_GT(text::SegmentCount(), 0);
    // The first line starts right of the object (which reaches 70 mm into the box).
    EXPECT_GT(text::Segments()[0].x, 200);
}

} // namespace
