/*
 * Checks how a page in memory turns into a section, a chain of tagged items, and back again.
 * addObject fills a page's object chain, SerialisePage flattens it into a section, and RebuildPage
 * must restore an equal page from it or refuse and leave page and guides alone. One test takes the
 * whole path through a written file, its index and ReadSection; the others look at single sections
 * in memory. No text box format is installed here, which two of the tests rely on.
 */
#include <cstring>

#include "file_fixture.h"

namespace {

using namespace fileformat;

// Returns the record inside the page's chain so that a test can still alter it; use the pointer
// before the next append, which may move the chain. The payload block can be larger than the
// payload, so tests compare with GlobalSize and not with the length passed in.
BYTE* addObject(PageRecord& p, std::int16_t type, LONG id, const std::vector<BYTE>& payload) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, RECT{id, 2 * id, 3 * id, 4 * id});
    obj::setColor(r, 0x00102030u + static_cast<DWORD>(id));
    if (!payload.empty())
        obj::setDataHandle(r, BlockFromBytes(payload.data(), static_cast<DWORD>(payload.size())));
    EXPECT_TRUE(ChainAppend(p.objects, r, obj::kSize));
    return ChainLast(p.objects);
}

// The bytes depend only on length and seed, so a second call with the same arguments yields the
// expected payload.
std::vector<BYTE> pattern(std::size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

// A point chain of two points as the shapes store it: header (reserved word, used bytes), two
// 8-byte items, terminator; the points come from the seed.
std::vector<BYTE> twoPointChain(BYTE seed) {
    // The used count of 24 is two items of 4 + 8 bytes. Seed 1 gives the bytes 1 to 8 for the
    // first point and 9 to 16 for the second.
    std::vector<BYTE> v{0, 0, 24, 0, 0, 0};
    for (int point = 0; point < 2; ++point) {
        v.insert(v.end(), {8, 0, 0, 0});
        for (int i = 0; i < 8; ++i)
            v.push_back(static_cast<BYTE>(seed + 8 * point + i));
    }
    v.insert(v.end(), {0, 0, 0, 0});
    return v;
}

// A 3 x 2 picture of 24 bits per pixel: the 40-byte header, no colour table, two rows of 12
// bytes (9 bytes of pixels padded to 4), filled from the seed.
std::vector<BYTE> smallDib(BYTE seed) {
    // The fields not set stay zero, which includes the compression field: 0 means plain,
    // uncompressed rows.
    std::vector<BYTE> v(40 + 24);
    v[0] = 40;
    v[4] = 3;  // width
    v[8] = 2;  // height
    v[12] = 1; // planes
    v[14] = 24;
    std::vector<BYTE> bits = pattern(24, seed);
    std::copy(bits.begin(), bits.end(), v.begin() + 40);
    return v;
}

// Object records compare equal apart from the handles; payloads by their written bytes.
void expectSamePage(PageRecord& a, PageRecord& b) {
    ASSERT_EQ(ChainCount(a.objects), ChainCount(b.objects));
    for (LONG i = 0; i < ChainCount(a.objects); ++i) {
        BYTE* ra = ChainAt(a.objects, i);
        BYTE* rb = ChainAt(b.objects, i);
        // The comparison stops at the extra handle: handles are values of the running process and
        // differ between the original and the loaded page.
        EXPECT_EQ(0, std::memcmp(ra, rb, obj::kExtraHandle)) << "object " << i;
        HGLOBAL da = obj::dataHandle(ra);
        HGLOBAL db = obj::dataHandle(rb);
        ASSERT_EQ(da == 0, db == 0);
        if (da == 0) continue;
        DWORD n = GlobalSize(da);
        // The loaded block may be larger than the original but not smaller, so only the first n
        // bytes are compared.
        ASSERT_GE(GlobalSize(db), n);
        EXPECT_EQ(blockBytes(da, n), blockBytes(db, n));
    }
}

class SectionsTest : public TempFolder {
protected:
    void TearDown() override {
        for (PageRecord& p : pages_)
            FreePageContents(p);
        FreeBlock(guides_);
        TempFolder::TearDown();
    }
    // Nothing is reserved here, so a further call may move the records. A test that keeps several
    // references has to reserve room first.
    PageRecord& page(LONG number) {
        pages_.push_back(PageRecord{});
        pages_.back().number = number;
        return pages_.back();
    }
    std::vector<PageRecord> pages_;
    HGLOBAL guides_ = 0;
};

TEST_F(SectionsTest, PagesRoundTripThroughAFile) {
    pages_.reserve(3);
    PageRecord& p1 = page(1);
    addObject(p1, obj::kRectangle, 1, {});
    addObject(p1, obj::kLine, 2, twoPointChain(1));
    addObject(p1, obj::kMetafile, 3, metafileBytes(3000, 0x55)); // packs well
    BYTE link[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    ChainAppend(p1.masterLinks, link, 4);
    PageRecord& p2 = page(2);
    addObject(p2, obj::kBitmap, 4, smallDib(9));
    // The jump from 2 to 5 shows that the index stores page numbers and not positions.
    PageRecord& p5 = page(5);
    addObject(p5, obj::kEllipse, 5, {});
    BYTE guide[8] = {1, 0, 0, 0, 100, 0, 0, 0};
    ChainAppend(guides_, guide, 8);

    std::vector<StoredPage> stored;
    for (PageRecord& p : pages_) {
        HGLOBAL text = 0;
        HGLOBAL section = 0;
        // The document's guides go into each section, so any single page can bring them back when
        // it is loaded.
        ASSERT_TRUE(SerialisePage(p, guides_, text, section));
        EXPECT_EQ(text, 0); // no text boxes
        stored.push_back(StoredPage{p.number, "", section, false});
    }
    std::string file = path("round.dtp");
    writeDocument(file, stored, DocumentRecord{});
    for (auto& sp : stored)
        FreeBlock(sp.section);

    int fd = open(file.c_str(), O_RDONLY);
    Trailer t = ReadTrailer(fd);
    ASSERT_EQ(ChainCount(t.index), 3);
    for (LONG i = 0; i < 3; ++i) {
        IndexEntry e = ReadEntry(ChainAt(t.index, i));
        EXPECT_EQ(e.page, pages_[static_cast<std::size_t>(i)].number);
        // The start of the index is the upper bound for a section, as the sections lie in front of
        // it.
        HGLOBAL section = ReadSection(fd, e.sectionOffset, t.indexStart);
        ASSERT_NE(section, 0);
        PageRecord back;
        HGLOBAL guides = 0;
        ASSERT_TRUE(RebuildPage(back, 0, section, guides));
        expectSamePage(pages_[static_cast<std::size_t>(i)], back);
        ASSERT_NE(guides, 0);
        // 18 bytes cover the 6-byte chain header and one item of 4 + 8; the terminator is not
        // compared.
        EXPECT_EQ(blockBytes(guides, 18), blockBytes(guides_, 18));
        EXPECT_EQ(back.masterLinks != 0, i == 0);
        FreeBlock(guides);
        FreeBlock(section);
        FreePageContents(back);
    }
    // The first page's section packs (its payload is uniform), the others are too small.
    BYTE word[4];
    ASSERT_EQ(pread(fd, word, 4, ReadEntry(ChainFirst(t.index)).sectionOffset), 4);
    EXPECT_LT(bytes::getI32(word), 0);
    FreeBlock(t.index);
    close(fd);
}

TEST_F(SectionsTest, RecordsAreWrittenWithoutHandlesAndPayloadAfterTag4) {
    PageRecord& p = page(1);
    BYTE* r = addObject(p, obj::kPolygon, 8, pattern(12, 3));
    // The value is no real block and only shows that handles are not written out. It is cleared
    // again after serialising, before TearDown frees the page's contents.
    obj::setExtraHandle(r, 0x1234);
    HGLOBAL text = 0;
    HGLOBAL section = 0;
    ASSERT_TRUE(SerialisePage(p, 0, text, section));
    obj::setExtraHandle(ChainFirst(p.objects), 0);
    ASSERT_EQ(ChainCount(section), 4);
    EXPECT_EQ(bytes::getU16(ChainAt(section, 0)), kTagRecord);
    const BYTE* rec = ChainAt(section, 1);
    EXPECT_EQ(obj::extraHandle(rec), 0);
    EXPECT_EQ(obj::dataHandle(rec), 0);
    EXPECT_EQ(bytes::getU16(ChainAt(section, 2)), kTagPayload);
    EXPECT_EQ(ChainItemLength(ChainAt(section, 3)),
              static_cast<LONG>(GlobalSize(obj::dataHandle(ChainFirst(p.objects)))));
    FreeBlock(section);
}

// A text box needs its writer; an embedded object without one is carried as record and stream.
TEST_F(SectionsTest, TextBoxesWithoutAWriterAreLeftOutEmbeddedObjectsKept) {
    PageRecord& p = page(1);
    addObject(p, obj::kTextBox, 1, {});
    addObject(p, obj::kOle, 2, pattern(10, 0));
    addObject(p, obj::kRectangle, 3, {});
    HGLOBAL text = 0;
    HGLOBAL section = 0;
    ASSERT_TRUE(SerialisePage(p, 0, text, section));
    // Six items are left: tag, record, tag and stream for the embedded object, then tag and record
    // for the rectangle. The text box adds none.
    ASSERT_EQ(ChainCount(section), 6);
    EXPECT_EQ(obj::id(ChainAt(section, 1)), 2);
    EXPECT_EQ(bytes::getU16(ChainAt(section, 2)), kTagPayload);
    const BYTE* stream = ChainAt(section, 3);
    HGLOBAL payload = obj::dataHandle(ChainAt(p.objects, 1));
    ASSERT_EQ(ChainItemLength(stream), static_cast<LONG>(GlobalSize(payload)));
    EXPECT_EQ(std::vector<BYTE>(stream, stream + 10), pattern(10, 0));
    EXPECT_EQ(obj::id(ChainAt(section, 5)), 3);
    FreeBlock(section);
}

// Damaged sections leave the page empty and keep the document's guides.
TEST_F(SectionsTest, DamagedSectionsAreRefusedCleanly) {
    BYTE record[obj::kSize]{};
    obj::setType(record, obj::kRectangle);
    BYTE tag3[2] = {3, 0};
    BYTE tag4[2] = {4, 0};
    BYTE tag6[2] = {6, 0};
    BYTE tag99[2] = {99, 0};
    BYTE blob[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A null data pointer stands for the text box record, which is declared after the table and
    // put in by the loop below.
    struct Item {
        const BYTE* data;
        LONG length;
    };
    const std::vector<std::pair<const char*, std::vector<Item>>> cases{
        {"payload before any record", {{tag4, 2}, {blob, 8}}},
        {"record item not 40 bytes", {{tag3, 2}, {blob, 8}}},
        {"tag without its item", {{tag3, 2}, {record, obj::kSize}, {tag4, 2}}},
        {"unknown tag", {{tag99, 2}, {blob, 8}}},
        {"second payload",
         {{tag3, 2}, {record, obj::kSize}, {tag4, 2}, {blob, 8}, {tag4, 2}, {blob, 8}}},
        {"second picture on a rectangle", {{tag3, 2}, {record, obj::kSize}, {tag6, 2}, {blob, 8}}},
        {"text box without a reader", {{tag3, 2}, {nullptr, obj::kSize}}},
    };
    BYTE textBox[obj::kSize]{};
    obj::setType(textBox, obj::kTextBox);
    HGLOBAL original = BlockFromBytes(blob, 8);
    for (const auto& [name, items] : cases) {
        HGLOBAL section = 0;
        for (const Item& it : items)
            ChainAppend(section, it.data ? it.data : textBox, it.length);
        PageRecord p;
        p.number = 4;
        HGLOBAL guides = original;
        EXPECT_FALSE(RebuildPage(p, 0, section, guides)) << name;
        // Several cases begin with a valid record, so this also shows that a page built halfway is
        // discarded.
        EXPECT_EQ(p.objects, 0) << name;
        EXPECT_EQ(guides, original) << name;
        FreeBlock(section);
    }
    PageRecord p;
    // Read as a chain header, bytes 2 to 5 give a used count of 0x06050403, about 100 million, in
    // a block that was asked for with 8 bytes.
    HGLOBAL notAChain = BlockFromBytes(blob, 8);
    HGLOBAL guides = original;
    EXPECT_FALSE(RebuildPage(p, 0, notAChain, guides));
    FreeBlock(notAChain);
    FreeBlock(original);
}

TEST_F(SectionsTest, UnpackableSectionsAreStoredWithPositiveLength) {
    std::vector<BYTE> noise = pattern(64, 17);
    HGLOBAL section = GlobalAlloc(GHND, 64); // exact size, no zero slack to pack
    std::memcpy(GlobalLock(section), noise.data(), 64);
    GlobalUnlock(section);
    HGLOBAL before = section;
    DWORD size = GlobalSize(section);
    // The result is the length word to be stored, positive for unpacked. The handle must stay the
    // same, since nothing was packed into another block.
    EXPECT_EQ(PackSection(section, true), static_cast<LONG>(size));
    EXPECT_EQ(section, before);
    // Incompressible bytes gain nothing from packing.
    EXPECT_EQ(PackSection(section, false), static_cast<LONG>(size));
    EXPECT_EQ(section, before);
    FreeBlock(section);
}

} // namespace
