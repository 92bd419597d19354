// Bounded formatting by the classic wsprintf rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/wsprintf.h"

namespace {

// The texts are formatted while the table is built; the loop only compares them. The sign counts
// towards a zero-padded width, so -42 in five places is "-0042". An unknown conversion loses its
// percent sign and keeps its letter, so "%q" gives "q".
TEST(Wsprintf, ConversionsFlagsAndWidths) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {FormatWsprintf("%i Byte", 1234), "1234 Byte"},
        {FormatWsprintf("%d|%5d|%-5d|%05d", -7, 42, 42, -42), "-7|   42|42   |-0042"},
        {FormatWsprintf("%u %x %X %04x", 65535u, 255u, 255u, 10u), "65535 ff FF 000a"},
        {FormatWsprintf("%ld %lu %lx %li", 123456789L, 4000000000UL, 0xDEADBEEFUL, -100000L),
         "123456789 4000000000 deadbeef -100000"},
        {FormatWsprintf("[%c%c]", 'J', 'a'), "[Ja]"},
        {FormatWsprintf("%s|%.3s|%6s|%-6s|", "Text", "Quillset", "ab", "ab"),
         "Text|Qui|    ab|ab    |"},
        {FormatWsprintf("%s", static_cast<const char*>(nullptr)), "(null)"},
        {FormatWsprintf("100%% %q"), "100% q"},
        {FormatWsprintf("Error Nr: %i", -32768), "Error Nr: -32768"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// Excess output is cut, never written past the buffer.
TEST(Wsprintf, OutputIsBounded) {
    std::string path(5000, 'p');
    std::string s = FormatWsprintf("Datei %s nicht gefunden", path.c_str());
    EXPECT_EQ(s.size(), static_cast<std::size_t>(kWsprintfLimit)) << "the classic limit";
    // Padding counts towards the limit just as inserted text does.
    EXPECT_EQ(FormatWsprintf("%99999d", 1).size(), static_cast<std::size_t>(kWsprintfLimit));
    char small[8];
    // Eight bytes hold seven characters and the terminator; the result leaves the terminator out.
    EXPECT_EQ(wsprintfBounded(small, sizeof small, "%s", "abcdefghijk"), 7);
    EXPECT_STREQ(small, "abcdefg");
    // One byte has room for the terminator only.
    char none[1] = {'x'};
    EXPECT_EQ(wsprintfBounded(none, 1, "%s", "abc"), 0);
    EXPECT_EQ(none[0], '\0');
    EXPECT_EQ(FormatWsprintf("%5"), "") << "a format cut short ends the text";
}

} // namespace
