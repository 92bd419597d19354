// German prose for the text benchmarks, the same on every run: sentences of words from a word
// list (Debian's ngerman), in the ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// The words of a UTF-8 word list, one a line, that the ANSI code page can hold.
std::vector<std::string> readWords(const char* path);
// Sentences of 4 to 16 words, paragraphs of 2 to 8 sentences, CR LF between paragraphs, until
// at least `bytes` are made.
std::string prose(const std::vector<std::string>& words, std::size_t bytes, unsigned seed);

} // namespace bench
