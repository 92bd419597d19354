// Deterministic sample data for the compression tests: the same bytes on every run and machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace samples {

using Bytes = std::vector<std::uint8_t>;

// German prose in the ANSI code page (umlauts, ß, CR LF paragraphs), words drawn with a
// skewed frequency as in real text.
Bytes germanText(std::size_t size, std::uint32_t seed = 1);
// Bytes without structure: implode cannot shrink them.
Bytes noise(std::size_t size, std::uint32_t seed = 1);
Bytes run(std::size_t size, std::uint8_t value);
// 40-byte records with small, slowly changing fields, as a page's object chain holds them.
Bytes records(std::size_t size, std::uint32_t seed = 1);
// A block of noise `distance` bytes long, repeated: every copy must reach exactly that far.
Bytes repeatedAtDistance(std::size_t distance, std::size_t size);

struct Sample {
    std::string name;
    Bytes data;
};
// Edge cases and typical data; `large` adds samples that span several of the encoder's blocks.
std::vector<Sample> standardSamples(bool large);

} // namespace samples
