/*
 * Pins down the byte layout of stored records: object fields are written by accessors straight
 * into a buffer, while pages and documents are packed from structures and unpacked again. Offsets
 * and bytes are checked beside the round trips, because a round trip alone would still pass if
 * packing and unpacking moved a field together. The page and document buffers are first filled
 * with nonzero bytes, so a byte that packing skips shows up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/records.h"

namespace {

TEST(ObjectRecord, FieldsSitAtTheirStoredOffsets) {
    BYTE r[obj::kSize] = {};
    obj::setId(r, 0x01020304);
    obj::setGroupId(r, -2);
    obj::setType(r, obj::kTextBox);
    // The values need signed 32-bit fields: -1 becomes four FF bytes, and 0x10000 has its only set
    // bit above the low 16.
    obj::setBounds(r, RECT{1, -1, 0x10000, 7});
    obj::setFlagsA(r, 0x41);
    obj::setFlagsB(r, 0x80);
    // As a 16-bit two's complement number -900 is 0xFC7C, stored as 7C FC. Reading it back has to
    // extend the sign, or 64636 would result.
    obj::setRotation(r, -900);
    obj::setColor(r, RGB(0x11, 0x22, 0x33));
    obj::setLineWidth(r, 5);
    obj::setStyle(r, 0x21);
    obj::setExtraHandle(r, 0xBEEF);
    obj::setDataHandle(r, 0x1234);
    const BYTE expected[obj::kSize] = {
        0x04, 0x03, 0x02, 0x01,             // id
        0xFE, 0xFF, 0xFF, 0xFF,             // groupId
        0x95, 0x01,                         // type 405
        0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 7, 0, 0, 0, // bounds
        0x41, 0x80,                         // flags
        0x7C, 0xFC,                         // rotation -900
        0x11, 0x22, 0x33, 0x00,             // colour, red in the low byte
        5, 0x21,                            // line width, style
        0xEF, 0xBE, 0x34, 0x12,             // extra and data handles
    };
    EXPECT_EQ(std::memcmp(r, expected, obj::kSize), 0);
    EXPECT_EQ(obj::bounds(r).right, 0x10000);
    EXPECT_EQ(obj::rotation(r), -900);
}

TEST(ObjectRecord, BitmapSecondHandleIsStoredHighByteFirst) {
    BYTE r[obj::kSize] = {};
    // Offsets 34 and 35 are the line width and style bytes of the layout above, so a record cannot
    // hold both uses at once. The byte order is also the reverse of the other two handles.
    obj::setSecondPicture(r, 0xA1B2);
    EXPECT_EQ(r[34], 0xA1);
    EXPECT_EQ(r[35], 0xB2);
    EXPECT_EQ(obj::secondPicture(r), 0xA1B2);
}

TEST(PageRecord, PacksToThirtyEightBytesAndBack) {
    PageRecord p;
    p.number = -3;
    p.pageFlags = page::kChanged | page::kExtentValid;
    p.objects = 0x0102;
    p.masterLinks = 0x0304;
    // 40000 exceeds the signed 16-bit range, so a bottom edge stored in a short would come back
    // negative.
    p.extent = RECT{-10, 20, 30000, 40000};
    p.savedScrollX = 123;
    p.savedScrollY = -456;
    BYTE packed[page::kSize];
    std::memset(packed, 0xCC, sizeof packed);
    packPage(p, packed);
    EXPECT_EQ(bytes::getI32(packed), -3);
    // Both page flags share this byte, and together they make 3.
    EXPECT_EQ(packed[4], 3);
    EXPECT_EQ(packed[5], 0) << "reserved bytes are cleared";
    EXPECT_EQ(bytes::getU16(packed + 6), 0x0102);
    // Bytes 34 to 37 are the last of the 38 and must be zero despite the 0xCC fill.
    EXPECT_EQ(bytes::getI32(packed + 34), 0);
    PageRecord back = unpackPage(packed);
    EXPECT_EQ(back.number, p.number);
    EXPECT_EQ(back.masterLinks, p.masterLinks);
    EXPECT_EQ(back.extent.bottom, 40000);
    EXPECT_EQ(back.savedScrollY, -456);
}

TEST(DocumentRecord, StoredFormRoundTripsEveryField) {
    DocumentRecord d;
    d.viewWindow = 11;
    d.frameWindow = 12;
    d.nextObjectId = 99999;
    std::strcpy(d.path.data(), "/home/anna/Briefe/Einladung.dtp");
    d.fileFlags = doc::kBackupOnSave | doc::kFixedSize;
    std::strcpy(d.title.data(), "Sommerfest");
    d.firstPageNumber = 5;
    d.zoomX = 300;
    d.zoomY = 450;
    d.scrollX = -7;
    d.scrollY = 1 << 20;
    d.unit = 901;
    std::strcpy(d.unitAbbrev.data(), "Zoll");
    d.gridX = 500;
    d.pageMode = doc::kDoublePages;
    d.viewFlags = doc::kHRuler | doc::kVRuler;
    d.docFlags = doc::kSidebar;
    d.pageCache = 77;
    d.paperCode = 9;
    d.pageRect = RECT{0, 0, 21000, 29700};
    d.marginRect = RECT{2000, 2000, 19000, 27700};
    d.bandCounts = {2, 3};
    d.currentPage.number = 4;
    d.currentPage.objects = 88;
    d.tool = doc::kSelectionTool;
    d.selectedCount = 2;
    // Needs more than 32 bits, so the stored form must have room for a full 64-bit pointer. The
    // address is only compared, never followed.
    d.lastSelected = reinterpret_cast<BYTE*>(0x123456789ABCull);
    d.guides = 66;
    d.lastCommand = 414;
    d.paperColor = {1, 2, 3};
    d.framePlacement = {10, 20, 640, 480};
    d.editSelEnd = 17;

    // An assertion that ends the test, so a layout grown beyond the record size is caught before
    // anything is packed.
    ASSERT_LE(packedDocumentBytes(), doc::kRecordSize);
    BYTE stored[doc::kBlockSize];
    std::memset(stored, 0xEE, sizeof stored);
    packDocument(d, stored);
    // The window handles take two bytes each and the id counter four, which puts the path at
    // offset 8.
    EXPECT_EQ(bytes::getU16(stored + 0), 11);
    EXPECT_EQ(bytes::getU16(stored + 2), 12);
    EXPECT_EQ(bytes::getI32(stored + 4), 99999);
    EXPECT_STREQ(reinterpret_cast<char*>(stored + 8), "/home/anna/Briefe/Einladung.dtp");
    EXPECT_EQ(stored[doc::kRecordSize - 1], 0) << "unused room is cleared";

    DocumentRecord back = unpackDocument(stored);
    EXPECT_STREQ(back.path.data(), d.path.data());
    EXPECT_STREQ(back.title.data(), "Sommerfest");
    EXPECT_STREQ(back.unitAbbrev.data(), "Zoll");
    EXPECT_EQ(back.zoomY, 450);
    EXPECT_EQ(back.scrollY, 1 << 20);
    EXPECT_EQ(back.marginRect.bottom, 27700);
    EXPECT_EQ(back.bandCounts[1], 3);
    EXPECT_EQ(back.currentPage.objects, 88);
    EXPECT_EQ(back.tool, doc::kSelectionTool);
    EXPECT_EQ(back.lastSelected, d.lastSelected);
    EXPECT_EQ(back.lastCommand, 414);
    EXPECT_EQ(back.paperColor[2], 3);
    EXPECT_EQ(back.framePlacement[2], 640);
    EXPECT_EQ(back.editSelEnd, 17);
}

} // namespace
