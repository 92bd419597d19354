/*
 * Splits ANSI text into words, tests them against word stores, builds corrections and finds the
 * dictionary file on disk. Callers loop over NextWord, starting each search at the end of the last
 * word, and pass the spans through WordIsLookedUp and WordKnown, as UnknownWords does. Lookups go
 * through the key made by EncodeWord, so words with the same key count as the same word. Nothing
 * is kept between calls.
 */
#include "text/spell_words.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

namespace text {
namespace {

bool letter(const char* text, long i) {
    // The cast keeps characters above 0x7F, such as \xE4, from turning negative where char is
    // signed. The caller must keep i inside the text.
    return codepage::isAnsiAlpha(static_cast<BYTE>(text[i]));
}
bool joiner(char c) {
    return c == '-' || c == '_';
}
// A joiner at i that stands between two letters.
bool joinsLetters(const char* text, long length, long i) {
    // The bounds are tested before the neighbours are read. In "a-b" the hyphen joins; in "a--b"
    // neither does.
    return i > 0 && i + 1 < length && joiner(text[i]) && letter(text, i - 1) && letter(text, i + 1);
}

bool exists(const std::string& path) {
    // A folder of that name does not count, only a regular file.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool readAll(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // fread returns 0 at the end and on an error alike; only ferror tells a complete file from a
    // broken read.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

bool NextWord(const char* text, long length, long p, WordSpan& word) {
    if (p < 0) p = 0;
    if (p < length && letter(text, p)) {
        // From position 6 in "Haus-bau" this goes back over the hyphen to 0, and the word is 0 to
        // 8. A start on the hyphen itself is no letter, so the search goes forward and finds
        // "bau", 5 to 8.
        while (p > 0 && (letter(text, p - 1) || joinsLetters(text, length, p - 1)))
            --p;
    } else {
        while (p < length && !letter(text, p))
            ++p;
        // word is left untouched when nothing is found.
        if (p >= length) return false;
    }
    long end = p;
    while (end < length && (letter(text, end) || joinsLetters(text, length, end)))
        ++end;
    word = WordSpan{p, end};
    return true;
}

bool WordIsLookedUp(long length) {
    // Joiners count towards the length, so "a-b" with its 3 characters is not looked up.
    return length != 1 && length != 3 && length <= 255;
}

bool WordKnown(const WordStore& dictionary, const WordStore* ignored, std::string_view word) {
    const std::string key = EncodeWord(word);
    return StoreFind(dictionary, key) || (ignored && StoreFind(*ignored, key));
}

std::vector<std::string> UnknownWords(const WordStore& dictionary, std::string_view text) {
    // A word that is unknown in several places appears once for each of them.
    std::vector<std::string> unknown;
    const long length = static_cast<long>(text.size());
    WordSpan w;
    long p = 0;
    while (p < length && NextWord(text.data(), length, p, w)) {
        const std::string_view word = text.substr(w.start, w.end - w.start);
        if (WordIsLookedUp(w.end - w.start) && !WordKnown(dictionary, nullptr, word))
            unknown.emplace_back(word);
        // The character at w.end is not a letter, so NextWord cannot step back into the same word.
        p = w.end;
    }
    return unknown;
}

namespace {

// The letters tried in suggestions, lower case.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC\xDF";

// The candidate in the case pattern of the original: all capitals stay capitals, a capital
// first letter stays, everything else is lower case.
std::string inCaseOf(std::string_view original, std::string candidate) {
    // A single capital does not count as all capitals: a longer candidate for "A" gets only its
    // first letter raised. "HASU" gives "HAUS", "Hasu" gives "Haus".
    bool allUpper = original.size() > 1;
    for (char c : original)
        if (codepage::isAnsiLower(static_cast<BYTE>(c))) allUpper = false;
    for (char& c : candidate)
        c = static_cast<char>(allUpper ? codepage::ansiUpper(static_cast<BYTE>(c))
                                       : codepage::ansiLower(static_cast<BYTE>(c)));
    if (!allUpper && !original.empty() && codepage::isAnsiUpper(static_cast<BYTE>(original[0])) &&
        !candidate.empty())
        candidate[0] = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(candidate[0])));
    return candidate;
}

} // namespace

std::vector<std::string> SpellingSuggestions(const WordStore& dictionary, std::string_view word,
                                             std::size_t limit) {
    std::vector<std::string> out;
    std::vector<std::string> keys;
    // The one small letter "x" as pattern turns the whole word to lower case, matching kLetters.
    const std::string lower = inCaseOf("x", std::string(word));
    auto offer = [&](const std::string& candidate) {
        // Once the limit is reached the remaining candidates are dropped here, so the order of the
        // loops below decides which suggestions win.
        if (out.size() >= limit || candidate.empty()) return;
        const std::string key = EncodeWord(candidate);
        // Swapping two equal letters gives the word itself, which is no suggestion.
        if (key.empty() || key == EncodeWord(word) || !StoreFind(dictionary, key)) return;
        // Different edits can meet in one word: an "a" inserted before or after another "a" gives
        // the same key.
        for (const std::string& k : keys)
            if (k == key) return;
        keys.push_back(key);
        out.push_back(inCaseOf(word, candidate));
    };
    // Written as i + 1 < size because size() - 1 would wrap around for an empty word.
    for (std::size_t i = 0; i + 1 < lower.size(); ++i) {
        std::string c = lower;
        std::swap(c[i], c[i + 1]);
        offer(c);
    }
    // With the 30 letters of kLetters, a word of four of them makes 3 swaps, 116 changes, 4
    // omissions and 150 insertions, 273 candidates in all.
    for (std::size_t i = 0; i < lower.size(); ++i)
        for (char letter : kLetters) {
            if (letter == lower[i]) continue;
            std::string c = lower;
            c[i] = letter;
            offer(c);
        }
    // A word of one letter yields an empty candidate, which offer rejects.
    for (std::size_t i = 0; i < lower.size(); ++i)
        offer(lower.substr(0, i) + lower.substr(i + 1));
    // i reaches size() so that a letter is also tried behind the last one.
    for (std::size_t i = 0; i <= lower.size(); ++i)
        for (char letter : kLetters)
            offer(lower.substr(0, i) + letter + lower.substr(i));
    return out;
}

std::string InstalledDictionary() {
    const std::string data = kernel::dataFolder();
    if (!data.empty() && exists(data + "/" + kDictionaryName)) return data + "/" + kDictionaryName;
    const std::string beside = folderOf(kernel::programFile());
    if (!beside.empty() && exists(beside + "/" + kDictionaryName))
        return beside + "/" + kDictionaryName;
    return {};
}

std::string UserDictionary() {
    const std::string own = kernel::configFile(kDictionaryName);
    if (own.empty()) return {};
    // An existing copy is taken as it is; whether it can be used only shows when the store is
    // opened.
    if (exists(own)) return own;
    return CopyInstalledDictionary(own) ? own : std::string();
}

bool CopyInstalledDictionary(const std::string& path) {
    const std::string installed = InstalledDictionary();
    std::vector<std::uint8_t> bytes;
    // The installed file is read completely before anything is written, so a failed read leaves
    // path as it was.
    if (installed.empty() || !readAll(installed, bytes)) return false;
    return WriteFileAtomically(path, bytes);
}

std::string DictionaryToRead() {
    const std::string own = kernel::configFile(kDictionaryName);
    // No copy is made here, unlike in UserDictionary. An empty path needs no test of its own,
    // since exists refuses it.
    if (exists(own)) return own;
    return InstalledDictionary();
}

} // namespace text
