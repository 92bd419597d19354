#include "text/spell_words.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

namespace text {
namespace {

bool letter(const char* text, long i) {
    return codepage::isAnsiAlpha(static_cast<BYTE>(text[i]));
}
bool joiner(char c) {
    return c == '-' || c == '_';
}
// A joiner at i that stands between two letters.
bool joinsLetters(const char* text, long length, long i) {
    return i > 0 && i + 1 < length && joiner(text[i]) && letter(text, i - 1) && letter(text, i + 1);
}

bool exists(const std::string& path) {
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
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

bool NextWord(const char* text, long length, long p, WordSpan& word) {
    if (p < 0) p = 0;
    if (p < length && letter(text, p)) {
        while (p > 0 && (letter(text, p - 1) || joinsLetters(text, length, p - 1)))
            --p;
    } else {
        while (p < length && !letter(text, p))
            ++p;
        if (p >= length) return false;
    }
    long end = p;
    while (end < length && (letter(text, end) || joinsLetters(text, length, end)))
        ++end;
    word = WordSpan{p, end};
    return true;
}

bool WordIsLookedUp(long length) {
    return length != 1 && length != 3 && length <= 255;
}

bool WordKnown(const WordStore& dictionary, const WordStore* ignored, std::string_view word) {
    const std::string key = EncodeWord(word);
    return StoreFind(dictionary, key) || (ignored && StoreFind(*ignored, key));
}

std::vector<std::string> UnknownWords(const WordStore& dictionary, std::string_view text) {
    std::vector<std::string> unknown;
    const long length = static_cast<long>(text.size());
    WordSpan w;
    long p = 0;
    while (p < length && NextWord(text.data(), length, p, w)) {
        const std::string_view word = text.substr(w.start, w.end - w.start);
        if (WordIsLookedUp(w.end - w.start) && !WordKnown(dictionary, nullptr, word))
            unknown.emplace_back(word);
        p = w.end;
    }
    return unknown;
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
    if (exists(own)) return own;
    const std::string installed = InstalledDictionary();
    std::vector<std::uint8_t> bytes;
    if (installed.empty() || !readAll(installed, bytes)) return {};
    return WriteFileAtomically(own, bytes) ? own : std::string();
}

std::string DictionaryToRead() {
    const std::string own = kernel::configFile(kDictionaryName);
    if (exists(own)) return own;
    return InstalledDictionary();
}

} // namespace text
