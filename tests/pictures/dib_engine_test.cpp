// The DIB block, its validation and the access slots: layout, per-depth pixel access, colour
// matching, fills, crops and pastes.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"

using namespace picturetest;

namespace {

TEST(DibLayout, RowBytesArePaddedToFourBytesAtEveryDepth) {
    struct Case {
        int width, depth;
        DWORD rowBytes;
    };
    for (Case c : {Case{17, 1, 4}, Case{17, 4, 12}, Case{17, 8, 20}, Case{17, 24, 52},
                   Case{1, 1, 4}, Case{32, 1, 4}, Case{33, 1, 8}, Case{3, 24, 12}}) {
        Picture p(c.width, 1, c.depth);
        dib::Layout l;
        ASSERT_TRUE(DibLayout(p.h, &l)) << c.width << "x1 at " << c.depth;
        EXPECT_EQ(l.rowBytes, c.rowBytes) << c.width << " px at " << c.depth;
        // Header, colour table, bits and 32 bytes of slack, nothing more.
        EXPECT_EQ(GlobalSize(p.h), 40 + dib::DefaultTableBytes(c.depth) + c.rowBytes + 32);
    }
}

TEST(DibCreate, WritesTheHeaderAndTheDefaultColourTables) {
    Picture p(5, 3, 4);
    const BYTE* b = p.bytes();
    EXPECT_EQ(bytes::getU32(b), 40u);
    EXPECT_EQ(bytes::getI32(b + 4), 5);
    EXPECT_EQ(bytes::getI32(b + 8), 3);
    EXPECT_EQ(bytes::getU16(b + 12), 1);
    EXPECT_EQ(bytes::getU16(b + 14), 4);
    EXPECT_EQ(bytes::getU32(b + 32), 0u);
    // Bits and slack start zeroed, so nothing stale reaches files or the clipboard.
    for (DWORD i = 40 + 64; i < GlobalSize(p.h); ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;
    ASSERT_TRUE(DibBind(p.h, 0));
    // White is entry 14 and light grey 15; the index bits are red 4, green 2, blue 1.
    EXPECT_EQ(SlotTableColour(Slot(0), 14), RGB(255, 255, 255));
    EXPECT_EQ(SlotTableColour(Slot(0), 15), RGB(192, 192, 192));
    EXPECT_EQ(SlotTableColour(Slot(0), 4), RGB(128, 0, 0));
    EXPECT_EQ(SlotTableColour(Slot(0), 9), RGB(0, 255, 0));
    Picture cube(1, 1, 8);
    ASSERT_TRUE(DibBind(cube.h, 0));
    EXPECT_EQ(SlotTableColour(Slot(0), 0), RGB(0, 0, 0));
    EXPECT_EQ(SlotTableColour(Slot(0), 255), RGB(252, 252, 255));
    EXPECT_EQ(SlotTableColour(Slot(0), 0xE0), RGB(252, 0, 0));
    EXPECT_EQ(SlotTableColour(Slot(0), 3 * 32 + 5 * 4 + 2), RGB(108, 180, 170));
}

TEST(DibCreate, RefusesOtherDepthsAndSizes) {
    for (int depth : {0, 2, 16, 32})
        EXPECT_EQ(DibCreate(4, 4, depth), 0) << depth;
    EXPECT_EQ(DibCreate(0, 4, 24), 0);
    EXPECT_EQ(DibCreate(4, 65536, 24), 0);
    // 65535 x 65535 at 24 bits is far above the block cap and must not wrap into a small block.
    EXPECT_EQ(DibCreate(65535, 65535, 24), 0);
}

// A header of 40 bytes plus `extra` bytes with one field changed.
std::vector<BYTE> header(int w, int h, int depth, DWORD used, std::size_t bitsBytes) {
    std::size_t table = 4 * (used ? used : depth <= 8 ? (1u << depth) : 0);
    std::vector<BYTE> b(40 + table + bitsBytes, 0);
    bytes::putU32(b.data(), 40);
    bytes::putI32(b.data() + 4, w);
    bytes::putI32(b.data() + 8, h);
    bytes::putU16(b.data() + 12, 1);
    bytes::putU16(b.data() + 14, static_cast<WORD>(depth));
    bytes::putU32(b.data() + 32, used);
    return b;
}

TEST(ValidateDib, AcceptsOnlyBlocksTheEngineCanAddressSafely) {
    // 4 x 2 at 8 bits: two rows of 4 bytes after 256 colours.
    std::vector<BYTE> good = header(4, 2, 8, 0, 8);
    EXPECT_TRUE(ValidateDib(good.data(), good.size()));
    struct Case {
        const char* what;
        int offset;
        std::uint32_t value;
        int width; // 2: 16 bit, 4: 32 bit
    };
    for (Case c : {Case{"core header", 0, 12, 4}, Case{"two planes", 12, 2, 2},
                   Case{"run-length coded", 16, 1, 4}, Case{"16 bits", 14, 16, 2},
                   Case{"32 bits", 14, 32, 2}, Case{"top-down", 8, 0xFFFFFFFEu, 4},
                   Case{"zero width", 4, 0, 4}, Case{"wider than 65535", 4, 65536, 4},
                   Case{"more colours than 2^8", 32, 257, 4},
                   Case{"colours moving the bits out", 32, 0x40000000u, 4}}) {
        std::vector<BYTE> bad = good;
        if (c.width == 2)
            bytes::putU16(bad.data() + c.offset, static_cast<WORD>(c.value));
        else
            bytes::putU32(bad.data() + c.offset, c.value);
        EXPECT_FALSE(ValidateDib(bad.data(), bad.size())) << c.what;
    }
    EXPECT_FALSE(ValidateDib(good.data(), good.size() - 1)) << "bits end after the block";
    EXPECT_FALSE(ValidateDib(good.data(), 39)) << "no room for the header";
    // A fewer-colour table moves the bits forward and is honoured.
    std::vector<BYTE> small = header(4, 2, 8, 3, 8);
    dib::Layout l;
    ASSERT_TRUE(dib::ReadLayout(small.data(), small.size(), &l));
    EXPECT_EQ(l.colourCount, 3u);
    EXPECT_EQ(l.bitsOffset, 52u);
    // Huge sizes are counted in 64 bits: 65535 rows of 196608 bytes cannot fit any block.
    std::vector<BYTE> huge = header(65535, 65535, 24, 0, 0);
    EXPECT_FALSE(ValidateDib(huge.data(), 0xFFFFFFFFull));
}

TEST(AccessSlots, EveryDepthReadsBackWhatItWritesAndWalksRows) {
    for (int depth : {1, 4, 8, 24}) {
        Picture p(11, 3, depth);
        ASSERT_TRUE(DibBind(p.h, 1)) << depth;
        DibSlot& s = Slot(1);
        // A colour the depth holds exactly: black and white at 1 bit, table colours otherwise.
        const COLORREF a = RGB(0, 0, 0), b = depth == 1 ? RGB(255, 255, 255) : RGB(0, 0, 255);
        for (int x = 0; x < 11; ++x) {
            s.SetColour(s, (x % 3 == 0) ? b : a);
            s.PutPixel(s, x, 1);
        }
        // Reading with Seek and Next sees the same run left to right, Prev right to left.
        s.Seek(s, 0, 1);
        for (int x = 0; x < 11; ++x) {
            s.ReadCurrent(s);
            EXPECT_EQ(s.GetColour(s), (x % 3 == 0) ? b : a) << depth << " at " << x;
            if (x < 10) s.Next(s);
        }
        for (int x = 10; x >= 0; --x) {
            s.ReadCurrent(s);
            EXPECT_EQ(s.GetColour(s), (x % 3 == 0) ? b : a) << depth << " back at " << x;
            if (x > 0) s.Prev(s);
        }
        // Row 1 from the top is the middle row; rows are stored bottom-up, so adding rowBytes
        // to the cursor moves up to row 0.
        s.Seek(s, 0, 1);
        DWORD middle = s.cursor;
        s.Seek(s, 0, 0);
        EXPECT_EQ(s.cursor, middle + s.rowBytes) << depth;
        // Outside the picture PutPixel and GetPixel do nothing.
        s.current = 0x123456;
        s.GetPixel(s, 11, 0);
        EXPECT_EQ(s.current, 0x123456u) << depth;
    }
}

TEST(AccessSlots, CurrentValuesFollowTheDepthsConventions) {
    Picture mono(8, 1, 1), sixteen(8, 1, 4), cube(8, 1, 8), rgb(8, 1, 24);
    struct Case {
        HGLOBAL h;
        COLORREF colour;
        DWORD current;
    };
    for (Case c : {Case{mono.h, RGB(200, 200, 200), 255}, Case{mono.h, RGB(100, 100, 100), 0},
                   Case{sixteen.h, RGB(255, 0, 0), 11 * 17}, Case{cube.h, RGB(252, 0, 0), 0xE0},
                   Case{rgb.h, RGB(1, 2, 3), RGB(1, 2, 3)}}) {
        ASSERT_TRUE(DibBind(c.h, 0));
        DibSlot& s = Slot(0);
        s.SetColour(s, c.colour);
        EXPECT_EQ(s.current, c.current) << std::hex << c.colour;
    }
    // The leftmost pixel of a 1-bit row is the top bit, of a 4-bit row the high nibble.
    put(mono.h, 0, 0, RGB(255, 255, 255));
    put(sixteen.h, 0, 0, RGB(255, 0, 0));
    ASSERT_TRUE(DibBind(mono.h, 0));
    EXPECT_EQ(Slot(0).bits[0], 0x80);
    ASSERT_TRUE(DibBind(sixteen.h, 0));
    EXPECT_EQ(Slot(0).bits[0], 0xB0);
}

TEST(ColourMatching, ExactFirstThenFreeEntriesThenNearest) {
    Picture p(4, 1, 4);
    ASSERT_TRUE(DibBind(p.h, 0));
    DibSlot& s = Slot(0);
    // Nearest by the sum of squared differences, the lower index on ties.
    s.SetColour(s, RGB(250, 10, 10));
    EXPECT_EQ(s.current, 11u * 17);
    s.SetColour(s, RGB(100, 100, 100));
    EXPECT_EQ(s.current, 7u * 17);
    // Entries 9-15 cleared: the first new colour goes into entry 9, the next into 10.
    for (int i = 9; i < 16; ++i)
        std::memset(s.colours + 4 * i, 0, 4);
    ASSERT_TRUE(DibBind(p.h, 0));
    s.SetColour(s, RGB(10, 200, 30));
    EXPECT_EQ(s.current, 9u * 17);
    EXPECT_EQ(SlotTableColour(s, 9), RGB(10, 200, 30));
    s.SetColour(s, RGB(1, 2, 3));
    EXPECT_EQ(s.current, 10u * 17);
    // The same colour again finds its entry (through the last-match cache and without it).
    s.SetColour(s, RGB(10, 200, 30));
    EXPECT_EQ(s.current, 9u * 17);
    ASSERT_TRUE(DibBind(p.h, 0));
    s.SetColour(s, RGB(10, 200, 30));
    EXPECT_EQ(s.current, 9u * 17);
}

TEST(ColourMatching, AZeroEntryThatPixelsUseIsNotTakenAsFree) {
    // A loaded picture whose black is stored at index 5 as 0,0,0,0 and used by a pixel.
    Picture p(4, 1, 4);
    ASSERT_TRUE(DibBind(p.h, 0));
    DibSlot& s = Slot(0);
    std::memset(s.colours + 4 * 5, 0, 4);
    std::memset(s.colours + 4 * 6, 0, 4);
    s.current = 5 * 17;
    s.PutPixel(s, 2, 0);
    ASSERT_TRUE(DibBind(p.h, 0));
    s.SetColour(s, RGB(10, 200, 30));
    EXPECT_EQ(s.current, 6u * 17) << "the used black entry 5 must keep its colour";
    EXPECT_EQ(SlotTableColour(s, 5), RGB(0, 0, 0));
    EXPECT_EQ(SlotTableColour(s, 6), RGB(10, 200, 30));
}

TEST(ColourMatching, OneBitPicturesCompareBrightnessNotTheTable) {
    Picture p(1, 1, 1);
    // Entry 0 made red (as the object colour does): a dark colour still sets bit 0.
    ASSERT_TRUE(DibSetColourEntry(p.h, 0, RGB(255, 0, 0)));
    put(p.h, 0, 0, RGB(20, 20, 20));
    EXPECT_EQ(colourAt(p.h, 0, 0), RGB(255, 0, 0));
    struct Case {
        COLORREF colour;
        DWORD current;
    };
    ASSERT_TRUE(DibBind(p.h, 0));
    DibSlot& s = Slot(0);
    // (30 r + 59 g + 11 b) / 100 >= 128 is light.
    for (Case c :
         {Case{RGB(128, 128, 128), 255}, Case{RGB(127, 128, 128), 0}, Case{RGB(128, 128, 129), 255},
          Case{RGB(0, 217, 0), 255}, Case{RGB(0, 216, 0), 0}, Case{RGB(255, 0, 0), 0}}) {
        s.SetColour(s, c.colour);
        EXPECT_EQ(s.current, c.current) << std::hex << c.colour;
    }
}

TEST(EngineOperations, FillRectLimitsToThePictureAndCropFillsOutside) {
    Picture p(6, 4, 24);
    ASSERT_TRUE(DibFill(p.h, RGB(255, 255, 255)));
    ASSERT_TRUE(DibBind(p.h, 2));
    DibFillRect(2, -5, 1, 3, 99, RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(p.h, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(DibPixelColour(p.h, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(p.h, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(p.h, 3, 3), RGB(255, 255, 255));
    // A crop reaching past the left and bottom edges: the outside takes the fill colour.
    Picture crop(DibCrop(p.h, -1, 2, 3, 6, RGB(0, 0, 255), 0));
    ASSERT_NE(crop.h, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(DibSize(crop.h, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(DibPixelColour(crop.h, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(DibPixelColour(crop.h, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(crop.h, 3, 0), RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(crop.h, 1, 2), RGB(0, 0, 255));
    // At another depth the colours go through matching.
    Picture small(DibCrop(p.h, 0, 0, 6, 4, 0, 4));
    ASSERT_NE(small.h, 0);
    EXPECT_EQ(DibDepth(small.h), 4);
    EXPECT_EQ(DibPixelColour(small.h, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(DibPixelColour(small.h, 5, 0), RGB(255, 255, 255));
}

TEST(EngineOperations, PasteModesTreatWhiteAsAsked) {
    struct Case {
        int mode;
        COLORREF atWhite, atRed;
    };
    for (Case c : {Case{kPasteAll, RGB(255, 255, 255), RGB(255, 0, 0)},
                   Case{kPasteSkipWhite, RGB(0, 255, 0), RGB(255, 0, 0)},
                   Case{kPasteOnlyWhite, RGB(255, 255, 255), RGB(0, 255, 0)}}) {
        Picture dest(4, 4, 24), src(2, 1, 24);
        DibFill(dest.h, RGB(0, 255, 0));
        put(src.h, 0, 0, RGB(255, 255, 255));
        put(src.h, 1, 0, RGB(255, 0, 0));
        EXPECT_EQ(DibPaste(dest.h, src.h, 3, 2, c.mode), dest.h);
        EXPECT_EQ(DibPixelColour(dest.h, 3, 2), c.atWhite) << c.mode;
        EXPECT_EQ(DibPixelColour(dest.h, 2, 2), RGB(0, 255, 0)) << c.mode;
        // The red pixel falls outside: clipped, nothing else changes.
        EXPECT_EQ(DibPixelColour(dest.h, 0, 3), RGB(0, 255, 0)) << c.mode;
        DibPaste(dest.h, src.h, -1, 0, c.mode);
        EXPECT_EQ(DibPixelColour(dest.h, 0, 0), c.atRed) << c.mode;
    }
}

TEST(EngineOperations, CopyColoursTakesTheSmallerCount) {
    Picture mono(1, 1, 1), sixteen(1, 1, 4);
    ASSERT_TRUE(DibSetColourEntry(sixteen.h, 0, RGB(9, 8, 7)));
    ASSERT_TRUE(DibSetColourEntry(sixteen.h, 1, RGB(6, 5, 4)));
    ASSERT_TRUE(DibCopyColours(mono.h, sixteen.h));
    ASSERT_TRUE(DibBind(mono.h, 0));
    EXPECT_EQ(SlotTableColour(Slot(0), 0), RGB(9, 8, 7));
    EXPECT_EQ(SlotTableColour(Slot(0), 1), RGB(6, 5, 4));
    EXPECT_EQ(Slot(0).colourCount, 2);
    EXPECT_FALSE(DibSetColourEntry(mono.h, 2, 0));
}

int progressCalls = 0;

TEST(EngineOperations, LongLoopsReportProgressAtTheirIntervals) {
    SetPictureProgress([] { ++progressCalls; });
    progressCalls = 0;
    Picture p(3, 200, 8);
    ASSERT_TRUE(DibFill(p.h, RGB(252, 0, 0))); // every 80 rows: after rows 79 and 159
    EXPECT_EQ(progressCalls, 2);
    progressCalls = 0;
    Picture wide(ConvertDepth(p.h, 24)); // every 20 rows
    EXPECT_EQ(progressCalls, 10);
    SetPictureProgress(nullptr);
    progressCalls = 0;
    DibFill(p.h, 0);
    EXPECT_EQ(progressCalls, 0);
}

} // namespace
