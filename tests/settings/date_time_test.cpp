/*
 * Checks the date and time texts against fixed moments and settings. A test writes the [intl]
 * entries into a new WIN.INI, stops the clock at a chosen moment and compares what FormatDateTime
 * writes with the expected German text. The fixture's TearDown puts the time source and the
 * resource table back, since both are global. In the expected strings \xE4 is the single byte for
 * the a umlaut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/date_time.h"
#include "platform/user/clock.h"
#include "platform/user/resources.h"
#include "platform/user/win_ini.h"
#include "temporary_config.h"

namespace {

// A moment of local time, whatever the machine's time zone.
std::time_t localTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    // struct tm counts years from 1900 and months from 0, so March 1996 is 96 and 2. With tm_isdst
    // at -1, mktime works out itself whether summer time applies.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

using IntlValues = std::vector<std::pair<const char*, const char*>>; // null value: key removed

class DateTime : public TemporaryConfig {
protected:
    void TearDown() override {
        // Both replacements outlive the test object unless they are undone here.
        platform::setTimeSource(nullptr);
        resources::useTable(nullptr);
        TemporaryConfig::TearDown();
    }

    // A new WIN.INI seeded for German, with the given [intl] entries changed.
    void useIntl(const IntlValues& values) const {
        ::unlink(file("win.ini").c_str());
        // A failed assertion leaves only this function; the calling test goes on with the entries
        // written so far.
        for (const auto& [key, value] : values)
            ASSERT_TRUE(WriteProfileString("intl", key, value));
    }
    static void setNow(std::time_t when) {
        // Captures the moment by value, so the clock stands still however often it is read.
        platform::setTimeSource([when] { return when; });
    }
    static std::string format(int kind) {
        char buffer[128];
        // The returned length does not count the terminator, and this is checked for each
        // formatted text.
        int length = FormatDateTime(buffer, sizeof buffer, kind);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        return buffer;
    }
};

// One row of a table test: the changed entries, the moment, the kind of text and the result.
// `what` names the row in a failure message.
struct Case {
    const char* what;
    IntlValues intl;
    std::time_t when;
    int kind;
    const char* expected;
};

TEST_F(DateTime, DatesFollowThePictures) {
    const std::time_t tuesday = localTime(1996, 3, 5);
    // The number of letters picks the form: d is the plain number, dd has two digits, ddd is the
    // short name and dddd the full one, and longer runs count as four. For the year only yy gives
    // two digits; y and yyy give 1996 in full. Without a picture the date comes out as 05.03.1996.
    const Case cases[] = {
        {"long German date",
         {{"sLongDate", "dddd, d. MMMM yyyy"}},
         tuesday,
         kLongDate,
         "Dienstag, 5. M\xE4rz 1996"},
        {"two-digit year",
         {{"sShortDate", "dd.mm.yy"}},
         localTime(1996, 11, 5),
         kShortDate,
         "05.11.96"},
        {"two-digit day",
         {{"sShortDate", "dd.mm.yy"}},
         localTime(1996, 3, 15),
         kShortDate,
         "15.03.96"},
        {"seeded German short date", {}, tuesday, kShortDate, "05.03.1996"},
        {"missing picture", {{"sLongDate", nullptr}}, tuesday, kLongDate, "05.03.1996"},
        {"short names and plain numbers",
         {{"sShortDate", "ddd, d.m.y | mmm yyy | MMMM"}},
         tuesday,
         kShortDate,
         "Di, 5.3.1996 | M\xE4r 1996 | M\xE4rz"},
        {"Saturday", {{"sLongDate", "dddd ddd"}}, localTime(1996, 3, 9), kLongDate, "Sonnabend Sa"},
        {"Sunday", {{"sLongDate", "dddd ddd"}}, localTime(1996, 3, 10), kLongDate, "Sonntag So"},
        {"December",
         {{"sLongDate", "mmmm mmm"}},
         localTime(1996, 12, 1),
         kLongDate,
         "Dezember Dez"},
        // The whole picture is taken in lower case, quoted text included.
        {"quoted text",
         {{"sLongDate", "'Heute:' dddd, 'd' d"}},
         tuesday,
         kLongDate,
         "heute: Dienstag, d 5"},
        {"unclosed quote", {{"sShortDate", "dd 'Rest dd"}}, tuesday, kShortDate, "05 rest dd"},
        {"year below ten in two digits",
         {{"sShortDate", "yy"}},
         localTime(2005, 1, 2),
         kShortDate,
         "05"},
        {"long runs",
         {{"sShortDate", "yyyyy/ddddd/mmmmm"}},
         tuesday,
         kShortDate,
         "1996/Dienstag/M\xE4rz"},
    };
    for (const Case& c : cases) {
        // Starts from a new file, so the entries of the previous row do not linger.
        useIntl(c.intl);
        setNow(c.when);
        EXPECT_EQ(format(c.kind), c.expected) << c.what;
    }
}

TEST_F(DateTime, TimesFollowTheClockSettings) {
    const IntlValues marks = {{"s1159", "AM"}, {"s2359", "PM"}};
    // Takes the list by value and appends the two marks, so a row names just what is special about
    // it.
    auto with = [&](IntlValues values) {
        values.insert(values.end(), marks.begin(), marks.end());
        return values;
    };
    // On the 12-hour clock hour 0 and hour 12 both read 12, and 13 reads 1. A blank follows the
    // time even when the mark is empty, hence the trailing blanks. With the keys missing, the
    // result is a 12-hour time with leading zero, colons and no mark: 13:05:09 reads 01:05:09.
    const Case cases[] = {
        {"24-hour clock shows the morning mark",
         {{"iTime", "1"}, {"s1159", "vorm"}, {"s2359", "nachm"}},
         localTime(1996, 3, 5, 13, 5, 9),
         kTimeWithSeconds,
         "13:05:09 vorm"},
        {"12-hour clock without leading zero", with({{"iTime", "0"}, {"iTLZero", "0"}}),
         localTime(1996, 3, 5, 13, 5, 9), kTimeWithSeconds, "1:05:09 PM"},
        {"12-hour clock with leading zero", with({{"iTime", "0"}, {"iTLZero", "1"}}),
         localTime(1996, 3, 5, 13, 5, 9), kTimeWithoutSeconds, "01:05 PM"},
        {"noon", with({{"iTime", "0"}}), localTime(1996, 3, 5, 12, 5, 0), kTimeWithoutSeconds,
         "12:05 PM"},
        {"midnight", with({{"iTime", "0"}}), localTime(1996, 3, 5, 0, 30, 0), kTimeWithoutSeconds,
         "12:30 AM"},
        {"last minute of the morning", with({{"iTime", "0"}}), localTime(1996, 3, 5, 11, 59, 59),
         kTimeWithoutSeconds, "11:59 AM"},
        {"midnight on the 24-hour clock",
         {{"iTime", "1"}},
         localTime(1996, 3, 5, 0, 30, 0),
         kTimeWithoutSeconds,
         "00:30 "},
        {"no leading zero",
         {{"iTime", "1"}, {"iTLZero", "0"}},
         localTime(1996, 3, 5, 9, 7, 3),
         kTimeWithSeconds,
         "9:07:03 "},
        {"own separator",
         {{"iTime", "1"}, {"sTime", "."}},
         localTime(1996, 3, 5, 23, 59, 59),
         kTimeWithSeconds,
         "23.59.59 "},
        {"every key missing",
         {{"iTime", nullptr},
          {"iTLZero", nullptr},
          {"sTime", nullptr},
          {"s1159", nullptr},
          {"s2359", nullptr}},
         localTime(1996, 3, 5, 13, 5, 9),
         kTimeWithSeconds,
         "01:05:09 "},
    };
    for (const Case& c : cases) {
        useIntl(c.intl);
        setNow(c.when);
        EXPECT_EQ(format(c.kind), c.expected) << c.what;
    }
}

TEST_F(DateTime, OutputNeverPassesTheBuffer) {
    std::string picture;
    // Makes a picture of 1000 characters, far longer than the buffer below.
    for (int i = 0; i < 200; ++i)
        picture += "dddd ";
    useIntl({{"sLongDate", picture.c_str()}});
    setNow(localTime(1996, 3, 5));

    char buffer[32];
    // The filler shows how far the function writes: with a size of 16, byte 15 is the terminator
    // and byte 16 must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FormatDateTime(buffer, 16, kLongDate), 15);
    // 15 characters fit: the 8 of the name, a blank and 6 more, so the cut may fall inside a word.
    EXPECT_EQ(std::string(buffer, 15), "Dienstag Dienst");
    EXPECT_EQ(buffer[15], '\0');
    EXPECT_EQ(buffer[16], '#');

    // A size of 1 has room for the terminator alone.
    EXPECT_EQ(FormatDateTime(buffer, 1, kLongDate), 0);
    EXPECT_EQ(buffer[0], '\0');
    // Filled again because the last call put a terminator into the first byte; with size 0 not
    // even that may be written.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FormatDateTime(buffer, 0, kLongDate), 0);
    EXPECT_EQ(buffer[0], '#');

    useIntl({{"iTime", "1"}});
    setNow(localTime(1996, 3, 5, 13, 5, 9));
    EXPECT_EQ(FormatDateTime(buffer, 6, kTimeWithSeconds), 5);
    EXPECT_STREQ(buffer, "13:05");
}

TEST_F(DateTime, UnknownKindsGiveNothing) {
    // Starts with text in it, so the empty string afterwards shows that an unknown kind still ends
    // the buffer.
    char buffer[8] = "garbage";
    EXPECT_EQ(FormatDateTime(buffer, sizeof buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FormatDateTime(buffer, sizeof buffer, -1), 0);
}

TEST_F(DateTime, WithoutTheNameResourceNamesAreEmpty) {
    // Static, because the table is used through its address until TearDown replaces it.
    static const CompiledResourceTable none{nullptr, 0};
    resources::useTable(&none);
    useIntl({{"sLongDate", "dddd, d. mmmm yyyy"}});
    setNow(localTime(1996, 3, 5));
    // Names turn into nothing while the numbers and the text between them stay, which leaves the
    // comma in front and two blanks where the month was.
    EXPECT_EQ(format(kLongDate), ", 5.  1996");
}

TEST_F(DateTime, FileDatesHaveFixedFields) {
    // The test sets no [intl] entries here: fields have two digits, two blanks part date and time,
    // and one blank ends the text.
    EXPECT_EQ(FormatFileDate(localTime(1996, 3, 5, 14, 7, 32)), "05.03.1996  14:07:32 ");
    EXPECT_EQ(FormatFileDate(localTime(2024, 12, 31, 0, 0, 5)), "31.12.2024  00:00:05 ");
}

} // namespace
