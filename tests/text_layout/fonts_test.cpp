// Fonts made from the stored 16-bit LOGFONT: the 50-byte form, cell sizing, face mapping and
// the widths measuring relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "text/storage.h"

namespace {

// Checks fonts on a real device context, and apart from that the packed LOGFONT bytes and the
// conversion between points and heights. The fixture holds one screen DC and at most one font of
// its own: face() builds a description, select() turns it into the current font and returns its
// metrics, and the tests then measure through dc. A further select() replaces the font, so metrics
// or extents needed for a comparison are taken before it.
class FontTest : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        dc = GetDC(0);
    }
    // The DC's first font goes back in before the delete, since GDI does not properly delete an
    // object that is still selected. The DC is released before the base class takes the harness
    // down.
    void TearDown() override {
        if (font) {
            SelectObject(dc, old);
            DeleteObject(font);
        }
        ReleaseDC(0, dc);
        harness::LayerTest::TearDown();
    }
    // The previous font is swapped out first, so old is the DC's initial font after every call,
    // not the font of the call before. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    TEXTMETRIC select(const LOGFONT& lf) {
        if (font) {
            SelectObject(dc, old);
            DeleteObject(font);
        }
        font = CreateFontIndirect(&lf);
        EXPECT_NE(font, 0);
        old = SelectObject(dc, font);
        TEXTMETRIC tm{};
        EXPECT_TRUE(GetTextMetrics(dc, &tm));
        return tm;
    }
    // Fields not passed stay zero. The zeroed struct also supplies the terminator when strncpy
    // cuts a long name at LF_FACESIZE - 1 characters.
    static LOGFONT face(const char* name, int height, int weight = 0, BYTE italic = 0) {
        LOGFONT lf{};
        lf.lfHeight = static_cast<std::int16_t>(height);
        lf.lfWeight = static_cast<std::int16_t>(weight);
        lf.lfItalic = italic;
        std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
        return lf;
    }
    HDC dc = 0;
    // Zero means no font has been selected yet, and then old holds nothing to restore.
    HFONT font = 0;
    HGDIOBJ old = 0;
};

// Five 16-bit fields and eight single bytes make 18 bytes, and the 32-byte face name brings the
// total to 50. The values differ from field to field so that swapped fields show up; 900 is 0x0384
// and is stored as 84 03, -2 as FE FF.
TEST(LogFont, PacksTo50LittleEndianBytes) {
    LOGFONT lf{};
    lf.lfHeight = 0x0102;
    lf.lfWidth = -2;
    lf.lfEscapement = 900;
    lf.lfOrientation = 1;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 2;
    lf.lfStrikeOut = 3;
    lf.lfCharSet = 4;
    lf.lfOutPrecision = 5;
    lf.lfClipPrecision = 6;
    lf.lfQuality = 7;
    lf.lfPitchAndFamily = 0x12;
    std::strcpy(lf.lfFaceName, "Arial");
    BYTE b[kLogFontBytes];
    // A non-zero fill reveals bytes that packing leaves unwritten, such as the terminator of the
    // name.
    std::memset(b, 0xEE, sizeof b);
    PackLogFont(lf, b);
    const BYTE head[18] = {0x02, 0x01, 0xFE, 0xFF, 0x84, 0x03, 0x01, 0x00, 0xBC,
                           0x02, 1,    2,    3,    4,    5,    6,    7,    0x12};
    EXPECT_EQ(std::memcmp(b, head, 18), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 18)), "Arial");
    LOGFONT back = UnpackLogFont(b);
    // Compares the whole struct, so the bytes behind the name's terminator must come back as zero
    // too.
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
}

// With every byte an 'A' the stored name has no terminator; unpacking must give up the last
// character for one.
TEST(LogFont, UnpackingTerminatesTheFaceName) {
    BYTE b[kLogFontBytes];
    std::memset(b, 'A', sizeof b);
    LOGFONT lf = UnpackLogFont(b);
    EXPECT_EQ(std::strlen(lf.lfFaceName), static_cast<std::size_t>(LF_FACESIZE - 1));
}

TEST_F(FontTest, APositiveHeightIsTheCellHeight) {
    for (const char* name : {"Times New Roman", "Arial", "Courier New"}) {
        for (int h : {7, 12, 15, 20, 33, 100}) {
            TEXTMETRIC tm = select(face(name, h));
            EXPECT_EQ(tm.tmHeight, h) << name << " " << h;
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, h) << name << " " << h;
            EXPECT_GT(tm.tmAscent, tm.tmDescent) << name << " " << h;
            EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE) << name;
        }
    }
}

// The character height is the cell without its internal leading, so -20 gives a cell taller than
// 20.
TEST_F(FontTest, ANegativeHeightIsTheCharacterHeight) {
    TEXTMETRIC tm = select(face("Arial", -20));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_GT(tm.tmInternalLeading, 0);
}

// Names match regardless of case, and an unknown name falls back on the pitch and family bits.
TEST_F(FontTest, ClassicFacesMapToTheirMetricTwins) {
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* installed;
    };
    const Case cases[] = {
        {"Times New Roman", 0, "Liberation Serif"},
        {"arial", 0, "Liberation Sans"},
        {"Courier New", 0, "Liberation Mono"},
        {"Helv", 0, "Liberation Sans"},
        {"NoSuchFace", FF_ROMAN, "Liberation Serif"},
        {"NoSuchFace", FIXED_PITCH, "Liberation Mono"},
        {"NoSuchFace", FF_SWISS, "Liberation Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::mappedFace(c.face, c.pitchAndFamily), c.installed) << c.face;
    // GetTextFace reports the name that was asked for, not the installed face standing in for it.
    select(face("Times New Roman", 15));
    char name[LF_FACESIZE] = {};
    GetTextFace(dc, LF_FACESIZE, name);
    EXPECT_STREQ(name, "Times New Roman");
}

// Layout can add up single widths only if the extent has no kerning or overhang, which the bold
// and italic fonts here would show. The BYTE cast keeps characters above 127 from becoming
// negative indexes.
TEST_F(FontTest, ExtentsAreSumsOfTheCharacterWidths) {
    const char* text = "Größe und Breite";
    int n = static_cast<int>(std::strlen(text));
    for (const LOGFONT& lf :
         {face("Times New Roman", 15), face("Arial", 20, 700), face("Courier New", 18, 0, 1)}) {
        select(lf);
        int widths[256] = {};
        ASSERT_TRUE(GetCharWidth(dc, 0, 255, widths));
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += widths[static_cast<BYTE>(text[i])];
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint(dc, text, n, &size));
        EXPECT_EQ(size.cx, sum) << lf.lfFaceName;
        EXPECT_EQ(size.cy, lf.lfHeight) << lf.lfFaceName;
        EXPECT_EQ(LOWORD(GetTextExtent(dc, text, n)), sum);
    }
    // The monospaced face has one width for every letter.
    select(face("Courier New", 20));
    int w[3] = {};
    GetCharWidth(dc, 'i', 'k', w);
    // The range 'i' to 'k' fills three entries, so this compares a narrow letter with a wider one.
    EXPECT_EQ(w[0], w[2]);
    EXPECT_GT(w[0], 0);
}

TEST_F(FontTest, BoldIsWiderAndAWidthStretchesTheCharacters) {
    TEXTMETRIC plain = select(face("Arial", 30));
    SIZE normal{};
    GetTextExtentPoint(dc, "Wasserwaage", 11, &normal);
    select(face("Arial", 30, 700));
    SIZE bold{};
    GetTextExtentPoint(dc, "Wasserwaage", 11, &bold);
    EXPECT_GT(bold.cx, normal.cx);
    LOGFONT wide = face("Arial", 30);
    // lfWidth asks for an average character width. Twice the natural one should double the word,
    // give or take one unit for each of its 11 characters.
    wide.lfWidth = static_cast<std::int16_t>(plain.tmAveCharWidth * 2);
    TEXTMETRIC stretched = select(wide);
    EXPECT_EQ(stretched.tmAveCharWidth, wide.lfWidth);
    EXPECT_EQ(stretched.tmHeight, 30);
    SIZE wider{};
    GetTextExtentPoint(dc, "Wasserwaage", 11, &wider);
    EXPECT_NEAR(wider.cx, 2 * normal.cx, 11);
}

// The values come back as requested, and the return value is the number of bytes copied.
TEST_F(FontTest, GetObjectReturnsTheLogFont) {
    LOGFONT lf = face("Courier New", 24, 700, 1);
    lf.lfEscapement = 450;
    select(lf);
    LOGFONT back{};
    ASSERT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, 24);
    EXPECT_EQ(back.lfEscapement, 450);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_STREQ(back.lfFaceName, "Courier New");
}

} // namespace

namespace {

class PointHeightTest : public harness::LayerTest {};

// For 12 points 96 * 12 * 0.91 / 72 is 14.56, so the height is 15. The way back must give exactly
// 12, although the plain inverse of 15 is about 12.36.
TEST_F(PointHeightTest, PointsConvertToCellHeightsAt96Dpi) {
    struct Case {
        double points;
        int height;
    };
    // 96 * points * 0.91 / 72, rounded to the nearest whole text unit.
    const Case cases[] = {{8, 10}, {10, 12}, {12, 15}, {14, 17}, {24, 29}, {72, 87}};
    for (const Case& c : cases) {
        EXPECT_EQ(text::HeightFromPoints(c.points), c.height) << c.points;
        EXPECT_EQ(text::PointsFromHeight(c.height), c.points) << c.height;
    }
}

} // namespace
