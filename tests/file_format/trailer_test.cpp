/*
 * Tests how a document's page index and trailer are written, read back and refused when damaged,
 * and how the information block is packed at fixed offsets. The fixture builds a two-page file
 * image; a test edits bytes in it, writes it to the temporary file and parses it with ReadTrailer.
 * Three outcomes are kept apart: no valid tail, damage, and a valid tail, whose index can still be
 * 0 for an empty document. A non-zero index is a chain block that the test has to free. Other
 * tests rewrite the trailer or information block through an open descriptor and then compare the
 * bytes around it.
 */
#include <climits>
#include <cstring>
#include <functional>

#include "file_fixture.h"
#include "foundation/units.h"

namespace {

using namespace fileformat;

// A chain with a single item of 30 equal bytes. The caller owns the block and has to free it.
HGLOBAL smallSection(BYTE fill) {
    HGLOBAL s = 0;
    std::vector<BYTE> payload(30, fill);
    ChainAppend(s, payload.data(), static_cast<LONG>(payload.size()));
    return s;
}

class TrailerTest : public TempFolder {
protected:
    // Two pages, unpacked sections, so the tests can poke at every field.
    std::vector<BYTE> makeFile() {
        std::vector<StoredPage> pages{{1, "Hallo", smallSection(1), true},
                                      {3, "Welt!", smallSection(2), true}};
        std::vector<BYTE> out = writeDocument(file_, pages, DocumentRecord{});
        // Writing the document leaves the section blocks with the caller, so they are released
        // here, once the image exists.
        for (auto& sp : pages)
            FreeBlock(sp.section);
        return out;
    }
    // The descriptor is closed before the result is used, so the Trailer must not depend on it. A
    // non-zero index in the result belongs to the caller.
    Trailer readBytes(const std::vector<BYTE>& b) {
        writeAll(file_, b);
        int fd = open(file_.c_str(), O_RDONLY);
        Trailer t = ReadTrailer(fd);
        close(fd);
        return t;
    }
    // The word 8 bytes before the end is the distance from the start of the index to the end of
    // the file. Subtracting it from the size gives the index offset, which holds only while that
    // word is undamaged.
    DWORD indexStart(const std::vector<BYTE>& b) {
        return static_cast<DWORD>(b.size()) - bytes::getU32(b.data() + b.size() - 8);
    }
    // Named once the fixture has made its folder.
    std::string file_;
    void SetUp() override {
        TempFolder::SetUp();
        file_ = path("doc.dtp");
    }
};

TEST_F(TrailerTest, WrittenIndexReadsBackWithLayoutOffsets) {
    std::vector<BYTE> b = makeFile();
    // texts 10 bytes, separator, two sections, index 6 + 2*20 + 4 bytes.
    DWORD firstSection = bytes::getU32(b.data() + 12);
    // The texts take bytes 0 to 9 and the separator 10 and 11, so the first length word is at 12
    // and its section starts at 16. The second length word follows that section directly.
    DWORD secondSection = bytes::getU32(b.data() + 16 + firstSection);
    // The 8 stands for the two 4-byte length words, which the lengths themselves do not count.
    ASSERT_EQ(b.size(), 10u + 2 + 8 + firstSection + secondSection + 50 + kTrailerSize);
    // The mark is four characters and a zero byte. Two words follow it, the distance at 8 and the
    // file size at 4 bytes before the end, hence 5 + 4 + 4 = 13.
    EXPECT_EQ(0, std::memcmp(b.data() + b.size() - 13, "kQd7", 5));
    EXPECT_EQ(bytes::getU32(b.data() + b.size() - 8), 50u + kTrailerSize);
    EXPECT_EQ(bytes::getU32(b.data() + b.size() - 4), b.size());
    Trailer t = readBytes(b);
    ASSERT_TRUE(t.validTail);
    ASSERT_FALSE(t.damaged);
    ASSERT_EQ(ChainCount(t.index), 2);
    IndexEntry second = ReadEntry(ChainAt(t.index, 1));
    EXPECT_EQ(second.page, 3);
    EXPECT_EQ(second.textStart, 5u);
    EXPECT_EQ(second.textEnd, 10u);
    EXPECT_EQ(second.sectionOffset, 16u + firstSection);
    FreeBlock(t.index);
}

TEST_F(TrailerTest, GrownFileShiftsOffsetsByTheGrowth) {
    std::vector<BYTE> b = makeFile();
    b.insert(b.begin(), 7, 'x');
    Trailer t = readBytes(b);
    ASSERT_NE(t.index, 0);
    // The stored size still names the old length, so the reader sees a growth of 7 and adds it to
    // each offset of the entry: 0, 5 and 12 become 7, 12 and 19.
    IndexEntry first = ReadEntry(ChainFirst(t.index));
    EXPECT_EQ(first.textStart, 7u);
    EXPECT_EQ(first.textEnd, 12u);
    EXPECT_EQ(first.sectionOffset, 19u);
    FreeBlock(t.index);
}

TEST_F(TrailerTest, FilesWithoutTailAreNotDocuments) {
    std::vector<BYTE> shortFile(168, 'a');
    Trailer t = readBytes(shortFile);
    EXPECT_FALSE(t.validTail);
    EXPECT_FALSE(t.damaged);
    std::vector<BYTE> b = makeFile();
    // Changing only the case of the first mark byte is enough: the file then counts as no document
    // at all, not as a damaged one.
    b[b.size() - 13] = 'K';
    t = readBytes(b);
    EXPECT_FALSE(t.validTail);
    EXPECT_EQ(t.index, 0);
}

// Every damage is refused as damage, with no index returned; the sanitizers catch any read past
// the bytes actually in the file.
TEST_F(TrailerTest, DamagedTrailerIndexAndSectionsAreRefused) {
    using Damage = std::function<void(std::vector<BYTE>&, DWORD indexAt)>;
    auto tailDistance = [](std::vector<BYTE>& b, DWORD v) {
        bytes::putU32(b.data() + b.size() - 8, v);
    };
    // Six header bytes and the first length word come before entry 0, and each further entry is 4
    // + 16 bytes on. Inside an entry the page is at 0, the text start at 4, the text end at 8 and
    // the section offset at 12.
    auto entry = [](std::vector<BYTE>& b, DWORD indexAt, int n) {
        return b.data() + indexAt + 6 + 4 + n * 20;
    };
    // The length word of the second page's section.
    auto secondL = [&](std::vector<BYTE>& b, DWORD at) {
        return b.data() + bytes::getU32(entry(b, at, 1) + 12);
    };
    // The undamaged index has used = 2 * (4 + 16) = 40, so its terminator is at 6 + 40 = 46. Entry
    // 0 has text 0 to 5 and its section at 12, entry 1 has text 5 to 10. The edits step just over
    // these limits: a text end of 4 lies before start 5, a text end of 13 lies past the section at
    // 12, and a start of 6 leaves a gap after 5. Page 1 twice shows that equal page numbers are
    // refused too.
    const std::vector<std::pair<const char*, Damage>> cases{
        {"distance below an empty index", [&](auto& b, DWORD) { tailDistance(b, 178); }},
        {"distance past the file",
         [&](auto& b, DWORD) { tailDistance(b, static_cast<DWORD>(b.size()) + 1); }},
        {"reserved word", [](auto& b, DWORD at) { b[at] = 1; }},
        {"used not matching the distance",
         [](auto& b, DWORD at) { bytes::putU32(b.data() + at + 2, 20); }},
        {"entry of 12 bytes", [](auto& b, DWORD at) { bytes::putU32(b.data() + at + 6, 12); }},
        {"terminator missing", [&](auto& b, DWORD at) { bytes::putU32(b.data() + at + 46, 5); }},
        {"pages not ascending", [&](auto& b, DWORD at) { bytes::putI32(entry(b, at, 1), 1); }},
        {"text end before start",
         [&](auto& b, DWORD at) { bytes::putU32(entry(b, at, 1) + 8, 4); }},
        {"text end past section",
         [&](auto& b, DWORD at) { bytes::putU32(entry(b, at, 0) + 8, 13); }},
        {"section offset inside the index",
         [&](auto& b, DWORD at) { bytes::putU32(entry(b, at, 1) + 12, at - 2); }},
        {"section longer than the room",
         [&](auto& b, DWORD at) {
             // The second section ends exactly where the index begins, so one byte more already
             // reaches into the index.
             bytes::putI32(secondL(b, at), bytes::getI32(secondL(b, at)) + 1);
         }},
        {"L of INT_MIN", [&](auto& b, DWORD at) { bytes::putI32(secondL(b, at), INT_MIN); }},
        {"packed L too short for its length field",
         [&](auto& b, DWORD at) { bytes::putI32(secondL(b, at), -2); }},
        {"stored size beyond the file",
         [](auto& b, DWORD) {
             bytes::putU32(b.data() + b.size() - 4, static_cast<DWORD>(b.size()) + 1);
         }},
        {"file cut short in front", [](auto& b, DWORD) { b.erase(b.begin(), b.begin() + 3); }},
        {"no index in a file that holds pages", [&](auto& b, DWORD) { tailDistance(b, 0); }},
        {"second text not following the first",
         [&](auto& b, DWORD at) { bytes::putU32(entry(b, at, 1) + 4, 6); }},
        {"second section inside the first",
         [&](auto& b, DWORD at) {
             // The first section's length word is at 12, so 12 + 4 points at the first byte of its
             // contents.
             bytes::putU32(entry(b, at, 1) + 12, bytes::getU32(entry(b, at, 0) + 12) + 4);
         }},
        // Index items of 4 bytes in a file that grew by 8 bytes: the growth must not be added
        // to entries that are not 16 bytes long (that wrote past the index block).
        {"short index items in a grown file",
         [](auto& b, DWORD at) {
             // Used is 2 * (4 + 4) = 16. Each item keeps just the page number of the real entry,
             // so the pages still ascend and the item length is what is wrong.
             std::vector<BYTE> index{0, 0, 16, 0, 0, 0};
             for (int n = 0; n < 2; ++n) {
                 index.insert(index.end(), {4, 0, 0, 0});
                 const BYTE* e = b.data() + at + 10 + n * 20;
                 index.insert(index.end(), e, e + 4);
             }
             index.insert(index.end(), {0, 0, 0, 0});
             // The trailer is saved before the resize cuts it off together with the old index.
             std::vector<BYTE> trailer(b.end() - kTrailerSize, b.end());
             b.resize(at);
             b.insert(b.end(), index.begin(), index.end());
             b.insert(b.end(), trailer.begin(), trailer.end());
             // The new index is 6 + 16 + 4 = 26 bytes long. Both tail words are made to fit it, so
             // that neither the distance nor the size is the reason for the refusal.
             bytes::putU32(b.data() + b.size() - 8, 26 + kTrailerSize);
             bytes::putU32(b.data() + b.size() - 4, static_cast<DWORD>(b.size()) - 8);
         }},
    };
    for (const auto& [name, damage] : cases) {
        std::vector<BYTE> b = makeFile();
        // The index offset is worked out before the damage is done, because some cases overwrite
        // the distance it comes from.
        damage(b, indexStart(b));
        Trailer t = readBytes(b);
        EXPECT_TRUE(t.damaged) << name;
        EXPECT_EQ(t.index, 0) << name;
    }
}

TEST_F(TrailerTest, RewritingTheTrailerReplacesTheOldIndexAndTruncates) {
    std::vector<BYTE> b = makeFile();
    writeAll(file_, b);
    int fd = open(file_.c_str(), O_RDWR);
    Trailer t = ReadTrailer(fd);
    ASSERT_EQ(ChainCount(t.index), 2);
    BYTE* last = ChainLast(t.index);
    // One entry remains, so the chain keeps its block and t.index stays non-zero.
    ChainRemove(t.index, last);
    ASSERT_TRUE(WriteTrailer(fd, t.index, false, DocumentRecord{}));
    FreeBlock(t.index);
    Trailer again = ReadTrailer(fd);
    close(fd);
    ASSERT_EQ(ChainCount(again.index), 1);
    std::vector<BYTE> after = readAll(file_);
    // The new index starts at the old place and is one entry shorter, 4 + 16 = 20 bytes. The
    // removed page's section stays in the file, although no entry points to it any more.
    EXPECT_EQ(after.size(), b.size() - 20);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + indexStart(b), b.begin()));
    FreeBlock(again.index);
}

TEST_F(TrailerTest, EmptyIndexPutsBlockAndTailAtTheStart) {
    std::vector<BYTE> b = makeFile();
    writeAll(file_, b);
    int fd = open(file_.c_str(), O_RDWR);
    // With no index to keep, the texts and sections are dropped as well, and the file shrinks to
    // the trailer alone.
    ASSERT_TRUE(WriteTrailer(fd, 0, false, DocumentRecord{}));
    Trailer t = ReadTrailer(fd);
    close(fd);
    EXPECT_TRUE(t.validTail);
    // An index of 0 is therefore not a failure by itself; validTail and damaged have to be looked
    // at too.
    EXPECT_EQ(t.index, 0);
    EXPECT_EQ(readAll(file_).size(), kTrailerSize);
}

// ---- information block ----

DocumentRecord sampleDocument() {
    // Some values check width and sign as well as place: 70000 does not fit in 16 bits, -300 and
    // -2 need their sign kept, and 0x12345678 shows the byte order.
    DocumentRecord d;
    d.framePlacement = {-5, 10, 640, 480};
    d.nextObjectId = 0x12345678;
    std::strcpy(d.title.data(), "Prospekt");
    d.firstPageNumber = 7;
    d.sidebarMasterBoxes = 2;
    d.sidebarPageBoxes = 9;
    d.paperColor = {0x11, 0x22, 0x33};
    d.fileFlags = 0xA0B1;
    d.zoomX = 150;
    d.currentPage.number = -2;
    d.pageMode = 2;
    d.viewFlags = 0xC1;
    d.docFlags = 0x10;
    d.scrollX = -300;
    d.scrollY = 70000;
    d.editBoxId = 42;
    d.editSelStart = 3;
    d.editSelEnd = 9;
    d.unit = 903;
    d.gridX = 11;
    d.gridY = 12;
    d.bandLimits = {21, 22};
    d.bandCounts = {3, 4};
    d.currentPage.extent = RECT{1, 2, 3, 4};
    d.paperCode = 256;
    d.pageRect = RECT{0, 0, 2100, 2970};
    d.printRect = RECT{50, 60, 2050, 2900};
    d.marginRect = RECT{200, 250, 1900, 2700};
    return d;
}

TEST(InfoBlock, FieldsSitAtTheirOffsets) {
    BYTE b[kInfoSize];
    // The fill makes a byte that packing skips show up as 0xEE instead of a chance zero.
    std::memset(b, 0xEE, sizeof b);
    PackInfoBlock(sampleDocument(), b);
    EXPECT_EQ(bytes::getI16(b + 0), -5);
    EXPECT_EQ(bytes::getI16(b + 6), 480);
    EXPECT_EQ(bytes::getU32(b + 8), 0x12345678u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 12), "Prospekt");
    // The title field runs from 12 to 36, and its last byte is cleared although "Prospekt" ends
    // much earlier.
    EXPECT_EQ(b[36], 0);
    EXPECT_EQ(bytes::getI16(b + 37), 7);
    EXPECT_EQ(b[39], 2);
    EXPECT_EQ(b[40], 9);
    EXPECT_EQ(b[41], 0x11);
    EXPECT_EQ(b[43], 0x33);
    EXPECT_EQ(bytes::getU16(b + 44), 0xA0B1);
    EXPECT_EQ(bytes::getU16(b + 46), 150);
    EXPECT_EQ(bytes::getI32(b + 48), -2);
    EXPECT_EQ(bytes::getU16(b + 52), 2);
    EXPECT_EQ(b[54], 0xC1);
    EXPECT_EQ(b[55], 0x10);
    EXPECT_EQ(bytes::getI32(b + 56), -300);
    EXPECT_EQ(bytes::getI32(b + 60), 70000);
    EXPECT_EQ(bytes::getI32(b + 64), 42);
    EXPECT_EQ(bytes::getI32(b + 68), 3);
    EXPECT_EQ(bytes::getI32(b + 72), 9);
    EXPECT_EQ(bytes::getU16(b + 76), 903);
    EXPECT_EQ(bytes::getU16(b + 78), 11);
    EXPECT_EQ(bytes::getU16(b + 80), 12);
    EXPECT_EQ(bytes::getI16(b + 82), 21);
    EXPECT_EQ(bytes::getI16(b + 84), 22);
    EXPECT_EQ(bytes::getI16(b + 86), 3);
    EXPECT_EQ(bytes::getI16(b + 88), 4);
    EXPECT_EQ(bytes::getI32(b + 90), 1);
    EXPECT_EQ(bytes::getI32(b + 102), 4);
    EXPECT_EQ(bytes::getU16(b + 106), 256);
    // Each rectangle is four 32-bit values, left, top, right, bottom. The page rectangle starts at
    // 108, so its right edge is at 108 + 8 = 116.
    EXPECT_EQ(bytes::getI32(b + 116), 2100);
    EXPECT_EQ(bytes::getI32(b + 124), 50);
    EXPECT_EQ(bytes::getI32(b + 136), 2900);
    EXPECT_EQ(bytes::getI32(b + 140), 200);
    EXPECT_EQ(bytes::getI32(b + 152), 2700);
}

TEST(InfoBlock, ReadsBackAndLimitsTheStoredZoom) {
    BYTE b[kInfoSize];
    DocumentRecord original = sampleDocument();
    PackInfoBlock(original, b);
    DocumentRecord back;
    UnpackInfoBlock(b, back);
    // Neither buffer is cleared first, so the comparison also relies on packing to set every byte
    // of the block.
    BYTE again[kInfoSize];
    PackInfoBlock(back, again);
    EXPECT_EQ(0, std::memcmp(b, again, kInfoSize));

    bytes::putU16(b + 46, 0xFFFF);
    std::memset(b + 12, 'A', doc::kTitleSize); // no terminator in the file
    UnpackInfoBlock(b, back);
    EXPECT_EQ(back.zoomX, LimitStoredZoom(0xFFFF));
    // The last stored character gives way to the terminator, so the title can be used as a C
    // string whatever the file holds.
    EXPECT_EQ(back.title[doc::kTitleSize - 1], 0);
}

TEST_F(TrailerTest, ViewStateUpdateKeepsTheRestOfTheStoredBlock) {
    std::vector<BYTE> b = makeFile();
    writeAll(file_, b);
    DocumentRecord d = sampleDocument();
    int fd = open(file_.c_str(), O_RDWR);
    ASSERT_TRUE(WriteInfoBlock(fd, InfoMode::Full, d));
    d.framePlacement = {1, 2, 3, 4};
    d.nextObjectId = 99;
    d.scrollX = 5; // the page has no objects: scroll position is not taken over
    ASSERT_TRUE(WriteInfoBlock(fd, InfoMode::ViewStateOnly, d));
    close(fd);
    BYTE stored[kInfoSize];
    ASSERT_TRUE(ReadInfoBlock(file_.c_str(), stored));
    EXPECT_EQ(bytes::getI16(stored + 6), 4);
    EXPECT_EQ(bytes::getU32(stored + 8), 0x12345678u);
    EXPECT_EQ(bytes::getI32(stored + 56), -300);
    // The record still says 42, but an update of the view state alone stores 0 here.
    EXPECT_EQ(bytes::getI32(stored + 64), 0);
    EXPECT_EQ(readAll(file_).size(), b.size());
}

} // namespace
