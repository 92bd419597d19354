// Writing whole document files beside the old one, loading single pages, deleting and
// renumbering pages, and what survives a write that is cut off at any step.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "document/document.h"
#include "document/file_format_inspect.h"
#include "document/page_file.h"
#include "file_fixture.h"

namespace {

using namespace fileformat;

// A linear congruential generator fills the bytes, taking bits 16 to 23 of each new state; the
// unsigned arithmetic wraps modulo 2^32. The same length and seed give the same bytes again, so a
// test can call it a second time to get the expected payload.
std::vector<BYTE> pattern(std::size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 7;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

// A block exactly as large as its bytes (blocks are stored with their full size).
HGLOBAL exactBlock(const BYTE* data, DWORD n) {
    // writeTextBox takes GlobalSize as the length of the text, so a block rounded up here would
    // put padding bytes into the page text and the text comparisons would fail.
    HGLOBAL h = GlobalAlloc(GHND, n);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

// An empty payload leaves the data handle at 0, because the record starts zeroed. The ASSERT at
// the end only returns from this helper; the calling test carries on with the failure recorded.
void addObject(PageRecord& p, std::int16_t type, LONG id, const std::vector<BYTE>& payload) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, type);
    // The bounds follow from the id, so records can be told apart: id 10 gives left 10, top 20,
    // right 130, bottom 140.
    obj::setBounds(r, RECT{id, 2 * id, 3 * id + 100, 4 * id + 100});
    if (!payload.empty())
        obj::setDataHandle(r, exactBlock(payload.data(), static_cast<DWORD>(payload.size())));
    ASSERT_TRUE(ChainAppend(p.objects, r, obj::kSize));
}

// A stand-in for the text box format: the record, then the box's text (its payload) appended to
// the page text, read back from the range it was given.
bool writeTextBox(const BYTE* record, HGLOBAL& section, HGLOBAL& pageText) {
    // Four items go into the section, in the order readTextBox expects them: the 8-byte range, the
    // 19-byte box, the two-byte tag and one closing byte. The text itself goes into pageText,
    // which the first box creates and later boxes grow.
    HGLOBAL data = obj::dataHandle(record);
    DWORD add = GlobalSize(data);
    DWORD start = pageText ? GlobalSize(pageText) : 0;
    // Growing may move the block, so the returned handle replaces pageText and the pointer is
    // taken only afterwards.
    pageText =
        pageText ? GlobalReAlloc(pageText, start + add, GMEM_MOVEABLE) : GlobalAlloc(GHND, add);
    if (pageText == 0) return false;
    auto* dst = static_cast<BYTE*>(GlobalLock(pageText));
    std::memcpy(dst + start, GlobalLock(data), add);
    GlobalUnlock(data);
    GlobalUnlock(pageText);
    // Both offsets count from the start of the page text, with the end exclusive: a first box
    // "one" stores 0 and 3, a second box "two" would store 3 and 6. They don't depend on where the
    // page text lies in the file.
    BYTE range[8];
    bytes::putU32(range, start);
    bytes::putU32(range + 4, start + add);
    BYTE box[19]{};
    BYTE tag5[2] = {kTagNoFormat, 0};
    BYTE dummy = 0;
    return ChainAppend(section, range, 8) && ChainAppend(section, box, 19) &&
           ChainAppend(section, tag5, 2) && ChainAppend(section, &dummy, 1);
}
// On entry item is the one in front of the range; on success it is left on the closing byte, the
// last item writeTextBox adds. On failure neither item nor record has been changed.
bool readTextBox(BYTE* record, const BYTE*& item, const BYTE* text, DWORD textLength) {
    const BYTE* range = ChainNext(item);
    if (range == nullptr || ChainItemLength(range) != 8) return false;
    DWORD start = bytes::getU32(range), end = bytes::getU32(range + 4);
    // An end equal to textLength passes, since the end is exclusive. With 3 bytes of text the
    // range 0 to 3 is accepted, while 3 to 6 is refused before any text is read.
    if (start > end || end > textLength) return false;
    const BYTE* box = ChainNext(range);
    const BYTE* tag = box ? ChainNext(box) : nullptr;
    if (tag == nullptr || ChainItemLength(box) != 19 || ChainNext(tag) == nullptr) return false;
    item = ChainNext(tag);
    // An empty range is valid: the box is accepted and its record keeps the data handle it came
    // with.
    if (end == start) return true;
    obj::setDataHandle(record, exactBlock(text + start, end - start));
    return true;
}

// Holds what a save needs: the pages, the guides and the document record. The text box format, the
// write observer and Doc() are state outside the fixture, so TearDown resets them; otherwise one
// test's settings would reach the next.
class PageFileTest : public TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        pages_.reserve(32); // tests hold references to their pages
        // Without this pair the text boxes of richPage would have no writer and no reader, and the
        // text checks of loadedText would have nothing to compare.
        SetObjectFormat(obj::kTextBox, writeTextBox, readTextBox);
        info_.nextObjectId = 77;
        info_.zoomX = 300;
        info_.docFlags = doc::kDocumentFormat;
    }
    // The pages and guides built by a test are released here, so tests free only what they load
    // back themselves. The base class is taken down last, mirroring SetUp.
    void TearDown() override {
        for (PageRecord& p : pages_)
            FreePageContents(p);
        FreeBlock(guides_);
        SetFileWriteObserver(nullptr);
        SetObjectFormat(obj::kTextBox, nullptr, nullptr);
        Doc() = DocumentRecord{};
        TempFolder::TearDown();
    }
    // The reference stays valid as long as pages_ holds no more than the 32 records reserved in
    // SetUp; growing past that would move the records and leave earlier references dangling.
    PageRecord& page(LONG number) {
        pages_.push_back(PageRecord{});
        pages_.back().number = number;
        return pages_.back();
    }
    // A page with a text box holding `text`, a rectangle and a picture-like payload.
    PageRecord& richPage(LONG number, const std::string& text) {
        // Page 3 gets the ids 30, 31 and 32 and a polygon payload of 64 + 24 = 88 bytes. The text
        // box has to come first, because loadedText looks only at the first object.
        PageRecord& p = page(number);
        addObject(p, obj::kTextBox, number * 10, std::vector<BYTE>(text.begin(), text.end()));
        addObject(p, obj::kRectangle, number * 10 + 1, {});
        addObject(p, obj::kPolygon, number * 10 + 2, pattern(64 + 8 * number, BYTE(number)));
        return p;
    }
    // Builds the full page plan for a write: the pages of the old file, if there is one, overlaid
    // with the pages in written. An empty oldPath means that nothing is carried over, even if the
    // target already exists.
    FileWriteResult save(const std::string& oldPath, const std::string& target,
                         const std::vector<std::pair<LONG, PageRecord*>>& written,
                         bool backup = false, bool documentFormat = true) {
        FileWriteRequest r;
        r.oldPath = oldPath;
        r.targetPath = target;
        r.backup = backup;
        r.documentFormat = documentFormat;
        r.guides = guides_;
        std::vector<IndexEntry> entries;
        if (!oldPath.empty()) ReadPageIndex(oldPath, entries);
        // Each page of the old file starts out as kept, described by its old index entry. The loop
        // below replaces the entries that are written anew.
        for (const IndexEntry& e : entries) {
            PagePlan p;
            p.number = e.page;
            p.fromOldFile = true;
            p.old = e;
            r.pages.push_back(p);
        }
        // The plan stays sorted by page number. The search stops at the first number not below the
        // new one: writing page 3 into 1 to 5 replaces the third entry, writing page 2 into 1 and
        // 3 inserts it between them, and a number above them all is appended.
        for (const auto& [number, record] : written) {
            PagePlan p;
            p.number = number;
            p.page = *record;
            auto at = std::find_if(r.pages.begin(), r.pages.end(),
                                   [&](const PagePlan& q) { return q.number >= number; });
            if (at != r.pages.end() && at->number == number)
                *at = p;
            else
                r.pages.insert(at, p);
        }
        return WriteDocumentFile(r, info_);
    }
    // EXPECT is used because ASSERT can't stand in a function that returns a value. After a failed
    // read the caller gets whatever entries were filled in, so tests check the size before
    // indexing where it matters.
    std::vector<IndexEntry> index(const std::string& p) {
        std::vector<IndexEntry> e;
        EXPECT_TRUE(ReadPageIndex(p, e));
        return e;
    }
    // The stored bytes of a page's section (length word included).
    std::vector<BYTE> sectionBytes(const std::vector<BYTE>& file, const IndexEntry& e) {
        // The sign of the length word tells packed from unpacked, and its magnitude is the number
        // of bytes that follow. A word of -100 therefore means 104 bytes in all.
        LONG l = bytes::getI32(&file[e.sectionOffset]);
        std::size_t n = 4 + static_cast<std::size_t>(l < 0 ? -l : l);
        return std::vector<BYTE>(file.begin() + e.sectionOffset,
                                 file.begin() + e.sectionOffset + static_cast<long>(n));
    }
    // The expected result is 1 for a loaded page, 0 for a number that is not in the file and -1
    // for a page that is refused. The text comes back empty if the first object is no text box or
    // has no data.
    std::string loadedText(const std::string& p, LONG number, int expect = 1) {
        PageRecord back;
        HGLOBAL guides = 0;
        EXPECT_EQ(LoadPageFromFile(p, number, back, guides), expect) << "page " << number;
        std::string text;
        BYTE* box = ChainFirst(back.objects);
        if (box && obj::type(box) == obj::kTextBox && obj::dataHandle(box)) {
            HGLOBAL h = obj::dataHandle(box);
            auto* s = static_cast<const char*>(GlobalLock(h));
            text.assign(s, GlobalSize(h));
            GlobalUnlock(h);
        }
        // The loaded page and guides belong to this call and not to the fixture, so they are freed
        // here, after the text has been copied out.
        FreePageContents(back);
        FreeBlock(guides);
        return text;
    }
    // Five pages with texts "one" ... "five".
    std::string fivePages(const char* name) {
        static const char* kTexts[] = {"one", "two", "three", "four", "five"};
        std::vector<std::pair<LONG, PageRecord*>> written;
        for (LONG n = 1; n <= 5; ++n)
            written.push_back({n, &richPage(n, kTexts[n - 1])});
        std::string p = path(name);
        EXPECT_EQ(save("", p, written), FileWriteResult::Saved);
        return p;
    }

    DocumentRecord info_;
    std::vector<PageRecord> pages_;
    HGLOBAL guides_ = 0;
};

// The expected file is put together by hand, byte by byte, so a change to the layout shows up here
// even if reader and writer still agree with each other.
TEST_F(PageFileTest, ANewEmptyPageIsSeparatorSectionIndexBlockAndTail) {
    std::string p = path("new.dtp");
    ASSERT_EQ(save("", p, {{1, &page(1)}}), FileWriteResult::Saved);
    std::vector<BYTE> file = readAll(p);
    // The empty section chain: its header and terminator.
    HGLOBAL empty = GlobalAlloc(GHND, 10);
    // GHND zeroes the block, so this chain is ten zero bytes: 6 of header and 4 of terminator.
    // With its length word the section takes 14 bytes.
    std::vector<BYTE> chain = blockBytes(empty, 10);
    FreeBlock(empty);
    // The page has no text, so the separator pair sits at offset 0 and the section follows at
    // offset 2. That is the section offset in the index entry below.
    std::vector<BYTE> expected{0x1A, 0x00};
    BYTE l[4];
    bytes::putI32(l, static_cast<LONG>(chain.size()));
    expected.insert(expected.end(), l, l + 4);
    expected.insert(expected.end(), chain.begin(), chain.end());
    // Index chain: header (reserved word, used bytes), one item of 16, terminator.
    BYTE header[6] = {0, 0, 20, 0, 0, 0};
    expected.insert(expected.end(), header, header + 6);
    BYTE item[20] = {16, 0, 0, 0};
    WriteEntry(IndexEntry{1, 0, 0, 2}, item + 4);
    expected.insert(expected.end(), item, item + 20);
    expected.insert(expected.end(), 4, 0);
    BYTE block[kInfoSize];
    PackInfoBlock(info_, block);
    expected.insert(expected.end(), block, block + kInfoSize);
    BYTE distance[4], size[4];
    // The distance leads from the end of the file back to the start of the index chain: 6 + 20 + 4
    // = 30 bytes of index, then the trailer.
    bytes::putU32(distance, 30 + kTrailerSize);
    // The tail is not appended yet at this point, so its size is added to get the length of the
    // finished file.
    bytes::putU32(size, static_cast<DWORD>(expected.size() + kTailSize));
    expected.insert(expected.end(), kMagic, kMagic + 5);
    expected.insert(expected.end(), distance, distance + 4);
    expected.insert(expected.end(), size, size + 4);
    // Equal sizes are a precondition for the loop, which indexes both vectors and stops at the
    // first byte that differs.
    ASSERT_EQ(file.size(), expected.size());
    for (std::size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(file[i], expected[i]) << "byte " << i;
}

TEST_F(PageFileTest, RewritingOnePageLeavesTheOtherSectionsBytesUnchanged) {
    std::string p = fivePages("five.dtp");
    std::vector<BYTE> before = readAll(p);
    std::vector<IndexEntry> old = index(p);
    PageRecord& changed = richPage(3, "a much longer third page text");
    ASSERT_EQ(save(p, p, {{3, &changed}}), FileWriteResult::Saved);
    std::vector<BYTE> after = readAll(p);
    std::vector<IndexEntry> now = index(p);
    ASSERT_EQ(now.size(), 5u);
    // Sections are compared through their own offsets in each file, as those of later pages have
    // moved. Index 2 is page 3, the one that was rewritten.
    for (std::size_t i = 0; i < 5; ++i) {
        if (i == 2) continue;
        EXPECT_EQ(sectionBytes(after, now[i]), sectionBytes(before, old[i])) << "page " << i + 1;
    }
    EXPECT_GT(now[3].sectionOffset, old[3].sectionOffset) << "later sections moved";
    // Texts stay in page order in front of the separator.
    std::string texts(after.begin(), after.begin() + now[4].textEnd);
    EXPECT_EQ(texts, "onetwoa much longer third page textfourfive");
    EXPECT_EQ(after[now[4].textEnd], 0x1A);
    EXPECT_EQ(loadedText(p, 3), "a much longer third page text");
    EXPECT_EQ(loadedText(p, 4), "four");
}

TEST_F(PageFileTest, TextInsertedAtTheStartByAnEditorStillOpensAndIsKept) {
    std::string p = fivePages("grown.dtp");
    std::vector<BYTE> file = readAll(p);
    std::string note = "Notiz eines Editors\r\n";
    // The insertion moves the rest of the file by 21 bytes, while the index offsets and the size
    // in the tail still describe the shorter file. The loads below succeed only if the reader
    // makes up for that difference.
    file.insert(file.begin(), note.begin(), note.end());
    writeAll(p, file);
    EXPECT_EQ(loadedText(p, 2), "two");
    EXPECT_EQ(loadedText(p, 5), "five");
    PageRecord& changed = richPage(1, "ONE");
    ASSERT_EQ(save(p, p, {{1, &changed}}), FileWriteResult::Saved);
    std::vector<BYTE> after = readAll(p);
    // The note lies in front of page 1's text and belongs to no page. Rewriting page 1 must
    // neither swallow nor drop it.
    EXPECT_EQ(std::string(after.begin(), after.begin() + static_cast<long>(note.size())), note);
    EXPECT_EQ(loadedText(p, 1), "ONE");
    EXPECT_EQ(loadedText(p, 4), "four");
}

TEST_F(PageFileTest, PackedAndUnpackedSectionsRoundTrip) {
    for (bool noPacking : {false, true}) {
        PageRecord& p1 = page(1);
        addObject(p1, obj::kMetafile, 1, metafileBytes(5000, 0x42)); // packs well
        PageRecord& p2 = page(2);
        addObject(p2, obj::kOle, 2, pattern(3000, 5)); // noise: does not shrink
        std::string file = path(noPacking ? "plain.dtp" : "packed.dtp");
        // The request is filled in directly because save() has no parameter for noPacking. Without
        // an old path both pages are written from memory.
        FileWriteRequest r;
        r.targetPath = file;
        r.noPacking = noPacking;
        for (PageRecord* pr : {&p1, &p2}) {
            PagePlan plan;
            plan.number = pr->number;
            plan.page = *pr;
            r.pages.push_back(plan);
        }
        ASSERT_EQ(WriteDocumentFile(r, info_), FileWriteResult::Saved);
        std::vector<BYTE> bytesOut = readAll(file);
        std::vector<IndexEntry> e = index(file);
        ASSERT_EQ(e.size(), 2u);
        // A negative length word marks a packed section, so page 1 must be negative in the first
        // pass and positive in the second. Page 2 is positive in both.
        EXPECT_EQ(bytes::getI32(&bytesOut[e[0].sectionOffset]) < 0, !noPacking);
        EXPECT_GT(bytes::getI32(&bytesOut[e[1].sectionOffset]), 0) << "noise is stored unpacked";
        const std::vector<BYTE> payloads[] = {metafileBytes(5000, 0x42), pattern(3000, 5)};
        for (LONG n = 1; n <= 2; ++n) {
            PageRecord back;
            HGLOBAL guides = 0;
            ASSERT_EQ(LoadPageFromFile(file, n, back, guides), 1);
            BYTE* rec = ChainFirst(back.objects);
            ASSERT_NE(rec, nullptr);
            HGLOBAL data = obj::dataHandle(rec);
            // The size is checked first because a block with extra bytes at its end could still
            // match in its leading part.
            ASSERT_EQ(GlobalSize(data), payloads[n - 1].size()) << "payload kept byte-exact";
            EXPECT_EQ(blockBytes(data, GlobalSize(data)), payloads[n - 1]);
            FreePageContents(back);
        }
    }
}

// The packed length field has 24 bits: a larger section is stored as it is.
TEST_F(PageFileTest, ASectionOf16MiBOrMoreIsStoredUnpacked) {
    PageRecord& big = page(1);
    // 24 bits reach up to 0xFFFFFF, one less than this payload alone, so the section is over the
    // limit whatever its records add.
    addObject(big, obj::kMetafile, 1, metafileBytes(0x1000000, 0)); // would pack to nothing
    std::string file = path("big.dtp");
    ASSERT_EQ(save("", file, {{1, &big}}), FileWriteResult::Saved);
    std::vector<IndexEntry> e = index(file);
    ASSERT_EQ(e.size(), 1u);
    int fd = open(file.c_str(), O_RDONLY);
    BYTE word[4];
    ASSERT_EQ(pread(fd, word, 4, e[0].sectionOffset), 4);
    close(fd);
    // Positive means unpacked. The value is above 0x1000000 because the section holds the object's
    // record and chain overhead as well as the payload.
    EXPECT_GT(bytes::getI32(word), 0x1000000);
    PageRecord back;
    HGLOBAL guides = 0;
    ASSERT_EQ(LoadPageFromFile(file, 1, back, guides), 1);
    ASSERT_NE(ChainFirst(back.objects), nullptr);
    EXPECT_EQ(GlobalSize(obj::dataHandle(ChainFirst(back.objects))), 0x1000000u);
    FreePageContents(back);
}

TEST_F(PageFileTest, APlainTextSaveHoldsExactlyItsTextAndTruncates) {
    std::string p = path("note.txt");
    // The existing file is much longer than the 7 bytes saved over it, so any of its content left
    // behind would show up in the comparison.
    writeAll(p, std::vector<BYTE>(5000, 'x'));
    PageRecord& text = page(1);
    addObject(text, obj::kTextBox, 1, {'H', 'a', 'l', 'l', 'o', '\r', '\n'});
    // With documentFormat off the output is the page text alone, as writeTextBox gathered it: no
    // separator, section, index or tail.
    ASSERT_EQ(save("", p, {{1, &text}}, false, false), FileWriteResult::Saved);
    std::vector<BYTE> file = readAll(p);
    EXPECT_EQ(std::string(file.begin(), file.end()), "Hallo\r\n");
}

TEST_F(PageFileTest, ADamagedPageIsRefusedAloneAndTheOthersLoad) {
    std::string p = fivePages("damaged.dtp");
    std::vector<BYTE> file = readAll(p);
    std::vector<IndexEntry> e = index(p);
    // Break page 2's section chain: an item length running past the section.
    std::size_t at = e[1].sectionOffset + 4 + 6;
    bool packed = bytes::getI32(&file[e[1].sectionOffset]) < 0;
    // In a packed section the chain can't be addressed directly, so a byte of the packed data is
    // changed instead. XOR with 0x7F flips seven bits, so the byte is sure to differ from what was
    // saved.
    file[packed ? e[1].sectionOffset + 4 + 3 : at] ^= 0x7F;
    writeAll(p, file);
    EXPECT_EQ(loadedText(p, 2, -1), "");
    EXPECT_EQ(loadedText(p, 1), "one");
    EXPECT_EQ(loadedText(p, 3), "three");
    PageRecord none;
    HGLOBAL guides = 0;
    // A missing page gives 0 and not the -1 of a damaged one, and it leaves the record without
    // objects.
    EXPECT_EQ(LoadPageFromFile(p, 9, none, guides), 0) << "a page not in the file";
    EXPECT_EQ(ChainCount(none.objects), 0);
}

TEST_F(PageFileTest, DeletingAndRenumberingRewriteTheFile) {
    std::string p = fivePages("pages.dtp");
    // DeletePageFromFile and ForEachPageRecord are given no path and work on the current document,
    // so Doc() has to name the file first. The copy takes one byte more than the length for the
    // closing zero.
    Doc().docFlags = doc::kDocumentFormat;
    std::memcpy(Doc().path.data(), p.c_str(), p.size() + 1);
    ASSERT_TRUE(DeletePageFromFile(2));
    std::vector<IndexEntry> e = index(p);
    ASSERT_EQ(e.size(), 4u);
    // Deleting does not renumber: the file now holds pages 1, 3, 4 and 5, so the second entry is
    // page 3.
    EXPECT_EQ(e[1].page, 3);
    EXPECT_EQ(loadedText(p, 3), "three");
    EXPECT_EQ(e[0].textEnd, e[1].textStart) << "texts stay contiguous";

    // Pages after the deleted one move down by one.
    auto renumber = [](PageRecord& pr, void*) {
        if (pr.number <= 2) return false;
        --pr.number;
        return true;
    };
    ASSERT_TRUE(ForEachPageRecord(renumber, nullptr));
    e = index(p);
    ASSERT_EQ(e.size(), 4u);
    for (LONG i = 0; i < 4; ++i)
        EXPECT_EQ(e[static_cast<std::size_t>(i)].page, i + 1);
    EXPECT_EQ(loadedText(p, 2), "three");
    EXPECT_EQ(loadedText(p, 4), "five");

    auto collide = [](PageRecord& pr, void*) {
        pr.number = 1;
        return true;
    };
    // The bytes are kept to show that a refused renumbering leaves the file exactly as it was.
    std::vector<BYTE> before = readAll(p);
    EXPECT_FALSE(ForEachPageRecord(collide, nullptr)) << "two pages cannot share a number";
    EXPECT_EQ(readAll(p), before);

    // The numbers of the remaining pages don't shift between the deletions, so counting up from 1
    // to 4 meets each page once.
    for (LONG n = 1; n <= 4; ++n)
        ASSERT_TRUE(DeletePageFromFile(n));
    std::vector<BYTE> empty = readAll(p);
    EXPECT_EQ(empty.size(), kTrailerSize) << "block and tail at offset 0";
    // Skipping the info block and the 5-byte magic leads to the distance word; 0 stands for a file
    // without an index.
    EXPECT_EQ(bytes::getU32(&empty[kInfoSize + 5]), 0u);
}

TEST_F(PageFileTest, BackupKeepsTheReplacedFileAndFailuresLeaveItUntouched) {
    std::string p = fivePages("keep.dtp");
    std::vector<BYTE> before = readAll(p);
    PageRecord& changed = richPage(2, "zwei");
    path("keep.BAK");
    ASSERT_EQ(save(p, p, {{2, &changed}}, true), FileWriteResult::Saved);
    // The backup takes the document's name with the extension replaced and must hold the bytes
    // from before the save, not the new ones.
    EXPECT_EQ(readAll(dir_ + "/keep.BAK"), before);
    EXPECT_EQ(loadedText(p, 2), "zwei");

    std::vector<BYTE> now = readAll(p);
    // The folder "missing" does not exist, so the new file can't be created. The old file is only
    // a source here and must come out unchanged.
    EXPECT_EQ(save(p, dir_ + "/missing/keep.dtp", {{2, &changed}}), FileWriteResult::CannotCreate);
    EXPECT_EQ(readAll(p), now);
}

TEST_F(PageFileTest, ASymbolicLinkKeepsPointingAtTheSavedFile) {
    std::string p = fivePages("real.dtp");
    std::string link = path("link.dtp");
    ASSERT_EQ(symlink(p.c_str(), link.c_str()), 0);
    PageRecord& changed = richPage(4, "vier");
    // Old path and target are both the link. A new file simply renamed onto that path would
    // replace the link itself with a regular file.
    ASSERT_EQ(save(link, link, {{4, &changed}}), FileWriteResult::Saved);
    struct stat st {};
    // lstat looks at the link and not at the file behind it; stat would follow it, and S_ISLNK
    // could not be true.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(loadedText(p, 4), "vier");
}

TEST_F(PageFileTest, TheInspectorDescribesEveryRecordOnceAndNamesDamage) {
    // The text is four single-byte characters, so it ends at 4 and the section starts at 6, after
    // the separator pair. In the JSON the last two characters must appear as UTF-8, two bytes
    // each.
    PageRecord& p1 = richPage(1, "Gr\xFC\xDF");
    // Little-endian test values: the corner is two 16-bit numbers, 100 and 50; the link is -1 as a
    // signed 32-bit number; the guide is 0x7FFFFFFF and 0x2710, that is 2147483647 and 10000.
    BYTE corner[4] = {100, 0, 50, 0};
    BYTE r[obj::kSize]{};
    obj::setId(r, 99);
    obj::setType(r, obj::kRoundRect);
    obj::setBounds(r, RECT{-5, 10, 20, 30});
    obj::setDataHandle(r, exactBlock(corner, 4));
    ASSERT_TRUE(ChainAppend(p1.objects, r, obj::kSize));
    BYTE link[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ChainAppend(p1.masterLinks, link, 4);
    BYTE guide[8] = {0xFF, 0xFF, 0xFF, 0x7F, 0x10, 0x27, 0, 0};
    // The guides belong to the document, and save() passes them with the request, so the same
    // guide is expected under both pages in the JSON.
    ChainAppend(guides_, guide, 8);
    PageRecord& p2 = page(2);
    std::string p = path("inspect.dtp");
    ASSERT_EQ(save("", p, {{1, &p1}, {2, &p2}}), FileWriteResult::Saved);
    FileInspection sound;
    ASSERT_TRUE(InspectDocumentFile(p, sound));
    // The polygon of the rich page carries noise, not a point chain: that alone is named.
    ASSERT_EQ(sound.problems.size(), 1u);
    EXPECT_NE(sound.problems[0].find("page 1, item 14: its point chain is damaged"),
              std::string::npos)
        << sound.problems[0];
    const std::string& j = sound.json;
    const char* expected[] = {
        "\"nextObjectId\":77",
        "\"index\":[{\"number\":1,\"textStart\":0,\"textEnd\":4,\"section\":6}",
        "\"text\":\"Gr\xC3\xBC\xC3\x9F\"",
        "\"masterLinks\":[-1],\"guides\":[[2147483647,10000]]",
        "\"id\":99,\"groupId\":0,\"type\":411,\"bounds\":[-5,10,20,30]",
        "\"corner\":[100,50]",
        "\"points\":[]", // the polygon's payload is no point chain: named below
        "{\"number\":2,\"masterLinks\":[],\"guides\":[[2147483647,10000]],\"objects\":[]}",
    };
    for (const char* e : expected)
        EXPECT_NE(j.find(e), std::string::npos) << e << "\n" << j;
    for (LONG id : {10, 11, 12, 99}) {
        // The opening quote keeps "groupId" and "nextObjectId" from matching, and the closing
        // comma keeps a short id from matching the start of a longer one.
        std::string key = "\"id\":" + std::to_string(id) + ",";
        std::size_t first = j.find(key);
        ASSERT_NE(first, std::string::npos) << id;
        EXPECT_EQ(j.find(key, first + 1), std::string::npos) << "record " << id << " once";
    }

    // Damage: a section length past the index, and a cut-off file.
    std::vector<BYTE> bytesOut = readAll(p);
    std::vector<IndexEntry> e = index(p);
    struct Case {
        const char* what;
        std::vector<BYTE> file;
        const char* problem;
    };
    std::vector<BYTE> longSection = bytesOut;
    bytes::putI32(&longSection[e[1].sectionOffset], 0x100000);
    // 40 bytes are cut from the end and the 13-byte tail is put back. The file still ends in a
    // valid tail but is 27 bytes shorter than the size stored there.
    std::vector<BYTE> cut(bytesOut.begin(), bytesOut.end() - 40);
    cut.insert(cut.end(), bytesOut.end() - 13, bytesOut.end());
    const Case cases[] = {
        {"section too long", longSection, "page 2: its section length 1048576 does not fit"},
        {"cut short", cut, "cut short"},
        {"no tail", std::vector<BYTE>(300, 'a'), "does not end in the tail"},
    };
    for (const Case& c : cases) {
        FileInspection damaged = InspectDocumentBytes(c.file);
        bool named = false;
        for (const std::string& problem : damaged.problems)
            named = named || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(named) << c.what;
        // Even for input with no readable tail the result must still begin and end as a JSON
        // object.
        EXPECT_EQ(damaged.json.front(), '{');
        EXPECT_EQ(damaged.json.back(), '}');
    }
    // What could be read is still described.
    EXPECT_NE(InspectDocumentBytes(longSection).json.find("\"id\":99"), std::string::npos);
}

// The write is cut off (the process killed) at each of its steps in turn: afterwards the path
// holds either the old document or the new one, byte for byte, and no half-written file.
void removeUnfinishedFiles(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        // Only names containing ".quill-" are removed, so the document, its backup and the
        // reference files stay in the folder.
        if (name.find(".quill-") != std::string::npos) unlink((folder + "/" + name).c_str());
    }
    closedir(d);
}

// The parent sets the step before each fork and the child inherits it. The child counts in its own
// copy of stepsSeen, so the parent's count is not touched.
int killAtStep = 0;
int stepsSeen = 0;
int killAtObservedStep(const char*) {
    // SIGKILL can't be caught, so no handler or destructor gets to tidy up. The return value 0
    // lets the write go on to its next step.
    if (++stepsSeen == killAtStep) raise(SIGKILL);
    return 0;
}

TEST_F(PageFileTest, AWriteKilledAtAnyStepLeavesTheOldOrTheNewDocument) {
    std::string p = fivePages("crash.dtp");
    const std::vector<BYTE> oldBytes = readAll(p);
    PageRecord& changed = richPage(3, "neu geschriebene dritte Seite");
    path("crash.BAK");
    path("reference.BAK");
    std::string reference = path("reference.dtp");
    writeAll(reference, oldBytes);
    // The same change saved without interruption gives the exact bytes a completed write must
    // produce.
    ASSERT_EQ(save(reference, reference, {{3, &changed}}, true), FileWriteResult::Saved);
    const std::vector<BYTE> newBytes = readAll(reference);
    ASSERT_NE(oldBytes, newBytes);

    bool finished = false;
    int kills = 0;
    // With N observed steps, rounds 1 to N end in a kill and round N + 1 runs through and ends the
    // loop. The limit of 100 keeps the loop finite if no child ever finishes.
    for (killAtStep = 1; !finished && killAtStep < 100; ++killAtStep) {
        // An earlier round may already have put the new document in place, so each round starts
        // again from the old bytes.
        writeAll(p, oldBytes);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            stepsSeen = 0;
            SetFileWriteObserver(killAtObservedStep);
            // _exit leaves without running destructors or the test framework's teardown, which
            // would otherwise act on the parent's temporary folder from within the child.
            _exit(save(p, p, {{3, &changed}}, true) == FileWriteResult::Saved ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            finished = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            ++kills;
        }
        std::vector<BYTE> now = readAll(p);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "killed at step " << killAtStep;
        // A write that was not interrupted has to leave the new document; the old one is
        // acceptable only after a kill.
        if (finished) {
            EXPECT_EQ(now, newBytes);
        }
        EXPECT_EQ(loadedText(p, 5), "five") << "killed at step " << killAtStep;
        // A killed write leaves its unfinished file beside the document, never in its place.
        removeUnfinishedFiles(dir_);
    }
    EXPECT_TRUE(finished);
    // If the observer were never called, the first child would finish at once and the checks above
    // would still pass. This lower bound catches that.
    EXPECT_GE(kills, 5) << "every step of the write was cut off once";
}

} // namespace
