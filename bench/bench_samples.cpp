/*
 * Makes repeatable test data from fixed seeds. germanText takes its words from the system list, or
 * from generated syllables when that gives none, shuffles them and draws them by rank into
 * sentences, so its text changes with the installed list. binaryData fills three stretches in
 * turn: records, a 24-bit picture and an 8-bit one. Both may generate past the wanted size and cut
 * back at the end.
 */
#include "bench/bench_samples.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace bench {
namespace {

constexpr const char* kWordList = "/usr/share/dict/ngerman";

// The state must not be zero: shifts and xors would keep it there and next() would return 0 for
// ever. The seeds used here are 1, 2 and 7. A bound of 0 is not allowed in below().
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next() { // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }

private:
    std::uint64_t state_;
};

std::vector<std::string> systemWords() {
    std::vector<std::string> words;
    std::ifstream in(kWordList);
    for (std::string line; std::getline(in, line);) {
        // Empty lines are left out because germanText changes the first byte of a word. A file
        // that cannot be opened gives an empty list.
        if (!line.empty()) words.push_back(codepage::ansiFromUtf8(line));
    }
    return words;
}

// Without a word list: words built from German syllables.
std::vector<std::string> syllableWords() {
    constexpr std::array<std::string_view, 24> kSyllables = {
        "ge",   "schaf", "ten", "ung",  "ver",  "lau",  "fen",   "be",
        "stim", "mun",   "gen", "ein",  "rich", "tung", "zeich", "nen",
        "über", "grö",   "ße",  "spal", "te",   "bild", "rah",   "men"};
    Random random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
        std::string word;
        for (std::uint32_t n = 1 + random.below(4); n > 0; --n)
            word += kSyllables[random.below(kSyllables.size())];
        words.push_back(codepage::ansiFromUtf8(word));
    }
    return words;
}

} // namespace

Bytes germanText(std::size_t size, std::string* source) {
    std::vector<std::string> words = systemWords();
    // Must run before the fallback, which fills words and would hide that the list was missing.
    if (source != nullptr) *source = words.empty() ? "generated syllables" : kWordList;
    if (words.empty()) words = syllableWords();
    // A fixed shuffle, then word frequencies falling with their rank as in real text.
    Random random(1);
    for (std::size_t i = words.size() - 1; i > 0; --i)
        std::swap(words[i], words[random.below(static_cast<std::uint32_t>(i + 1))]);
    // Zipf's law: the word of rank r comes with a frequency proportional to 1 / r.
    std::vector<double> cumulative(words.size());
    double sum = 0;
    // Three words give 1, 1.5 and 1.83. A pick of 1.2 finds 1.5 as the first larger entry, so rank
    // 1 is taken; rank 0 gets 1 / 1.83, about 55 % of the picks.
    for (std::size_t r = 0; r < words.size(); ++r)
        cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
    std::string text;
    while (text.size() < size) {
        const std::uint32_t length = 5 + random.below(16);
        for (std::uint32_t w = 0; w < length; ++w) {
            const double pick = sum * random.next() / 4294967296.0;
            const auto rank = static_cast<std::size_t>(
                std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
            // A copy, since the capital at a sentence start must not stay in the list. The min
            // bounds the index should a pick reach the last sum.
            std::string word = words[std::min(rank, words.size() - 1)];
            if (w == 0)
                word[0] = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(word[0])));
            text += word;
            text += w + 1 < length ? " " : random.below(5) == 0 ? ".\r\n" : ". ";
        }
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

Bytes binaryData(std::size_t size) {
    Random random(2);
    Bytes data;
    // The first two parts end on a whole record or row, so they may run over: for 4000000 bytes,
    // part is 1333333 and 33334 records fill 1333360.
    const std::size_t part = size / 3;
    // Object records of a page chain.
    std::int32_t x = 0, y = 0;
    for (std::uint32_t id = 1; data.size() < part; ++id) {
        std::array<std::uint8_t, 40> record{};
        const auto put32 = [&record](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        x = (x + static_cast<std::int32_t>(random.below(900))) % 21000;
        y = (y + static_cast<std::int32_t>(random.below(400))) % 29700;
        put32(0, id);
        put32(8, 405 + random.below(23));
        put32(12, static_cast<std::uint32_t>(x));
        put32(16, static_cast<std::uint32_t>(y));
        put32(20, static_cast<std::uint32_t>(x + 500 + random.below(5000)));
        put32(24, static_cast<std::uint32_t>(y + 500 + random.below(3000)));
        put32(32, random.below(3) == 0 ? random.next() & 0xFFFFFF : 0);
        record[36] = static_cast<std::uint8_t>(random.below(12));
        data.insert(data.end(), record.begin(), record.end());
    }
    // A 24-bit drawing: gradient background, filled rectangles, a little noise.
    constexpr int kWidth = 800;
    std::vector<std::array<int, 5>> boxes; // left, top, right, bottom, colour
    for (int i = 0; i < 60; ++i) {
        const int left = static_cast<int>(random.below(kWidth)),
                  top = static_cast<int>(random.below(2000));
        boxes.push_back({left, top, left + 20 + static_cast<int>(random.below(300)),
                         top + 20 + static_cast<int>(random.below(200)),
                         static_cast<int>(random.next() & 0xFFFFFF)});
    }
    for (int row = 0; data.size() < 2 * part; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            int colour = ((row / 4) & 0xFF) << 16 | ((column / 4) & 0xFF) << 8 | 0x80;
            // No break on a hit: a later box paints over an earlier one.
            for (const auto& box : boxes) {
                if (column >= box[0] && column < box[2] && row >= box[1] && row < box[3])
                    colour = box[4];
            }
            const int grain = random.below(16) == 0 ? 1 : 0;
            // Grain flips the lowest bit of the first byte in about one pixel of 16; the colour
            // goes out low byte first.
            data.push_back(static_cast<std::uint8_t>((colour & 0xFF) ^ grain));
            data.push_back(static_cast<std::uint8_t>(colour >> 8));
            data.push_back(static_cast<std::uint8_t>(colour >> 16));
        }
    }
    // An 8-bit picture dithered between neighbouring palette entries.
    for (int row = 0; data.size() < size; ++row) {
        for (int column = 0; column < 1024 && data.size() < size; ++column) {
            // level stays within 0 to 199, so adding the chequerboard bit reaches 200 at most and
            // fits a byte.
            const int level = (row / 8 + column / 16) % 200;
            data.push_back(static_cast<std::uint8_t>(level + ((row ^ column) & 1)));
        }
    }
    // Small sizes are overshot: 30 bytes give part 10 and one record of 40 bytes, cut back to 30.
    data.resize(size);
    return data;
}

} // namespace bench
