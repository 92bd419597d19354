// The dictionary's word store byte for byte: the hash, the stored form of words, the header and
// the bucket lists after each addition, the one-pass builder against additions one at a time,
// and stores that are damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "text/word_store.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void setLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t bucket(const Bytes& b, std::uint32_t h) {
    return le32(b, 4 + 4 * h);
}
Bytes dataArea(const Bytes& b) {
    return Bytes(b.begin() + 4000, b.end());
}
std::string key(std::initializer_list<int> bytes) {
    std::string s;
    for (int c : bytes)
        s.push_back(static_cast<char>(c));
    return s;
}

// The keys below, with the shift of 3 on upper-case letters:
//   "Ei"  -> E I = 0x45 0x49 -> 0x48 0x4C (72, 76)
//            h = 72; h = (72 * 64 + 76) mod 997 = 4684 - 4 * 997 = 696
//   "ab"  -> A B = 0x41 0x42 -> 0x44 0x45 (68, 69)
//            h = 68; h = (68 * 64 + 69) mod 997 = 4421 - 3988 = 433
//   "Öl"  -> Ö L = 0xD6 0x4C -> 0xD9 0x4F (217, 79)
//            h = 217; h = (217 * 64 + 79) mod 997 = 13967 - 14 * 997 = 9
//   "Aoa" -> A O A = 0x41 0x4F 0x41 -> 0x44 0x52 0x44 (68, 82, 68)
//            h = 68; (68 * 64 + 82) mod 997 = 4434 - 3988 = 446;
//            (446 * 64 + 68) mod 997 = 28612 - 28 * 997 = 696, the bucket of "Ei"
TEST(WordStore, KeysAndTheirBuckets) {
    struct Case {
        const char* word; // ANSI
        std::string key;
        std::uint32_t bucket;
    };
    const Case cases[] = {
        {"Ei", key({0x48, 0x4C}), 696},
        {"ei", key({0x48, 0x4C}), 696},
        {"ab", key({0x44, 0x45}), 433},
        {"\xD6l", key({0xD9, 0x4F}), 9},
        {"\xF6L", key({0xD9, 0x4F}), 9},
        {"Aoa", key({0x44, 0x52, 0x44}), 696},
        // Hyphens go, the word ends at its first blank, ß has no upper case: 0xDF + 3.
        {"a-b", key({0x44, 0x45}), 433},
        {"ab cd", key({0x44, 0x45}), 433},
        {"-\xDF", key({0xE2}), 0xE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string k = text::EncodeWord(c.word);
        EXPECT_EQ(k, c.key);
        EXPECT_EQ(text::StoreHash(reinterpret_cast<const std::uint8_t*>(k.data()), k.size()),
                  c.bucket);
    }
}

TEST(WordStore, AdditionsGoInFrontOfTheirBucketAndMoveTheDataAfterIt) {
    text::WordStore s = text::EmptyStore();
    ASSERT_EQ(s.bytes.size(), 4000u);
    EXPECT_EQ(s.bytes[0], 0xFF);
    EXPECT_EQ(s.bytes[1], 0xFF);
    EXPECT_EQ(s.bytes[2], 0);

    // "Ei" opens bucket 696 at the end of the (empty) data: entry 02 48 4C 00, terminator 00.
    ASSERT_TRUE(text::StoreAdd(s, text::EncodeWord("Ei")));
    EXPECT_EQ(dataArea(s.bytes), (Bytes{0x02, 0x48, 0x4C, 0x00, 0x00}));
    EXPECT_EQ(bucket(s.bytes, 696), 4000u);
    EXPECT_EQ(le32(s.bytes, 3992), 1u);
    EXPECT_EQ(le32(s.bytes, 3996), 5u);
    EXPECT_EQ(s.bytes[2], 0x01) << "modified";

    // "ab" opens bucket 433 behind it, at 4005.
    ASSERT_TRUE(text::StoreAdd(s, text::EncodeWord("ab")));
    EXPECT_EQ(dataArea(s.bytes),
              (Bytes{0x02, 0x48, 0x4C, 0x00, 0x00, 0x02, 0x44, 0x45, 0x00, 0x00}));
    EXPECT_EQ(bucket(s.bytes, 433), 4005u);

    // "Aoa" joins bucket 696 in front of "Ei": its entry 03 44 52 44 00 is 5 bytes (key
    // length, three key bytes, value length), everything from 4000 moves up by 5, and the
    // offset of bucket 433 (above 4000) follows to 4010; bucket 696 keeps 4000.
    ASSERT_TRUE(text::StoreAdd(s, text::EncodeWord("Aoa")));
    EXPECT_EQ(dataArea(s.bytes), (Bytes{0x03, 0x44, 0x52, 0x44, 0x00, 0x02, 0x48, 0x4C, 0x00, 0x00,
                                        0x02, 0x44, 0x45, 0x00, 0x00}));
    EXPECT_EQ(bucket(s.bytes, 696), 4000u);
    EXPECT_EQ(bucket(s.bytes, 433), 4010u);
    EXPECT_EQ(le32(s.bytes, 3992), 3u);
    EXPECT_EQ(le32(s.bytes, 3996), 15u);
    EXPECT_EQ(s.bytes.size(), 4015u);
    // Every other bucket is empty.
    for (std::uint32_t h = 0; h < 997; ++h)
        if (h != 696 && h != 433) {
            ASSERT_EQ(bucket(s.bytes, h), 0u) << h;
        }

    for (const char* w : {"Ei", "EI", "ab", "A-B", "aoa"})
        EXPECT_TRUE(text::StoreFind(s, text::EncodeWord(w))) << w;
    for (const char* w : {"E", "Eis", "abc", "Ao", "\xD6l"})
        EXPECT_FALSE(text::StoreFind(s, text::EncodeWord(w))) << w;
    EXPECT_TRUE(text::CheckStoreImage(s.bytes));
}

TEST(WordStore, LongKeysAndValuesTakeTheLongerLengthForms) {
    // 254 is one byte; 255 is FF and 16 bits; 65535 is FF FFFF and 32 bits.
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        text::WordStore s = text::EmptyStore();
        const std::string k(c.length, 'A');
        const std::uint8_t value[2] = {7, 9};
        ASSERT_TRUE(
            text::StoreAdd(s, reinterpret_cast<const std::uint8_t*>(k.data()), k.size(), value, 2));
        const Bytes d = dataArea(s.bytes);
        ASSERT_EQ(d.size(), c.prefix.size() + c.length + 1 + 2 + 1);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), d.begin()));
        const std::size_t after = c.prefix.size() + c.length;
        EXPECT_EQ(d[after], 2);
        EXPECT_EQ(d[after + 1], 7);
        EXPECT_EQ(d[after + 2], 9);
        EXPECT_EQ(d[after + 3], 0);
        EXPECT_TRUE(text::CheckStoreImage(s.bytes));
        EXPECT_TRUE(text::StoreFind(s, k));
    }
}

std::vector<std::string> sampleWords() {
    std::vector<std::string> words;
    std::ifstream list("/usr/share/dict/ngerman");
    std::string line;
    std::vector<std::string> all;
    while (std::getline(list, line))
        all.push_back(line);
    if (all.empty()) return words;
    // 2,000 words spread over the whole list, so every initial and most buckets take part.
    const std::size_t step = all.size() / 2000;
    for (std::size_t i = 0; i < all.size() && words.size() < 2000; i += step)
        words.push_back(all[i]);
    return words;
}

TEST(WordStore, TheOnePassBuilderWritesWhatAdditionsOneAtATimeWrite) {
    std::vector<std::string> lines = sampleWords();
    if (lines.empty()) GTEST_SKIP() << "no German word list (wngerman) installed";
    // A few that collide after encoding, so that duplicates are left out alike.
    lines.insert(lines.end(), {"Ab-end", "abend", "Abend", "Straße", "straße", "Öl", "öl"});
    std::string list;
    for (const std::string& l : lines)
        list += l + "\n";
    const std::vector<std::string> keys = text::DictionaryKeys(list);
    ASSERT_GT(keys.size(), 1900u);

    // The spell check's way: a word that is not found is added.
    text::WordStore one = text::EmptyStore();
    std::string word;
    std::size_t added = 0;
    for (const std::string& l : lines) {
        if (!text::DictionaryWord(l, word)) continue;
        const std::string k = text::EncodeWord(word);
        if (k.empty() || text::StoreFind(one, k)) continue;
        ASSERT_TRUE(text::StoreAdd(one, k));
        ++added;
    }
    EXPECT_EQ(added, keys.size());
    const Bytes built = text::BuildStoreImage(keys);
    ASSERT_EQ(built.size(), one.bytes.size());
    EXPECT_TRUE(built == one.bytes);
    EXPECT_TRUE(text::CheckStoreImage(built));
}

TEST(WordStore, DictionaryLinesTakeOnlyWordsOfTheCodePage) {
    struct Case {
        const char* line; // UTF-8
        bool taken;
        const char* ansi;
    };
    const Case cases[] = {
        {"Straße", true,
         "Stra\xDF"
         "e"},
        {"Öl\r", true, "\xD6l"},
        {"Rad-Weg", true, "Rad-Weg"},
        {"-los", false, ""},
        {"geht's", false, ""},
        {"Zloty", true, "Zloty"},
        {"Złoty", false, ""}, // ł is not in the code page
        {"", false, ""},
        {"3D", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string word;
        EXPECT_EQ(text::DictionaryWord(c.line, word), c.taken);
        if (c.taken) {
            EXPECT_EQ(word, c.ansi);
        }
    }
}

Bytes soundStore() {
    text::WordStore s = text::EmptyStore();
    for (const char* w : {"Ei", "ab", "Aoa", "Haus"})
        text::StoreAdd(s, text::EncodeWord(w));
    return s.bytes;
}

TEST(WordStore, DamagedStoresAreRefused) {
    // soundStore(): bucket 696 at 4000 ("Aoa", "Ei"), 433 at 4010 ("ab"), then "Haus".
    const Bytes good = soundStore();
    ASSERT_TRUE(text::CheckStoreImage(good));
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"cut inside the header", [](Bytes& b) { b.resize(3999); }},
        {"cut inside the data", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"data length past the end", [](Bytes& b) { setLe32(b, 3996, le32(b, 3996) + 1); }},
        {"bucket offset past the data", [](Bytes& b) { setLe32(b, 4 + 4 * 433, 5000); }},
        {"bucket offset into the header", [](Bytes& b) { setLe32(b, 4 + 4 * 433, 12); }},
        {"bucket pointing into another bucket's list",
         [](Bytes& b) { setLe32(b, 4 + 4 * 433, 4005); }},
        {"two buckets sharing one list",
         [](Bytes& b) {
             // Bucket 0 made to lead into bucket 696's entries.
             setLe32(b, 4, 4000);
         }},
        {"a key length running past the data", [](Bytes& b) { b[4000] = 0xFE; }},
        {"a long length form cut off",
         [](Bytes& b) {
             b[b.size() - 2] = 0xFF; // the last entry's value length
         }},
        {"a bucket without its terminating 0", [](Bytes& b) { b.back() = 0x01; }},
        {"an entry count that does not match", [](Bytes& b) { setLe32(b, 3992, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(text::CheckStoreImage(b));
    }
}

class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/word-store-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static Bytes read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    static void write(const std::string& p, const Bytes& b) {
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    fs::path dir_;
};

TEST_F(StoreFile, AStoreIsReadCheckedAndWrittenBackOnlyWhenChanged) {
    const std::string p = path("QUILL4.WB");
    text::WordStore s;
    EXPECT_EQ(text::OpenStore(p, s), text::StoreOpened::kMissing);
    ASSERT_TRUE(text::StoreAdd(s, text::EncodeWord("Ei")));
    ASSERT_TRUE(text::CloseStore(s));
    Bytes onDisk = read(p);
    ASSERT_EQ(onDisk.size(), 4005u);
    EXPECT_EQ(onDisk[0], 0xFF);
    EXPECT_EQ(onDisk[1], 0xFF);
    EXPECT_EQ(onDisk[2], 0x01);
    EXPECT_EQ(dataArea(onDisk), (Bytes{0x02, 0x48, 0x4C, 0x00, 0x00}));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::owner_write, fs::perms::owner_write);

    // Read again: the modified flag is cleared, and closing without a change writes nothing.
    ASSERT_EQ(text::OpenStore(p, s), text::StoreOpened::kOpened);
    EXPECT_EQ(s.bytes[2], 0);
    EXPECT_TRUE(text::StoreFind(s, text::EncodeWord("EI")));
    const auto before = fs::last_write_time(p);
    fs::last_write_time(p, before - std::chrono::hours(1));
    ASSERT_TRUE(text::CloseStore(s));
    EXPECT_EQ(fs::last_write_time(p), before - std::chrono::hours(1));
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(StoreFile, ADamagedFileIsNeverWrittenBack) {
    const std::string p = path("QUILL4.WB");
    Bytes damaged = soundStore();
    setLe32(damaged, 4 + 4 * 433, 99999);
    write(p, damaged);
    text::WordStore s;
    EXPECT_EQ(text::OpenStore(p, s), text::StoreOpened::kDamaged);
    EXPECT_TRUE(s.damaged);
    EXPECT_EQ(text::StoreEntryCount(s), 0u);
    text::StoreAdd(s, text::EncodeWord("Haus"));
    text::CloseStore(s);
    EXPECT_TRUE(read(p) == damaged);
}

} // namespace
