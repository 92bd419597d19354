// The attribute commands on mixed selections, and the menu marks that follow them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/dispatch.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "shape_fixture.h"
#include "shapes/attribute_commands.h"
#include "shell/menu_state.h"
#include "view/undo.h"

namespace {

using Attributes = ShapeTest;

// A raw record, selected, without a handler's Created (bitmaps and text boxes have none here).
BYTE* addRaw(std::int16_t type, BYTE flagsA, BYTE width = 0, BYTE style = 0) {
    // Starts zeroed, so fields not set below are 0. The selected flag goes straight into the
    // record and nothing is counted here; a test that depends on the selection count calls
    // RecountSelection after its last record.
    BYTE r[obj::kSize] = {};
    obj::setId(r, ++Doc().nextObjectId);
    obj::setType(r, type);
    obj::setBounds(r, RECT{1000, 1000, 2000, 2000});
    obj::setFlagsA(r, flagsA);
    obj::setLineWidth(r, width);
    obj::setStyle(r, style);
    obj::setColor(r, kInk);
    ChainAppend(Doc().currentPage.objects, r, obj::kSize);
    return ChainLast(Doc().currentPage.objects);
}

constexpr BYTE kSel = obj::kSelected;
// Tells the commands that respect the lock, width and colour, from fill, which does not.
constexpr BYTE kSelLocked = obj::kSelected | obj::kLocked;

// One row of the table: the page is built first, then the tool is set and the command run, and the
// check looks at the records by their order of creation.
struct CommandCase {
    const char* what;
    std::function<void()> setUp; // makes the page: records 0, 1, ...
    WORD tool;
    UINT command;
    // Gets the fixture because record() belongs to it; the rows are built outside any test.
    std::function<void(Attributes&)> check;
};

// GoogleTest finds this through the namespace of CommandCase and prints the text in place of the
// raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.what;
}

class AttributeCommands : public ShapeTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(AttributeCommands, ApplyToTheSelectionByTheRules) {
    const CommandCase& c = GetParam();
    c.setUp();
    // The records were selected by writing their flags, so the count has to be brought up to date
    // before the command runs.
    RecountSelection();
    Doc().tool = c.tool;
    ASSERT_TRUE(DrawingAttributeCommand(c.command));
    c.check(*this);
}

const CommandCase kCases[] = {
    {"width skips bitmaps",
     [] {
         addRaw(obj::kBitmap, kSel);
         addRaw(obj::kRectangle, kSel);
     },
     doc::kSelectionTool, 1508,
     [](Attributes& t) {
         EXPECT_EQ(obj::lineWidth(t.record(0)), 0);
         // Widths count tenths of a millimetre: 20 is 2 mm.
         EXPECT_EQ(obj::lineWidth(t.record(1)), 20);
         // The command also sets the width for shapes drawn later, whatever it skipped in the
         // selection.
         EXPECT_EQ(CurrentDrawingAttributes().lineWidth, 20);
     }},
    {"width skips locked records and text boxes, and unselected ones",
     [] {
         addRaw(obj::kFilledRect, kSelLocked);
         addRaw(obj::kTextBox, kSel);
         addRaw(obj::kEllipse, 0);
         addRaw(obj::kEllipse, kSel);
     },
     doc::kSelectionTool, 1512,
     [](Attributes& t) {
         // Locked, a text box and unselected: three different reasons to keep width 0. The last
         // record shows that the command did run.
         EXPECT_EQ(obj::lineWidth(t.record(0)), 0);
         EXPECT_EQ(obj::lineWidth(t.record(1)), 0);
         EXPECT_EQ(obj::lineWidth(t.record(2)), 0);
         EXPECT_EQ(obj::lineWidth(t.record(3)), 50);
     }},
    {"fill reaches locked records",
     [] {
         addRaw(obj::kFilledRect, kSelLocked, 0, 0x10);
         addRaw(obj::kLine, kSel, 0, 5);
         addRaw(obj::kRuledArea, kSel, 0, 0x04);
         addRaw(obj::kPie, kSel, 0, 0);
     },
     doc::kSelectionTool, 1554,
     [](Attributes& t) {
         // The style takes the pattern in the low four bits and the pen kind in the high four. The
         // pen kind kept is that of the current fill style, here 0, and not the record's own 1, so
         // 0x10 becomes 0x03.
         EXPECT_EQ(obj::style(t.record(0)), 0x03) << "pattern 3, the pen kind kept";
         EXPECT_EQ(obj::style(t.record(1)), 5) << "lines keep their kind";
         EXPECT_EQ(obj::style(t.record(2)), 0x04) << "ruled areas keep their ruling";
         EXPECT_EQ(obj::style(t.record(3)), 0x03);
     }},
    {"fill applies under the text tool too", [] { addRaw(obj::kFilledEllipse, kSel, 0, 0x00); },
     doc::kTextTool, 1559, [](Attributes& t) { EXPECT_EQ(obj::style(t.record(0)), 0x10); }},
    {"width under the text tool sets only the current width", [] { addRaw(obj::kRectangle, kSel); },
     doc::kTextTool, 1504,
     [](Attributes& t) {
         // The record is selected, yet under this tool it stays as it was; fill in the case above
         // does reach it.
         EXPECT_EQ(obj::lineWidth(t.record(0)), 0);
         EXPECT_EQ(CurrentDrawingAttributes().lineWidth, 10);
     }},
    {"width under a painting tool sets only the current width",
     [] { addRaw(obj::kRectangle, kSel); }, 610, 1504,
     [](Attributes& t) { EXPECT_EQ(obj::lineWidth(t.record(0)), 0); }},
    {"line kind changes lines only",
     [] {
         addRaw(obj::kLine, kSel, 0, 0);
         addRaw(obj::kRectangle, kSel, 0, 0x21);
     },
     doc::kSelectionTool, 1519,
     [](Attributes& t) {
         // The kind is the command less 1513, so 1519 gives 6. The rectangle is selected too but
         // keeps 0x21.
         EXPECT_EQ(obj::style(t.record(0)), 6);
         EXPECT_EQ(obj::style(t.record(1)), 0x21);
         EXPECT_EQ(CurrentDrawingAttributes().style, 6);
     }},
    {"colour skips locked records and text boxes",
     [] {
         // Command 3003 hands out the current first colour, so it is set before the command runs.
         CurrentDrawingAttributes().firstColor = 0x00FF00;
         addRaw(obj::kRectangle, kSel);
         addRaw(obj::kRectangle, kSelLocked);
         addRaw(obj::kTextBox, kSel);
     },
     doc::kSelectionTool, 3003,
     [](Attributes& t) {
         EXPECT_EQ(obj::color(t.record(0)), 0x00FF00u);
         EXPECT_EQ(obj::color(t.record(1)), kInk);
         EXPECT_EQ(obj::color(t.record(2)), kInk);
     }},
};

// Test names may hold letters, digits and underscores and must differ from each other, so blanks
// and commas are dropped: "width skips bitmaps" becomes "widthskipsbitmaps". Two descriptions that
// differ in blanks alone would clash.
INSTANTIATE_TEST_SUITE_P(Cases, AttributeCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& param) {
                             std::string name;
                             // The cast matters, since isalnum is undefined for negative char
                             // values.
                             for (const char* c = param.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(Attributes, WidthRecomputesLineBounds) {
    BYTE* line = create(obj::kLine, RECT{1000, 3000, 5000, 3000});
    // Taken while the line still has its first width, to measure how far the band grows downward.
    const LONG before = obj::bounds(line).bottom;
    ASSERT_TRUE(DrawingAttributeCommand(1512)); // 5 mm: a 15-pixel band below the line
    // Fetched again, so the checks do not lean on a pointer from before the command.
    line = record(0);
    EXPECT_EQ(obj::lineWidth(line), 50);
    // 5 mm is 500 units, and 15 pixels for 500 units make about 33.3 units a pixel, so 34 allows
    // one pixel of rounding.
    EXPECT_NEAR(obj::bounds(line).bottom, before + 500, 34);
}

TEST_F(Attributes, CommandsThatChangeRecordsCanBeUndone) {
    for (UINT command : {1512u, 1554u, 1519u}) {
        // Empties the page, so records 0 and 1 are the new ones in each round.
        FreeBlock(Doc().currentPage.objects);
        // Between them the two records give each command something to change: fill leaves the line
        // alone, and line kind leaves the rectangle alone.
        addRaw(obj::kLine, kSel, 0, 0);
        addRaw(obj::kFilledRect, kSel, 0, 0x10);
        ASSERT_TRUE(DrawingAttributeCommand(command));
        ASSERT_TRUE(Undo()) << command;
        EXPECT_EQ(obj::lineWidth(record(0)), 0) << command;
        EXPECT_EQ(obj::style(record(0)), 0) << command;
        EXPECT_EQ(obj::style(record(1)), 0x10) << command;
    }
}

TEST_F(Attributes, FillCommandsCombinePatternAndPen) {
    struct Step {
        UINT command;
        BYTE fill;
    };
    // Each step builds on the one before. 1554 sets pattern 1554 - 1551 = 3, 1558 adds pen kind 2
    // for 0x23, 1559 swaps it for kind 1 and keeps the pattern, and 1557 changes the pattern to 6
    // and keeps the pen. 1551 clears both.
    const Step steps[] = {{1551, 0x00}, {1554, 0x03}, {1558, 0x23},
                          {1559, 0x13}, {1557, 0x16}, {1551, 0x00}};
    for (const Step& s : steps) {
        DrawingAttributeCommand(s.command);
        EXPECT_EQ(CurrentDrawingAttributes().fillStyle, s.fill) << s.command;
    }
    // The numbers just outside 1551 to 1559 are not taken, and the false result tells the caller
    // so.
    EXPECT_FALSE(DrawingAttributeCommand(1550));
    EXPECT_FALSE(DrawingAttributeCommand(1560));
}

TEST_F(Attributes, NewShapesTakeTheAttributes) {
    DrawingAttributeCommand(1503); // 0.8 mm
    DrawingAttributeCommand(1515); // kind 2
    DrawingAttributeCommand(1555); // pattern 4
    DrawingAttributeCommand(1558); // colour outline
    CreateObject(obj::kLine, RECT{1000, 1000, 3000, 1000}, 0, 0x01);
    CreateObject(obj::kFilledRect, RECT{1000, 1000, 3000, 3000}, 0, 0x41);
    CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 3000}, 0, 0x41);
    EXPECT_EQ(obj::lineWidth(record(0)), 8);
    EXPECT_EQ(obj::style(record(0)), 2);
    // Pattern 4 and pen kind 2 together make 0x24.
    EXPECT_EQ(obj::style(record(1)), 0x24);
    EXPECT_EQ(obj::style(record(2)), 2) << "outline shapes keep the line kind";
}

// An id without a mark in the list also counts as not checked, so a false result does not prove
// that the item was decided on.
bool checked(const std::vector<MenuMark>& marks, UINT id) {
    for (const MenuMark& m : marks)
        if (m.id == id) return m.checked;
    return false;
}

TEST_F(Attributes, FillMarksFollowTheLastSelectedShape) {
    // Pattern 1 belongs to 1552 and differs from both shapes, so the marks show which source was
    // used.
    CurrentDrawingAttributes().fillStyle = 0x01;
    addRaw(obj::kRectangle, kSel, 0, 0x00);
    // 0x24 is pattern 4, for 1551 + 4 = 1555, and pen kind 2, for 1558.
    addRaw(obj::kFilledRect, kSel, 0, 0x24);
    RecountSelection();
    std::vector<MenuMark> marks = DecideMenuState(GatherMenuStateInputs());
    EXPECT_TRUE(checked(marks, 1555));
    EXPECT_TRUE(checked(marks, 1558));
    EXPECT_FALSE(checked(marks, 1552)) << "not the current fill style";
    // A line selected last: the current fill style counts.
    addRaw(obj::kLine, kSel, 0, 5);
    RecountSelection();
    marks = DecideMenuState(GatherMenuStateInputs());
    EXPECT_TRUE(checked(marks, 1552));
    EXPECT_FALSE(checked(marks, 1558));
    // The line kind mark follows the current kind 0, not the selected line's 5, which would be
    // 1518.
    EXPECT_TRUE(checked(marks, 1513 + 0));
    // Sets the current kind to 7, so the mark moves from 1513 to 1520.
    DrawingAttributeCommand(1520);
    marks = DecideMenuState(GatherMenuStateInputs());
    EXPECT_TRUE(checked(marks, 1520));
    EXPECT_FALSE(checked(marks, 1513));
}

} // namespace
