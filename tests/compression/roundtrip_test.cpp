// Implode followed by explode gives back the input at every setting, through the whole-buffer
// calls and through the callbacks in any piece sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/compression/pkware.h"
#include "tests/compression/samples.h"

namespace {

using samples::Bytes;

struct Setting {
    unsigned type;
    unsigned dictSize;
    // The dictionary size is 1 << (dictBits + 6): 4 gives 1024, 5 gives 2048, 6 gives 4096.
    std::uint8_t dictBits; // the header's second byte
};
constexpr Setting kSettings[] = {
    {pkware::kBinary, 1024, 4}, {pkware::kBinary, 2048, 5}, {pkware::kBinary, 4096, 6},
    {pkware::kAscii, 1024, 4},  {pkware::kAscii, 2048, 5},  {pkware::kAscii, 4096, 6},
};

std::string describe(const samples::Sample& sample, const Setting& setting) {
    return sample.name + (setting.type == pkware::kAscii ? ", ASCII, " : ", binary, ") +
           std::to_string(setting.dictSize);
}

TEST(PkwareRoundTrip, ExplodeRestoresImplodedDataAtEverySetting) {
    for (const auto& sample : samples::standardSamples(true)) {
        for (const auto& setting : kSettings) {
            const Bytes packed = pkware::implodeBytes(sample.data, setting.type, setting.dictSize);
            // The shortest stream is two header bytes and the 16-bit end marker (flag, seven code
            // bits, eight extra bits), so even an empty sample packs to 4 bytes. The check also
            // guards the two header reads below.
            ASSERT_GE(packed.size(), 4u) << describe(sample, setting);
            EXPECT_EQ(packed[0], setting.type) << describe(sample, setting);
            EXPECT_EQ(packed[1], setting.dictBits) << describe(sample, setting);
            Bytes unpacked;
            EXPECT_EQ(pkware::explodeBytes(packed, unpacked), pkware::kOk)
                << describe(sample, setting);
            EXPECT_TRUE(unpacked == sample.data) << describe(sample, setting);
        }
    }
}

// Callback plumbing that hands out input in pieces of changing size (1, 2, ... 13 bytes) and
// records the size of every piece written.
struct PieceIo {
    const Bytes* input;
    std::size_t offset = 0;
    unsigned nextPiece = 1;
    Bytes output;
    std::vector<unsigned> writes;
};

unsigned readPieces(char* buf, unsigned* size, void* param) {
    auto* io = static_cast<PieceIo*>(param);
    // The piece is limited by the caller's buffer, the current piece size and what is left; at the
    // end of the input the count is 0, which tells the library that no more follows.
    const std::size_t count =
        std::min<std::size_t>({*size, io->nextPiece, io->input->size() - io->offset});
    if (count > 0) std::memcpy(buf, io->input->data() + io->offset, count);
    io->offset += count;
    // Cycles through 1 to 13: 12 leads to 13, and 13 % 13 + 1 leads back to 1.
    io->nextPiece = io->nextPiece % 13 + 1;
    return static_cast<unsigned>(count);
}

void writePieces(char* buf, unsigned* size, void* param) {
    auto* io = static_cast<PieceIo*>(param);
    io->output.insert(io->output.end(), buf, buf + *size);
    io->writes.push_back(*size);
}

TEST(PkwareRoundTrip, CallbacksInSmallPiecesGiveTheSameStreamAndData) {
    for (const auto& sample : samples::standardSamples(true)) {
        for (const auto& setting : kSettings) {
            PieceIo implodeIo{&sample.data};
            unsigned type = setting.type, dictSize = setting.dictSize;
            std::vector<char> work(pkware::kImplodeWorkSize);
            ASSERT_EQ(
                pkware::implode(readPieces, writePieces, work.data(), &implodeIo, &type, &dictSize),
                pkware::kOk);
            // Matching the whole-buffer stream shows that the choice of literals and copies does
            // not depend on how the input is cut up.
            EXPECT_TRUE(implodeIo.output ==
                        pkware::implodeBytes(sample.data, setting.type, setting.dictSize))
                << describe(sample, setting);

            PieceIo explodeIo{&implodeIo.output};
            ASSERT_EQ(pkware::explode(readPieces, writePieces, nullptr, &explodeIo), pkware::kOk)
                << describe(sample, setting);
            EXPECT_TRUE(explodeIo.output == sample.data) << describe(sample, setting);
            // An empty sample therefore has to be unpacked without any call of the write callback.
            EXPECT_TRUE(std::find(explodeIo.writes.begin(), explodeIo.writes.end(), 0u) ==
                        explodeIo.writes.end())
                << "no empty writes: " << describe(sample, setting);
        }
    }
}

TEST(PkwareRoundTrip, InvalidSettingsAreRefusedWithoutOutput) {
    const Bytes data = samples::germanText(100);
    // The sizes lie below and above the allowed range, and 6 is the header's code for 4096, which
    // is not accepted as a size.
    struct Case {
        unsigned type;
        unsigned dictSize;
        unsigned status;
    } cases[] = {
        {2, 4096, pkware::kInvalidMode},
        {0xFFFFFFFF, 1024, pkware::kInvalidMode},
        {pkware::kBinary, 512, pkware::kInvalidDictSize},
        {pkware::kAscii, 8192, pkware::kInvalidDictSize},
        {pkware::kBinary, 6, pkware::kInvalidDictSize},
    };
    for (const auto& c : cases) {
        PieceIo io{&data};
        unsigned type = c.type, dictSize = c.dictSize;
        // The work buffer is null, so a bad setting has to be refused before implode touches it.
        EXPECT_EQ(pkware::implode(readPieces, writePieces, nullptr, &io, &type, &dictSize),
                  c.status)
            << c.type << " " << c.dictSize;
        EXPECT_TRUE(io.output.empty());
        // implodeBytes returns no status; an empty result is its sign of refusal, and no valid
        // stream can be mistaken for it, since that begins with two header bytes.
        EXPECT_TRUE(pkware::implodeBytes(data, c.type, c.dictSize).empty());
    }
}

// Sizes the format allows: each literal costs at least 9 bits in binary coding, so noise may
// grow by an eighth; runs and text must shrink a lot.
TEST(PkwareRoundTrip, OutputSizesStayWithinWhatTheFormatAllows) {
    // largestRatio is packed size over input size. For noise, 100000 literals of 9 bits take
    // 112500 bytes, and the extra 0.001 allows 100 more.
    struct Case {
        const char* name;
        Bytes data;
        double largestRatio;
    } cases[] = {
        {"noise", samples::noise(100000), 9.0 / 8 + 0.001},
        {"run", samples::run(100000, 0xAA), 0.01},
        {"short period", samples::repeatedAtDistance(7, 100000), 0.01},
        {"copies from 4096 back", samples::repeatedAtDistance(4096, 100000), 0.1},
        {"text", samples::germanText(100000), 0.40},
        {"records", samples::records(100000), 0.45},
    };
    for (const auto& c : cases) {
        const auto packed = pkware::implodeBytes(c.data, pkware::kBinary, 4096);
        // The added 4 bytes cover the header and the end marker, which don't grow with the input.
        EXPECT_LE(static_cast<double>(packed.size()), c.largestRatio * c.data.size() + 4) << c.name;
    }
}

TEST(PkwareRoundTrip, AsciiCodingPacksTextTighterThanBinary) {
    const Bytes text = samples::germanText(50000);
    // Text and dictionary size are the same, so the gain comes from the literals: binary coding
    // spends 9 bits on each, ASCII coding gives frequent characters shorter codes.
    EXPECT_LT(pkware::implodeBytes(text, pkware::kAscii, 4096).size(),
              pkware::implodeBytes(text, pkware::kBinary, 4096).size());
}

} // namespace
