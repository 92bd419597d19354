/*
 * Exercises object creation, change marking, page lookup and extent calculation, which all work on
 * the one record that Doc() returns. Each test starts from a default record and default drawing
 * attributes. A recording handler takes the rectangle's place and notes creation messages in
 * createdCalls. The chains hang on plain handles, so teardown frees the object chain and the page
 * cache, while a test that builds further chains frees them itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "foundation/blocks.h"

namespace {

struct CreatedCall {
    LONG id;
    WORD payload;
};
std::vector<CreatedCall> createdCalls;

LONG recordingHandler(BYTE* record, WORD message, WORD arg, void*) {
    if (message == objmsg::Created) createdCalls.push_back({obj::id(record), arg});
    // CreateObject is expected to return this 55, which shows that the handler's answer to Created
    // reaches the caller.
    return message == objmsg::Created ? 55 : 0;
}

class Objects : public ::testing::Test {
protected:
    void SetUp() override {
        // Overwrites whatever handles the record held without freeing them, so TearDown has to
        // free the chains before the next test starts.
        Doc() = DocumentRecord{};
        CurrentDrawingAttributes() = DrawingAttributes{};
        createdCalls.clear();
        RegisterObjectHandler(obj::kRectangle, recordingHandler);
    }
    void TearDown() override {
        FreeBlock(Doc().currentPage.objects);
        FreeBlock(Doc().pageCache);
        // The loader is kept outside the record; left in place, it would break the next test that
        // expects no loader.
        SetPageLoader(nullptr);
    }
    BYTE* object(LONG index) { return ChainAt(Doc().currentPage.objects, index); }
};

TEST_F(Objects, IdsCountFromOneAndSurviveInTheRecord) {
    EXPECT_EQ(CreateObject(obj::kRectangle, RECT{0, 0, 100, 100}, 0, 0x41), 55);
    EXPECT_EQ(CreateObject(obj::kEllipse, RECT{0, 0, 100, 100}, 0x33, 0x41), 55);
    EXPECT_EQ(obj::id(object(0)), 1);
    EXPECT_EQ(obj::id(object(1)), 2);
    // The counter equals the last id handed out: after the objects 1 and 2 it stands at 2.
    EXPECT_EQ(Doc().nextObjectId, 2);
    // Types without their own handler are served by the rectangle handler.
    ASSERT_EQ(createdCalls.size(), 2u);
    EXPECT_EQ(createdCalls[1].id, 2);
    EXPECT_EQ(createdCalls[1].payload, 0x33);
}

TEST_F(Objects, OnlyLinesKeepTheirCornersInDrawingOrder) {
    // For the rectangle left and right swap from 500/100 to 100/500, and top and bottom from
    // 400/50 to 50/400. The line keeps its start and end points, because sorting them could turn
    // it into the other diagonal.
    const RECT drawn{500, 400, 100, 50}; // dragged from lower right to upper left
    CreateObject(obj::kLine, drawn, 0, 0x41);
    CreateObject(obj::kRectangle, drawn, 0, 0x41);
    RECT line = obj::bounds(object(0));
    RECT rect = obj::bounds(object(1));
    EXPECT_EQ(line.left, 500);
    EXPECT_EQ(line.bottom, 50);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 400);
}

TEST_F(Objects, NewObjectsTakeTheCurrentAttributesAndFlags) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    a.firstColor = RGB(255, 0, 0);
    a.secondColor = RGB(0, 0, 255);
    a.lineWidth = 7;
    a.style = 0x23;
    // Set beforehand so that the creation below can be seen to clear it.
    Doc().currentPage.pageFlags = page::kExtentValid;
    // The flag word is split by bytes: the high byte 0x20 of 0x2001 ends up in flagsB.
    CreateObject(obj::kRectangle, RECT{0, 0, 10, 10}, 0, 0x2001);
    // From here on the second colour applies, so the next object comes out blue.
    a.drawingWithRightButton = true;
    CreateObject(obj::kRectangle, RECT{0, 0, 10, 10}, 0, 0x0040);
    EXPECT_EQ(obj::color(object(0)), RGB(255, 0, 0));
    EXPECT_EQ(obj::color(object(1)), RGB(0, 0, 255));
    EXPECT_EQ(obj::lineWidth(object(0)), 7);
    EXPECT_EQ(obj::style(object(0)), 0x23);
    EXPECT_EQ(obj::flagsB(object(0)), 0x20);
    EXPECT_EQ(obj::flagsA(object(1)) & obj::kSelected, obj::kSelected);
    EXPECT_EQ(Doc().currentPage.pageFlags & page::kExtentValid, 0) << "extent invalidated";
    EXPECT_EQ(Doc().selectedCount, 2);
    EXPECT_EQ(Doc().lastSelected, object(1));
}

TEST_F(Objects, MarkChangedFlagsDocumentAndPage) {
    MarkChanged();
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);
    EXPECT_TRUE(Doc().currentPage.pageFlags & page::kChanged);
}

bool loadPageSeven(LONG number, PageRecord& out) {
    if (number != 7) return false;
    out = PageRecord{};
    out.savedScrollX = 42;
    return true;
}

TEST_F(Objects, FindPageLooksInTheCacheThenTheFile) {
    PageRecord p;
    // The result tells the source: 0 for nowhere, 1 for the cache, 2 for the loader. Even with 0
    // the record comes back usable, as an empty page carrying the requested number.
    EXPECT_EQ(FindPage(7, p), 0) << "no loader: neither cached nor in the file";
    EXPECT_EQ(p.number, 7);
    EXPECT_EQ(p.objects, 0);

    SetPageLoader(loadPageSeven);
    EXPECT_EQ(FindPage(7, p), 2);
    EXPECT_EQ(p.savedScrollX, 42);
    EXPECT_EQ(ChainCount(Doc().pageCache), 1);
    EXPECT_EQ(FindPage(7, p), 1) << "now it is cached";
    // A miss is not cached, so the chain still has one page afterwards.
    EXPECT_EQ(FindPage(8, p), 0);
    EXPECT_EQ(p.number, 8);
    EXPECT_EQ(ChainCount(Doc().pageCache), 1);
}

TEST_F(Objects, ExtentCoversMasterPagesAndDropsVanishedOnes) {
    CreateObject(obj::kRectangle, RECT{100, 100, 200, 200}, 0, 0x41);
    // Master page -1 is cached with one object reaching further out.
    PageRecord master;
    master.number = -1;
    BYTE rec[obj::kSize] = {};
    // Joined with the page's own object (100, 100, 200, 200), this gives left 50 and right 300
    // from the master, top 100 and bottom 200 from the page.
    obj::setBounds(rec, RECT{50, 150, 300, 180});
    ChainAppend(master.objects, rec, obj::kSize);
    BYTE packed[page::kSize];
    packPage(master, packed);
    // The packed page carries only the handle of the object chain, so freeing the cache does not
    // free that chain.
    ChainAppend(Doc().pageCache, packed, page::kSize);

    PageRecord& pg = Doc().currentPage;
    BYTE link[4];
    bytes::putI32(link, -1);
    ChainAppend(pg.masterLinks, link, 4);
    bytes::putI32(link, -9); // no such master page
    ChainAppend(pg.masterLinks, link, 4);

    RECT e = PageExtent(pg);
    EXPECT_EQ(e.left, 50);
    EXPECT_EQ(e.top, 100);
    EXPECT_EQ(e.right, 300);
    EXPECT_EQ(e.bottom, 200);
    EXPECT_TRUE(pg.pageFlags & page::kExtentValid);
    // Computing the extent also edits the page: the link to -9 is removed from its list.
    ASSERT_EQ(ChainCount(pg.masterLinks), 1);
    EXPECT_EQ(bytes::getI32(ChainFirst(pg.masterLinks)), -1);
    FreeBlock(pg.masterLinks);
    FreeBlock(master.objects);
}

} // namespace
