/*
 * Checks the conversions between the ANSI page, the OEM page and Unicode, and the letter-case
 * rules of the ANSI page. The tests start with single table lookups, go on to page-to-page
 * conversion of characters, strings and counted buffers, and end with UTF-8 text and case.
 * Expected values are literal bytes wherever possible, because a round trip alone would also pass
 * if both directions shared the same mistake. The tests use no fixture and share only the constant
 * character table, so their order doesn't matter.
 */
#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// One character as it stands in the two code pages and in Unicode (-1: not in that page).
struct CharCase {
    const char* name;
    char32_t unicode;
    // Wider than a byte, so that -1 stays apart from 0xFF, which is a real OEM value: the no-break
    // space has it.
    int ansi;
    int oem;
};

const CharCase kChars[] = {
    {"a umlaut", U'ä', 0xE4, 0x84},
    {"o umlaut", U'ö', 0xF6, 0x94},
    {"u umlaut", U'ü', 0xFC, 0x81},
    {"A umlaut", U'Ä', 0xC4, 0x8E},
    {"O umlaut", U'Ö', 0xD6, 0x99},
    {"U umlaut", U'Ü', 0xDC, 0x9A},
    {"sharp s", U'ß', 0xDF, 0xE1},
    {"e acute", U'é', 0xE9, 0x82},
    {"degree", U'°', 0xB0, 0xF8},
    {"section", U'§', 0xA7, 0xF5},
    {"quarter", U'¼', 0xBC, 0xAC},
    {"middle dot", U'·', 0xB7, 0xFA},
    {"no-break space", 0x00A0, 0xA0, 0xFF},
    {"florin", U'ƒ', 0x83, 0x9F},
    {"euro", U'€', 0x80, -1},
    {"low double quote", U'„', 0x84, -1},
    {"left double quote", U'“', 0x93, -1},
    {"en dash", U'–', 0x96, -1},
    {"S caron", U'Š', 0x8A, -1},
    {"box vertical", U'│', -1, 0xB3},
    {"dotless i", U'ı', -1, 0xD5},
    {"full block", U'█', -1, 0xDB},
    {"CJK ideograph", U'中', -1, -1},
    {"emoji", U'😀', -1, -1},
    {"tilde", U'~', '~', '~'},
};

// The forward lookups must answer exactly -1 for a missing character, as the column is compared
// unchanged. The euro sign gives 0x80 and -1, so its way back is tested for the ANSI page alone.
TEST(CodePageTables, CharactersMapBothWays) {
    for (const CharCase& c : kChars) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codepage::unicodeToAnsi(c.unicode), c.ansi);
        EXPECT_EQ(codepage::unicodeToOem(c.unicode), c.oem);
        // Without this guard the cast would turn -1 into byte 0xFF and look up an unrelated
        // character.
        if (c.ansi >= 0) {
            EXPECT_EQ(codepage::ansiToUnicode(static_cast<BYTE>(c.ansi)), c.unicode);
        }
        if (c.oem >= 0) {
            EXPECT_EQ(codepage::oemToUnicode(static_cast<BYTE>(c.oem)), c.unicode);
        }
    }
}

// Passing for all 256 values proves that neither page maps two bytes to one code point: the way
// back could return just one of them, and the other would fail.
TEST(CodePageTables, EveryByteRoundTripsThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(codepage::unicodeToAnsi(codepage::ansiToUnicode(static_cast<BYTE>(b))), b);
        EXPECT_EQ(codepage::unicodeToOem(codepage::oemToUnicode(static_cast<BYTE>(b))), b);
    }
}

TEST(CodePageTables, UndefinedAnsiBytesStandForC1Controls) {
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(codepage::ansiToUnicode(static_cast<BYTE>(b)), char32_t(b));
    }
}

// The Latin-1 half of the ANSI page exists in code page 850 too, so it converts exactly.
TEST(CodePageConversion, LatinOneHalfConvertsExactlyBetweenPages) {
    // A character replaced by a look-alike would come back as the look-alike, so equality after
    // both steps shows that all 96 bytes have an exact partner.
    for (int b = 0xA0; b < 0x100; ++b) {
        BYTE oem = codepage::ansiToOemChar(static_cast<BYTE>(b));
        EXPECT_EQ(codepage::oemToAnsiChar(oem), b) << b;
    }
}

// Holds for one direction only: several source bytes may share a substitute, so the way back is
// not implied.
struct ByteCase {
    BYTE from;
    BYTE to;
};

TEST(CodePageConversion, MissingCharactersBecomeLookAlikes) {
    const ByteCase ansiToOem[] = {
        {0x84, '"'},  // „
        {0x93, '"'},  // “
        {0x92, '\''}, // ’
        {0x96, '-'},  // –
        {0x97, '-'},  // —
        {0x8A, 'S'},  // Š
        {0x80, '?'},  // €
        {0x81, '?'},  // undefined
        {0xE4, 0x84}, // ä exact
        {'A', 'A'},
    };
    for (const ByteCase& c : ansiToOem)
        EXPECT_EQ(codepage::ansiToOemChar(c.from), c.to) << int(c.from);
    // Lines and corners of the OEM page turn into |, - and +. The rows from 0x9F on have exact
    // partners or are plain control bytes and must not be substituted.
    const ByteCase oemToAnsi[] = {
        {0xB3, '|'}, {0xC4, '-'},  {0xDA, '+'},  {0xC5, '+'},  {0xB0, '#'},
        {0xD5, 'i'}, {0x9F, 0x83}, {0x81, 0xFC}, {0xE1, 0xDF}, {0x0D, 0x0D},
    };
    for (const ByteCase& c : oemToAnsi)
        EXPECT_EQ(codepage::oemToAnsiChar(c.from), c.to) << int(c.from);
}

TEST(CodePageConversion, StringFunctionsConvertInPlaceAndIntoBuffers) {
    std::string ansi = codepage::ansiFromUtf8("Größe \xE2\x80\x9EMaß\xE2\x80\x9C");
    // The literal is split because a hex escape takes in every hex digit after it, and the letter
    // e would be read as part of \xDF.
    ASSERT_EQ(ansi, "Gr\xF6\xDF"
                    "e \x84Ma\xDF\x93");
    // One byte more than the text and filled with 'x', so the last byte is zero only if the
    // conversion wrote it.
    std::string oem(ansi.size() + 1, 'x');
    AnsiToOem(ansi.c_str(), oem.data());
    EXPECT_EQ(std::string(oem.c_str()), "Gr\x94\xE1"
                                        "e \"Ma\xE1\"");
    EXPECT_EQ(oem.back(), '\0'); // terminator written

    std::string back(oem.size(), 'x');
    OemToAnsi(oem.c_str(), back.data());
    // Both typographic quotes became the plain one on the way out, so the original 0x84 and 0x93
    // don't return.
    EXPECT_EQ(std::string(back.c_str()), "Gr\xF6\xDF"
                                         "e \"Ma\xDF\"");

    std::string inPlace = ansi;
    AnsiToOem(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, std::string(oem.c_str()));

    // The buffer forms stop at the length, zeros included, and write nothing beyond.
    char source[] = {'\x84', '\0', '\x9A', 'q'};
    char dest[5] = {'-', '-', '-', '-', '-'};
    OemToAnsiBuff(source, dest, 3);
    EXPECT_EQ(dest[0], '\xE4');
    EXPECT_EQ(dest[1], '\0');
    EXPECT_EQ(dest[2], '\xDC');
    EXPECT_EQ(dest[3], '-');
    AnsiToOemBuff("\xC4\xD6", dest, 2);
    EXPECT_EQ(dest[0], '\x8E');
    EXPECT_EQ(dest[1], '\x99');
}

TEST(CodePageUtf8, AnsiAndUtf8ConvertBothWays) {
    const std::string utf8 = "äöüÄÖÜß é € „x“ – ½";
    const std::string ansi = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF \xE9 \x80 \x84x\x93 \x96 \xBD";
    EXPECT_EQ(codepage::ansiFromUtf8(utf8), ansi);
    EXPECT_EQ(codepage::utf8FromAnsi(ansi), utf8);
}

// The number of question marks is the rule here. A valid character without an ANSI byte gives one,
// however long it is, while malformed input gives one for each byte: the four bytes of the emoji
// make one, the three of the surrogate make three.
TEST(CodePageUtf8, UnmappedAndMalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(codepage::ansiFromUtf8("a中b😀c"), "a?b?c");
    EXPECT_EQ(codepage::ansiFromUtf8("x\xC3"), "x?");         // truncated sequence
    EXPECT_EQ(codepage::ansiFromUtf8("\xC0\xAF"), "??");      // overlong '/'
    EXPECT_EQ(codepage::ansiFromUtf8("\xED\xA0\x80"), "???"); // surrogate
    EXPECT_EQ(codepage::ansiFromUtf8("\xFF"
                                     "a"),
              "?a");
}

// The offset counts bytes, not characters: M, a and the two bytes of ß make 4. On failure the
// output string must stay as it was.
TEST(CodePageUtf8, ExactConversionReportsTheFirstFailure) {
    std::string ansi = "unchanged";
    std::size_t at = 0;
    EXPECT_FALSE(codepage::ansiFromUtf8Exact("Maß中", ansi, &at));
    EXPECT_EQ(at, 4u); // byte offset of the ideograph
    EXPECT_EQ(ansi, "unchanged");
    EXPECT_FALSE(codepage::ansiFromUtf8Exact("ab\xC3", ansi, &at));
    EXPECT_EQ(at, 2u);
    EXPECT_TRUE(codepage::ansiFromUtf8Exact("Maß €", ansi, &at));
    EXPECT_EQ(ansi, "Ma\xDF \x80");
}

struct CaseCase {
    BYTE lower;
    BYTE upper;
};

// No single offset fits all pairs: 0xE4 and 0xC4 lie 0x20 apart, 0x9A and 0x8A only 0x10, and 0xFF
// has its capital at 0x9F.
TEST(CodePageCase, LettersMapBetweenCases) {
    const CaseCase pairs[] = {
        {'a', 'A'},   {'z', 'Z'},   {0xE4, 0xC4}, {0xF6, 0xD6}, {0xFC, 0xDC}, {0xE9, 0xC9},
        {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    };
    for (const CaseCase& p : pairs) {
        SCOPED_TRACE(int(p.lower));
        EXPECT_EQ(codepage::ansiUpper(p.lower), p.upper);
        EXPECT_EQ(codepage::ansiLower(p.upper), p.lower);
        EXPECT_TRUE(codepage::isAnsiLower(p.lower));
        EXPECT_TRUE(codepage::isAnsiUpper(p.upper));
        EXPECT_TRUE(codepage::isAnsiAlpha(p.lower));
        EXPECT_TRUE(codepage::isAnsiAlpha(p.upper));
    }
}

TEST(CodePageCase, CaselessAndNonLetterBytesStay) {
    // ß, µ and ƒ have no upper case in the code page; × and ÷ sit among the letters.
    for (BYTE c : {BYTE{0xDF}, BYTE{0xB5}, BYTE{0x83}}) {
        EXPECT_EQ(codepage::ansiUpper(c), c);
        EXPECT_TRUE(codepage::isAnsiLower(c));
        EXPECT_TRUE(codepage::isAnsiAlpha(c));
    }
    // '@' and '[' border the range A to Z and catch a limit that is off by one. 0xD7 and 0xF7 lie
    // 0x20 apart like a letter pair, so a plain offset would wrongly convert them.
    for (int c : {0xD7, 0xF7, int{'1'}, int{'@'}, int{'['}, 0xB0, 0x80}) {
        BYTE b = static_cast<BYTE>(c);
        EXPECT_EQ(codepage::ansiUpper(b), b);
        EXPECT_EQ(codepage::ansiLower(b), b);
        EXPECT_FALSE(codepage::isAnsiAlpha(b)) << c;
    }
    EXPECT_TRUE(codepage::isAnsiAlpha(0xAA)); // ª is a letter without case
    EXPECT_FALSE(codepage::isAnsiUpper(0xAA));
    EXPECT_FALSE(codepage::isAnsiLower(0xAA));
}

TEST(CodePageCase, WindowsFunctionsWorkOnStringsAndSingleCharacters) {
    std::string text = codepage::ansiFromUtf8("Straße über Öl");
    EXPECT_EQ(AnsiUpper(text.data()), text.data());
    EXPECT_EQ(text, codepage::ansiFromUtf8("STRAßE ÜBER ÖL"));
    AnsiLower(text.data());
    EXPECT_EQ(text, codepage::ansiFromUtf8("straße über öl"));

    // A character passed in place of an address comes back converted the same way.
    char* single = AnsiUpper(reinterpret_cast<char*>(std::uintptr_t{0xE4}));
    // The result is a character code in pointer form and must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(single), 0xC4u);

    char buffer[] = {'\xE4', '\0', 'b', 'c'};
    // The counted form passes over the zero: length 3 reaches 'b' behind it and leaves 'c' alone.
    EXPECT_EQ(AnsiUpperBuff(buffer, 3), 3u);
    EXPECT_EQ(buffer[0], '\xC4');
    EXPECT_EQ(buffer[2], 'B');
    EXPECT_EQ(buffer[3], 'c');

    // Where char is signed these arguments are negative, so the functions must read them as the
    // bytes 0xDF, 0xD6 and 0xFC.
    EXPECT_TRUE(IsCharAlpha('\xDF'));
    EXPECT_TRUE(IsCharUpper('\xD6'));
    EXPECT_TRUE(IsCharLower('\xFC'));
    EXPECT_FALSE(IsCharAlpha('7'));
    EXPECT_TRUE(IsCharAlphaNumeric('7'));
    EXPECT_FALSE(IsCharAlphaNumeric('-'));
}

} // namespace
