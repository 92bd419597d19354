// The fixed prefix codes of the implode stream format, shared by the encoder and the decoder.
//
// The format has no code tables of its own: lengths, distances and (in ASCII coding) literals
// use prefix codes fixed by the format. Each code is canonical over its list of code lengths
// (shorter codes first, symbols in order within a length), but the stream carries every code
// inverted and most significant bit first, while everything else (literal bytes, extra bits)
// is packed least significant bit first. The tables below turn a code into the value that an
// LSB-first bit writer emits, and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pkware::codes {

constexpr unsigned kMinMatch = 2;
constexpr unsigned kMaxMatch = 518;
constexpr unsigned kEndOfStream = 519; // the length that ends the stream
constexpr unsigned kMaxWindow = 4096;
constexpr unsigned kShortMatchLowBits = 2; // length-2 copies reach back at most 256 bytes

// Literal code lengths for ASCII coding: text characters get short codes, control characters
// and the upper half long ones.
inline constexpr std::array<std::uint8_t, 256> kLiteralLengths = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11, // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,  // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13, // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0xF0
};
constexpr unsigned kLiteralMaxBits = 13;

// Length symbols: each stands for a base length plus a number of extra bits. Symbol 0 (length
// 3) has the shortest code, since three-byte copies are the most frequent.
inline constexpr std::array<std::uint16_t, 16> kLengthBase = {3,  2,  4,  5,  6,  7,  8,   9,
                                                              10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr std::array<std::uint8_t, 16> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                  1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<std::uint8_t, 16> kLengthCodeLengths = {2, 3, 3, 3, 4, 4, 4, 5,
                                                                    5, 5, 5, 6, 6, 6, 7, 7};
constexpr unsigned kLengthMaxBits = 7;

// Distance symbols: the high six bits of (distance - 1); the low bits follow as extra bits.
inline constexpr std::array<std::uint8_t, 64> kDistanceCodeLengths = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};
constexpr unsigned kDistanceMaxBits = 8;

constexpr std::uint32_t reverseBits(std::uint32_t value, unsigned width) {
    std::uint32_t result = 0;
    for (unsigned i = 0; i < width; ++i) {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

// For each symbol the value whose low `length` bits, written LSB first, put the symbol's code
// into the stream.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> streamCodes(const std::array<std::uint8_t, N>& lengths) {
    constexpr unsigned kMaxBits = 16;
    std::array<unsigned, kMaxBits + 1> count{};
    for (std::uint8_t length : lengths)
        ++count[length];
    count[0] = 0;
    std::array<unsigned, kMaxBits + 1> next{};
    unsigned code = 0;
    for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::array<std::uint16_t, N> result{};
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        const unsigned length = lengths[symbol];
        const unsigned canonical = next[length]++;
        const unsigned inverted = ~canonical & ((1u << length) - 1);
        result[symbol] = static_cast<std::uint16_t>(reverseBits(inverted, length));
    }
    return result;
}

inline constexpr auto kLiteralCodes = streamCodes(kLiteralLengths);
inline constexpr auto kLengthCodes = streamCodes(kLengthCodeLengths);
inline constexpr auto kDistanceCodes = streamCodes(kDistanceCodeLengths);

// Decoding: a table indexed by the next `maxBits` bits of the stream (first bit in bit 0)
// gives the symbol and its code length.
struct DecodeEntry {
    std::uint8_t symbol;
    std::uint8_t bits;
};

template <std::size_t N, unsigned MaxBits>
constexpr std::array<DecodeEntry, (1u << MaxBits)>
decodeTable(const std::array<std::uint8_t, N>& lengths) {
    const auto values = streamCodes(lengths);
    std::array<DecodeEntry, (1u << MaxBits)> table{};
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        const unsigned step = 1u << lengths[symbol];
        for (unsigned index = values[symbol]; index < table.size(); index += step)
            table[index] = {static_cast<std::uint8_t>(symbol), lengths[symbol]};
    }
    return table;
}

// Bit counts of the pieces of a token, for the encoder's cost model.
constexpr unsigned kFlagBits = 1;
constexpr unsigned kBinaryLiteralBits = 8;

constexpr unsigned lengthSymbol(unsigned length) {
    if (length < 10) return length == 2 ? 1 : length == 3 ? 0 : length - 2;
    unsigned symbol = 8;
    while (symbol + 1 < kLengthBase.size() && kLengthBase[symbol + 1] <= length)
        ++symbol;
    return symbol;
}

constexpr unsigned distanceLowBits(unsigned length, unsigned dictBits) {
    return length == kMinMatch ? kShortMatchLowBits : dictBits;
}

} // namespace pkware::codes
