// The paper formats of page setup: reading the table's records and the rows the program ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/harness/gtest_fixture.h"
#include "print/page_setup.h"
#include "print/paper_table.h"

namespace {

std::vector<BYTE> record(const std::string& name, int code, int w, int h) {
    std::vector<BYTE> r(name.begin(), name.end());
    r.push_back(0);
    for (int v : {code, w, h}) {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    }
    return r;
}

std::vector<BYTE> joined(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(PaperTableRecords, EndAtTheEmptyNameOrAShortRecord) {
    const std::vector<BYTE> closed =
        joined({record("A", 9, 210, 297), record("Big", 256, 1999, 300), std::vector<BYTE>{0},
                record("After", 1, 2, 3)});
    std::vector<PaperFormat> t = ParsePaperTable(closed.data(), closed.size());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].name, "Big");
    EXPECT_EQ(t[1].code, 256);
    EXPECT_EQ(t[1].widthMm, 1999);
    EXPECT_EQ(t[1].heightMm, 300);

    std::vector<BYTE> cut = joined({record("A", 9, 210, 297), record("B", 1, 2, 3)});
    cut.resize(cut.size() - 1); // the last height is missing a byte
    t = ParsePaperTable(cut.data(), cut.size());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, "A");

    const std::vector<BYTE> unterminated{'A', 'B'};
    EXPECT_TRUE(ParsePaperTable(unterminated.data(), unterminated.size()).empty());
}

struct Row {
    int row;
    const char* name;
    int code, width, height;
};

// Rows that show the table's particularities: codes out of order, sizes stored wider than
// high, inch formats at 26 mm per inch.
constexpr Row kRows[] = {
    {0, "User defined", 256, 0, 0},
    {1, "Letter, 8 1/2 x 11 in.", 1, 221, 286},
    {4, "Ledger, 17 x 11 in.", 4, 442, 286},
    {9, "A4, 210 x 297 mm", 9, 210, 297},
    {23, "Envelope #14, 5 x 11 1/2 in.", 23, 130, 299},
    {24, "Envelope DL, 110 x 220 mm", 27, 110, 220},
    {27, "Envelope C5, 162 x 229 mm", 28, 162, 229},
    {32, "Envelope B6, 176 x 125 mm", 35, 176, 125},
    {35, "Envelope, 3 5/8 x 6 1/2 in.", 38, 94, 169},
    {36, "U.S. Standard Fanfold, 14 7/8 x 11 in.", 39, 387, 286},
    {38, "German Legal Fanfold, 8 1/2 x 13 in.", 41, 221, 338},
};

using ProgramPaperTable = harness::LayerTest;

TEST_F(ProgramPaperTable, HoldsTheFormatsInComboOrder) {
    const std::vector<PaperFormat>& t = PaperTable();
    ASSERT_EQ(t.size(), 39u);
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(t[static_cast<size_t>(r.row)].name, r.name);
        std::int16_t code = 0, w = -1, h = -1;
        ASSERT_TRUE(PaperCodeOfRow(r.row, code));
        ASSERT_TRUE(PaperSizeOfRow(r.row, w, h));
        EXPECT_EQ(code, r.code);
        EXPECT_EQ(w, r.width);
        EXPECT_EQ(h, r.height);
    }
    std::int16_t code = 77, w = 5, h = 6;
    EXPECT_FALSE(PaperCodeOfRow(39, code));
    EXPECT_FALSE(PaperSizeOfRow(-1, w, h));
    EXPECT_EQ(code, 77);
    EXPECT_EQ(w, 5);
}

struct FitCase {
    PrinterPaperLimits limits;
    LONG width, height;
    bool fits;
};

TEST(PrinterPaperCheck, ComparesSmallerAndLargerSides) {
    const FitCase cases[] = {
        {{true, 203, 290}, 200, 300, false}, // too high
        {{true, 203, 290}, 300, 200, false}, // turned: still too long
        {{true, 203, 290}, 290, 203, true},  // turned, exactly fits
        {{true, 290, 203}, 200, 280, true},  // the maxima may be given either way round
        {{true, 203, 290}, 210, 250, false}, // the smaller side is too wide either way
        {{false, 0, 0}, 1999, 1999, true},   // unknown papers let everything pass
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(PaperFits(c.limits, c.width, c.height), c.fits);
    }
}

} // namespace
