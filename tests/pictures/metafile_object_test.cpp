// Metafile objects on a page: creation with the aspect ratio of the metafile's window, painting
// scaled into the bounds with the grey frame, the stored form, and the clipboard-file and CGM
// readers that make their metafiles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"
#include "document/dispatch.h"
#include "document/document.h"
#include "document/file_format.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "pictures/metafile_object.h"
#include "pictures/metafile_reader.h"
#include "platform/gdi/metafile.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "view/clipboard.h"

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

namespace fn = metafile::fn;
constexpr COLORREF kGrey = RGB(128, 128, 128);

// GlobalSize reports the size of the memory block, which can be larger than the size asked for.
// The tests that compare a stored or pasted copy therefore first cut it to the length of the
// original.
std::vector<BYTE> bytesOf(HMETAFILE mf) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    std::vector<BYTE> out(p, p + GlobalSize(mf));
    GlobalUnlock(mf);
    return out;
}

// A red square with a black frame from 10 to 90 in a window of 100 x `height` units.
HMETAFILE square(std::int16_t width = 100, std::int16_t height = 100) {
    // The records hold their parameters in the reverse order of the GDI calls: the window extent
    // is height then width, and the rectangle is bottom, right, top, left.
    metafile::Writer w;
    w.record(fn::kSetMapMode, {MM_ANISOTROPIC});
    w.record(fn::kSetWindowOrg, {0, 0});
    w.record(fn::kSetWindowExt, {height, width});
    // createObject gives the index that the later SelectObject records refer to. The brush
    // parameters are the style, the low and high words of the colour, and the hatch; 0x00FF with 0
    // is RGB(255, 0, 0).
    const int brush = w.createObject(fn::kCreateBrushIndirect, {BS_SOLID, 0x00FF, 0, 0});
    // Width 0 makes a pen that stays one pixel wide however the metafile is scaled, so the paint
    // test can expect a frame of exactly one pixel.
    const int pen = w.createObject(fn::kCreatePenIndirect, {PS_SOLID, 0, 0, 0, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(brush)});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(pen)});
    w.record(fn::kRectangle, {90, 90, 10, 10});
    return w.finish();
}

// Gives each test an empty page in a fresh document record, with the metafile handler registered.
// Doc() is global state, so the earlier record is kept in `saved` and put back afterwards.
class MetafileObjects : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        saved = Doc();
        Doc() = DocumentRecord{};
        Doc().zoomX = Doc().zoomY = 300; // 100 %: 1000 units are 30 view pixels
        Doc().currentPage.number = 1;
        RegisterMetafileObjects();
    }
    // The page is freed while Doc() still holds it and the metafile handler is still registered.
    // Restoring the saved record first would lose the handles of the test's own objects.
    void TearDown() override {
        FreePageContents(Doc().currentPage);
        UnregisterObjectHandler(obj::kMetafile);
        Doc() = saved;
        harness::LayerTest::TearDown();
    }
    // Puts the metafile on the current page and returns its record, found as the last one in the
    // chain. The pointer holds until the chain grows; after another object is added the record
    // must be looked up again. The callers do not delete `mf` once it is placed.
    BYTE* place(HMETAFILE mf, POINT at = {0, 0}) {
        EXPECT_NE(PlaceMetafile(mf, at), 0);
        return ChainLast(Doc().currentPage.objects);
    }
    DocumentRecord saved;
};

TEST_F(MetafileObjects, ANewObjectTakesTheAspectRatioOfTheMetafilesWindow) {
    // The width is 5000 units in each case and the height follows from the window: 5000 * 1000 /
    // 2000 = 2500, and 5000 * 3000 / 1000 = 15000. A negative extent counts by its magnitude, so
    // -2000 x 1000 also gives 2500.
    struct Case {
        std::int16_t width, height;
        LONG expectedHeight;
    } cases[] = {{2000, 1000, 2500}, {100, 100, 5000}, {1000, 3000, 15000}, {-2000, 1000, 2500}};
    for (const Case& c : cases) {
        BYTE* r = place(square(c.width, c.height), POINT{100, 200});
        const RECT b = obj::bounds(r);
        EXPECT_EQ(b.left, 100);
        EXPECT_EQ(b.top, 200);
        EXPECT_EQ(b.right, 5100) << c.width << " x " << c.height;
        EXPECT_EQ(b.bottom, 200 + c.expectedHeight) << c.width << " x " << c.height;
        EXPECT_EQ(obj::type(r), obj::kMetafile);
        EXPECT_TRUE(obj::flagsA(r) & 0x40);
        EXPECT_FALSE(obj::flagsB(r) & 0x10);
        EXPECT_EQ(DispatchObjectMessage(r, objmsg::HitTest, 0, nullptr), 1);
    }
    // A metafile that sets no window keeps the square.
    metafile::Writer w;
    w.record(fn::kLineTo, {5, 5});
    BYTE* r = place(w.finish());
    EXPECT_EQ(obj::bounds(r).bottom - obj::bounds(r).top, 5000);
}

TEST_F(MetafileObjects, PaintScalesTheMetafileIntoTheBoundsInsideAGreyFrame) {
    // A window of 100 x 100 units shown in 30 x 30 pixels makes every 10 units 3 pixels, which
    // gives whole pixel positions for the edges checked below.
    BYTE* r = place(square());
    // 1000..2000 units are view pixels 30..60.
    const LONG v[4] = {1000, 1000, 2000, 2000};
    DispatchObjectMessage(r, objmsg::SetBounds, 0, const_cast<LONG*>(v));
    Canvas c(64, 64);
    // Painting goes to the page's current device context, so the canvas is installed for the test
    // and the previous context is put back at the end.
    HDC previous = SetPageDC(c.dc);
    DispatchObjectMessage(r, objmsg::Paint, 1, nullptr);
    // 10..90 of 100 is 3..27 of 30: the black frame at 33 and 56, red inside.
    EXPECT_EQ(c.map(28, 44, 34, 1, {{kRed, 'r'}, {kGrey, 'g'}}),
              gditest::lines({".g...#rrrrrrrrrrrrrrrrrrrrrr#...g."}));
    // Column 45 crosses the top edge the same way as the row above crosses the left one: the grey
    // frame at 29 is one pixel outside the bounds, which start at 30, then comes white, then the
    // black line at 30 + 3 = 33.
    EXPECT_EQ(c.at(45, 33), kBlack);
    EXPECT_EQ(c.at(45, 32), kWhite);
    EXPECT_EQ(c.at(45, 29), kGrey);
    // The context's mapping is as it was before.
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    // A locked object has no frame.
    PatBlt(c.dc, 0, 0, 64, 64, WHITENESS);
    // The canvas has just been whitened, so grey left from the first painting cannot hide a
    // missing change. Pixel (29, 45) lies on the left side of the frame, and (45, 45) shows that
    // the metafile itself is still painted.
    obj::setFlagsA(r, obj::flagsA(r) | obj::kLocked);
    DispatchObjectMessage(r, objmsg::Paint, 1, nullptr);
    EXPECT_EQ(c.at(29, 45), kWhite);
    EXPECT_EQ(c.at(45, 45), kRed);
    SetPageDC(previous);
    LONG bounds[4] = {};
    DispatchObjectMessage(r, objmsg::GetBounds, 0, bounds);
    EXPECT_EQ(bounds[2], 2000);
}

// Takes a page through SerialisePage and RebuildPage twice, first intact and then with a broken
// metafile. One bad metafile makes the rebuilding of the whole page fail, unlike pasting, where
// the object arrives without its metafile.
TEST_F(MetafileObjects, TheMetafileIsStoredAsABlockAndADamagedOneRefusesThePage) {
    BYTE* r = place(square());
    const std::vector<BYTE> original = bytesOf(obj::dataHandle(r));
    HGLOBAL text = 0, section = 0, guides = 0;
    ASSERT_TRUE(SerialisePage(Doc().currentPage, 0, text, section));
    PageRecord copy;
    copy.number = 1;
    ASSERT_TRUE(RebuildPage(copy, text, section, guides));
    ASSERT_EQ(ChainCount(copy.objects), 1);
    const BYTE* back = ChainFirst(copy.objects);
    EXPECT_EQ(obj::type(back), obj::kMetafile);
    std::vector<BYTE> stored = bytesOf(obj::dataHandle(back));
    stored.resize(original.size());
    EXPECT_EQ(stored, original);
    // The copy and both blocks are released here because `text` and `section` are filled again by
    // the second SerialisePage, which would otherwise overwrite the handles.
    FreePageContents(copy);
    FreeBlock(section);
    FreeBlock(text);
    // The same page with the end record's size broken.
    BYTE* m = static_cast<BYTE*>(GlobalLock(obj::dataHandle(r)));
    // The end record takes the last six bytes: a four-byte size counted in words, normally 3, and
    // a two-byte function number. Size 0 is below the three words that each record needs, so a
    // walk over the records could not get past it.
    bytes::putU32(m + original.size() - 6, 0);
    GlobalUnlock(obj::dataHandle(r));
    // Storing still succeeds with the broken metafile; the damage is found when the page is
    // rebuilt.
    ASSERT_TRUE(SerialisePage(Doc().currentPage, 0, text, section));
    PageRecord damaged;
    damaged.number = 1;
    EXPECT_FALSE(RebuildPage(damaged, text, section, guides));
    FreePageContents(damaged);
    FreeBlock(section);
    FreeBlock(text);
}

TEST_F(MetafileObjects, CopyAndPasteCarryTheMetafileAndADamagedOneIsNotTaken) {
    BYTE* r = place(square());
    const std::vector<BYTE> original = bytesOf(obj::dataHandle(r));
    // The mark selects what CopyRecordsToBlock puts into the block. It is cleared again after the
    // copy so that the original is no longer selected when the paste follows.
    obj::setFlagsA(r, obj::flagsA(r) | obj::kMarked);
    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    obj::setFlagsA(r, obj::flagsA(r) & ~obj::kMarked);
    ASSERT_TRUE(PasteBlock(block, 0, 0));
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 2);
    const BYTE* pasted = ChainLast(Doc().currentPage.objects);
    EXPECT_EQ(obj::type(pasted), obj::kMetafile);
    // The pasted object must have a metafile handle of its own. With a shared handle, freeing the
    // page would release the same memory twice.
    EXPECT_NE(obj::dataHandle(pasted), obj::dataHandle(ChainFirst(Doc().currentPage.objects)));
    std::vector<BYTE> copied = bytesOf(obj::dataHandle(pasted));
    copied.resize(original.size());
    EXPECT_EQ(copied, original);
    FreeBlock(block);
    // The end record's size broken in the copy: the pasted object has no metafile. (The chain
    // grew, so the first record is looked up again.)
    r = ChainFirst(Doc().currentPage.objects);
    // All marks are cleared, including any on the pasted object, so that the next block holds just
    // the damaged record.
    for (BYTE* o = r; o; o = ChainNext(o))
        obj::setFlagsA(o, obj::flagsA(o) & ~obj::kMarked);
    BYTE* m = static_cast<BYTE*>(GlobalLock(obj::dataHandle(r)));
    bytes::putU32(m + original.size() - 6, 0);
    GlobalUnlock(obj::dataHandle(r));
    obj::setFlagsA(r, obj::flagsA(r) | obj::kMarked);
    block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(PasteBlock(block, 0, 0));
    // The paste itself reports success and adds a record, but the data handle of that record is 0.
    EXPECT_EQ(obj::dataHandle(ChainLast(Doc().currentPage.objects)), 0);
    FreeBlock(block);
}

// --- Clipboard files ---

// A clipboard file with the given (format, data) entries in its directory.
std::vector<BYTE> clipboardFile(const std::vector<std::pair<WORD, std::vector<BYTE>>>& entries) {
    // Four bytes of file header are followed by one 89-byte directory entry per format: two bytes
    // of format, four of length, four of offset and 79 for a name, left zero here. With two
    // entries the data starts at 4 + 2 * 89 = 182.
    std::vector<BYTE> file(4 + 89 * entries.size(), 0);
    bytes::putU16(&file[0], 50000);
    bytes::putU16(&file[2], static_cast<WORD>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The entry's address is taken anew on each pass because appending data can move the
        // vector's buffer.
        BYTE* e = &file[4 + 89 * i];
        bytes::putU16(e, entries[i].first);
        bytes::putU32(e + 2, static_cast<DWORD>(entries[i].second.size()));
        // The data is appended right after this, so the present file size is its offset. For a
        // three-byte text in front, the entries of a two-format file point to 182 and 185.
        bytes::putU32(e + 6, static_cast<DWORD>(file.size()));
        file.insert(file.end(), entries[i].second.begin(), entries[i].second.end());
        e = &file[4 + 89 * i];
    }
    return file;
}

std::vector<BYTE> metafilePicture(const std::vector<BYTE>& bits) {
    // A metafile picture starts with four 16-bit fields: mapping mode, two extents and a handle.
    // Only the mapping mode is set; the metafile's bytes follow at offset 8.
    std::vector<BYTE> data(8, 0);
    bytes::putU16(&data[0], MM_ANISOTROPIC);
    data.insert(data.end(), bits.begin(), bits.end());
    return data;
}

TEST_F(MetafileObjects, AClipboardFileGivesItsMetafilePicture) {
    HMETAFILE mf = square();
    const std::vector<BYTE> bits = bytesOf(mf);
    DeleteMetaFile(mf);
    const std::vector<BYTE> text = {'H', 'i', 0};
    // The metafile picture after a text entry.
    HMETAFILE read = ReadClipboardFile(clipboardFile({{1, text}, {3, metafilePicture(bits)}}));
    ASSERT_NE(read, 0);
    EXPECT_EQ(bytesOf(read), bits);
    DeleteMetaFile(read);
    // Format 1 is text, 3 a metafile picture and 8 a DIB. Twenty bytes leave 12 after the picture
    // header, fewer than the 18 of a metafile header. The last case is a bare metafile, which does
    // not begin with 50000.
    struct Case {
        const char* what;
        std::vector<BYTE> file;
    } refused[] = {
        {"no metafile picture", clipboardFile({{1, text}, {8, bits}})},
        {"shorter than a metafile picture", clipboardFile({{3, std::vector<BYTE>(20, 0)}})},
        {"not a clipboard file", bits},
    };
    for (const Case& c : refused)
        EXPECT_EQ(ReadClipboardFile(c.file), 0) << c.what;
    // Its entry reaches past the end of the file.
    std::vector<BYTE> cut = clipboardFile({{3, metafilePicture(bits)}});
    // The directory still gives the full length, so the entry now claims four bytes more than the
    // file has.
    cut.resize(cut.size() - 4);
    EXPECT_EQ(ReadClipboardFile(cut), 0);
    // A length below the picture header.
    std::vector<BYTE> tiny = clipboardFile({{3, metafilePicture(bits)}});
    // Offset 6 is the length field of the first entry, after the file header (4) and the format
    // (2). The value 4 is smaller than the 8-byte picture header, so taking the header off would
    // leave a negative size.
    bytes::putU32(&tiny[6], 4);
    EXPECT_EQ(ReadClipboardFile(tiny), 0);
}

// --- CGM ---

std::vector<BYTE> textOf(const std::string& s) {
    return std::vector<BYTE>(s.begin(), s.end());
}

// One binary element: class, id and 16-bit parameters, in the long form when they need it.
void element(std::vector<BYTE>& out, int cls, int id, const std::vector<int>& params) {
    const std::size_t length = params.size() * 2;
    // Binary CGM stores words with the high byte first, unlike the metafile records the result is
    // checked in.
    auto put16 = [&](unsigned v) {
        out.push_back(static_cast<BYTE>(v >> 8));
        out.push_back(static_cast<BYTE>(v));
    };
    // The head word holds the class in the top four bits, the id in the next seven and the byte
    // length in the low five. A rectangle, class 4 and id 11 with four parameters, gives 0x4000 |
    // 0x0160 | 8 = 0x4168.
    const unsigned head = static_cast<unsigned>(cls << 12 | id << 5);
    // A length of 31 in the head marks the long form, so the short form ends at 30 bytes, which is
    // 15 parameters.
    if (length < 31) {
        put16(head | static_cast<unsigned>(length));
        for (int p : params)
            put16(static_cast<unsigned>(p) & 0xFFFF);
        return;
    }
    put16(head | 31);
    // Partitions of at most 1000 parameters.
    for (std::size_t i = 0; i < params.size(); i += 1000) {
        const std::size_t n = std::min<std::size_t>(1000, params.size() - i);
        // Each partition begins with its byte count, and the top bit says that another one
        // follows. 6000 parameters become six partitions of 2000 bytes: five headed 0x87D0 and the
        // last 0x07D0.
        put16(static_cast<unsigned>(n * 2) | (i + n < params.size() ? 0x8000u : 0u));
        for (std::size_t k = 0; k < n; ++k)
            put16(static_cast<unsigned>(params[i + k]) & 0xFFFF);
    }
}

// The metafile a CGM becomes, played into a 30 x 30 pixel object at the view's origin.
struct PlayedCgm {
    HMETAFILE mf = 0;
    bool ended = false;
    CgmExtent extent;
};
// The metafile is finished even when PlayCgm reports failure, so a test can look at what was
// recorded up to that point. The caller has to place or delete `mf`.
PlayedCgm interpret(const std::vector<BYTE>& file) {
    metafile::Writer w;
    PlayedCgm p;
    p.ended = PlayCgm(file, w, &p.extent);
    p.mf = w.finish();
    return p;
}

// The semicolon inside the quoted name must not end the element, or the rest of the name would be
// read as the next one.
TEST_F(MetafileObjects, AClearTextCgmLineRunsFromLowerLeftToUpperRight) {
    // Lower-case start, the prefix "LIN" for LINE, quoted names and a real number's dot.
    PlayedCgm p = interpret(textOf("begmf 'probe; mit Semikolon';\nMFVERSION 1;\n"
                                   "VDCEXT 0 0 1000 1000;\nlinewidth 0.0;\nLIN 0 0 1000 1000;\n"
                                   "ENDMF;"));
    ASSERT_NE(p.mf, 0);
    EXPECT_TRUE(p.ended);
    EXPECT_TRUE(p.extent.given);
    EXPECT_EQ(p.extent.x2, 1000);
    BYTE* r = place(p.mf);
    const LONG v[4] = {0, 0, 1000, 1000};
    DispatchObjectMessage(r, objmsg::SetBounds, 0, const_cast<LONG*>(v));
    Canvas c(30, 30);
    HDC previous = SetPageDC(c.dc);
    DispatchObjectMessage(r, objmsg::Paint, 0, nullptr);
    SetPageDC(previous);
    // (0, 0) is view pixel (0, 30), (1000, 1000) is (30, 0).
    EXPECT_EQ(c.at(1, 29), kBlack);
    EXPECT_EQ(c.at(15, 15), kBlack);
    EXPECT_EQ(c.at(28, 2), kBlack);
    // CGM's y axis points up and the view's points down. These two corners lie on the other
    // diagonal, where the line would run if y were not turned over.
    EXPECT_EQ(c.at(0, 0), kWhite);
    EXPECT_EQ(c.at(29, 29), kWhite);
}

TEST_F(MetafileObjects, BinaryAndClearTextTwinsMakeTheSameMetafile) {
    const std::vector<BYTE> clear = textOf(
        "BEGMF 'zwilling'; MFVERSION 1; VDCEXT 0 0 100 100; LINEWIDTH 3; EDGEVIS ON;"
        "INTSTYLE SOLID; FILLCOLR 255 0 0; RECT 10 10 90 90; CIRCLE 50 50 20;"
        "ARCCTR 50 50 10 0 0 10 10; ELLIPSE 50 50 70 50 50 60; POLYGON 0 0 10 0 10 10;"
        "EDGEVIS OFF; ARCCTRCLOSE 50 50 10 0 0 10 10; ELLIPARC 50 50 70 50 50 60 20 0 0 10;"
        "ELLIPARCCLOSE 50 50 70 50 50 60 20 0 0 10; ENDMF;");
    // The same elements in the same order as the clear text, with ON and SOLID written as 1 and
    // OFF as 0. Each has at most ten parameters, so all of them use the short form.
    std::vector<BYTE> binary;
    element(binary, 0, 1, {});
    element(binary, 1, 1, {1});
    element(binary, 2, 6, {0, 0, 100, 100});
    element(binary, 5, 3, {3});
    element(binary, 5, 30, {1});
    element(binary, 5, 22, {1});
    element(binary, 5, 23, {255, 0, 0});
    element(binary, 4, 11, {10, 10, 90, 90});
    element(binary, 4, 12, {50, 50, 20});
    element(binary, 4, 15, {50, 50, 10, 0, 0, 10, 10});
    element(binary, 4, 17, {50, 50, 70, 50, 50, 60});
    element(binary, 4, 7, {0, 0, 10, 0, 10, 10});
    element(binary, 5, 30, {0});
    element(binary, 4, 16, {50, 50, 10, 0, 0, 10, 10});
    // Ten parameters: the centre (50, 50), the ends of two conjugate diameters (70, 50) and (50,
    // 60), then the start and end directions (20, 0) and (0, 10). The closed form below takes the
    // same list.
    element(binary, 4, 18, {50, 50, 70, 50, 50, 60, 20, 0, 0, 10});
    element(binary, 4, 19, {50, 50, 70, 50, 50, 60, 20, 0, 0, 10});
    element(binary, 0, 2, {});
    PlayedCgm a = interpret(clear), b = interpret(binary);
    ASSERT_NE(a.mf, 0);
    ASSERT_NE(b.mf, 0);
    EXPECT_TRUE(a.ended);
    EXPECT_TRUE(b.ended);
    EXPECT_EQ(bytesOf(a.mf), bytesOf(b.mf));
    // The rectangle record: bottom, right, top, left as the element gave them.
    const std::vector<BYTE> m = bytesOf(a.mf);
    bool found = false;
    // The records start after the 18-byte header and give their size in words, hence the factor 2.
    // The parameters begin six bytes into a record, so offset 6 is the bottom and offset 12 the
    // left side.
    for (std::size_t at = 18; at + 6 <= m.size(); at += 2 * bytes::getU32(&m[at])) {
        if (bytes::getU16(&m[at + 4]) == fn::kRectangle) {
            found = true;
            EXPECT_EQ(bytes::getI16(&m[at + 6]), 90);
            EXPECT_EQ(bytes::getI16(&m[at + 12]), 10);
        }
        // A size below three words is no record; with size 0 the loop would stay on the same spot
        // for ever.
        if (bytes::getU32(&m[at]) < 3) break;
    }
    EXPECT_TRUE(found);
    DeleteMetaFile(a.mf);
    DeleteMetaFile(b.mf);
}

// How many records of `function` the metafile holds, and the parameter words of the last.
std::size_t recordsOf(HMETAFILE mf, WORD function, std::vector<std::int16_t>* last = nullptr) {
    const std::vector<BYTE> m = bytesOf(mf);
    std::size_t n = 0;
    for (std::size_t at = 18; at + 6 <= m.size();) {
        const DWORD words = bytes::getU32(&m[at]);
        if (words < 3) break;
        if (bytes::getU16(&m[at + 4]) == function) {
            ++n;
            // Each match replaces the words of the one before, so the last record's remain.
            // Without a match `last` is left as it was. The first three words are the size and the
            // function number, so parameters start at word 3.
            if (last) {
                last->clear();
                for (DWORD i = 3; i < words; ++i)
                    last->push_back(bytes::getI16(&m[at + 2 * i]));
            }
        }
        at += 2 * words;
    }
    return n;
}

TEST_F(MetafileObjects, HostileCgmValuesAreBoundedAndAWrongVersionStops) {
    // Colour extent 0 counts as 255; an index outside the table leaves the colour; a table
    // starting far out is not built past its bound; an over-long polyline is cut at 5120
    // parameters and the element after it still read.
    std::vector<BYTE> f;
    element(f, 1, 1, {1});
    element(f, 1, 10, {0, 0, 0, 0, 0, 0});
    // Three parameters are a direct colour; the single one further down is an index into the
    // colour table.
    element(f, 5, 4, {255, 0, 0});
    element(f, 5, 34, {32000, 1, 2, 3, 4, 5, 6});
    element(f, 5, 4, {32767});
    std::vector<int> many(6000, 7);
    element(f, 4, 1, many);
    // This short line shows that the reader skipped the whole of the long element, not just the
    // part it kept. Otherwise it would take leftover parameters for the next head word.
    element(f, 4, 1, {0, 0, 5, 5});
    element(f, 0, 2, {});
    PlayedCgm p = interpret(f);
    ASSERT_NE(p.mf, 0);
    EXPECT_TRUE(p.ended);
    std::vector<std::int16_t> pen;
    // The starting line and area pens, the red one, and the one after the index (still red).
    EXPECT_EQ(recordsOf(p.mf, fn::kCreatePenIndirect, &pen), 4u);
    // The five pen words are the style, two for the width, and the low and high words of the
    // colour, so pen[3] is 0x00FF for red.
    ASSERT_EQ(pen.size(), 5u);
    EXPECT_EQ(pen[3], 0x00FF);
    std::vector<std::int16_t> line;
    EXPECT_EQ(recordsOf(p.mf, fn::kPolyline, &line), 2u);
    // A polyline record starts with its number of points, followed by x and y of each.
    EXPECT_EQ(line, (std::vector<std::int16_t>{2, 0, 0, 5, 5}));
    DeleteMetaFile(p.mf);
    // Version 2: nothing after it is drawn, and the interpretation fails.
    PlayedCgm v = interpret(textOf("BEGMF; MFVERSION 2; LINE 0 0 5 5; ENDMF;"));
    ASSERT_NE(v.mf, 0);
    EXPECT_FALSE(v.ended);
    EXPECT_EQ(recordsOf(v.mf, fn::kPolyline), 0u);
    DeleteMetaFile(v.mf);
    // A zero VDC extent sets no window; a file without an end element fails.
    PlayedCgm z = interpret(textOf("BEGMF; VDCEXT 5 0 5 100; LINE 0 0 5 5;"));
    // The extent runs from x = 5 to x = 5 and so has no width. The line is recorded all the same,
    // unlike after a wrong version.
    EXPECT_FALSE(z.ended);
    EXPECT_EQ(recordsOf(z.mf, fn::kSetWindowExt), 0u);
    EXPECT_EQ(recordsOf(z.mf, fn::kPolyline), 1u);
    DeleteMetaFile(z.mf);
}

TEST_F(MetafileObjects, TheCorpusClipboardFilesHoldTheMetafilesTheyWereMadeFrom) {
    const std::filesystem::path corpus = QUILLSET_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus / "clp")) GTEST_SKIP() << "corpus missing";
    const std::pair<const char*, const char*> twins[] = {
        {"arrow01_text_anisotropic.clp", "arrow01.wmf"},
        {"formula1_dib_isotropic.clp", "formula1.wmf"},
        {"text_mmtext_first.clp", "text.wmf"},
        {"p0000001_five_formats.clp", "p0000001.wmf"},
    };
    for (const auto& [clp, wmf] : twins) {
        HMETAFILE a = ReadMetafileFile((corpus / "clp/generated" / clp).c_str());
        HMETAFILE b = ReadMetafileFile((corpus / "wmf/libwmf" / wmf).c_str());
        ASSERT_NE(a, 0) << clp;
        ASSERT_NE(b, 0) << wmf;
        // Both readers must give the same bytes, whatever other formats the clipboard file holds
        // and whichever mapping mode it names.
        EXPECT_EQ(bytesOf(a), bytesOf(b)) << clp;
        DeleteMetaFile(a);
        DeleteMetaFile(b);
    }
}

std::vector<std::filesystem::path> corpusFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(QUILLSET_CORPUS_DIR) / folder;
    // A missing folder gives an empty list, so the corpus test is skipped only when none of its
    // folders yields a file.
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        // Extensions are compared in lower case. The cast to unsigned char is needed because
        // tolower is undefined for negative values other than EOF.
        for (char& ch : ext)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".cgm" || ext == ".wmf" || ext == ".clp") files.push_back(e.path());
    }
    return files;
}

TEST_F(MetafileObjects, EveryCorpusVectorFileReadsAndDamagedCopiesAreRefusedWithoutACrash) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"wmf", "cgm", "clp"})
        for (auto& f : corpusFiles(folder))
            files.push_back(f);
    if (files.empty()) GTEST_SKIP() << "corpus missing: " QUILLSET_CORPUS_DIR;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        HMETAFILE mf = ReadMetafileFile(path.c_str());
        // The corpus's damaged clipboard files are refused.
        if (path.filename().string().rfind("bad_", 0) == 0) {
            EXPECT_EQ(mf, 0);
            continue;
        }
        ASSERT_NE(mf, 0);
        EXPECT_TRUE(metafile::ValidateBlock(mf));
        Canvas c(40, 40);
        // In this mode the window a metafile sets is scaled to the viewport, so pictures of any
        // extent are fitted to the 40 x 40 canvas.
        SetMapMode(c.dc, MM_ANISOTROPIC);
        SetViewportExt(c.dc, 40, 40);
        EXPECT_TRUE(PlayMetaFile(c.dc, mf));
        DeleteMetaFile(mf);
        // Cut at many points and with sizes altered: whatever is read is a valid metafile.
        std::ifstream in(path, std::ios::binary);
        const std::vector<BYTE> whole((std::istreambuf_iterator<char>(in)), {});
        const std::string name = path.filename().string();
        const std::string copy = ::testing::TempDir() + "damaged-" + name;
        // The step is just above a 23rd of the file, which gives at most 23 cuts: 2300 bytes are
        // cut at 0, 101 and so on up to 2222. The added 1 keeps the step from being 0 for files
        // under 23 bytes.
        for (std::size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 23) {
            for (int alter = 0; alter < 2; ++alter) {
                std::vector<BYTE> damaged(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
                // Writes a huge number over four bytes near the middle, at an even offset because
                // metafile records are word-aligned: a cut at 103 gives 51, rounded down to 50.
                // The limit of 30 keeps the write inside the data.
                if (alter && cut > 30) bytes::putU32(&damaged[cut / 2 & ~std::size_t(1)], 0x7FFFFFF0);
                // The stream is a temporary that closes at the end of the statement, so the file
                // is complete before it is read back.
                std::ofstream(copy, std::ios::binary)
                    .write(reinterpret_cast<const char*>(damaged.data()),
                           static_cast<std::streamsize>(damaged.size()));
                HMETAFILE d = ReadMetafileFile(copy.c_str());
                // Refusing the file is a valid outcome. What does come back must pass the block
                // check, while the result of playing it is left open.
                if (d == 0) continue;
                EXPECT_TRUE(metafile::ValidateBlock(d)) << "cut at " << cut;
                PlayMetaFile(c.dc, d);
                DeleteMetaFile(d);
            }
        }
        std::filesystem::remove(copy);
    }
}

} // namespace
