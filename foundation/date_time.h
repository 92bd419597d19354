// Today's date and the current time as page fields show them, in the formats of WIN.INI
// [intl]; and the file date of the settings dialog. The time comes from platform::currentTime,
// in local time.
#pragma once

#include <ctime>
#include <string>

// What the formats are when [intl] lacks a key.
namespace intl_default {
constexpr const char* kDatePicture = "dd.mm.yyyy"; // sShortDate and sLongDate
constexpr int kLeadingZero = 1;                    // iTLZero
constexpr int kClock = 0;                          // iTime: 0 is the 12-hour clock
constexpr const char* kTimeSeparator = ":";        // sTime
constexpr const char* kMorningMark = "";           // s1159
constexpr const char* kAfternoonMark = "";         // s2359
} // namespace intl_default

enum DateTimeKind {
    kShortDate = 0,
    kLongDate = 1,
    kTimeWithoutSeconds = 2,
    kTimeWithSeconds = 3,
};

// Writes the text of `kind` into buffer, cut to size - 1 characters and a zero, and returns its
// length; 0 (and an empty buffer) for an unknown kind.
//
// Dates: the picture sShortDate or sLongDate is taken in lower case; runs of 'd' give the day
// (d, dd with a leading zero, ddd the short weekday name, dddd and longer the weekday name),
// runs of 'm' the month the same way, "yy" the last two digits of the year and every other run
// of 'y' the whole year; text in single quotes is copied without them, and so is every other
// character. Times: hours (with a leading zero below 10 when iTLZero is set; on the 12-hour
// clock, iTime 0, counted 12, 1 ... 11 twice a day), sTime, minutes, for kind 3 sTime and
// seconds, then a blank and s2359 for an afternoon on the 12-hour clock, else s1159.
int FormatDateTime(char* buffer, int size, int kind);

// "05.03.1996  14:07:32 ": day, month, four-digit year, two blanks, the time and a blank.
std::string FormatFileDate(std::time_t when);
