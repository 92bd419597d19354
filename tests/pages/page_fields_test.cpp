/*
 * Checks the text that page fields show by building a record in a local buffer and passing it to
 * PageFieldText, with no window or running program. The page state comes from the global document
 * record, so each test fills or resets that record first. The function returns the text and
 * reports through its last argument whether the field needs the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_fields.h"
#include "document/pages.h"

namespace {

// The flags are overwritten, so only kField is set. The left edge decides on which half of a
// spread the box lies.
void fieldBox(BYTE kind, LONG left, BYTE* record) {
    obj::setType(record, obj::kTextBox);
    obj::setFlagsA(record, obj::kField);
    obj::setStyle(record, kind);
    obj::setBounds(record, RECT{left, 0, left + 2000, 500});
}

struct FieldCase {
    const char* what;
    WORD pageMode;
    LONG currentPage;
    std::int16_t firstPageNumber;
    BYTE kind;
    LONG left;
    WORD arg;
    const char* text;
};

TEST(PageFields, PageNumbersForPagesMastersAndSpreads) {
    const LONG right = 30000; // beyond the split of an A4 spread
    const FieldCase cases[] = {
        {"dashed on page 7, first number 3", doc::kSinglePages, 7, 3, 2, 0, 1, "- 9 -"},
        {"dashed on its master page", doc::kSinglePages, -1, 3, 2, 0, 0, "- 1 -"},
        {"plain, first number 0 counts as 1", doc::kSinglePages, 4, 0, 1, 0, 0, "4"},
        {"right half of a spread", doc::kDoublePages, 5, 1, 1, right, 0, "6"},
        {"master of the partner page", doc::kDoublePages, 5, 1, 1, 0,
         objmsg::kShowFromPartnerMaster, "6"},
        {"left half of a spread", doc::kDoublePages, 5, 1, 1, 0, 0, "5"},
        {"page 0 of a document without pages", doc::kNoPages, 0, 5, 1, 0, 0, "0"},
    };
    // With first number 0 counted as 1, page 4 gives 4 + 1 - 1 = 4. On the spread of page 5, a box
    // on the right half or one from the partner's master gives 6.
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentRecord& d = Doc();
        // A full reset keeps values of the previous case from leaking into this one.
        d = DocumentRecord{};
        d.pageRect = RECT{0, 0, 21000, 29700};
        d.marginRect = RECT{2500, 2500, 18500, 27200};
        d.pageMode = c.pageMode;
        d.currentPage.number = c.currentPage;
        d.firstPageNumber = c.firstPageNumber;
        BYTE record[obj::kSize] = {};
        fieldBox(c.kind, c.left, record);
        // Starts as true, so the check proves that the function clears it.
        bool clock = true;
        EXPECT_EQ(PageFieldText(record, c.arg, &clock), c.text);
        EXPECT_FALSE(clock);
    }
    // The record is global and would otherwise carry the last case into other tests.
    Doc() = DocumentRecord{};
}

TEST(PageFields, TimesStartTheClockAndUnknownKindsAreEmpty) {
    Doc() = DocumentRecord{};
    BYTE record[obj::kSize] = {};
    fieldBox(fieldkind::kLongTime, 0, record);
    bool clock = false;
    const std::string time = PageFieldText(record, 0, &clock);
    EXPECT_TRUE(clock);
    // Two colons mean that hours, minutes and seconds are all shown.
    EXPECT_EQ(std::count(time.begin(), time.end(), ':'), 2);
    fieldBox(fieldkind::kShortDate, 0, record);
    const std::string date = PageFieldText(record, 0, &clock);
    EXPECT_NE(date.find_first_of("0123456789"), std::string::npos); // in the profile's format
    EXPECT_FALSE(clock);
    // A kind that the function does not know must give an empty text.
    fieldBox(42, 0, record);
    EXPECT_EQ(PageFieldText(record, 0, &clock), "");
}

} // namespace
