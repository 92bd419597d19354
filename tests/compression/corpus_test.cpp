// Streams made by other implementations, with their published outputs.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/compression/pkware.h"
#include "tests/compression/external_tools.h"

namespace {

namespace fs = std::filesystem;
using samples::Bytes;

// Names a packed file and its plain data, both relative to the corpus folder. The type and
// dictionary size serve only the size comparison, since explodeBytes is given no settings.
struct CorpusStream {
    const char* stream;
    const char* expected;
    unsigned type;
    unsigned dictSize;
};

constexpr CorpusStream kValidStreams[] = {
    {"zlib-blast/test.pk", "zlib-blast/test.txt", pkware::kBinary, 1024},
    {"implode-decoder/small.imploded", "implode-decoder/small.decomp", pkware::kBinary, 1024},
    {"implode-decoder/medium.imploded", "implode-decoder/medium.decomp", pkware::kBinary, 2048},
    {"implode-decoder/large.imploded", "implode-decoder/large.decomp", pkware::kBinary, 4096},
    {"implode-decoder/large.imploded.ascii", "implode-decoder/large.decomp", pkware::kAscii, 4096},
    {"implode_test_files/unshield.rs/hello.txt.imploded",
     "implode_test_files/unshield.rs/hello.txt", pkware::kBinary, 4096},
};

class PkwareCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without the corpus
        // reports skipped tests and not failures.
        if (!fs::is_directory(dir_)) GTEST_SKIP() << "shared test corpus not found at " << dir_;
    }
    Bytes load(const char* name) {
        auto data = external::readFile(dir_ / name);
        // EXPECT rather than ASSERT, because a fatal assertion can't return from a function with a
        // result; the test is marked failed and goes on with empty data.
        EXPECT_TRUE(data.has_value()) << "missing corpus file " << name;
        return data.value_or(Bytes{});
    }

    fs::path dir_ = fs::path(QUILLSET_CORPUS_DIR) / "pkware";
};

TEST_F(PkwareCorpus, ExplodeGivesThePublishedOutputOfEveryStream) {
    for (const auto& entry : kValidStreams) {
        const Bytes stream = load(entry.stream);
        const Bytes expected = load(entry.expected);
        // An empty expected file would match the empty output of a decoder that produced nothing,
        // so it stops the test here.
        ASSERT_FALSE(expected.empty()) << entry.expected;
        Bytes output;
        EXPECT_EQ(pkware::explodeBytes(stream, output), pkware::kOk) << entry.stream;
        EXPECT_TRUE(output == expected) << entry.stream;
    }
}

// The example stream of the public format description: two literals and one overlapping copy.
TEST_F(PkwareCorpus, ImplodeWritesThePublishedExampleBitForBit) {
    const Bytes text = load("zlib-blast/test.txt");
    // Equality of the packed bytes asks more than a round trip: the encoder must also choose the
    // same literals and copies as the published stream.
    EXPECT_TRUE(pkware::implodeBytes(text, pkware::kBinary, 1024) == load("zlib-blast/test.pk"));
}

// The corpus streams come from other encoders; ours must restore their data and not be larger.
TEST_F(PkwareCorpus, ImplodeOfTheCorpusDataIsNoLargerThanTheCorpusStreams) {
    for (const auto& entry : kValidStreams) {
        const Bytes stream = load(entry.stream);
        const Bytes expected = load(entry.expected);
        // Packing with the entry's own type and dictionary size keeps the two sizes comparable.
        const Bytes ours = pkware::implodeBytes(expected, entry.type, entry.dictSize);
        EXPECT_LE(ours.size(), stream.size()) << entry.stream;
        Bytes output;
        EXPECT_EQ(pkware::explodeBytes(ours, output), pkware::kOk) << entry.stream;
        EXPECT_TRUE(output == expected) << entry.stream;
    }
}

} // namespace
