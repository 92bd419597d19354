/*
 * Reads a word list into ANSI words and strings them at random into sentences and paragraphs; the
 * same words, size and seed give the same text.
 */
#include "bench/german_prose.h"

#include <fstream>
#include <random>

#include "platform/kernel/codepage.h"

namespace bench {

std::vector<std::string> readWords(const char* path) {
    std::vector<std::string> words;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::string ansi = codepage::ansiFromUtf8(line);
        if (ansi.size() >= 2 && ansi.find('?') == std::string::npos) words.push_back(ansi);
    }
    return words;
}

// words must not be empty, as its size is the divisor. The text ends on a whole paragraph, so it
// can exceed bytes.
std::string prose(const std::vector<std::string>& words, std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < bytes) {
        int sentences = 2 + static_cast<int>(random() % 7);
        for (int s = 0; s < sentences; ++s) {
            int n = 4 + static_cast<int>(random() % 13);
            for (int i = 0; i < n; ++i) {
                std::string w = words[random() % words.size()];
                if (i == 0) w[0] = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(w[0])));
                out += w;
                out += i + 1 == n ? ". " : (random() % 9 == 0 ? ", " : " ");
            }
        }
        // Turns the space after the last full stop into the CR of the line end.
        out.back() = '\r';
        out += '\n';
    }
    return out;
}

} // namespace bench
