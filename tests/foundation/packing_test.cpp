/*
 * Checks that packing and unpacking a block restores its bytes, and that a refused or failed call
 * leaves handle and contents alone. A packed block starts with the unpacked length in three bytes,
 * followed by the compressed stream, whose first two bytes give the literal coding and the
 * dictionary size. BlockPack returns the packed length or -1, BlockUnpack the unpacked length or
 * 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

BYTE* blockBytes(HGLOBAL h) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    GlobalUnlock(h);
    return p;
}

// The fixed seed makes the text the same on each run. The final resize cuts the last word to reach
// the exact size, and the 11 in the index must match the number of words.
std::vector<BYTE> germanText(size_t size) {
    static const char* words[] = {"Seite ", "Textkasten ", "Größe ", "über ", "die ", "Schrift ",
                                  "und ", "Fließtext ", "Rahmen ", "der ", "Bild\r\n"};
    std::vector<BYTE> v;
    unsigned seed = 1;
    while (v.size() < size) {
        seed = seed * 214013u + 2531011u;
        const char* w = words[(seed >> 16) % 11];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    v.resize(size);
    return v;
}

TEST(Packing, PackThenUnpackRestoresBytesAndLength) {
    // The two larger sizes do not fit in 16 bits, so they also exercise the third byte of the
    // length field.
    for (size_t size : {size_t{1000}, size_t{70000}, size_t{300000}}) {
        std::vector<BYTE> data = germanText(size);
        HGLOBAL h = BlockFromBytes(data.data(), static_cast<DWORD>(data.size()));
        LONG packed = BlockPack(h, static_cast<DWORD>(data.size()));
        ASSERT_GT(packed, 3) << size;
        EXPECT_LT(packed, static_cast<LONG>(size / 2)) << "German text should pack well";
        EXPECT_EQ(bytes::getU24(blockBytes(h)), size);
        EXPECT_EQ(blockBytes(h)[3], 0) << "binary literal coding";
        EXPECT_EQ(blockBytes(h)[4], 6) << "4096-byte dictionary";
        // Success replaces the contents behind h, so the block pointer is fetched anew below. The
        // block may be larger than the data, hence the check for at least the size.
        EXPECT_EQ(BlockUnpack(h, static_cast<DWORD>(packed)), size);
        ASSERT_GE(GlobalSize(h), size);
        EXPECT_EQ(std::memcmp(blockBytes(h), data.data(), size), 0);
        FreeBlock(h);
    }
}

TEST(Packing, DataThatDoesNotShrinkStaysUnpacked) {
    std::vector<BYTE> noise(5000);
    unsigned seed = 7;
    for (BYTE& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<BYTE>(seed >> 23);
    }
    HGLOBAL h = BlockFromBytes(noise.data(), static_cast<DWORD>(noise.size()));
    HGLOBAL before = h;
    EXPECT_EQ(BlockPack(h, static_cast<DWORD>(noise.size())), -1);
    EXPECT_EQ(h, before);
    EXPECT_EQ(std::memcmp(blockBytes(h), noise.data(), noise.size()), 0);
    FreeBlock(h);
}

TEST(Packing, InputTooLongForTheLengthFieldIsNotPacked) {
    const DWORD size = 0x1000000; // 16 MiB: the 24-bit length would read as 0
    // The zero fill would shrink very well, so the refusal can only come from the length: three
    // bytes hold at most 16777215, one less than this size.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_NE(h, 0);
    HGLOBAL before = h;
    EXPECT_EQ(BlockPack(h, size), -1);
    EXPECT_EQ(h, before);
    EXPECT_EQ(GlobalSize(h), size);
    FreeBlock(h);
}

TEST(Packing, UnpackFailsOnDamageAndKeepsTheInput) {
    std::vector<BYTE> data = germanText(20000);
    HGLOBAL h = BlockFromBytes(data.data(), static_cast<DWORD>(data.size()));
    LONG packed = BlockPack(h, static_cast<DWORD>(data.size()));
    ASSERT_GT(packed, 0);
    std::vector<BYTE> packedBytes(blockBytes(h), blockBytes(h) + packed);

    struct Case {
        const char* what;
        // The length handed to BlockUnpack, not the size of the block. The short streams are made
        // by passing less, while the block keeps all its bytes.
        DWORD length;
        void (*damage)(BYTE*);
    };
    const Case cases[] = {
        {"declared length longer than the stream", static_cast<DWORD>(packed),
         [](BYTE* b) { bytes::putU24(b, 20001); }},
        {"declared length shorter than the stream", static_cast<DWORD>(packed),
         [](BYTE* b) { bytes::putU24(b, 19999); }},
        {"stream cut short", static_cast<DWORD>(packed) / 2, [](BYTE*) {}},
        {"bad dictionary byte", static_cast<DWORD>(packed), [](BYTE* b) { b[4] = 9; }},
        {"no stream at all", 3, [](BYTE*) {}},
        {"shorter than the length field", 2, [](BYTE*) {}},
    };
    for (const Case& c : cases) {
        HGLOBAL copy = BlockFromBytes(packedBytes.data(), static_cast<DWORD>(packedBytes.size()));
        c.damage(blockBytes(copy));
        // Copied after the damage, since the failed call must leave the block exactly as it
        // received it, damage included.
        std::vector<BYTE> damaged(blockBytes(copy), blockBytes(copy) + packedBytes.size());
        HGLOBAL kept = copy;
        EXPECT_EQ(BlockUnpack(copy, c.length), 0u) << c.what;
        EXPECT_EQ(copy, kept) << c.what;
        EXPECT_EQ(std::memcmp(blockBytes(copy), damaged.data(), damaged.size()), 0) << c.what;
        FreeBlock(copy);
    }
    FreeBlock(h);
}

} // namespace
