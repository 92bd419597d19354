// Damaged contents inside sound sections: payloads that break their type's rules are left out
// with their object and named, master links and guides with items of the wrong size are left
// out, cut sections are refused, and an empty section (L = 0) is an empty page.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "document/document.h"
#include "document/file_format_inspect.h"
#include "document/page_file.h"
#include "document/payload_rules.h"
#include "file_fixture.h"
#include "platform/kernel/paths.h"

namespace {

using namespace fileformat;
using Bytes = std::vector<BYTE>;

// A chain written out by hand: header (reserved word, used bytes), the items, terminator.
Bytes chainOf(const std::vector<Bytes>& items) {
    Bytes body;
    for (const Bytes& item : items) {
        const auto n = static_cast<DWORD>(item.size());
        body.insert(body.end(), {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)});
        body.insert(body.end(), item.begin(), item.end());
    }
    const auto used = static_cast<DWORD>(body.size());
    Bytes out{0, 0, BYTE(used), BYTE(used >> 8), BYTE(used >> 16), BYTE(used >> 24)};
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

Bytes point(BYTE x, BYTE y) {
    return {x, 0, 0, 0, y, 0, 0, 0};
}

// A 2 x 1 picture of 8 bits per pixel with 2 colours: header, 8 bytes of colours, one row of 4.
Bytes dib8() {
    Bytes v(40 + 8 + 4);
    v[0] = 40;
    v[4] = 2;
    v[8] = 1;
    v[12] = 1;
    v[14] = 8;
    v[32] = 2; // colours used
    return v;
}

TEST(PayloadRules, EachTypeTakesOnlyWhatItsHandlerCanRead) {
    struct Case {
        const char* name;
        std::int16_t type;
        Bytes payload;
        bool sound;
    };
    const Bytes twoPoints = chainOf({point(1, 2), point(3, 4)});
    // 3 rows of 4 bytes need 40 + 8 + 12 bytes; the block has 52.
    Bytes shortPicture = dib8();
    shortPicture[8] = 3;
    const std::vector<Case> cases{
        {"line of two points", obj::kLine, twoPoints, true},
        {"line of one point", obj::kLine, chainOf({point(1, 2)}), false},
        {"line whose points are 3 bytes", obj::kLine, chainOf({{1, 2, 3}, {4, 5, 6}}), false},
        {"line carrying a picture", obj::kLine, dib8(), false},
        {"line chain cut before its terminator", obj::kLine,
         Bytes(twoPoints.begin(), twoPoints.end() - 2), false},
        {"polygon of one point", obj::kPolygon, chainOf({point(9, 9)}), true},
        {"polygon without points", obj::kPolygon, chainOf({}), false},
        {"polyline with a 12-byte item", obj::kPolyline, chainOf({point(1, 1), Bytes(12, 0)}),
         false},
        {"rounded rectangle corner of 4 bytes", obj::kRoundRect, {10, 0, 20, 0}, true},
        {"rounded rectangle corner of 3 bytes", obj::kFilledRoundRect, {10, 0, 20}, false},
        {"pie angles of 2 bytes", obj::kPie, {1, 0}, false},
        {"pie angles of 4 bytes", obj::kFilledPie, {0, 0, 0x10, 0x0E}, true},
        {"bitmap of 2 x 1 pixels", obj::kBitmap, dib8(), true},
        {"bitmap whose rows run past the block", obj::kBitmap, shortPicture, false},
        {"bitmap carrying a point chain", obj::kBitmap, twoPoints, false},
        {"page text with its zero", obj::kPageText, {'S', '.', ' ', '1', 0}, true},
        {"page text without a zero", obj::kPageText, {'S', '.', ' ', '1'}, false},
        {"rectangle with any block", obj::kRectangle, {1, 2, 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayloadFault(c.type, c.payload.data(), c.payload.size()) == nullptr, c.sound)
            << c.name;
}

class DamagedContentsTest : public TempFolder {
protected:
    static Bytes tag(WORD t) { return {BYTE(t), 0}; }
    static Bytes record(std::int16_t type, LONG id) {
        Bytes r(obj::kSize, 0);
        obj::setId(r.data(), id);
        obj::setType(r.data(), type);
        obj::setBounds(r.data(), RECT{100, 100, 900, 500});
        return r;
    }
    static HGLOBAL block(const Bytes& b) {
        return BlockFromBytes(b.data(), static_cast<DWORD>(b.size()));
    }
    static std::vector<LONG> ids(const PageRecord& p) {
        std::vector<LONG> out;
        for (BYTE* r = ChainFirst(p.objects); r != nullptr; r = ChainNext(r))
            out.push_back(obj::id(r));
        return out;
    }
};

TEST_F(DamagedContentsTest, AnObjectWithAnUnreadablePayloadIsLeftOutAndNamed) {
    const Bytes badChain = chainOf({{1, 2, 3}, {4, 5, 6}});
    const Bytes section = chainOf({
        tag(kTagRecord), record(obj::kRectangle, 1),
        tag(kTagRecord), record(obj::kLine, 2), tag(kTagPayload), badChain,
        tag(kTagRecord), record(obj::kBitmap, 3), tag(kTagPayload), dib8(),
        tag(kTagSecondPicture), chainOf({point(1, 1)}),
        tag(kTagRecord), record(obj::kLine, 4), tag(kTagPayload),
        chainOf({point(1, 2), point(7, 8)}),
    });
    HGLOBAL chain = block(section);
    PageRecord page;
    HGLOBAL guides = 0;
    PageReadReport report;
    ASSERT_TRUE(RebuildPage(page, 0, chain, guides, &report));
    EXPECT_EQ(ids(page), (std::vector<LONG>{1, 4}));
    EXPECT_EQ(report.droppedObjects, (std::vector<LONG>{2, 3}));
    EXPECT_FALSE(report.complete());
    // The line that was kept has its own two points.
    const BYTE* kept = ChainLast(page.objects);
    HGLOBAL points = obj::dataHandle(kept);
    ASSERT_NE(points, 0);
    EXPECT_EQ(bytes::getI32(ChainLast(points)), 7);
    FreePageContents(page);
    FreeBlock(chain);
}

TEST_F(DamagedContentsTest, LinksAndGuidesOfTheWrongItemSizeAreLeftOut) {
    const Bytes section = chainOf({
        tag(kTagMasterLinks), chainOf({Bytes(8, 0xFF)}),
        tag(kTagGuides), chainOf({Bytes(4, 1)}),
        tag(kTagRecord), record(obj::kEllipse, 5),
    });
    HGLOBAL chain = block(section);
    HGLOBAL before = block(chainOf({point(3, 3)}));
    HGLOBAL guides = before;
    PageRecord page;
    PageReadReport report;
    ASSERT_TRUE(RebuildPage(page, 0, chain, guides, &report));
    EXPECT_EQ(guides, before) << "the document keeps its own guides";
    EXPECT_EQ(page.masterLinks, 0);
    EXPECT_TRUE(report.droppedLinks);
    EXPECT_TRUE(report.droppedGuides);
    EXPECT_EQ(ids(page), (std::vector<LONG>{5}));
    FreePageContents(page);
    FreeBlock(chain);
    FreeBlock(guides);
}

// A one-page document written by hand: the page's text, the separator, L and the section bytes,
// then index, block and tail.
std::string writeOnePage(const std::string& file, LONG l, const Bytes& sectionBytes) {
    Bytes body{0x1A, 0x00};
    body.insert(body.end(), {BYTE(l), BYTE(l >> 8), BYTE(l >> 16), BYTE(l >> 24)});
    body.insert(body.end(), sectionBytes.begin(), sectionBytes.end());
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    HGLOBAL index = 0;
    BYTE entry[kEntrySize];
    WriteEntry(IndexEntry{1, 0, 0, 2}, entry);
    ChainAppend(index, entry, kEntrySize);
    EXPECT_TRUE(WriteTrailer(fd, index, true, DocumentRecord{}));
    FreeBlock(index);
    close(fd);
    return file;
}

TEST_F(DamagedContentsTest, AnEmptySectionIsAnEmptyPageAndACutOneIsRefused) {
    PageRecord page;
    HGLOBAL guides = 0;
    std::string empty = writeOnePage(path("empty.dtp"), 0, {});
    EXPECT_EQ(LoadPageFromFile(empty, 1, page, guides), 1) << "L = 0 is a chain without items";
    EXPECT_EQ(ChainCount(page.objects), 0);

    // Sections of 1 to 9 bytes cannot hold a chain, however many zero bytes follow in memory.
    for (LONG cut = 1; cut <= 9; ++cut) {
        std::string file = writeOnePage(path(("cut" + std::to_string(cut)).c_str()), cut,
                                        Bytes(static_cast<std::size_t>(cut), 0));
        EXPECT_EQ(LoadPageFromFile(file, 1, page, guides), -1) << cut << " bytes";
    }
    // A chain whose used count says more than the section holds.
    Bytes section = chainOf({tag(kTagRecord), record(obj::kRectangle, 1)});
    section.resize(section.size() - 3);
    std::string longer = writeOnePage(path("used.dtp"),
                                      static_cast<LONG>(section.size()), section);
    EXPECT_EQ(LoadPageFromFile(longer, 1, page, guides), -1);
    FreePageContents(page);
}

TEST_F(DamagedContentsTest, LoadingAPageRaisesTheNextObjectIdAboveItsObjects) {
    const Bytes section = chainOf({tag(kTagRecord), record(obj::kRectangle, 41),
                                   tag(kTagRecord), record(obj::kEllipse, 7)});
    std::string file =
        writeOnePage(path("ids.dtp"), static_cast<LONG>(section.size()), section);
    Doc() = DocumentRecord{};
    Doc().docFlags = doc::kDocumentFormat;
    std::memcpy(Doc().path.data(), file.c_str(), file.size() + 1);
    Doc().nextObjectId = 3; // as a damaged block might store it
    PageRecord page;
    ASSERT_TRUE(LoadPage(1, page));
    EXPECT_EQ(Doc().nextObjectId, 41);
    FreePageContents(page);
    Doc() = DocumentRecord{};
}

} // namespace

namespace {

class UnusualFilesTest : public TempFolder {};

// A FIFO (or any file that is not a regular file) named like a document is answered at once as
// a file that cannot be read; nothing waits for a writer that never comes.
TEST_F(UnusualFilesTest, AFifoIsNeverOpenedForReading) {
    const std::string fifo = path("rohr.dtp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    errno = 0;
    EXPECT_EQ(kernel::openRegularFile(fifo.c_str()), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(kernel::openRegularFile(dir_.c_str()), -1) << "a folder";
    BYTE block[kInfoSize];
    EXPECT_FALSE(ReadInfoBlock(fifo.c_str(), block));
    std::vector<IndexEntry> entries;
    EXPECT_FALSE(ReadPageIndex(fifo, entries));
    PageRecord page;
    HGLOBAL guides = 0;
    EXPECT_EQ(LoadPageFromFile(fifo, 1, page, guides), 0);
    FileInspection inspection;
    EXPECT_FALSE(InspectDocumentFile(fifo, inspection));
    // A regular file still opens, and its descriptor blocks as usual.
    const std::string plain = path("eben.dtp");
    writeAll(plain, {1, 2, 3});
    int fd = kernel::openRegularFile(plain.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
}

// A save killed in mid-write leaves its temporary file ".NAME.quill-XXXXXX" (and the backup
// link's ".bak") beside the document; the next save of the same document removes them, and
// leaves the files of other documents and other names alone.
TEST_F(UnusualFilesTest, TheNextSaveRemovesTheTemporariesOfAKilledOne) {
    const std::string target = path("Brief.dtp");
    const std::string stale = path(".Brief.dtp.quill-Ab12Cd");
    const std::string staleBackup = path(".Brief.dtp.quill-Zz9Yy8.bak");
    const std::string otherDocument = path(".Anderes.dtp.quill-Ab12Cd");
    const std::string otherName = path(".Brief.dtp.quill-zu-lang");
    for (const std::string& f : {stale, staleBackup, otherDocument, otherName})
        writeAll(f, Bytes(100, 7));
    PageRecord page;
    page.number = 1;
    FileWriteRequest request;
    request.targetPath = target;
    PagePlan plan;
    plan.number = 1;
    plan.page = page;
    request.pages.push_back(plan);
    DocumentRecord info;
    info.docFlags = doc::kDocumentFormat;
    ASSERT_EQ(WriteDocumentFile(request, info), FileWriteResult::Saved);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_NE(access(staleBackup.c_str(), F_OK), 0);
    EXPECT_EQ(access(otherDocument.c_str(), F_OK), 0);
    EXPECT_EQ(access(otherName.c_str(), F_OK), 0);
    std::vector<IndexEntry> entries;
    ASSERT_TRUE(ReadPageIndex(target, entries));
    EXPECT_EQ(entries.size(), 1u);
}

} // namespace
