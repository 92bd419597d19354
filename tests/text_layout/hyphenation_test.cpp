// German hyphenation by the syllable rules: every split a word yields for some number of
// fitting characters, and the limits on word length and fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "text/hyphenation.h"
#include "text/layout.h"

namespace {

std::vector<BYTE> ansi(const char* utf8) {
    std::string a = codepage::ansiFromUtf8(utf8);
    return std::vector<BYTE>(a.begin(), a.end());
}

struct WordCase {
    const char* word;
    const char* hyphenated;
};

// Worked out by hand from the rules (compounds break where the rules say, not at the seam).
const WordCase kWords[] = {
    {"Kasten", "Ka-sten"},                            // st stays together
    {"Fenster", "Fens-ter"},                          // ... except after n
    {"Zucker", "Zucker"},                             // ck is never divided, no other candidate
    {"Bäcker", "Bäcker"},      {"Schule", "Schu-le"}, // sch at the start is not split off
    {"Wasser", "Was-ser"},     {"Kinder", "Kin-der"},  {"Tochter", "Toch-ter"},
    {"Apfel", "Ap-fel"},       {"Fabrik", "Fa-brik"},  // b-r: the consonant before r goes with it
    {"Tablett", "Ta-blett"},                           // bl stays together
    {"Tischler", "Ti-schler"},                         // sch before l goes with it
    {"Kuchen", "Ku-chen"},                             // ch stays together
    {"Menschen", "Men-schen"},                         // sch stays together
    {"Mädchen", "Mäd-chen"},   {"Gemüse", "Ge-mü-se"}, // ü counts as a vowel
    {"Haustür", "Hau-stür"},                           // a compound: the rules keep st together
    {"Chor", "Chor"},                                  // ch at the very start
    {"Strom", "Strom"},
};

TEST(Hyphenation, WordsBreakWhereTheRulesSay) {
    for (const WordCase& c : kWords) {
        std::vector<BYTE> w = ansi(c.word);
        std::string got = codepage::utf8FromAnsi(
            text::HyphenatedForm(std::string(reinterpret_cast<const char*>(w.data()), w.size())));
        EXPECT_EQ(got, c.hyphenated) << c.word;
    }
}

TEST(Hyphenation, TheSplitMustLeaveRoomForTheHyphen) {
    struct FitCase {
        const char* word;
        int fit;
        int split;
    };
    const FitCase cases[] = {
        {"Kasten", 2, 0}, // fewer than three fitting characters: never
        {"Kasten", 3, 2},  {"Kasten", 6, 2},
        {"Fenster", 4, 0}, // "Fens" leaves no room for the hyphen
        {"Fenster", 5, 4}, {"Gemüse", 3, 2},
        {"Gemüse", 4, 2},  {"Gemüse", 5, 4}, // the longest split that fits
    };
    for (const FitCase& c : cases) {
        std::vector<BYTE> w = ansi(c.word);
        EXPECT_EQ(text::HyphenateWord(w.data(), static_cast<int>(w.size()), c.fit), c.split)
            << c.word << " fit " << c.fit;
    }
}

TEST(Hyphenation, LongWordsAreNeverHyphenated) {
    std::string word;
    while (word.size() < 45)
        word += "ba";
    word.resize(45);
    const BYTE* w = reinterpret_cast<const BYTE*>(word.data());
    EXPECT_GT(text::HyphenateWord(w, 45, 40), 0);
    std::string longer = word + "a";
    EXPECT_EQ(text::HyphenateWord(reinterpret_cast<const BYTE*>(longer.data()), 46, 40), 0);
}

TEST(Hyphenation, ReadsNothingBeforeTheWord) {
    // "ch" at the word's start: the check for a preceding "s" must not look before it. The
    // word sits at the very start of its own allocation, so a read before it is caught.
    for (const char* word : {"Chor", "chic", "Chemie"}) {
        std::vector<BYTE> w = ansi(word);
        std::vector<BYTE> exact(w.begin(), w.end());
        for (int fit = 3; fit <= static_cast<int>(exact.size()); ++fit) {
            int r = text::HyphenateWord(exact.data(), static_cast<int>(exact.size()), fit);
            EXPECT_TRUE(r == 0 || r >= 2) << word;
        }
    }
}

} // namespace
