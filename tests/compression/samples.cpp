/*
 * Builds byte sequences that depend only on the arguments, so a compression test gets equal input
 * in every run. A generator that needs chance makes its own Random from a seed, so no state
 * survives a call and the order of calls does not matter. Text, records and repeated blocks are
 * appended in whole units until the buffer is long enough, then cut to the exact size.
 * standardSamples calls the generators with fixed sizes and names the results.
 */
#include "tests/compression/samples.h"

#include <array>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace samples {
namespace {

class Random {
public:
    // Xorshift maps zero to zero, so the state has to start elsewhere; the + 1 turns seed 0 into
    // state 1, whose first number is 270369.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to bound - 1; bound must not be zero.
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }

private:
    std::uint32_t state_;
};

// The order is part of the data: germanText picks low indices more often, so moving a word can
// change the text a seed gives. No entry may be empty, since its first byte may be capitalised.
constexpr std::array<std::string_view, 64> kWords = {
    "der",
    "die",
    "und",
    "in",
    "den",
    "von",
    "zu",
    "das",
    "mit",
    "sich",
    "des",
    "auf",
    "für",
    "ist",
    "im",
    "dem",
    "nicht",
    "ein",
    "eine",
    "als",
    "auch",
    "es",
    "an",
    "werden",
    "aus",
    "er",
    "hat",
    "daß",
    "sie",
    "nach",
    "wird",
    "bei",
    "einer",
    "um",
    "über",
    "noch",
    "wie",
    "einem",
    "können",
    "Seite",
    "Textkasten",
    "Schrift",
    "Größe",
    "Rahmen",
    "Bild",
    "Spalte",
    "Fließtext",
    "Absatz",
    "Überschrift",
    "Gestaltung",
    "Druckvorlage",
    "Maßstab",
    "Farbauszug",
    "Seitenränder",
    "Zeichensatz",
    "Stilvorlage",
    "Lineal",
    "Rückseite",
    "Größenänderung",
    "Füllmuster",
    "Vergrößerung",
    "Schriftgröße",
    "Grundlinie",
    "Silbentrennung",
};

} // namespace

Bytes germanText(std::size_t size, std::uint32_t seed) {
    Random random(seed);
    std::string text;
    bool sentenceStart = true;
    while (text.size() < size) {
        // The product of two uniform picks favours the first, most frequent words.
        constexpr auto kCount = static_cast<std::uint32_t>(kWords.size());
        // Multiplying comes before dividing: picks 8 and 16 give 128 / 64 = 2, "und". The largest
        // result is 63 * 63 / 64 = 62, within the array.
        const std::uint32_t index = random.below(kCount) * random.below(kCount) / kCount;
        // Converted before the capital is set: "über" starts with two bytes in UTF-8 but one in
        // the code page, and ansiUpper takes a single byte.
        std::string word = codepage::ansiFromUtf8(kWords[index]);
        if (sentenceStart)
            word[0] = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(word[0])));
        text += word;
        sentenceStart = random.below(9) == 0;
        if (sentenceStart)
            text += random.below(6) == 0 ? ".\r\n" : ". ";
        else
            text += random.below(12) == 0 ? ", " : " ";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

Bytes noise(std::size_t size, std::uint32_t seed) {
    Random random(seed);
    Bytes data(size);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random.next() >> 24);
    return data;
}

Bytes run(std::size_t size, std::uint8_t value) {
    return Bytes(size, value);
}

Bytes records(std::size_t size, std::uint32_t seed) {
    Random random(seed);
    Bytes data;
    std::uint32_t id = 1;
    std::int32_t left = 2000, top = 3000;
    while (data.size() < size) {
        // Cleared for each record, so the bytes not written below, 4 to 7, 28 to 31 and 37 to 39,
        // stay zero.
        std::array<std::uint8_t, 40> record{};
        // Writes the low byte first whatever the host's order: 405 becomes 95 01 00 00 in hex.
        const auto put32 = [&record](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        left += static_cast<std::int32_t>(random.below(500));
        top += static_cast<std::int32_t>(random.below(300));
        put32(0, id++);
        put32(8, 405 + random.below(3));
        put32(12, static_cast<std::uint32_t>(left));
        put32(16, static_cast<std::uint32_t>(top));
        put32(20, static_cast<std::uint32_t>(left + 4000));
        put32(24, static_cast<std::uint32_t>(top + 2500));
        put32(32, random.below(4) == 0 ? 0x00FFFFFF : 0);
        record[36] = static_cast<std::uint8_t>(random.below(8));
        data.insert(data.end(), record.begin(), record.end());
    }
    data.resize(size);
    return data;
}

// The distance must be at least 1, as an empty block would never fill the data. Distance 3 and
// size 5000 take 1667 copies, 5001 bytes, of which the last byte is cut.
Bytes repeatedAtDistance(std::size_t distance, std::size_t size) {
    const Bytes block = noise(distance, static_cast<std::uint32_t>(distance));
    Bytes data;
    while (data.size() < size)
        data.insert(data.end(), block.begin(), block.end());
    data.resize(size);
    return data;
}

std::vector<Sample> standardSamples(bool large) {
    std::vector<Sample> list = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"two bytes", {0xFF, 0x00}},
        {"text", germanText(30000)},
        {"noise", noise(6000)},
        {"run", run(20000, 0)},
        {"records", records(16000)},
        {"short period", repeatedAtDistance(3, 5000)},
        {"copies from 1024 back", repeatedAtDistance(1024, 9000)},
        {"copies from 4096 back", repeatedAtDistance(4096, 20000)},
    };
    if (large) {
        list.push_back({"long text", germanText(300000, 2)});
        list.push_back({"long run", run(200000, 0x20)});
        list.push_back({"long noise", noise(150000, 3)});
    }
    return list;
}

} // namespace samples
