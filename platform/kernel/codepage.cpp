/*
 * Converts single bytes, strings and buffers between the ANSI and OEM code pages and UTF-8, and
 * tests and maps letter case for ANSI bytes. Unicode is the common middle: a byte is looked up in
 * a 128-entry table by position, and the way back searches the target table for the value. Between
 * the code pages a character the target lacks becomes a look-alike; coming from UTF-8 it becomes
 * '?' or a reported failure. The global functions at the end run the codepage functions over a
 * string or a counted buffer. The tables are constant, so no state is kept between calls.
 */
#include "platform/kernel/codepage.h"

#include <array>
#include <cstdint>

namespace {

// Upper halves of the two code pages (bytes 0x80..0xFF); the lower halves are ASCII.
constexpr std::array<char16_t, 128> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};

// Entry i is the character of byte 0x80 + i, so the order is the data: entry 4 is 0x00E4, which
// makes OEM byte 0x84 an ä. A value entered twice would be found only at its lower byte on the way
// back.
constexpr std::array<char16_t, 128> kOemHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Searches a table backwards, from character to byte. 0x20AC is entry 0 of the ANSI table and
// gives 0x80; the OEM table has no such entry and gives -1.
int findInHigh(const std::array<char16_t, 128>& high, char32_t u) {
    // The ASCII half is the same in both code pages and has no table: the value is its own code.
    if (u < 0x80) return static_cast<int>(u);
    for (int i = 0; i < 128; ++i) {
        if (high[static_cast<std::size_t>(i)] == u) return 0x80 + i;
    }
    return -1;
}

// Look-alikes for characters of one code page that the other lacks.
struct LookAlike {
    char16_t unicode;
    char ascii;
};
// Searched before the range test in lookAlike, so the straight box lines listed here get '-' or
// '|' instead of the general '+'. Shades and blocks start at 0x2580, outside that range, and need
// entries of their own.
constexpr LookAlike kLookAlikes[] = {
    {0x201A, ','},  {0x201E, '"'},  {0x201C, '"'}, {0x201D, '"'}, // quotes
    {0x2018, '\''}, {0x2019, '\''}, {0x2039, '<'}, {0x203A, '>'},
    {0x2013, '-'},  {0x2014, '-'},  {0x2026, '.'}, {0x2020, '+'}, // dashes, ellipsis, daggers
    {0x2021, '+'},  {0x02C6, '^'},  {0x02DC, '~'}, {0x2030, '%'},
    {0x2022, 'o'},  {0x2122, 'T'},  {0x0160, 'S'}, {0x0161, 's'}, // bullet, trade mark, letters
    {0x017D, 'Z'},  {0x017E, 'z'},  {0x0178, 'Y'}, {0x0152, 'O'},
    {0x0153, 'o'},  {0x0131, 'i'},  {0x2017, '_'},                // dotless i, double low line
    {0x2500, '-'},  {0x2550, '-'},  {0x2502, '|'}, {0x2551, '|'}, // box lines
    {0x2591, '#'},  {0x2592, '#'},  {0x2593, '#'}, {0x2588, '#'}, // shades and blocks
    {0x2584, '#'},  {0x2580, '#'},  {0x25A0, '#'},
};

char lookAlike(char32_t u) {
    for (const LookAlike& l : kLookAlikes) {
        if (l.unicode == u) return l.ascii;
    }
    if (u >= 0x2500 && u <= 0x257F) return '+'; // the remaining box corners and junctions
    return '?';
}

// ANSI 0xE4 becomes 0x00E4, which the OEM table holds at entry 4, so the result is 0x84. ANSI 0x93
// becomes 0x201C, which the OEM table lacks, so lookAlike supplies '"'.
BYTE convertChar(BYTE c, char32_t (*toUnicode)(BYTE), int (*fromUnicode)(char32_t)) {
    char32_t u = toUnicode(c);
    int code = fromUnicode(u);
    return static_cast<BYTE>(code >= 0 ? code : lookAlike(u));
}

// Bytes after the first of a UTF-8 sequence have the bit form 10xxxxxx.
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes one UTF-8 character at `pos`; returns its length, or 0 when the sequence is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& out) {
    // The caller must pass a `pos` inside the text, since this byte is read without a test. `out`
    // may hold a partial value when 0 is returned.
    auto b0 = static_cast<unsigned char>(s[pos]);
    std::size_t length = 0;
    // The smallest value that needs this many bytes; anything below it is an overlong form. C0 80
    // decodes to 0, under the 0x80 of two-byte forms, and is refused.
    char32_t min = 0;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, out = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, out = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, out = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte, or one from 0xF8 up, cannot start a character.
        return 0;
    }
    // A sequence cut off by the end of the text; without this test the loop would read past the
    // view.
    if (pos + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        auto b = static_cast<unsigned char>(s[pos + i]);
        if (!isContinuation(b)) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        out = (out << 6) | (b & 0x3F);
    }
    // A four-byte form can carry values up to 0x1FFFFF, so the upper limit needs its own test.
    if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return 0;
    return length;
}

// These are the same bytes that ansiLower changes, so an edit here belongs there too. 0xD7 is the
// multiplication sign in the middle of the capitals.
bool isUpperByte(BYTE c) {
    return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
           (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Wider than what ansiUpper changes: 0x83, 0xB5 and 0xDF count as lower case but have no capital
// there. 0xF7 is the division sign.
bool isLowerByte(BYTE c) {
    return (c >= 'a' && c <= 'z') || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E ||
           c == 0xB5 || (c >= 0xDF && c != 0xF7);
}

// A null pointer also passes as a character, the zero byte, so convertCase returns null for it
// instead of reading through it.
bool looksLikeSingleChar(const char* text) {
    return reinterpret_cast<std::uintptr_t>(text) < 0x10000;
}

// The result carries a byte value and must not be dereferenced.
char* singleCharResult(BYTE c) {
    return reinterpret_cast<char*>(static_cast<std::uintptr_t>(c));
}

} // namespace

namespace codepage {

char32_t ansiToUnicode(BYTE c) {
    return c < 0x80 ? c : kAnsiHigh[c - 0x80];
}
int unicodeToAnsi(char32_t u) {
    return findInHigh(kAnsiHigh, u);
}
char32_t oemToUnicode(BYTE c) {
    return c < 0x80 ? c : kOemHigh[c - 0x80];
}
int unicodeToOem(char32_t u) {
    return findInHigh(kOemHigh, u);
}

BYTE ansiToOemChar(BYTE c) {
    return convertChar(c, ansiToUnicode, unicodeToOem);
}
BYTE oemToAnsiChar(BYTE c) {
    return convertChar(c, oemToUnicode, unicodeToAnsi);
}

// Picks the length from the size of the value alone, so the caller must pass a valid character.
// 0xE9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, char32_t u) {
    auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
    if (u < 0x80) {
        put(u);
    } else if (u < 0x800) {
        put(0xC0 | (u >> 6));
        put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        put(0xE0 | (u >> 12));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    } else {
        put(0xF0 | (u >> 18));
        put(0x80 | ((u >> 12) & 0x3F));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    }
}

std::string ansiFromUtf8(std::string_view utf8) {
    std::string out;
    // Each character takes at least one UTF-8 byte and yields exactly one here, so the result
    // cannot outgrow this.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t u = 0;
        std::size_t length = decodeUtf8(utf8, pos, u);
        if (length == 0) {
            out.push_back('?');
            ++pos;
            continue;
        }
        int code = unicodeToAnsi(u);
        out.push_back(code >= 0 ? static_cast<char>(code) : '?');
        pos += length;
    }
    return out;
}

bool ansiFromUtf8Exact(std::string_view utf8, std::string& ansi, std::size_t* failedAt) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t u = 0;
        std::size_t length = decodeUtf8(utf8, pos, u);
        // Malformed input and a character without a code end the same way, at the offset where
        // that character starts.
        int code = length ? unicodeToAnsi(u) : -1;
        if (code < 0) {
            if (failedAt) *failedAt = pos;
            return false;
        }
        out.push_back(static_cast<char>(code));
        pos += length;
    }
    // Assigned only after the whole text has converted, so a failure leaves the caller's string
    // untouched.
    ansi = std::move(out);
    return true;
}

std::string utf8FromAnsi(std::string_view ansi) {
    std::string out;
    // An estimate for text that is mostly ASCII; the string grows when it is exceeded, since an
    // accented letter takes two bytes and the euro sign three.
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char c : ansi)
        appendUtf8(out, ansiToUnicode(static_cast<BYTE>(c)));
    return out;
}

bool isAnsiAlpha(BYTE c) {
    // 0xAA and 0xBA are added here because neither case test accepts them.
    return isUpperByte(c) || isLowerByte(c) || c == 0xAA || c == 0xBA;
}
bool isAnsiUpper(BYTE c) {
    return isUpperByte(c);
}
bool isAnsiLower(BYTE c) {
    return isLowerByte(c);
}

BYTE ansiUpper(BYTE c) {
    if (c >= 'a' && c <= 'z') return static_cast<BYTE>(c - 0x20);
    switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
        return static_cast<BYTE>(c - 0x10); // š œ ž
    // Subtracting 0x20 would give 0xDF, which is ß, so this pair is mapped by hand.
    case 0xFF:
        return 0x9F; // ÿ
    default:
        break;
    }
    // 0xDF is left out of the range because 0xBF is not a letter; 0xF7 would turn into the
    // multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<BYTE>(c - 0x20);
    return c;
}

BYTE ansiLower(BYTE c) {
    if (c >= 'A' && c <= 'Z') return static_cast<BYTE>(c + 0x20);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<BYTE>(c + 0x10); // Š Œ Ž
    case 0x9F:
        return 0xFF; // Ÿ
    default:
        break;
    }
    // Mirror of the range in ansiUpper, with 0xD7 left out so that it does not become the division
    // sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<BYTE>(c + 0x20);
    return c;
}

} // namespace codepage

namespace {

// Works in place, as each byte is read before the same position is written. A nonzero byte does
// not convert to zero, so the length stays the same and the destination needs room for that length
// plus the terminator.
void convertString(const char* source, char* destination, BYTE (*convert)(BYTE)) {
    if (!source || !destination) return;
    std::size_t i = 0;
    for (; source[i] != 0; ++i)
        destination[i] = static_cast<char>(convert(static_cast<BYTE>(source[i])));
    destination[i] = 0;
}

// The count alone ends the loop: zero bytes inside the buffer are passed through and no terminator
// is added.
void convertBuffer(const char* source, char* destination, UINT length, BYTE (*convert)(BYTE)) {
    if (!source || !destination) return;
    for (UINT i = 0; i < length; ++i)
        destination[i] = static_cast<char>(convert(static_cast<BYTE>(source[i])));
}

char* convertCase(char* text, BYTE (*convert)(BYTE)) {
    // This test must come first, since the loop below would read from the small value as if it
    // were an address.
    if (looksLikeSingleChar(text)) {
        return singleCharResult(convert(static_cast<BYTE>(reinterpret_cast<std::uintptr_t>(text))));
    }
    for (char* p = text; *p != 0; ++p)
        *p = static_cast<char>(convert(static_cast<BYTE>(*p)));
    return text;
}

} // namespace

void AnsiToOem(const char* source, char* destination) {
    convertString(source, destination, codepage::ansiToOemChar);
}
void OemToAnsi(const char* source, char* destination) {
    convertString(source, destination, codepage::oemToAnsiChar);
}
void AnsiToOemBuff(const char* source, char* destination, UINT length) {
    convertBuffer(source, destination, length, codepage::ansiToOemChar);
}
void OemToAnsiBuff(const char* source, char* destination, UINT length) {
    convertBuffer(source, destination, length, codepage::oemToAnsiChar);
}

char* AnsiUpper(char* text) {
    return convertCase(text, codepage::ansiUpper);
}
char* AnsiLower(char* text) {
    return convertCase(text, codepage::ansiLower);
}

UINT AnsiUpperBuff(char* text, UINT length) {
    // Null reports 0 converted bytes; otherwise the full length is returned, even if zero bytes
    // lie inside it.
    if (!text) return 0;
    for (UINT i = 0; i < length; ++i)
        text[i] = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(text[i])));
    return length;
}
UINT AnsiLowerBuff(char* text, UINT length) {
    if (!text) return 0;
    for (UINT i = 0; i < length; ++i)
        text[i] = static_cast<char>(codepage::ansiLower(static_cast<BYTE>(text[i])));
    return length;
}

BOOL IsCharAlpha(char c) {
    // The cast matters where char is signed: 0xE4 would otherwise be negative and miss the table
    // ranges.
    return codepage::isAnsiAlpha(static_cast<BYTE>(c)) ? TRUE : FALSE;
}
BOOL IsCharAlphaNumeric(char c) {
    return (IsCharAlpha(c) || (c >= '0' && c <= '9')) ? TRUE : FALSE;
}
BOOL IsCharUpper(char c) {
    return codepage::isAnsiUpper(static_cast<BYTE>(c)) ? TRUE : FALSE;
}
BOOL IsCharLower(char c) {
    return codepage::isAnsiLower(static_cast<BYTE>(c)) ? TRUE : FALSE;
}
