/*
 * Expands a printf-like format into a string of at most kWsprintfLimit characters and, on request,
 * copies it into a fixed buffer. FormatWsprintfV does the work: it copies plain characters, lets
 * readSpec parse what follows a '%', fetches the argument that the type calls for and hands the
 * text to pad for the width. The other entry points wrap it, and the buffer forms cut the result
 * once more to the caller's size.
 */
#include "platform/user/wsprintf.h"

#include <algorithm>
#include <cstring>

namespace {

struct Spec {
    bool left = false;
    bool zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from the 0 set by a bare '.': "%.s"
    // prints nothing, "%s" the whole text.
    int precision = -1;
    bool isLong = false;
    char type = 0;
};

// Reads the conversion after '%'; returns the position after it, or null when malformed.
const char* readSpec(const char* p, Spec& s) {
    if (*p == '-') {
        s.left = true;
        ++p;
    }
    if (*p == '0') {
        s.zero = true;
        ++p;
    }
    while (*p >= '0' && *p <= '9') {
        // Clamping at every digit keeps the product small, so a long run of digits can't overflow
        // the int; "99999" ends as 1024.
        s.width = std::min(s.width * 10 + (*p - '0'), kWsprintfLimit);
        ++p;
    }
    if (*p == '.') {
        ++p;
        s.precision = 0;
        while (*p >= '0' && *p <= '9') {
            s.precision = std::min(s.precision * 10 + (*p - '0'), kWsprintfLimit);
            ++p;
        }
    }
    if (*p == 'l' || *p == 'L') {
        s.isLong = true;
        ++p;
    }
    s.type = *p;
    return *p ? p + 1 : nullptr;
}

std::string digits(unsigned long v, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The body runs once even for 0, which gives "0" and not an empty string.
    do {
        out.insert(out.begin(), set[v % base]);
        v /= base;
    } while (v);
    return out;
}

void pad(std::string& out, const Spec& s, std::string body, bool numeric) {
    int missing = s.width - static_cast<int>(body.size());
    if (missing <= 0) {
        out += body;
    } else if (s.left) {
        out += body;
        out.append(static_cast<std::size_t>(missing), ' ');
    } else if (s.zero && numeric) {
        // Zeros go behind the sign: -42 under "%05d" has two places missing and becomes "-0042".
        std::size_t sign = (!body.empty() && body[0] == '-') ? 1 : 0;
        body.insert(sign, static_cast<std::size_t>(missing), '0');
        out += body;
    } else {
        out.append(static_cast<std::size_t>(missing), ' ');
        out += body;
    }
}

} // namespace

std::string FormatWsprintfV(const char* format, std::va_list args) {
    std::string out;
    if (!format) return out;
    for (const char* p = format; *p && out.size() < static_cast<std::size_t>(kWsprintfLimit);) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        Spec s;
        const char* next = readSpec(p + 1, s);
        // The format ended inside a conversion, as in "50%"; the text built so far is returned
        // without the '%'.
        if (!next) break;
        switch (s.type) {
        case 'd':
        case 'i': {
            long v = s.isLong ? va_arg(args, long) : va_arg(args, int);
            // Negating in unsigned arithmetic yields the magnitude even for the lowest long, whose
            // positive counterpart doesn't fit a long.
            std::string body = v < 0 ? "-" + digits(0ul - static_cast<unsigned long>(v), 10, false)
                                     : digits(static_cast<unsigned long>(v), 10, false);
            pad(out, s, body, true);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long v = s.isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            pad(out, s, digits(v, s.type == 'u' ? 10 : 16, s.type == 'X'), true);
            break;
        }
        case 'c':
            pad(out, s, std::string(1, static_cast<char>(va_arg(args, int))), false);
            break;
        case 's': {
            const char* t = va_arg(args, const char*);
            if (!t) t = "(null)";
            // With a precision the scan stops after that many characters, so a text at least that
            // long needs no terminating zero.
            std::size_t n = s.precision >= 0 ? strnlen(t, static_cast<std::size_t>(s.precision))
                                             : std::strlen(t);
            pad(out, s, std::string(t, n), false);
            break;
        }
        default:
            // "%%" and unknown types print the character itself.
            out.push_back(s.type);
            break;
        }
        p = next;
    }
    // The loop tests the length only between conversions, so one wide field can overshoot the
    // limit and is cut here.
    if (out.size() > static_cast<std::size_t>(kWsprintfLimit)) out.resize(kWsprintfLimit);
    return out;
}

std::string FormatWsprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string s = FormatWsprintfV(format, args);
    va_end(args);
    return s;
}

int wvsprintfBounded(char* buffer, int size, const char* format, std::va_list args) {
    if (!buffer || size <= 0) return 0;
    std::string s = FormatWsprintfV(format, args);
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int wsprintfBounded(char* buffer, int size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = wvsprintfBounded(buffer, size, format, args);
    va_end(args);
    return n;
}
