// The words of a text as the spell check walks them, and the suggestions it offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/spell_words.h"
#include "text/word_store.h"

namespace {

TEST(NextWord, WordsAreLettersWithJoinersBetweenLetters) {
    // Positions:       0         1         2         3
    //                  0123456789012345678901234567890123456
    const std::string t = "  Rad-Weg, a_b -x- Gr\xFC\xDF"
                          "e 42 Ende-";
    struct Case {
        long from;
        long start, end; // -1: none
    };
    const Case cases[] = {
        {0, 2, 9},    // skips blanks to "Rad-Weg"
        {5, 6, 9},    // a hyphen is no letter: on to the next one
        {7, 2, 9},    // from inside: back to its start
        {9, 11, 14},  // "a_b"
        {14, 16, 17}, // "-x-": the hyphens stand beside only one letter each
        {17, 19, 24}, // "Grüße"
        {24, 28, 32}, // "42" is no word; "Ende" without its trailing hyphen
        {32, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        text::WordSpan w;
        const bool found = text::NextWord(t.data(), static_cast<long>(t.size()), c.from, w);
        EXPECT_EQ(found, c.start >= 0);
        if (found) {
            EXPECT_EQ(w.start, c.start);
            EXPECT_EQ(w.end, c.end);
        }
    }
}

TEST(NextWord, OneAndThreeLetterWordsAndLongOnesAreNotLookedUp) {
    const std::pair<long, bool> cases[] = {{1, false}, {2, true},   {3, false},
                                           {4, true},  {255, true}, {256, false}};
    for (const auto& [length, looked] : cases)
        EXPECT_EQ(text::WordIsLookedUp(length), looked) << length;
}

TEST(SpellingSuggestions, OneChangeAwayInTheWordsCase) {
    text::WordStore s = text::EmptyStore();
    for (const char* w : {"Haus", "Maus", "Hase", "Hausse", "aus"})
        text::StoreAdd(s, text::EncodeWord(w));
    struct Case {
        const char* word;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Swaps first, then changed letters, left out ones, added ones.
        {"Hasu", {"Haus", "Hase"}},    // s and u swapped; u changed to e
        {"Haue", {"Hase", "Haus"}},    // the third letter changed, then the fourth
        {"Hauss", {"Haus", "Hausse"}}, // an s left out; an e added
        {"HAUS", {"MAUS", "AUS"}},     // capitals stay capitals; Haus itself is no change
        {"haus", {"maus", "aus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(text::SpellingSuggestions(s, c.word, 10), c.expected);
    }
    EXPECT_EQ(text::SpellingSuggestions(s, "haus", 2), (std::vector<std::string>{"maus", "aus"}));
}

} // namespace
