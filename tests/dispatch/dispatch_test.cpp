/*
 * Checks how messages to object records are routed by type, what the dispatch answers itself for
 * groups, dotted frames, page text and text boxes, and how the members of a group are collected.
 * Records are zeroed byte arrays filled through the obj setters. Two recording handlers note each
 * call they get in g_calls, while text boxes run on a fake engine that notes its work in g_text.
 * Handlers, engine, page context and document record are shared by the whole program, so the
 * fixture sets them up before each test and resets what could disturb the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/global_memory.h"

namespace {

// One call as a handler saw it. The data pointer is kept only to be compared, to show that it is
// passed through unchanged.
struct Call {
    const char* handler;
    std::int16_t type;
    WORD message;
    WORD arg;
    void* data;
};
std::vector<Call> g_calls;

LONG rectangleHandler(BYTE* r, WORD message, WORD arg, void* data) {
    g_calls.push_back({"rectangle", obj::type(r), message, arg, data});
    // Wider than 16 bits, so a result cut to a word on its way back would be noticed.
    return 0x12345678;
}
LONG lineHandler(BYTE* r, WORD message, WORD arg, void* data) {
    g_calls.push_back({"line", obj::type(r), message, arg, data});
    // Negative and unlike the rectangle's answer, so it shows both which handler ran and that the
    // sign survives.
    return -7;
}

// Builds a record with id 1, the given type and bounds, and zeros everywhere else, so flags,
// rotation and handles start out empty.
std::array<BYTE, obj::kSize> makeRecord(std::int16_t type, RECT bounds = {1000, 1000, 2000, 3000}) {
    std::array<BYTE, obj::kSize> r{};
    obj::setId(r.data(), 1);
    obj::setType(r.data(), type);
    obj::setBounds(r.data(), bounds);
    return r;
}

// Fixes the scale and empties the shared state before each test, and puts the document record back
// afterwards.
class Dispatch : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // Copies the whole record before it is altered; TearDown writes the copy back.
        saved = Doc();
        // At this zoom 1000 record units come out as 30 pixels. With scroll and origin at 0, a
        // record edge at 1000 lies on pixel 30.
        Doc().zoomX = Doc().zoomY = 300;
        Doc().scrollX = Doc().scrollY = 0;
        Doc().originX = Doc().originY = 0;
        g_calls.clear();
        // An engine without callbacks is the starting state; tests that need text install their
        // own.
        SetTextBoxEngine(TextBoxEngine{});
        CurrentTextBoxDefaults() = TextBoxDefaults{};
    }
    void TearDown() override {
        // A handler left registered would answer in later tests, such as the one that expects no
        // handler at all.
        for (std::int16_t t : {obj::kRectangle, obj::kLine, obj::kOle, obj::kMetafile})
            UnregisterObjectHandler(t);
        // Detaches the page context before it is deleted, so nothing paints into a dead one.
        SetPageDC(0);
        // The context goes before the bitmap, since GDI does not delete a bitmap that is still
        // selected into a context.
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        Doc() = saved;
        LayerTest::TearDown();
    }
    // A white 120 x 120 memory context as the page drawing context.
    HDC paintSurface() {
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with the new memory context, which starts with a
        // monochrome bitmap and would yield another one.
        bitmap = CreateCompatibleBitmap(screen, 120, 120);
        ReleaseDC(0, screen);
        SelectObject(dc, bitmap);
        RECT all{0, 0, 120, 120};
        // A new bitmap has no defined contents; the pixel checks rely on a white ground.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetPageDC(dc);
        return dc;
    }
    // Copies the whole surface row by row, so a test can prove that painting left nothing behind
    // anywhere.
    std::vector<COLORREF> pixels() {
        std::vector<COLORREF> out;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }
    DocumentRecord saved;
    HDC dc = 0;
    HBITMAP bitmap = 0;
};

// Registers two handlers and sends messages for many types. All types without a handler of their
// own must reach the rectangle's, even numbers such as 999 and -1.
TEST_F(Dispatch, TypesRouteToTheirHandlersAndTheRestToRectangles) {
    EXPECT_TRUE(RegisterObjectHandler(obj::kRectangle, rectangleHandler));
    EXPECT_TRUE(RegisterObjectHandler(obj::kLine, lineHandler));
    int probe = 0;
    for (std::int16_t type : {406, 413, 420, 421, 424, 409, 1, 3, 4, 404, 428, 999, -1}) {
        auto r = makeRecord(type);
        // Cleared for each type, so exactly one call has to come from the dispatch below.
        g_calls.clear();
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::SetRotation, 450, &probe), 0x12345678)
            << type;
        ASSERT_EQ(g_calls.size(), 1u) << type;
        EXPECT_STREQ(g_calls[0].handler, "rectangle");
        EXPECT_EQ(g_calls[0].message, objmsg::SetRotation);
        EXPECT_EQ(g_calls[0].arg, 450);
        EXPECT_EQ(g_calls[0].data, &probe);
    }
    auto line = makeRecord(obj::kLine);
    EXPECT_EQ(DispatchObjectMessage(line.data(), objmsg::Paint, 0, nullptr), -7);
    // Types served inside the dispatch never reach a registered handler.
    g_calls.clear();
    // These four types are answered by the dispatch itself, so g_calls has to stay empty.
    for (std::int16_t type : {0, 2, 405, 425}) {
        auto r = makeRecord(type);
        DispatchObjectMessage(r.data(), objmsg::HitTest, 0, nullptr);
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(RegisterObjectHandler(obj::kDottedFrame, lineHandler));
    EXPECT_FALSE(RegisterObjectHandler(obj::kGroup, lineHandler));
    // Type 999 is served by the rectangle handler, yet cannot be given a handler of its own.
    EXPECT_FALSE(RegisterObjectHandler(999, lineHandler));
}

// With nothing registered the fallback has nowhere to go, and the answer is 0. A null record is
// answered the same way.
TEST_F(Dispatch, WithoutARectangleHandlerUnknownTypesAnswerZero) {
    auto r = makeRecord(999);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::HitTest, 0, nullptr), 0);
    EXPECT_EQ(HandlerForType(421), nullptr);
    EXPECT_EQ(DispatchObjectMessage(nullptr, objmsg::HitTest, 0, nullptr), 0);
}

// The handler would return 0x12345678 for whatever reaches it, so the three zeros and the empty
// list show that these numbers are stopped before it.
TEST_F(Dispatch, MessagesOutsideTheSetAreNotRouted) {
    RegisterObjectHandler(obj::kRectangle, rectangleHandler);
    auto r = makeRecord(obj::kRectangle);
    EXPECT_EQ(DispatchObjectMessage(r.data(), 0, 0, nullptr), 0);
    EXPECT_EQ(DispatchObjectMessage(r.data(), 26, 0, nullptr), 0);
    EXPECT_EQ(DispatchObjectMessage(r.data(), 1135, 0, nullptr), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Dispatch, GroupsAndFramesKeepTheirBounds) {
    for (std::int16_t type : {obj::kGroup, obj::kDottedFrame}) {
        auto r = makeRecord(type);
        // A negative edge and values beyond 16 bits, to show that bounds are stored in full and
        // without correction.
        RECT in{-5, 7, 100000, 2000000};
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::SetBounds, 0, &in), 0);
        RECT out{};
        DispatchObjectMessage(r.data(), objmsg::GetBounds, 0, &out);
        EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
        // A hit on the bounds counts as a hit on the object, while handle points and attributes
        // are answered with 0.
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::HitTest, 0, nullptr), 1);
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::GetHandlePoints, 0, nullptr), 0);
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::ApplyAttribute, 0, nullptr), 0);
    }
}

TEST_F(Dispatch, AGroupPaintsNothingAndItsOutlineErasesItself) {
    paintSurface();
    auto r = makeRecord(obj::kGroup, RECT{1000, 1000, 2000, 2000}); // 30..60 px
    const auto before = pixels();
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Paint, 1, nullptr), 0);
    EXPECT_EQ(pixels(), before);
    // Moves the outline by 5 and -3 pixels: 30..60 becomes 35..65 across and 27..57 down.
    LONG offset[2] = {5, -3};
    // For this message the argument word carries the drawing context and the data pointer the
    // offset.
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset), 1);
    // Edges of (35, 27) - (65, 57), inverted from white to black; inside and outside untouched.
    EXPECT_EQ(GetPixel(dc, 35, 27), 0x000000u);
    // The right and bottom edges are exclusive, so the last drawn pixel is (64, 56) and (65, 57)
    // stays white.
    EXPECT_EQ(GetPixel(dc, 64, 56), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 35, 56), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 50, 27), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 65, 57), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 50, 40), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 34, 27), 0xFFFFFFu);
    // Inverting the same pixels again brings back the old picture, which lets a drag remove its
    // outline without a repaint.
    DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset);
    EXPECT_EQ(pixels(), before);
}

TEST_F(Dispatch, ADottedFrameDrawsACheckeredOutlineInItsColour) {
    paintSurface();
    auto r = makeRecord(obj::kDottedFrame, RECT{1000, 1000, 2000, 2000});
    // A colour value keeps red in its lowest byte, so this is pure red.
    obj::setColor(r.data(), 0x0000FF);
    // Creation must take away kRotatable, keep kLabelled and add the frame handles.
    obj::setFlagsB(r.data(), obj::kRotatable | obj::kLabelled);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Created, 0, nullptr), 0);
    EXPECT_EQ(obj::flagsA(r.data()) & obj::kFrameHandles, obj::kFrameHandles);
    EXPECT_EQ(obj::flagsB(r.data()), obj::kLabelled);

    DispatchObjectMessage(r.data(), objmsg::Paint, 0, nullptr);
    // Along the top edge the two colours alternate; the pattern is aligned to the context.
    const COLORREF a = GetPixel(dc, 30, 30);
    const COLORREF b = GetPixel(dc, 31, 30);
    // Either colour may come first, so the test takes the order it finds and checks the rest
    // against it.
    EXPECT_TRUE((a == 0x0000FF && b == 0xC0C0C0) || (a == 0xC0C0C0 && b == 0x0000FF));
    for (int x = 30; x < 60; ++x)
        EXPECT_EQ(GetPixel(dc, x, 30), (x % 2 == 0) ? a : b) << x;
    // The left edge alternates too, and neighbouring rows are shifted by one.
    EXPECT_EQ(GetPixel(dc, 30, 31), b);
    // Sums of 104 and 74 are both even, so opposite edges show the same colour.
    EXPECT_EQ(GetPixel(dc, 59, 45), GetPixel(dc, 30, 44));
    EXPECT_EQ(GetPixel(dc, 45, 45), 0xFFFFFFu);
    // Pixel 60 is already outside, as the right and bottom bounds are exclusive.
    EXPECT_EQ(GetPixel(dc, 60, 45), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 45, 60), 0xFFFFFFu);
}

TEST_F(Dispatch, ThePageTextRecordOnlyFreesItsText) {
    auto r = makeRecord(obj::kPageText);
    HGLOBAL text = BlockFromBytes("Hallo", 5);
    ASSERT_NE(text, 0);
    obj::setDataHandle(r.data(), text);
    // Taken after the text block was made, so freeing that block must lower the count by exactly
    // one.
    const int live = kernel::liveGlobalBlocks();
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::HitTest, 0, nullptr), 0);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Paint, 1, nullptr), 0);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Free, 0, nullptr), 0);
    // The handle is cleared along with the block, so the record no longer refers to freed memory.
    EXPECT_EQ(obj::dataHandle(r.data()), 0);
    EXPECT_EQ(kernel::liveGlobalBlocks(), live - 1);
}

// Builds a chain of nine records with nested, self-owned and mutually owned groups. The walk has
// to end on each of them and name no record twice.
TEST_F(Dispatch, GroupMembersAreCollectedOnceEvenThroughCycles) {
    HGLOBAL chain = 0;
    struct Rec {
        LONG id, groupId;
        std::int16_t type;
    } recs[] = {{1, 0, 0}, {2, 1, 406}, {3, 1, 0}, {4, 3, 407}, {5, 0, 406},
                {6, 6, 0}, {7, 8, 0},   {8, 7, 0}, {9, 8, 406}};
    for (const Rec& x : recs) {
        auto r = makeRecord(x.type);
        obj::setId(r.data(), x.id);
        obj::setGroupId(r.data(), x.groupId);
        // The chain starts as 0 and comes into being with the first append.
        ASSERT_TRUE(ChainAppend(chain, r.data(), obj::kSize));
    }
    // The result lists positions in the chain counted from 0, not ids. Ids 2 and 3 belong to 1,
    // and 4 belongs to the nested group 3, which gives positions 1, 2 and 3.
    EXPECT_EQ(GroupMembers(chain, 1), (std::vector<LONG>{1, 2, 3}));
    EXPECT_TRUE(GroupMembers(chain, 6).empty()); // its own member: not grouped
    // 7 and 8 are members of each other: the walk ends and lists each once.
    EXPECT_EQ(GroupMembers(chain, 7), (std::vector<LONG>{6, 7, 8}));
    FreeBlock(chain);
}

// ---- text boxes ------------------------------------------------------------------------------

struct FakeText {
    // The option word that the engine callbacks read and write, in place of one kept in a real
    // text state.
    WORD options = 0;
    LONG width = 0, height = 0;
    // Call counters, which let a test tell a step done once from one left out or repeated.
    int layouts = 0, refreshes = 0, unlinks = 0, frees = 0, paints = 0;
    std::int16_t angle = 0;
    HGLOBAL inserted = 0;
};
// The callbacks capture nothing, so they report through this global; the fixture resets it before
// each test.
FakeText g_text;
// The handle the fake engine gives out for its text state. No block is allocated for it here, and
// the callbacks ignore it.
constexpr HGLOBAL kState = 0x4711;

// Fills in the callbacks that most text box tests need. The locate and startEditing callbacks are
// added by the one test about presses.
TextBoxEngine fakeEngine() {
    TextBoxEngine e;
    e.createState = [](LONG w, LONG h) -> HGLOBAL {
        g_text.width = w;
        g_text.height = h;
        return kState;
    };
    e.insertText = [](HGLOBAL, HGLOBAL text) { g_text.inserted = text; };
    e.resizeState = [](HGLOBAL, LONG w, LONG h) {
        g_text.width = w;
        g_text.height = h;
    };
    e.freeState = [](HGLOBAL) { ++g_text.frees; };
    e.options = [](HGLOBAL) { return g_text.options; };
    e.setOptions = [](HGLOBAL, WORD o) { g_text.options = o; };
    e.setRotation = [](HGLOBAL, std::int16_t a) { g_text.angle = a; };
    e.layout = [](BYTE*) { ++g_text.layouts; };
    e.paintText = [](BYTE*) { ++g_text.paints; };
    e.unlinkFromFlow = [](BYTE*) { ++g_text.unlinks; };
    e.refreshFieldText = [](BYTE*, WORD) -> LONG {
        ++g_text.refreshes;
        return 1;
    };
    return e;
}

class TextBoxes : public Dispatch {
protected:
    void SetUp() override {
        // The base has to run first, because it installs the empty engine that is replaced here.
        Dispatch::SetUp();
        g_text = FakeText{};
        SetTextBoxEngine(fakeEngine());
    }
};

// Text boxes have a minimum width of 1000 units, or 30 pixels. A request of 2000..2500 is only 500
// wide, so its right edge moves to 3000.
TEST_F(TextBoxes, ANarrowBoxIsWidenedAndTheCallerSeesTheCorrection) {
    auto r = makeRecord(obj::kTextBox);
    obj::setDataHandle(r.data(), kState);
    RECT in{2000, 1000, 2500, 4000};
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::SetBounds, 0, &in), 0);
    // The correction is written into the caller's rectangle as well as into the record.
    EXPECT_EQ(in.right, 3000);
    EXPECT_EQ(obj::bounds(r.data()).right, 3000);
    EXPECT_EQ(g_text.width, 30); // pixels at 100 %
    EXPECT_EQ(g_text.height, 90);
    // Exactly 1000 wide is enough and stays as it is.
    RECT wide{0, 0, 1000, 500};
    DispatchObjectMessage(r.data(), objmsg::SetBounds, 0, &wide);
    EXPECT_EQ(wide.right, 1000);
    RECT out{};
    DispatchObjectMessage(r.data(), objmsg::GetBounds, 0, &out);
    EXPECT_EQ(out.right, 1000);
    EXPECT_EQ(out.bottom, 500);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::HitTest, 0, nullptr), 1);
    for (WORD m : {9, 10, 12, 19, 23})
        EXPECT_EQ(DispatchObjectMessage(r.data(), m, 0, &out), 0) << m;
}

// Covers a plain box first and then a field, whose kind and options come from the current
// defaults.
TEST_F(TextBoxes, CreationSetsFlagsStateAndTheCurrentMode) {
    auto r = makeRecord(obj::kTextBox, RECT{0, 0, 3000, 1500});
    CurrentTextBoxDefaults().mode = 2;
    // The argument is the handle of the first text, handed on to the engine. The answer is the new
    // state, which the record also keeps.
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Created, 0x33, nullptr), kState);
    EXPECT_EQ(obj::dataHandle(r.data()), kState);
    EXPECT_EQ(obj::flagsA(r.data()) & obj::kFrameHandles, obj::kFrameHandles);
    EXPECT_EQ(obj::flagsB(r.data()) & 0x50, 0x50);
    // The engine is given pixels: 3000 by 1500 units are 90 by 45.
    EXPECT_EQ(g_text.width, 90);
    EXPECT_EQ(g_text.height, 45);
    EXPECT_EQ(g_text.inserted, 0x33);
    // The default mode 2 turns into the fixed height option.
    EXPECT_EQ(g_text.options, textbox::kFixedHeight);

    auto field = makeRecord(obj::kTextBox);
    obj::setFlagsA(field.data(), obj::kField);
    CurrentTextBoxDefaults().fieldKind = 4;
    // The fake has a single option word, so what the first box left there must go before the field
    // is created.
    g_text.options = 0;
    DispatchObjectMessage(field.data(), objmsg::Created, 0, nullptr);
    EXPECT_EQ(obj::style(field.data()), 4);
    EXPECT_EQ(g_text.options, 0x0401);
    // A field gets its text once during creation, without a separate request.
    EXPECT_EQ(g_text.refreshes, 1);
    // Kind 4 is refreshed by the clock and reports 1; kind 5 is passed over and reports 0.
    EXPECT_EQ(DispatchObjectMessage(field.data(), objmsg::RefreshClock, 0, nullptr), 1);
    obj::setStyle(field.data(), 5);
    EXPECT_EQ(DispatchObjectMessage(field.data(), objmsg::RefreshClock, 0, nullptr), 0);
}

// With no callback to create a state, creation answers 0 and leaves the handle empty.
TEST_F(TextBoxes, CreationFailsCleanlyWithoutATextState) {
    TextBoxEngine none;
    SetTextBoxEngine(none);
    auto r = makeRecord(obj::kTextBox);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Created, 0, nullptr), 0);
    EXPECT_EQ(obj::dataHandle(r.data()), 0);
}

TEST_F(TextBoxes, PopupCommandsToggleTheOptions) {
    auto r = makeRecord(obj::kTextBox);
    obj::setDataHandle(r.data(), kState);
    // Sends one popup command to the same record, so each step below builds on the options left by
    // the one before.
    auto command = [&](WORD id) {
        DispatchObjectMessage(r.data(), objmsg::PopupCommand, id, nullptr);
    };
    command(textbox::kCmdNotSelectable); // also write-protects
    EXPECT_EQ(g_text.options, textbox::kNotSelectable | textbox::kWriteProtected);
    // Clears both bits, as a box that cannot be selected is always meant to be write-protected
    // here.
    command(textbox::kCmdWriteProtect); // lifting the protection makes it selectable again
    EXPECT_EQ(g_text.options, 0);
    command(textbox::kCmdFixedLineCount);
    command(textbox::kCmdOption10);
    EXPECT_EQ(g_text.options, textbox::kFixedLineCount | textbox::kOption10);
    command(textbox::kCmdFixedHeight);
    EXPECT_EQ(g_text.options & textbox::kFixedHeight, textbox::kFixedHeight);
    // Fixing the height also takes the box out of its text flow, once.
    EXPECT_EQ(g_text.unlinks, 1);
    command(textbox::kCmdPageField);
    // Becoming a page field sets the field flag together with the selection, and the style holds
    // the kind of field. The same command again clears flag and style.
    EXPECT_EQ(obj::flagsA(r.data()) & (obj::kField | obj::kSelected), obj::kField | obj::kSelected);
    EXPECT_EQ(obj::style(r.data()), textbox::kFieldKindPage);
    command(textbox::kCmdPageField);
    EXPECT_EQ(obj::flagsA(r.data()) & obj::kField, 0);
    EXPECT_EQ(obj::style(r.data()), 0);
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);
}

// What the fake locate callback reports for the tested point; the loop sets it before each case.
int g_locateAnswer = 0;
std::vector<WORD> g_editModes;

TEST_F(TextBoxes, PressesAndCursorsFollowThePositionInTheText) {
    TextBoxEngine e = fakeEngine();
    // Answers only for the exact point 40, 50, so a changed or swapped coordinate would give -1
    // and fail the cases.
    e.locate = [](BYTE*, LONG x, LONG y) { return x == 40 && y == 50 ? g_locateAnswer : -1; };
    e.startEditing = [](BYTE*, LONG, LONG, WORD mode) { g_editModes.push_back(mode); };
    SetTextBoxEngine(e);
    auto r = makeRecord(obj::kTextBox);
    ScreenPoint p{40, 50};
    // Each row leads from a locate answer to the cursor, whether the click is taken, and the edit
    // mode. Answers 1 and 2 start editing with the click's own 513, and 4 starts it with 1327.
    // Answer 3 changes the cursor but leaves the click alone, and 0 does neither.
    struct Case {
        int answer;
        LONG cursor;
        LONG taken;
        WORD mode; // 0: editing does not start
    } cases[] = {{1, 1, 1, 513}, {2, 1, 1, 513}, {3, 2, 0, 0}, {4, 21, 1, 1327}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        g_locateAnswer = c.answer;
        g_editModes.clear();
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::QueryCursor, 0, &p), c.cursor);
        EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::ClickText, 513, &p), c.taken);
        if (c.mode)
            EXPECT_EQ(g_editModes, std::vector<WORD>{c.mode}) << c.answer;
        else
            EXPECT_TRUE(g_editModes.empty()) << c.answer;
    }
    // A double click under the text tool edits, unless the box is not selectable.
    Doc().tool = textbox::kTextTool;
    g_editModes.clear();
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::DoubleClick, 2, &p), 1);
    EXPECT_EQ(g_editModes, std::vector<WORD>{textbox::kEditByDoubleClick});
    // Gives the box a state with the option set, so the refusal is due to the option, not to the
    // position.
    obj::setDataHandle(r.data(), kState);
    g_text.options = textbox::kNotSelectable;
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::RightDoubleClick, 0, &p), 0);
}

TEST_F(TextBoxes, APlainBoxIsLabelledText) {
    auto r = makeRecord(obj::kTextBox);
    char label[32];
    // Filled with a letter, so the comparison succeeds only if the label's terminator is written
    // too. The returned 4 does not count it.
    std::memset(label, 'x', sizeof label);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::GetLabel, 0, label), 4);
    EXPECT_STREQ(label, "Text");
}

// The angle goes into the record and to the engine. The option changes to a height that follows
// the text, and the text is laid out once.
TEST_F(TextBoxes, RotationMakesTheHeightFollowTheText) {
    auto r = makeRecord(obj::kTextBox);
    obj::setDataHandle(r.data(), kState);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::SetRotation, 900, nullptr), 1);
    EXPECT_EQ(obj::rotation(r.data()), 900);
    EXPECT_EQ(g_text.angle, 900);
    EXPECT_EQ(g_text.options, textbox::kHeightFollowsText);
    EXPECT_EQ(g_text.layouts, 1);
}

// The state is released through the engine, the path as an ordinary memory block. Both handles in
// the record must end up as 0.
TEST_F(TextBoxes, FreeReleasesTheStateAndThePath) {
    auto r = makeRecord(obj::kTextBox);
    obj::setDataHandle(r.data(), kState);
    HGLOBAL path = BlockFromBytes("path", 4);
    obj::setExtraHandle(r.data(), path);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Free, objmsg::kFreeByUser, nullptr), 0);
    EXPECT_EQ(g_text.frees, 1);
    EXPECT_EQ(g_text.unlinks, 1);
    EXPECT_EQ(obj::dataHandle(r.data()), 0);
    EXPECT_EQ(obj::extraHandle(r.data()), 0);
    // A freed handle has size 0, which shows that the block itself is gone and not just the
    // reference to it.
    EXPECT_EQ(GlobalSize(path), 0u);
}

// Paints the same box three times with different flags. The text is painted each time; only the
// frame around it differs.
TEST_F(TextBoxes, FramesFollowTheOptions) {
    paintSurface();
    auto r = makeRecord(obj::kTextBox, RECT{1000, 1000, 3000, 3000}); // 30..90 px
    obj::setDataHandle(r.data(), kState);
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::Paint, 1, nullptr), 1);
    EXPECT_EQ(g_text.paints, 1);
    // Dotted grey top, left and right edges; the bottom only as two stubs of 10 px.
    EXPECT_EQ(GetPixel(dc, 30, 30), 0x808080u);
    // Every other pixel is left out, so 30 is grey and 31 stays white.
    EXPECT_EQ(GetPixel(dc, 31, 30), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 89, 40), 0x808080u);
    EXPECT_EQ(GetPixel(dc, 30, 89), 0x808080u);
    // The stubs cover 30..39 and 80..89, so the middle of the bottom edge is empty.
    EXPECT_EQ(GetPixel(dc, 60, 89), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 80, 89), 0x808080u);

    paintSurface();
    g_text.options = textbox::kFixedHeight;
    obj::setFlagsA(r.data(), obj::kField);
    DispatchObjectMessage(r.data(), objmsg::Paint, 1, nullptr);
    EXPECT_EQ(GetPixel(dc, 30, 30), 0xFFFFFFu); // one pixel inside the box
    // A field gets a dark red frame set one pixel in from the bounds, so pixel 30 stays white.
    EXPECT_EQ(GetPixel(dc, 31, 31), 0x000080u);
    EXPECT_EQ(GetPixel(dc, 31, 87), 0x000080u);

    paintSurface();
    obj::setFlagsA(r.data(), obj::kLocked);
    DispatchObjectMessage(r.data(), objmsg::Paint, 1, nullptr);
    EXPECT_EQ(GetPixel(dc, 31, 31), 0xFFFFFFu); // locked boxes show no frame
    EXPECT_EQ(g_text.paints, 3);
}

TEST_F(TextBoxes, TheOutlineErasesItself) {
    paintSurface();
    auto r = makeRecord(obj::kTextBox, RECT{1000, 1000, 3000, 2000});
    const auto before = pixels();
    LONG offset[2] = {2, 3};
    EXPECT_EQ(DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset), 1);
    EXPECT_NE(pixels(), before);
    // The top edge lies at 30 and moves down by 3; x = 50 falls within the shifted width of
    // 32..92.
    EXPECT_EQ(GetPixel(dc, 50, 33), 0x000000u);
    DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset);
    EXPECT_EQ(pixels(), before);
    // A rotated outline must cancel itself out in the same way, so the pair of calls below ends on
    // the untouched picture.
    obj::setRotation(r.data(), 300);
    DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset);
    DispatchObjectMessage(r.data(), objmsg::DrawOutline, dc, offset);
    EXPECT_EQ(pixels(), before);
}

} // namespace
