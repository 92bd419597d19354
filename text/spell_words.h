// The words of a text as the spell check takes them, and whether the dictionary knows them.
// No Qt: the command-line tool and the benchmark use the same rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/word_store.h"

namespace text {

struct WordSpan {
    long start = 0;
    long end = 0; // one past the last character
};
// The word at or after position p: from inside a word back to its first letter, else on to the
// next letter. A word is letters, with "-" or "_" standing between two letters (compounds are
// one word). False when no letter follows.
bool NextWord(const char* text, long length, long p, WordSpan& word);
// Words of 1 or 3 characters and words longer than 255 are never looked up.
bool WordIsLookedUp(long length);
// Whether the word (ANSI, as it stands in the text) is in the dictionary or the ignore list.
bool WordKnown(const WordStore& dictionary, const WordStore* ignored, std::string_view word);
// The words of an ANSI text that are looked up and not known, in text order.
std::vector<std::string> UnknownWords(const WordStore& dictionary, std::string_view text);
// Words the dictionary knows that differ from `word` (ANSI) by two neighbours swapped, one
// letter changed, left out or added, in that order, written in the word's own case pattern;
// at most `limit`, each once.
std::vector<std::string> SpellingSuggestions(const WordStore& dictionary, std::string_view word,
                                             std::size_t limit);

// The dictionary file's name, beside the program and in the user's configuration folder.
constexpr const char* kDictionaryName = "QUILL4.WB";
// The dictionary installed with the program (the data folder, else beside the program file);
// empty when there is none.
std::string InstalledDictionary();
// The user's own copy in the configuration folder, made from the installed one on first use so
// that additions belong to the user. Empty when there is neither (or the copy cannot be made).
std::string UserDictionary();
// Writes the installed dictionary over `path` (through a temporary file); false when there is
// none or it cannot be copied.
bool CopyInstalledDictionary(const std::string& path);
// The dictionary to read without changing it: the user's copy when there is one, else the
// installed one.
std::string DictionaryToRead();

} // namespace text
