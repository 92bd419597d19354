// Explode of damaged, truncated and hand-made streams fails cleanly. Under the sanitizer build
// these also prove that no byte outside the buffers is read or written.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/compression/pkware.h"
#include "tests/compression/samples.h"

namespace {

using samples::Bytes;

bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Writes a stream bit by bit, least significant bit first, as the format packs it.
class StreamBuilder {
public:
    StreamBuilder(std::uint8_t type, std::uint8_t dictBits) : bytes_{type, dictBits} {}
    // Bits in stream order, e.g. "1" "11" for a copy flag and a length-3 code.
    StreamBuilder& bits(const char* order) {
        for (; *order != '\0'; ++order) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if (*order == '1') bytes_.back() |= static_cast<std::uint8_t>(1u << (used_ % 8));
            ++used_;
        }
        return *this;
    }
    StreamBuilder& value(unsigned v, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            bits((v >> i) & 1 ? "1" : "0");
        return *this;
    }
    StreamBuilder& literal(std::uint8_t byte) { return bits("0").value(byte, 8); }
    // Flag, length 519 (the last length code, all eight extra bits set).
    StreamBuilder& end() { return bits("1").bits("0000000").value(255, 8); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    unsigned used_ = 0;
};

TEST(PkwareDamage, EveryTruncationReportsMissingDataAndKeepsTheDecodedPrefix) {
    for (unsigned type : {pkware::kBinary, pkware::kAscii}) {
        const Bytes original = samples::germanText(6000);
        const Bytes stream = pkware::implodeBytes(original, type, 2048);
        for (std::size_t length = 0; length < stream.size(); ++length) {
            const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(length));
            Bytes output;
            EXPECT_EQ(pkware::explodeBytes(cut, output), pkware::kAbort) << length;
            EXPECT_TRUE(isPrefix(output, original)) << length;
        }
    }
}

TEST(PkwareDamage, HeadersWithUnknownValuesAreRefused) {
    struct Case {
        Bytes stream;
        unsigned status;
    } cases[] = {
        {{2, 6, 0x01, 0xFF}, pkware::kInvalidMode},
        {{0xFF, 6, 0x01, 0xFF}, pkware::kInvalidMode},
        {{0, 3, 0x01, 0xFF}, pkware::kInvalidDictSize},
        {{1, 7, 0x01, 0xFF}, pkware::kInvalidDictSize},
        {{0, 0, 0x01, 0xFF}, pkware::kInvalidDictSize},
        {{}, pkware::kAbort},
        {{0}, pkware::kAbort},
    };
    for (const auto& c : cases) {
        Bytes output;
        EXPECT_EQ(pkware::explodeBytes(c.stream, output), c.status);
        EXPECT_TRUE(output.empty());
    }
}

TEST(PkwareDamage, CopiesFromBeforeTheStartAreRefused) {
    // Length 3 ("11"), distance symbol 0 ("11"), low bits 4: distance 5 with nothing output yet.
    const auto before = StreamBuilder(0, 4).bits("1").bits("11").bits("11").value(4, 4).end();
    Bytes output;
    EXPECT_EQ(pkware::explodeBytes(before.bytes(), output), pkware::kBadData);

    // After four literals the same copy still reaches one byte too far; after five it fits.
    auto fourLiterals = StreamBuilder(0, 4);
    for (std::uint8_t c : {'a', 'b', 'c', 'd'})
        fourLiterals.literal(c);
    auto fiveLiterals = fourLiterals;
    fiveLiterals.literal('e');
    fourLiterals.bits("1").bits("11").bits("11").value(4, 4).end();
    fiveLiterals.bits("1").bits("11").bits("11").value(4, 4).end();
    EXPECT_EQ(pkware::explodeBytes(fourLiterals.bytes(), output), pkware::kBadData);
    EXPECT_TRUE(output == (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(pkware::explodeBytes(fiveLiterals.bytes(), output), pkware::kOk);
    EXPECT_TRUE(output == (Bytes{'a', 'b', 'c', 'd', 'e', 'a', 'b', 'c'}));
}

TEST(PkwareDamage, BytesAfterTheEndMarkerAreIgnored) {
    const Bytes original = samples::records(3000);
    Bytes stream = pkware::implodeBytes(original, pkware::kBinary, 4096);
    const Bytes junk = samples::noise(100);
    stream.insert(stream.end(), junk.begin(), junk.end());
    Bytes output;
    EXPECT_EQ(pkware::explodeBytes(stream, output), pkware::kOk);
    EXPECT_TRUE(output == original);
}

// Flipped bits and overwritten bytes anywhere in valid streams: every result is one of the
// documented statuses, and what was decoded before a failure is all there is.
TEST(PkwareDamage, CorruptedStreamsNeverMisbehave) {
    std::uint32_t state = 12345;
    const auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (unsigned type : {pkware::kBinary, pkware::kAscii}) {
        for (unsigned dictSize : {1024u, 4096u}) {
            const Bytes original = samples::germanText(4000, type + dictSize);
            const Bytes stream = pkware::implodeBytes(original, type, dictSize);
            for (int round = 0; round < 300; ++round) {
                Bytes damaged = stream;
                const int changes = 1 + static_cast<int>(random() % 4);
                for (int i = 0; i < changes; ++i) {
                    const std::size_t at = 2 + random() % (damaged.size() - 2);
                    if (random() % 2 == 0)
                        damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    else
                        damaged[at] = static_cast<std::uint8_t>(random());
                }
                Bytes output;
                const unsigned status = pkware::explodeBytes(damaged, output);
                EXPECT_TRUE(status == pkware::kOk || status == pkware::kBadData ||
                            status == pkware::kAbort)
                    << status;
                // No token is shorter than 9 bits or yields more than 518 bytes.
                EXPECT_LE(output.size(), (damaged.size() * 8 / 9 + 1) * 518);
            }
        }
    }
}

} // namespace
