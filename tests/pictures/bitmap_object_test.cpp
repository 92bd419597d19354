// Bitmap objects on a page: creation, the answers of their handler, the size presets, the
// large-picture question, the context menu, rotation, the stored form and painting with zoom.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"
#include "document/dispatch.h"
#include "document/document.h"
#include "document/file_format.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "picture_fixtures.h"
#include "pictures/bitmap_object.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/menu.h"

using gditest::Canvas;
using namespace picturetest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Fixture that runs each test against the global document record, reset to a single page numbered
// 1. Every test places its pictures on that page, and TearDown releases them and puts the earlier
// record back.
class BitmapObjects : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        // The earlier record has to be copied before the reset on the next line, because TearDown
        // restores it from this copy.
        saved = Doc();
        Doc() = DocumentRecord{};
        Doc().zoomX = Doc().zoomY = 300; // 100 %: one picture pixel per view pixel at n = 96
        Doc().currentPage.number = 1;
        // Messages sent to the placed records reach the bitmap code through this registration, so
        // it has to be in place before a test puts a picture on the page.
        RegisterBitmapObjects();
    }
    void TearDown() override {
        // The page is emptied while the bitmap handler is still registered and Doc() still holds
        // this test's page. Unregistering or restoring the saved record first would leave the
        // objects without their handler or out of reach.
        FreePageContents(Doc().currentPage);
        SweepDisplayCaches(); // the page's cache blocks are gone: their bitmaps go too
        UnregisterObjectHandler(obj::kBitmap);
        Doc() = saved;
        harness::LayerTest::TearDown();
    }
    // The record of the last object on the page.
    BYTE* last() { return ChainLast(Doc().currentPage.objects); }
    // Places the picture and returns the record now at the end of the chain. EXPECT is used
    // because an ASSERT cannot stand in a function that returns a value. The helper therefore
    // carries on after a failed placement, and the record returned may then be an earlier object.
    BYTE* place(HGLOBAL picture, POINT at = {0, 0}) {
        EXPECT_NE(PlacePicture(picture, at), 0);
        return last();
    }
    DocumentRecord saved;
};

// The divisors fall into two groups. At 96, 48 and 24 a pixel takes 3200 / n units, so 300 pixels
// at 96 give 10000. At 150 and 300 the picture gets its true resolution with 2540 units to the
// inch, so 300 pixels at 150 give 300 * 2540 / 150 = 5080.
TEST(SizePresets, UnitsPerPixelOrTrueResolution) {
    struct Case {
        int pixels, n;
        LONG units;
    };
    for (Case c :
         {Case{300, 150, 5080}, Case{300, 96, 10000}, Case{300, 48, 20000}, Case{300, 24, 40000},
          Case{300, 300, 2540}, Case{1, 96, 33}, Case{299, 150, 5063}}) {
        EXPECT_EQ(PresetExtent(c.pixels, c.n), c.units) << c.pixels << " at " << c.n;
    }
    // Half and quarter size use the true-resolution divisors, so they are only close to half and a
    // quarter of the normal extent: 5080 and 2540 units against 10000 for 300 pixels.
    EXPECT_EQ(PresetDivisor(bitmapcmd::kHalf), 150);
    EXPECT_EQ(PresetDivisor(bitmapcmd::kQuarter), 300);
    EXPECT_EQ(PresetDivisor(bitmapcmd::kFourTimes), 24);
    EXPECT_EQ(PresetDivisor(bitmapcmd::kTwice), 48);
    EXPECT_EQ(PresetDivisor(bitmapcmd::kNormal), 96);
}

// The limit is a pixel count, 640 * 480 = 307200, and not a limit on either side. 639 x 480 is
// 306720 and passes unasked, while 5 x 65535 is 327675 and is asked about although it is very
// narrow. Pictures of 4 and 8 bits are not asked about even at 2000 x 2000.
TEST(LargePictures, AskedFromSixHundredFortyByFourHundredEightyTrueColourPixels) {
    struct Case {
        int w, h, depth;
        bool asked;
        int nw, nh;
    };
    // The proposed sizes stay within the same pixel count: 783 x 392 is 306936. In the narrow case
    // the width drops from 5 to 4 and the height stays at 65535, the largest side a picture may
    // have.
    for (Case c : {Case{640, 480, 24, true, 640, 480}, Case{639, 480, 24, false, 0, 0},
                   Case{2000, 2000, 4, false, 0, 0}, Case{2000, 2000, 8, false, 0, 0},
                   Case{1000, 500, 24, true, 783, 392}, Case{800, 600, 24, true, 640, 480},
                   Case{5, 65535, 24, true, 4, 65535}}) {
        int nw = 0, nh = 0;
        EXPECT_EQ(LargePictureProposal(c.w, c.h, c.depth, &nw, &nh), c.asked) << c.w << "x" << c.h;
        if (!c.asked) continue;
        EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.nh) << c.w << "x" << c.h;
    }
}

TEST_F(BitmapObjects, PlacingGivesTheNormalSizeAndTheCreationFlags) {
    Picture eight(30, 12, 8);
    // This colour is an exact entry of the default 8-bit table, so it must survive the change to
    // 24 bits unaltered.
    put(eight.h, 3, 4, RGB(252, 0, 0));
    BYTE* r = place(eight.release(), POINT{1000, 2000});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(obj::type(r), obj::kBitmap);
    RECT b = obj::bounds(r);
    EXPECT_EQ(b.left, 1000);
    EXPECT_EQ(b.top, 2000);
    // 30 pixels give 1000 units and 12 give 400, both without a remainder.
    EXPECT_EQ(b.right - b.left, 30 * 3200 / 96);
    EXPECT_EQ(b.bottom - b.top, 12 * 3200 / 96);
    // 8-bit pictures become 24-bit ones when created.
    HGLOBAL shown = obj::dataHandle(r);
    EXPECT_EQ(DibDepth(shown), 24);
    EXPECT_EQ(DibPixelColour(shown, 3, 4), RGB(252, 0, 0));
    EXPECT_TRUE(obj::flagsA(r) & obj::kFrameHandles);
    // Compared as a whole and not bit by bit, so an additional flag set at creation would fail
    // here too.
    EXPECT_EQ(obj::flagsB(r), obj::kWhiteTransparent | obj::kRotatable | obj::kLabelled);
    EXPECT_EQ(obj::color(r), 0u);
    EXPECT_EQ(obj::secondPicture(r), 0);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(BitmapObjects, TheLargePictureQuestionScalesOnYes) {
    for (int answer : {IDYES, IDNO}) {
        // The answer has to be set beforehand, since the question is asked and answered inside
        // PlacePicture.
        harness::answerMessageBox(answer);
        BYTE* r = place(DibCreate(1000, 500, 24));
        ASSERT_NE(r, nullptr);
        int w = 0, h = 0;
        ASSERT_TRUE(DibSize(obj::dataHandle(r), &w, &h));
        EXPECT_EQ(w, answer == IDYES ? 783 : 1000);
        EXPECT_EQ(h, answer == IDYES ? 392 : 500);
        // The object stands at 0, so its right edge equals its width: 783 pixels give 26100 units
        // and 1000 give 33333. The extent follows the picture as kept, not as offered.
        EXPECT_EQ(obj::bounds(r).right, PresetExtent(w, 96));
    }
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    const harness::ShownBox& box = harness::shownMessageBoxes()[0];
    EXPECT_EQ(box.caption, "Quillset");
    EXPECT_NE(box.text.find("Das Bild ist mit 1000x500 Pixel sehr groß."), std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("auf 783x392 zu verkleinern."), std::string::npos) << box.text;
    EXPECT_EQ(box.type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONINFORMATION);
    // An invalid block places nothing and is freed.
    HGLOBAL junk = GlobalAlloc(GHND, 60);
    // Counted after the allocation, so one block fewer afterwards means that PlacePicture took the
    // block over and freed it even though it failed.
    const int blocks = kernel::liveGlobalBlocks();
    EXPECT_EQ(PlacePicture(junk, POINT{0, 0}), 0);
    EXPECT_EQ(kernel::liveGlobalBlocks(), blocks - 1);
}

TEST_F(BitmapObjects, BoundsHitsLabelsAndColours) {
    Picture mono(7, 5, 1);
    BYTE* r = place(mono.release());
    char text[64] = {};
    // GetLabel writes the text into the buffer and returns its length, here 15 characters.
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::GetLabel, 0, text), 15);
    EXPECT_STREQ(text, "Bitmap: 7x5 S/W");
    place(DibCreate(3, 2, 4));
    DispatchObjectMessage(last(), objmsg::GetLabel, 0, text);
    EXPECT_STREQ(text, "Bitmap: 3x2 16 Color");
    r = place(DibCreate(4, 4, 24));
    DispatchObjectMessage(r, objmsg::GetLabel, 0, text);
    EXPECT_STREQ(text, "Bitmap: 4x4 True Color");
    // Colour under a view point: 4 x 4 pixels over 133 x 133 units (4 view pixels at 100 %).
    put(obj::dataHandle(r), 3, 0, kRed);
    BitmapColourQuery q;
    q.point = ScreenPoint{3, 0};
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::ColorAt, 0, &q), 1);
    EXPECT_EQ(q.colour, kRed);
    q.point = ScreenPoint{500, -40}; // clamped to the picture
    DispatchObjectMessage(r, objmsg::ColorAt, 0, &q);
    EXPECT_EQ(q.colour, kRed);
    // Moving keeps the cache, resizing drops it.
    HGLOBAL cache = DibCreate(1, 1, 1); // any block stands for a cache here
    obj::setExtraHandle(r, cache);
    // Both corners shift by 10 and the extent stays 133 x 133, so the cached bitmap still fits.
    // The next bounds are 190 wide, and a cache made for 133 would no longer match.
    LONG moved[4] = {10, 10, 143, 143};
    DispatchObjectMessage(r, objmsg::SetBounds, 0, moved);
    EXPECT_EQ(obj::extraHandle(r), cache);
    LONG resized[4] = {10, 10, 200, 143};
    DispatchObjectMessage(r, objmsg::SetBounds, 0, resized);
    EXPECT_EQ(obj::extraHandle(r), 0);
    LONG back[4] = {};
    DispatchObjectMessage(r, objmsg::GetBounds, 0, back);
    EXPECT_EQ(back[2], 200);
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::HitTest, 0, nullptr), 1);
}

TEST_F(BitmapObjects, TheOutlineIsAClosedPolylineMovedByTheOffset) {
    BYTE* r = place(DibCreate(3, 2, 24)); // 3 x 2 view pixels at 100 %
    // The canvas leaves room around the shifted outline. A picture of 3 x 2 view pixels gives a
    // frame of 4 x 3, because the line also covers the far edge: columns 2 to 5 and rows 1 to 3.
    Canvas c(7, 5);
    const LONG offset[2] = {2, 1};
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::DrawOutline, c.dc, const_cast<LONG*>(offset)), 1);
    EXPECT_EQ(c.map(), gditest::lines({".......", "..####.", "..#..#.", "..####.", "......."}));
}

TEST_F(BitmapObjects, ThePopupChecksDepthSizeAndTransparency) {
    BYTE* r = place(DibCreate(300, 20, 4));
    HMENU menu = 0;
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::GetPopup, 0, &menu), 0);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 12) << "submenu 0 of \"PO\" on its own";
    // The lambda captures the menu variable by reference, so after the second GetPopup it reads
    // the new menu and not the destroyed one.
    auto state = [&](UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
    EXPECT_TRUE(state(bitmapcmd::kSixteenColours) & MF_CHECKED);
    EXPECT_FALSE(state(bitmapcmd::kTrueColour) & MF_CHECKED);
    EXPECT_TRUE(state(bitmapcmd::kNormal) & MF_CHECKED);
    EXPECT_FALSE(state(bitmapcmd::kHalf) & MF_CHECKED);
    EXPECT_TRUE(state(bitmapcmd::kWhiteTransparent) & MF_CHECKED);
    EXPECT_TRUE(state(bitmapcmd::kDither) & MF_GRAYED);
    // "Verkleinert x ½": 5080 units for 300 pixels, top left kept.
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kHalf, nullptr), 0);
    EXPECT_EQ(obj::bounds(r).right - obj::bounds(r).left, 5080);
    EXPECT_EQ(obj::bounds(r).left, 0);
    // The preset is worked out from the pixel count and not from the current bounds: 300 pixels at
    // divisor 48 give 20000 units, where doubling the 5080 just set would give 10160.
    DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kTwice, nullptr);
    EXPECT_EQ(obj::bounds(r).right, 20000);
    // To true colour, then the popup checks that and offers dithering.
    DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kTrueColour, nullptr);
    EXPECT_EQ(DibDepth(obj::dataHandle(r)), 24);
    DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kWhiteTransparent, nullptr);
    EXPECT_FALSE(obj::flagsB(r) & obj::kWhiteTransparent);
    DestroyMenu(menu); // the popup belongs to whoever asked for it
    DispatchObjectMessage(r, objmsg::GetPopup, 0, &menu);
    EXPECT_TRUE(state(bitmapcmd::kTrueColour) & MF_CHECKED);
    // Changing the depth left the bounds alone, so the size chosen earlier is still recognised and
    // checked.
    EXPECT_TRUE(state(bitmapcmd::kTwice) & MF_CHECKED);
    EXPECT_FALSE(state(bitmapcmd::kWhiteTransparent) & MF_CHECKED);
    EXPECT_FALSE(state(bitmapcmd::kDither) & MF_GRAYED);
    DestroyMenu(menu);
    DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kDither, nullptr);
    EXPECT_EQ(DibDepth(obj::dataHandle(r)), 4);
    DispatchObjectMessage(r, objmsg::PopupCommand, bitmapcmd::kMonochrome, nullptr);
    EXPECT_EQ(DibDepth(obj::dataHandle(r)), 1);
}

TEST_F(BitmapObjects, TheObjectColourPaintsTheBlackOfMonochromePictures) {
    Picture mono(2, 1, 1);
    put(mono.h, 1, 0, kWhite);
    BYTE* r = place(mono.release());
    obj::setColor(r, kRed);
    // Setting the colour only stores it in the record. This message carries it into the picture,
    // where it replaces the black of the colour table and leaves white as it was.
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::ColorChanged, 0, nullptr), 0);
    EXPECT_EQ(DibPixelColour(obj::dataHandle(r), 0, 0), kRed);
    EXPECT_EQ(DibPixelColour(obj::dataHandle(r), 1, 0), kWhite);
    // Painting a dark colour sets bit 0 and shows red.
    put(obj::dataHandle(r), 1, 0, RGB(10, 10, 10));
    EXPECT_EQ(DibPixelColour(obj::dataHandle(r), 1, 0), kRed);
}

TEST_F(BitmapObjects, RotationKeepsTheUnrotatedPictureAndComesBack) {
    Picture p(6, 2, 4);
    put(p.h, 5, 0, kBlue);
    BYTE* r = place(p.release());
    HGLOBAL original = obj::dataHandle(r);
    // Cleared first so that the check further down proves that rotating sets the flag again.
    obj::setFlagsB(r, obj::flagsB(r) & ~obj::kWhiteTransparent);
    // Angles are in tenths of a degree and turn to the left, so 900 is a quarter turn. The 6 x 2
    // picture becomes 2 x 6, and the pixel at 5, 0 moves to 0, 0.
    DispatchObjectMessage(r, objmsg::SetRotation, 900, nullptr);
    EXPECT_EQ(RotationState(r), 1);
    EXPECT_EQ(obj::secondPicture(r), original);
    EXPECT_EQ(UnrotatedPicture(r), original);
    int w = 0, h = 0;
    ASSERT_TRUE(DibSize(obj::dataHandle(r), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DibDepth(obj::dataHandle(r)), 24);
    EXPECT_EQ(DibPixelColour(obj::dataHandle(r), 0, 0), kBlue); // the top-right corner turned left
    EXPECT_TRUE(obj::flagsB(r) & obj::kWhiteTransparent);
    // The label names the unrotated depth and the displayed size.
    char text[64];
    DispatchObjectMessage(r, objmsg::GetLabel, 0, text);
    EXPECT_STREQ(text, "Bitmap: 2x6 16 Color");
    DispatchObjectMessage(r, objmsg::SetRotation, 0, nullptr);
    EXPECT_EQ(RotationState(r), 0);
    // The very same block comes back, not a picture turned back from the rotated one, so turning
    // to and fro loses no quality and keeps the 4-bit depth.
    EXPECT_EQ(obj::dataHandle(r), original);
    // Free releases both pictures.
    DispatchObjectMessage(r, objmsg::SetRotation, 450, nullptr);
    const int blocks = kernel::liveGlobalBlocks();
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::Free, 0, nullptr), 0);
    // Two blocks go, the rotated picture and the unrotated one. The object was never painted, so
    // there is no cache block to count. The record stays on the page until TearDown, which is why
    // both handles must read zero afterwards.
    EXPECT_EQ(kernel::liveGlobalBlocks(), blocks - 2);
    EXPECT_EQ(obj::secondPicture(r), 0);
    EXPECT_EQ(obj::dataHandle(r), 0);
}

// The size must be above zero because two null handles would otherwise count as equal. Checking
// the sizes first also keeps memcmp inside both blocks.
bool sameBytes(HGLOBAL a, HGLOBAL b) {
    return GlobalSize(a) == GlobalSize(b) && GlobalSize(a) > 0 &&
           std::memcmp(GlobalLock(a), GlobalLock(b), GlobalSize(a)) == 0;
}

TEST_F(BitmapObjects, ARotatedObjectIsStoredWithBothPictures) {
    Picture p(5, 3, 24);
    put(p.h, 1, 1, kRed);
    BYTE* r = place(p.release());
    DispatchObjectMessage(r, objmsg::SetRotation, 300, nullptr);
    // An upright object after the rotated one shows that reading finds the next record correctly
    // behind one that carries two pictures.
    place(DibCreate(2, 2, 1), POINT{500, 500});
    HGLOBAL text = 0, section = 0, guides = 0;
    ASSERT_TRUE(SerialisePage(Doc().currentPage, 0, text, section));
    PageRecord copy;
    copy.number = 1;
    ASSERT_TRUE(RebuildPage(copy, text, section, guides));
    ASSERT_EQ(ChainCount(copy.objects), 2);
    BYTE* a = ChainFirst(copy.objects);
    BYTE* original = ChainFirst(Doc().currentPage.objects);
    EXPECT_EQ(RotationState(a), 1);
    EXPECT_TRUE(sameBytes(obj::dataHandle(a), obj::dataHandle(original)));
    EXPECT_TRUE(sameBytes(obj::secondPicture(a), obj::secondPicture(original)));
    EXPECT_EQ(obj::rotation(a), 300);
    BYTE* b = ChainNext(a);
    EXPECT_EQ(RotationState(b), 0);
    EXPECT_EQ(DibDepth(obj::dataHandle(b)), 1);
    // The rebuilt page has its own objects and is not part of Doc(), so TearDown would not release
    // them.
    FreePageContents(copy);
    FreeBlock(text);
    FreeBlock(section);
}

TEST_F(BitmapObjects, PaintingFollowsTheZoomAndDropsTheCacheWhenItChanges) {
    // 3 x 2 pixels: red top-left, blue bottom-right, white elsewhere (transparent).
    Picture p(3, 2, 24);
    DibFill(p.h, kWhite);
    put(p.h, 0, 0, kRed);
    put(p.h, 2, 1, kBlue);
    BYTE* r = place(p.release());
    Canvas c(16, 16);
    // Green occurs nowhere in the picture, so wherever it still shows, the white pixels were left
    // unpainted.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT all{0, 0, 16, 16};
    FillRect(c.dc, &all, green);
    HDC previous = SetPageDC(c.dc);
    gditest::Legend legend{{kRed, 'r'}, {kBlue, 'b'}, {RGB(0, 255, 0), 'g'}};
    DispatchObjectMessage(r, objmsg::Paint, 0, nullptr);
    EXPECT_EQ(c.map(0, 0, 4, 3, legend), gditest::lines({"rggg", "ggbg", "gggg"}));
    HGLOBAL firstCache = obj::extraHandle(r);
    EXPECT_NE(firstCache, 0);
    // 400 %: every pixel becomes 4 x 4, and the cache of 100 % is not used.
    Doc().zoomX = Doc().zoomY = 1200;
    // Painted over afresh, so nothing from the 100 % pass can be mistaken for output of this one.
    FillRect(c.dc, &all, green);
    DispatchObjectMessage(r, objmsg::Paint, 0, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            COLORREF expected = (x < 4 && y < 4)     ? kRed
                                : (x >= 8 && y >= 4) ? kBlue
                                                     : RGB(0, 255, 0);
            EXPECT_EQ(c.at(x, y), expected) << x << "," << y;
        }
    // The cache is measured in view pixels: 3 x 2 picture pixels at four times the size make 12 x
    // 8.
    EXPECT_TRUE(DisplayCacheMatches(obj::extraHandle(r), 12, 8));
    // With frames asked for, a transparent picture shows its extent in grey.
    DispatchObjectMessage(r, objmsg::Paint, 1, nullptr);
    EXPECT_EQ(c.at(5, 0), RGB(128, 128, 128));
    EXPECT_EQ(c.at(11, 7), kBlue) << "the frame lies inside, drawn under the picture";
    EXPECT_EQ(c.at(11, 2), RGB(128, 128, 128));
    // The canvas ends with this test, so the page must stop drawing on its DC before then.
    SetPageDC(previous);
    DeleteObject(green);
    // Unloading the page frees the cache block; its device bitmap goes with it.
    FreePageContents(Doc().currentPage);
    EXPECT_EQ(LiveDisplayCaches(), 0);
}

} // namespace
