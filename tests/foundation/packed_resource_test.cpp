/*
 * Checks loading a packed resource by name through a resource table that the fixture sets up.
 * SetUp packs a repetitive text, keeps one good and one damaged copy, and installs a table whose
 * entries point into these vectors. The tests then load by name and compare the returned block
 * with the source bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/blocks.h"
#include "foundation/packed_resource.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/resources.h"

namespace {

BYTE* blockBytes(HGLOBAL h) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    GlobalUnlock(h);
    return p;
}

class PackedResources : public ::testing::Test {
protected:
    std::string picture;
    std::vector<BYTE> packed;
    std::vector<BYTE> damaged;
    CompiledResource entries[2]{};
    CompiledResourceTable table{entries, 2};

    void SetUp() override {
        // 200 pieces of 16 bytes make 3200, and the text repeats every 7 pieces, so it is sure to
        // hold long matches.
        for (int i = 0; i < 200; ++i) picture += "Werkzeugleiste " + std::to_string(i % 7);
        HGLOBAL h = BlockFromBytes(picture.data(), static_cast<DWORD>(picture.size()));
        LONG n = BlockPack(h, static_cast<DWORD>(picture.size()));
        // A failed pack gives -1, which must not reach the pointer arithmetic below.
        ASSERT_GT(n, 0);
        packed.assign(blockBytes(h), blockBytes(h) + n);
        FreeBlock(h);
        damaged = packed;
        damaged[4] = 0x77; // no valid dictionary size
        // The entries hold raw pointers, so both vectors must stay unchanged from here on.
        entries[0] = {"PAC", 0, "werkBmp", 0, packed.data(), static_cast<DWORD>(packed.size())};
        entries[1] = {"PAC", 0, "broken", 0, damaged.data(), static_cast<DWORD>(damaged.size())};
        resources::useTable(&table);
    }
    // The table is a member of the fixture, so it has to be withdrawn before the fixture is
    // destroyed.
    void TearDown() override { resources::useTable(nullptr); }
};

TEST_F(PackedResources, UnpacksIntoANewBlock) {
    HGLOBAL h = LoadPackedResource(0, "WERKBMP"); // names compare without regard to case
    ASSERT_NE(h, 0);
    ASSERT_GE(GlobalSize(h), picture.size());
    EXPECT_EQ(std::memcmp(blockBytes(h), picture.data(), picture.size()), 0);
    FreeBlock(h);
}

TEST_F(PackedResources, MissingAndDamagedResources) {
    EXPECT_EQ(LoadPackedResource(0, "nothing"), 0);
    HGLOBAL h = LoadPackedResource(0, "broken");
    ASSERT_NE(h, 0) << "a resource that cannot be unpacked comes back as it is";
    EXPECT_EQ(std::memcmp(blockBytes(h), damaged.data(), damaged.size()), 0);
    FreeBlock(h);
}

} // namespace
