// The stored layout records and the toolbox's layout resource.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/bytes.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"

namespace {

// Builds a stored layout: the title with its terminating zero, then the words with the low byte
// first, so 401 (0x0191) becomes 0x91, 0x01.
std::vector<BYTE> bytesOf(const char* title, std::initializer_list<WORD> words) {
    std::vector<BYTE> out(title, title + std::char_traits<char>::length(title) + 1);
    for (WORD w : words) {
        out.push_back(static_cast<BYTE>(w));
        out.push_back(static_cast<BYTE>(w >> 8));
    }
    return out;
}

TEST(ButtonBarLayout, ReadsRecordsWithAndWithoutValues) {
    // A record is seven words: kind, command, pressed, left, top, right, bottom. Kinds 8 and 15
    // carry three value words more, kind 1 none, and a kind of 0 ends the list.
    std::vector<BYTE> data = bytesOf("Farben", {1,  401, 0, 0, 0, 28, 28,             // button
                                                8,  12,  1, 5, 6, 20, 30, 10, 20, 30, // colour
                                                15, 99,  0, 1, 2, 3,  4,  0,  0,  0,  // plain
                                                0});
    auto layout = ParseLayout(data);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->title, "Farben");
    ASSERT_EQ(layout->elements.size(), 3u);
    const LayoutElement& colour = layout->elements[1];
    EXPECT_EQ(colour.elementKind, 8);
    EXPECT_EQ(colour.command, 12);
    EXPECT_EQ(colour.pressed, 1);
    EXPECT_EQ(colour.area.left, 5);
    EXPECT_EQ(colour.area.bottom, 30);
    EXPECT_EQ(colour.value[0], 10);
    EXPECT_EQ(colour.value[2], 30);
    // The third record reads correctly only if exactly three value words were taken for the
    // second; one more or less would shift its command away from 99.
    EXPECT_EQ(layout->elements[2].command, 99);
    EXPECT_EQ(layout->elements[2].area.right, 3);
}

TEST(ButtonBarLayout, RefusesDamagedData) {
    // Each entry breaks one rule: the closing 0 is missing, a record stops after five of its seven
    // words, kind 10 has one value word instead of three, or the title lacks its zero byte.
    struct Case {
        const char* what;
        std::vector<BYTE> data;
    } cases[] = {
        {"no terminator", bytesOf("T", {1, 401, 0, 0, 0, 28, 28})},
        {"record cut short", bytesOf("T", {1, 401, 0, 0, 0})},
        {"value words missing", bytesOf("T", {10, 700, 0, 0, 0, 28, 28, 0})},
        {"title never ends", std::vector<BYTE>{'W', ' ', 'x'}},
        {"nothing", std::vector<BYTE>{}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseLayout(c.data)) << c.what;
    EXPECT_TRUE(ParseLayout(bytesOf("", {0}))) << "an empty layout is sound";
}

// The toolbox resource: 28-pixel buttons with 1-pixel gaps in two columns, the tool table, the
// discs in the last row.
TEST(ButtonBarLayout, ToolboxResourceHasTheToolGrid) {
    // Commands by row and column, in the order of the resource records. Clicks in the program
    // tests rely on the same grid.
    const WORD tools[13][2] = {
        {401, 400}, {403, 402}, {405, 609}, {431, 421}, {407, 417}, {423, 424}, {418, 410},
        {425, 426}, {406, 411}, {412, 408}, {413, 415}, {414, 416}, {427, 419},
    };
    HINSTANCE module = platform::programInstance();
    HRSRC found = FindResource(module, "WerkCnt", "CNT");
    ASSERT_TRUE(found);
    HGLOBAL resource = LoadResource(module, found);
    const auto* data = static_cast<const BYTE*>(LockResource(resource));
    // The size of the resource goes along with the pointer, so the parser knows where the data
    // ends. Parsing comes before FreeResource because it reads the resource's own memory.
    auto layout = ParseLayout({data, SizeofResource(module, found)});
    FreeResource(resource);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->title, "W ");
    ASSERT_EQ(layout->elements.size(), 28u);
    for (std::size_t i = 0; i < 26; ++i) {
        const LayoutElement& e = layout->elements[i];
        // Two records make a row: record 5 is row 2, column 1, so command 609 at left 29, top 58.
        // The step of 29 is the 28-pixel button plus the gap.
        int row = static_cast<int>(i / 2), column = static_cast<int>(i % 2);
        EXPECT_EQ(e.elementKind, 1) << i;
        EXPECT_EQ(e.command, tools[row][column]) << i;
        EXPECT_EQ(e.area.left, 29 * column) << i;
        EXPECT_EQ(e.area.top, 29 * row) << i;
        EXPECT_EQ(e.area.right - e.area.left, 28) << i;
        EXPECT_EQ(e.area.bottom - e.area.top, 28) << i;
        // The text tool, 400, is the one button stored as pressed.
        EXPECT_EQ(e.pressed, e.command == 400 ? 1 : 0) << i;
    }
    for (std::size_t i = 26; i < 28; ++i) {
        const LayoutElement& e = layout->elements[i];
        EXPECT_EQ(e.elementKind, 10);
        EXPECT_EQ(e.command, i == 26 ? 700 : 701);
        // 13 rows of 29 pixels end at 377, where the discs begin; they are 27 pixels high, one
        // less than a button.
        EXPECT_EQ(e.area.top, 377);
        EXPECT_EQ(e.area.bottom, 404);
        EXPECT_EQ(e.area.left, i == 26 ? 0 : 29);
    }
}

} // namespace
