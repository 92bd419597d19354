/*
 * Turns a moment in time into display text. FormatDateTime takes the local time once, then walks a
 * date picture through formatDate or builds a clock time through formatTime; both read their
 * format from the [intl] settings on every call, so a changed setting shows in the next text. The
 * pieces are collected in a Text limited to the caller's buffer less one byte, which is what lets
 * the final copy and its zero fit. FormatFileDate stands apart with a fixed layout and ignores
 * [intl].
 */
#include "foundation/date_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/user/clock.h"
#include "platform/user/resources.h"
#include "platform/user/win_ini.h"

namespace {

// Indexes of the name resource.
constexpr int kMonthNames = 0;
// The blocks follow each other in the order of the strings in the resource. With tm_mon 2 the full
// month name is string 2 and the short one string 14; tm_wday 0 gives day names 24 and 31.
constexpr int kShortMonthNames = 12;
constexpr int kDayNames = 24; // from Sunday
constexpr int kShortDayNames = 31;
constexpr int kNameCount = 38;

// The month and weekday names of the "TIM" resource; names it lacks are empty.
class Names {
public:
    // The vector gets its full size first, so at() stays valid for every name index even when the
    // resource is absent and the constructor returns early.
    Names() : texts_(kNameCount) {
        HRSRC resource = FindResource(0, "TIM", "PRIVSTR");
        if (!resource) return;
        HGLOBAL block = LoadResource(0, resource);
        if (!block) return;
        const char* data = static_cast<const char*>(LockResource(block));
        DWORD size = SizeofResource(0, resource);
        std::size_t at = 0;
        for (int i = 0; data && i < kNameCount && at < size; ++i) {
            // The search is bounded by the bytes left, so a last string without a zero runs to the
            // end of the resource. For "Jan", zero, "Feb" the first string is bytes 0 to 2 and the
            // next starts at 4.
            const void* zero = std::memchr(data + at, '\0', size - at);
            std::size_t end = zero ? static_cast<const char*>(zero) - data : size;
            texts_[i].assign(data + at, end - at);
            at = end + 1;
        }
        UnlockResource(block);
        FreeResource(block);
    }
    // The index is not checked; callers add a tm field to one of the block starts above and so
    // stay below kNameCount.
    const std::string& at(int index) const { return texts_[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::string> texts_;
};

// Appends stop at the caller's limit, so an outsized picture costs no more than a full buffer.
class Text {
public:
    explicit Text(std::size_t limit) : limit_(limit) {}
    void add(std::string_view part) {
        // The min keeps the unsigned subtraction from wrapping. With limit 5 and four characters
        // stored, adding "34" appends just "3".
        text_.append(part.substr(0, limit_ - std::min(limit_, text_.size())));
    }
    void add(char c) { add(std::string_view(&c, 1)); }
    void number(int value, int minimumDigits) {
        char digits[16];
        // The width comes from the argument: 7 becomes "7" with one digit and "07" with two; a
        // longer number is not cut to the width.
        std::snprintf(digits, sizeof digits, "%0*d", minimumDigits, value);
        add(digits);
    }
    bool full() const { return text_.size() >= limit_; }
    const std::string& str() const { return text_; }

private:
    std::size_t limit_;
    std::string text_;
};

std::tm localNow() {
    std::time_t now = platform::currentTime();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// `at` must lie inside the picture. The result is then at least 1, which formatDate needs to move
// forward.
std::size_t runLength(const std::string& picture, std::size_t at) {
    std::size_t end = at;
    while (end < picture.size() && picture[end] == picture[at])
        ++end;
    return end - at;
}

// The name or the number of a day or a month: 1 plain, 2 two digits, 3 short name, more the
// full name.
void addField(Text& out, std::size_t run, int number, const std::string& shortName,
              const std::string& name) {
    if (run == 1)
        out.number(number, 1);
    else if (run == 2)
        out.number(number, 2);
    else if (run == 3)
        out.add(shortName);
    else
        out.add(name);
}

void formatDate(Text& out, std::string picture, const std::tm& date, const Names& names) {
    // Lowering comes before the scan, so "DD.MM" works like "dd.mm"; text in quotes is lowered
    // too.
    for (char& c : picture)
        c = static_cast<char>(codepage::ansiLower(static_cast<BYTE>(c)));
    int year = date.tm_year + 1900;
    // Each branch moves i past what it consumed, and a full buffer ends the walk early. On 5 March
    // 1996 "dd.mm.yyyy" splits into runs of 2, 2 and 4 with copied dots between them, giving
    // "05.03.1996".
    for (std::size_t i = 0; i < picture.size() && !out.full();) {
        char c = picture[i];
        if (c == '\'') {
            std::size_t close = picture.find('\'', i + 1);
            // A quote that is never closed takes the rest of the picture; end + 1 then lies past
            // the size and ends the loop.
            std::size_t end = close == std::string::npos ? picture.size() : close;
            out.add(std::string_view(picture).substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c != 'd' && c != 'm' && c != 'y') {
            out.add(c);
            ++i;
            continue;
        }
        std::size_t run = runLength(picture, i);
        i += run;
        if (c == 'd')
            addField(out, run, date.tm_mday, names.at(kShortDayNames + date.tm_wday),
                     names.at(kDayNames + date.tm_wday));
        else if (c == 'm')
            addField(out, run, date.tm_mon + 1, names.at(kShortMonthNames + date.tm_mon),
                     names.at(kMonthNames + date.tm_mon));
        else if (run == 2)
            out.number(year % 100, 2);
        else
            out.number(year, 1);
    }
}

void formatTime(Text& out, const std::tm& time, bool withSeconds) {
    int leadingZero =
        static_cast<int>(GetProfileInt("intl", "iTLZero", intl_default::kLeadingZero));
    int clock = static_cast<int>(GetProfileInt("intl", "iTime", intl_default::kClock));
    std::string separator = platform::profileString("intl", "sTime", intl_default::kTimeSeparator);

    int hour = time.tm_hour;
    bool afternoon = false;
    if (clock == 0) {
        // The half of the day must be noted before the remainder drops it: 14 becomes 2 with
        // afternoon set, 12 becomes 0 and then 12, and 0 becomes 12 in the morning.
        afternoon = hour >= 12;
        hour %= 12;
        if (hour == 0) hour = 12; // noon and midnight read 12, as on any 12-hour clock
    }
    out.number(hour, leadingZero ? 2 : 1);
    out.add(separator);
    out.number(time.tm_min, 2);
    if (withSeconds) {
        out.add(separator);
        out.number(time.tm_sec, 2);
    }
    // The blank is written even when the mark is empty, so with the built-in defaults 14:07 reads
    // "02:07 " with a trailing blank.
    out.add(' ');
    if (afternoon)
        out.add(platform::profileString("intl", "s2359", intl_default::kAfternoonMark));
    else
        out.add(platform::profileString("intl", "s1159", intl_default::kMorningMark));
}

} // namespace

int FormatDateTime(char* buffer, int size, int kind) {
    if (!buffer || size <= 0) return 0;
    Text out(static_cast<std::size_t>(size - 1));
    std::tm now = localNow();
    switch (kind) {
    case kShortDate:
    case kLongDate: {
        const char* key = kind == kShortDate ? "sShortDate" : "sLongDate";
        // The names are loaded here for each date and dropped after it; times never touch the
        // resource.
        formatDate(out, platform::profileString("intl", key, intl_default::kDatePicture), now,
                   Names());
        break;
    }
    case kTimeWithoutSeconds:
    case kTimeWithSeconds:
        formatTime(out, now, kind == kTimeWithSeconds);
        break;
    default:
        break;
    }
    // The text holds at most size - 1 characters, so the zero behind it still falls inside the
    // buffer. With size 1 only the zero is written.
    std::memcpy(buffer, out.str().data(), out.str().size());
    buffer[out.str().size()] = '\0';
    return static_cast<int>(out.str().size());
}

std::string FormatFileDate(std::time_t when) {
    // localtime_r fills this local struct instead of the C library's shared one.
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%d  %02d:%02d:%02d ", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}
