/*
 * Tests the chain, a movable memory block that holds items of varying length, and the plain,
 * temporary and huge-copy helpers beside it. A chain is a 6-byte header (a zero word and a 32-bit
 * used count), then items that each follow their own 4-byte length, then a zero length as
 * terminator. Appending, inserting and removing can move or free the block, so item pointers are
 * fetched again after a change and the handle is passed by reference. The fixture counts live
 * blocks around each test, which means that a test has to free what it creates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

// The pointer is used after the unlock, so it holds only until the block is resized or freed. Call
// this again after a change to the chain.
BYTE* blockBytes(HGLOBAL h) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    GlobalUnlock(h);
    return p;
}

// Items have no terminator of their own, so the text is cut to the length stored in front of the
// item.
std::string itemText(const BYTE* item) {
    return std::string(reinterpret_cast<const char*>(item), ChainItemLength(item));
}

std::vector<std::string> items(HGLOBAL h) {
    std::vector<std::string> out;
    for (BYTE* p = ChainFirst(h); p; p = ChainNext(p)) out.push_back(itemText(p));
    return out;
}

// The texts are stored without their terminating zero. An empty string would fail the expectation,
// since items of length 0 are refused.
HGLOBAL chainOf(std::initializer_list<const char*> texts) {
    HGLOBAL h = 0;
    for (const char* t : texts) EXPECT_TRUE(ChainAppend(h, t, static_cast<LONG>(std::strlen(t))));
    return h;
}

class Chains : public ::testing::Test {
protected:
    // Taken when the fixture is constructed, before the test body can allocate.
    int liveBefore = kernel::liveGlobalBlocks();
    void TearDown() override {
        // Lifts an allocation limit that a test may have left behind by stopping early, so it
        // cannot reach the next test.
        kernel::failAllocationsAfter(-1);
        EXPECT_EQ(kernel::liveGlobalBlocks(), liveBefore) << "a block was leaked";
    }
};

TEST_F(Chains, FirstAppendCreatesTheStoredLayout) {
    HGLOBAL h = 0;
    ASSERT_TRUE(ChainAppend(h, "abc", 3));
    ASSERT_NE(h, 0);
    BYTE* b = blockBytes(h);
    EXPECT_EQ(bytes::getU16(b), 0);           // reserved
    EXPECT_EQ(bytes::getU32(b + 2), 7u);      // used = 4 + 3
    EXPECT_EQ(bytes::getI32(b + 6), 3);       // first length
    EXPECT_EQ(std::memcmp(b + 10, "abc", 3), 0);
    EXPECT_EQ(bytes::getI32(b + 13), 0);      // terminator at 6 + used
    EXPECT_EQ(ChainFirst(h), b + 10);
    EXPECT_EQ(ChainCount(h), 1);
    EXPECT_EQ(ChainEndOffset(h), 13u);
    EXPECT_TRUE(ChainValidate(h));
    FreeBlock(h);
    // FreeBlock also clears the caller's handle, so a stale one is not left behind.
    EXPECT_EQ(h, 0);
}

TEST_F(Chains, AppendItemGivesTheItemItAppended) {
    HGLOBAL h = 0;
    BYTE* first = ChainAppendItem(h, "abc", 3);
    BYTE* b = blockBytes(h);
    EXPECT_EQ(first, b + 10); // header 6, length 4
    BYTE* second = ChainAppendItem(h, "de", 2);
    b = blockBytes(h); // the block may have moved as it grew
    EXPECT_EQ(second, b + 17); // 10 + 3 bytes of the first item + 4 for the second length
    EXPECT_EQ(itemText(second), "de");
    EXPECT_EQ(ChainItemLength(second), 2);
    EXPECT_EQ(ChainAppendItem(h, "", 0), nullptr);
    EXPECT_EQ(items(h), (std::vector<std::string>{"abc", "de"}));
    FreeBlock(h);
}

TEST_F(Chains, RejectedAppendsChangeNothing) {
    HGLOBAL h = chainOf({"one"});
    // The copy covers the whole allocation, so a change behind the terminator would be noticed
    // too.
    std::vector<BYTE> before(blockBytes(h), blockBytes(h) + GlobalSize(h));
    EXPECT_FALSE(ChainAppend(h, "x", 0));
    EXPECT_FALSE(ChainAppend(h, "x", -5));
    EXPECT_FALSE(ChainAppend(h, nullptr, 3));
    // From here the very next allocation fails. The append and the insert must then report failure
    // and leave the old block in place.
    kernel::failAllocationsAfter(0);
    EXPECT_FALSE(ChainAppend(h, "two", 3));
    EXPECT_FALSE(ChainInsertAt(h, "two", 3, 0));
    HGLOBAL none = 0;
    EXPECT_FALSE(ChainAppend(none, "two", 3));
    // A failed first append leaves the handle at 0, so the caller has nothing to free.
    EXPECT_EQ(none, 0);
    kernel::failAllocationsAfter(-1);
    EXPECT_EQ(std::vector<BYTE>(blockBytes(h), blockBytes(h) + GlobalSize(h)), before);
    FreeBlock(h);
}

TEST_F(Chains, WalkAndIndexInBothDirections) {
    HGLOBAL h = chainOf({"a", "bb", "ccc"});
    EXPECT_EQ(items(h), (std::vector<std::string>{"a", "bb", "ccc"}));
    BYTE* last = ChainLast(h);
    EXPECT_EQ(itemText(last), "ccc");
    EXPECT_EQ(itemText(ChainPrev(last)), "bb");
    EXPECT_EQ(ChainPrev(ChainFirst(h)), nullptr);
    EXPECT_EQ(ChainIndexOf(last), 2);
    EXPECT_EQ(ChainIndexOf(nullptr), -1);
    EXPECT_EQ(itemText(ChainAt(h, 1)), "bb");
    EXPECT_EQ(ChainAt(h, 3), nullptr);  // index = count
    EXPECT_EQ(ChainAt(h, -1), nullptr);
    EXPECT_EQ(ChainFirst(0), nullptr);
    EXPECT_EQ(ChainCount(0), 0);
    FreeBlock(h);
}

TEST_F(Chains, InsertAtIndexOrAppendPastTheEnd) {
    struct Case {
        LONG index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"new", "a", "b"}},
        {1, {"a", "new", "b"}},
        {2, {"a", "b", "new"}},  // index = count appends
        {99, {"a", "b", "new"}},
    };
    for (const Case& c : cases) {
        HGLOBAL h = chainOf({"a", "b"});
        ASSERT_TRUE(ChainInsertAt(h, "new", 3, c.index));
        EXPECT_EQ(items(h), c.expected) << "index " << c.index;
        // Three length words and the texts "new", "a" and "b": 12 + 5 = 17. The terminator is not
        // part of used.
        EXPECT_EQ(ChainUsed(h), 4u * 3 + 5);
        EXPECT_TRUE(ChainValidate(h));
        FreeBlock(h);
    }
    HGLOBAL empty = 0;
    // Inserting into a handle of 0 creates the chain, as appending does.
    ASSERT_TRUE(ChainInsertAt(empty, "x", 1, 0));
    EXPECT_EQ(items(empty), std::vector<std::string>{"x"});
    FreeBlock(empty);
}

TEST_F(Chains, AnItemOfTheChainItselfCanBeCopiedIntoIt) {
    HGLOBAL h = chainOf({"first", "second"});
    // Enough appends to make the block grow while the source lies inside it.
    for (int i = 0; i < 50; ++i) {
        // The source is looked up afresh each round because the append before it may have moved
        // the block.
        BYTE* src = ChainFirst(h);
        ASSERT_TRUE(ChainAppend(h, src, ChainItemLength(src)));
    }
    // Here the source also shifts within the block: making room at the front pushes "second" up by
    // 4 + 6 = 10 bytes before or while it is copied.
    ASSERT_TRUE(ChainInsertAt(h, ChainAt(h, 1), ChainItemLength(ChainAt(h, 1)), 0));
    std::vector<std::string> got = items(h);
    // Two items at the start, 50 appended and one inserted in front.
    ASSERT_EQ(got.size(), 53u);
    EXPECT_EQ(got[0], "second");
    EXPECT_EQ(got[1], "first");
    EXPECT_EQ(got[2], "second");
    EXPECT_EQ(got[52], "first");
    FreeBlock(h);
}

TEST_F(Chains, RemoveClosesTheGapAndClearsTheTail) {
    HGLOBAL h = chainOf({"keep", "secret", "tail"});
    DWORD oldEnd = ChainEndOffset(h);
    BYTE* next = ChainRemove(h, ChainAt(h, 1));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(itemText(next), "tail");
    EXPECT_EQ(items(h), (std::vector<std::string>{"keep", "tail"}));
    // Nothing of the removed item survives behind the terminator.
    BYTE* b = blockBytes(h);
    // The end goes from 6 + 26 = 32 to 6 + 16 = 22, so the new terminator takes 22 to 25. Bytes 26
    // to 35, as many as the removed length word and text, must be zero.
    for (DWORD i = ChainEndOffset(h) + 4; i < oldEnd + 4; ++i) EXPECT_EQ(b[i], 0) << "offset " << i;
    EXPECT_EQ(ChainRemove(h, ChainLast(h)), nullptr);  // nothing follows the last item
    // Both calls return null, so only the handle tells whether the chain still exists.
    EXPECT_EQ(ChainRemove(h, ChainFirst(h)), nullptr); // the only item: the block goes
    EXPECT_EQ(h, 0);
    EXPECT_EQ(ChainFirst(h), nullptr);
}

TEST_F(Chains, ItemsAndChainsBeyond64KiB) {
    std::vector<BYTE> big(70000);
    std::iota(big.begin(), big.end(), 0);
    HGLOBAL h = 0;
    ASSERT_TRUE(ChainAppend(h, "s", 1));
    ASSERT_TRUE(ChainAppend(h, big.data(), static_cast<LONG>(big.size())));
    ASSERT_TRUE(ChainAppend(h, big.data(), static_cast<LONG>(big.size())));
    ASSERT_TRUE(ChainInsertAt(h, "m", 1, 1));
    EXPECT_EQ(ChainCount(h), 4);
    BYTE* third = ChainAt(h, 2);
    EXPECT_EQ(ChainItemLength(third), 70000);
    EXPECT_EQ(std::memcmp(third, big.data(), big.size()), 0);
    // The item behind the removed one moves down into its place, so the returned pointer is the
    // new item 1. The second large item is then at index 2 instead of 3.
    EXPECT_EQ(ChainRemove(h, ChainAt(h, 1)), ChainAt(h, 1));
    EXPECT_EQ(std::memcmp(ChainAt(h, 2), big.data(), big.size()), 0);
    EXPECT_EQ(ChainUsed(h), 4u + 1 + 2 * (4 + 70000));
    EXPECT_TRUE(ChainValidate(h));
    FreeBlock(h);
}

// Chains from files and the clipboard are checked before anything walks them.
TEST_F(Chains, ValidationRejectsDamagedChains) {
    // A sound chain with items of 3 and 2 bytes: length words at 6 and 13, used 13, terminator at
    // 19 and 8 spare bytes behind it.
    auto good = [] {
        std::vector<BYTE> v(6 + 4 + 3 + 4 + 2 + 4 + 8, 0);
        bytes::putU32(v.data() + 2, 4 + 3 + 4 + 2);
        bytes::putI32(v.data() + 6, 3);
        bytes::putI32(v.data() + 13, 2);
        return v;
    };
    EXPECT_TRUE(ChainValidateBytes(good().data(), static_cast<DWORD>(good().size())));
    struct Case {
        const char* what;
        void (*damage)(std::vector<BYTE>&);
    };
    // Each case breaks one rule. A second length of 9 would end at 17 + 9 = 26, past the end at
    // 19, and a length of 0 there would stop a walk at 13 while used still claims more. The length
    // 0x7FFFFFFF overflows a signed 32-bit sum once the item's offset of 10 is added.
    const Case cases[] = {
        {"reserved word set", [](std::vector<BYTE>& v) { v[0] = 1; }},
        {"used past the block", [](std::vector<BYTE>& v) { bytes::putU32(v.data() + 2, 1000); }},
        {"used wraps", [](std::vector<BYTE>& v) { bytes::putU32(v.data() + 2, 0xFFFFFFF0u); }},
        {"negative item length", [](std::vector<BYTE>& v) { bytes::putI32(v.data() + 6, -4); }},
        {"zero item inside used", [](std::vector<BYTE>& v) { bytes::putI32(v.data() + 13, 0); }},
        {"item past used", [](std::vector<BYTE>& v) { bytes::putI32(v.data() + 13, 9); }},
        {"terminator missing", [](std::vector<BYTE>& v) { v[6 + 13] = 7; }},
        {"huge item length", [](std::vector<BYTE>& v) { bytes::putI32(v.data() + 6, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> v = good();
        c.damage(v);
        EXPECT_FALSE(ChainValidateBytes(v.data(), static_cast<DWORD>(v.size()))) << c.what;
    }
    // An empty header with its terminator needs 6 + 4 = 10 bytes, so 9 is one short.
    EXPECT_FALSE(ChainValidateBytes(good().data(), 9)) << "shorter than a header";
    EXPECT_FALSE(ChainValidate(0));
}

TEST_F(Chains, PlainBlockCopies) {
    HGLOBAL a = BlockFromBytes("hello", 5);
    ASSERT_NE(a, 0);
    EXPECT_EQ(GlobalSize(a), 5u + 32);
    // Only the five letters were passed in; the zero that ends the string comes from the 32 extra
    // bytes.
    EXPECT_STREQ(reinterpret_cast<char*>(blockBytes(a)), "hello");
    // The end is exclusive: offsets 1 to 3 are copied. A range that ends before it starts, or runs
    // past the block, gives 0 instead of being trimmed.
    HGLOBAL r = BlockFromRange(a, 1, 4);
    EXPECT_EQ(GlobalSize(r), 3u + 33);
    EXPECT_STREQ(reinterpret_cast<char*>(blockBytes(r)), "ell");
    EXPECT_EQ(BlockFromRange(a, 4, 1), 0);
    EXPECT_EQ(BlockFromRange(a, 0, 1000), 0);
    HGLOBAL d = BlockDuplicate(a);
    // The copy takes the source's whole size, its spare bytes included, and adds another 32: 37 +
    // 32 = 69.
    EXPECT_EQ(GlobalSize(d), GlobalSize(a) + 32);
    EXPECT_EQ(std::memcmp(blockBytes(d), blockBytes(a), GlobalSize(a)), 0);
    EXPECT_EQ(HugeStrLength(blockBytes(d)), 5u);
    FreeBlock(a);
    FreeBlock(r);
    FreeBlock(d);
}

TEST_F(Chains, TemporaryBlocksAndHugeMoves) {
    void* t = TempAlloc(100000);
    ASSERT_NE(t, nullptr);
    auto* p = static_cast<BYTE*>(t);
    for (int i = 0; i < 100000; ++i) p[i] = static_cast<BYTE>(i * 7);
    std::vector<BYTE> copy(p, p + 100000);
    // Overlapping moves in both directions across the 32,000-byte pieces.
    HugeMove(p, p + 3, 99997);
    EXPECT_EQ(std::memcmp(p + 3, copy.data(), 99997), 0);
    HugeMove(p + 3, p, 99997);
    EXPECT_EQ(std::memcmp(p, copy.data(), 99997), 0);
    ASSERT_TRUE(TempResize(t, 200000));
    // Only 99997 bytes are compared, since the last three still hold values from the upward move.
    // The check goes through t because resizing may have moved the block and left p stale.
    EXPECT_EQ(std::memcmp(t, copy.data(), 99997), 0);
    HugeFill(t, 0xAB, 200000);
    EXPECT_EQ(static_cast<BYTE*>(t)[199999], 0xAB);
    TempFree(t);
    EXPECT_EQ(t, nullptr);
    void* none = nullptr;
    // Resizing needs an existing block; a null pointer is refused and not treated as a request for
    // a new one.
    EXPECT_FALSE(TempResize(none, 10));
}

} // namespace
