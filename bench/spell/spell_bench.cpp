// Look-ups of the spell check in process: every word of an ANSI text looked up in the
// dictionary, as the spell check does, repeated for at least a second.
//   bench_spell DICTIONARY TEXT
// Prints the words per second, the number of words and of flagged words, and ten flagged
// words spread over the text (UTF-8).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/codepage.h"
#include "text/spell_words.h"
#include "text/word_store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_spell DICTIONARY TEXT\n");
        return 2;
    }
    text::WordStore store;
    const auto open0 = std::chrono::steady_clock::now();
    if (text::OpenStore(argv[1], store) != text::StoreOpened::kOpened) {
        std::fprintf(stderr, "bench_spell: cannot use the dictionary %s\n", argv[1]);
        return 1;
    }
    const double openSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - open0).count();
    std::ifstream in(argv[2], std::ios::binary);
    const std::string ansi((std::istreambuf_iterator<char>(in)), {});

    long words = 0;
    text::WordSpan w;
    for (long p = 0; text::NextWord(ansi.data(), static_cast<long>(ansi.size()), p, w); p = w.end)
        ++words;

    std::vector<std::string> flagged;
    long rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
        flagged = text::UnknownWords(store, ansi);
        ++rounds;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 1.0);

    std::printf("dictionary: %u entries, read and checked in %.3f s\n",
                text::StoreEntryCount(store), openSeconds);
    std::printf("words: %ld, flagged: %zu (%.2f %%)\n", words, flagged.size(),
                words ? 100.0 * static_cast<double>(flagged.size()) / static_cast<double>(words)
                      : 0.0);
    std::printf("in process: %.0f words/s\n", static_cast<double>(words * rounds) / seconds);
    std::printf("flagged, for example:");
    for (std::size_t i = 0; i < 10 && !flagged.empty(); ++i)
        std::printf(" %s", codepage::utf8FromAnsi(flagged[i * flagged.size() / 10]).c_str());
    std::printf("\n");
    return 0;
}
