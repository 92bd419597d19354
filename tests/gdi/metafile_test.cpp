// Metafiles: the block's checks, the writer, the player's pixels, placeable files, and damaged
// metafiles refused whole.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "canvas.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace gditest;
namespace fn = metafile::fn;

class Metafiles : public harness::LayerTest {};

std::vector<BYTE> bytesOf(HMETAFILE mf) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    std::vector<BYTE> out(p, p + GlobalSize(mf));
    GlobalUnlock(mf);
    return out;
}

// Pixels are read in logical coordinates, so the mapping the metafile left is put back to
// device pixels before reading.
void readDevicePixels(HDC dc) {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrg(dc, 0, 0);
    SetViewportOrg(dc, 0, 0);
}

// A red square with a black frame in a window of 100 x 100 units.
HMETAFILE square() {
    metafile::Writer w;
    w.record(fn::kSetMapMode, {MM_ANISOTROPIC});
    w.record(fn::kSetWindowOrg, {0, 0});
    w.record(fn::kSetWindowExt, {100, 100});
    const int brush = w.createObject(fn::kCreateBrushIndirect, {BS_SOLID, 0x00FF, 0, 0});
    const int pen = w.createObject(fn::kCreatePenIndirect, {PS_SOLID, 0, 0, 0, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(brush)});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(pen)});
    w.record(fn::kRectangle, {90, 90, 10, 10}); // bottom, right, top, left
    return w.finish();
}

TEST_F(Metafiles, TheWriterMakesTheStandardLayout) {
    HMETAFILE mf = square();
    ASSERT_NE(mf, 0);
    const std::vector<BYTE> b = bytesOf(mf);
    // Header: in memory, 9 words, version 3.0, the size in words, two objects.
    EXPECT_EQ(bytes::getU16(&b[0]), 1);
    EXPECT_EQ(bytes::getU16(&b[2]), 9);
    EXPECT_EQ(bytes::getU16(&b[4]), 0x0300);
    EXPECT_EQ(bytes::getU32(&b[6]) * 2, b.size());
    EXPECT_EQ(bytes::getU16(&b[10]), 2);
    // The first record: 4 words, SetMapMode (0x0103), MM_ANISOTROPIC.
    EXPECT_EQ(bytes::getU32(&b[18]), 4u);
    EXPECT_EQ(bytes::getU16(&b[22]), 0x0103);
    EXPECT_EQ(bytes::getU16(&b[24]), MM_ANISOTROPIC);
    // The end record: 3 words, function 0.
    EXPECT_EQ(bytes::getU32(&b[b.size() - 6]), 3u);
    EXPECT_EQ(bytes::getU16(&b[b.size() - 2]), 0);
    POINT origin{};
    SIZE extent{};
    ASSERT_TRUE(metafile::WindowFrame(mf, &origin, &extent));
    EXPECT_EQ(extent.cx, 100);
    EXPECT_EQ(extent.cy, 100);
    DeleteMetaFile(mf);
}

TEST_F(Metafiles, PlayedIntoAViewportTheWindowIsScaledToIt) {
    HMETAFILE mf = square();
    Canvas c(20, 20);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportOrg(c.dc, 0, 0);
    SetViewportExt(c.dc, 20, 20);
    ASSERT_TRUE(PlayMetaFile(c.dc, mf));
    // The metafile's window stays set, as the classic player left it.
    EXPECT_EQ(LOWORD(GetWindowExt(c.dc)), 100);
    readDevicePixels(c.dc);
    // 10..90 of 100 is 2..18 of 20: the frame on the outer ring, red inside.
    EXPECT_EQ(c.map(0, 0, 20, 20, {{kRed, 'r'}}),
              lines({"....................", "....................", "..################..",
                     "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..",
                     "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..",
                     "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..",
                     "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..",
                     "..#rrrrrrrrrrrrrr#..", "..#rrrrrrrrrrrrrr#..", "..################..",
                     "....................", "...................."}));
    DeleteMetaFile(mf);
}

TEST_F(Metafiles, APlaceableFileAndItsPlainMetafileAreTheSame) {
    HMETAFILE mf = square();
    const std::vector<BYTE> plain = bytesOf(mf);
    std::vector<BYTE> placeable(metafile::kPlaceableHeaderBytes, 0);
    bytes::putU32(placeable.data(), metafile::kPlaceableKey);
    placeable.insert(placeable.end(), plain.begin(), plain.end());
    HMETAFILE a = metafile::FromFileBytes(plain);
    HMETAFILE b = metafile::FromFileBytes(placeable);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    // Cut in the rectangle record: the records before it are kept, properly ended.
    std::vector<BYTE> cut(placeable.begin(), placeable.end() - 10);
    HMETAFILE c = metafile::FromFileBytes(cut);
    ASSERT_NE(c, 0);
    EXPECT_TRUE(metafile::ValidateBlock(c));
    EXPECT_LT(bytesOf(c).size(), plain.size());
    for (HMETAFILE m : {mf, a, b, c})
        DeleteMetaFile(m);
}

TEST_F(Metafiles, DamagedMetafilesAreRefusedWhole) {
    HMETAFILE mf = square();
    const std::vector<BYTE> good = bytesOf(mf);
    DeleteMetaFile(mf);
    struct Case {
        const char* what;
        void (*damage)(std::vector<BYTE>&);
    } cases[] = {
        {"header size", [](std::vector<BYTE>& b) { bytes::putU16(&b[2], 8); }},
        {"size beyond the bytes", [](std::vector<BYTE>& b) { bytes::putU32(&b[6], 100000); }},
        {"record of 0 words", [](std::vector<BYTE>& b) { bytes::putU32(&b[18], 0); }},
        {"record past the end", [](std::vector<BYTE>& b) { bytes::putU32(&b[18], 0x7FFFFFFF); }},
        {"no end record", [](std::vector<BYTE>& b) { bytes::putU16(&b[b.size() - 2], 0x0103); }},
        {"cut", [](std::vector<BYTE>& b) { b.resize(b.size() - 4); }},
        {"not a metafile", [](std::vector<BYTE>& b) { b.assign(64, 'x'); }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> b = good;
        c.damage(b);
        EXPECT_FALSE(metafile::Validate(b.data(), static_cast<DWORD>(b.size()))) << c.what;
        EXPECT_EQ(metafile::FromFileBytes(b), 0) << c.what;
    }
}

TEST_F(Metafiles, ObjectIndexesAndShortRecordsStayInsideTheMetafile) {
    metafile::Writer w;
    w.record(fn::kSelectObject, {7});        // no such object
    w.record(fn::kDeleteObject, {300});      // nor this one
    w.record(fn::kRectangle, {5, 5});        // too short for its call
    w.record(fn::kPolygon, {1000, 1, 1});    // claims 1000 points
    w.record(fn::kPolyPolygon, {2, 500, 500});
    w.recordWithBytes(fn::kStretchDib, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      reinterpret_cast<const BYTE*>("short"), 5);
    w.record(fn::kLineTo, {9, 9});
    HMETAFILE mf = w.finish();
    Canvas c(10, 10);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    // Only the line was drawn.
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(9, 0), kWhite);
    DeleteMetaFile(mf);
}

TEST_F(Metafiles, DeletingAnObjectNotInUseKeepsTheSelectedOnesAndTheCallersComeBack) {
    // As drawing programs write them: the next brush is selected before the last one is deleted.
    metafile::Writer w;
    const int blue = w.createObject(fn::kCreateBrushIndirect, {BS_SOLID, 0, 0x00FF, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(blue)});
    const int red = w.createObject(fn::kCreateBrushIndirect, {BS_SOLID, 0x00FF, 0, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(red)});
    w.deleteObject(blue);
    const int pen = w.createObject(fn::kCreatePenIndirect, {PS_NULL, 0, 0, 0, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(pen)});
    w.record(fn::kRectangle, {8, 8, 0, 0});
    HMETAFILE mf = w.finish();
    Canvas c(10, 10);
    HBRUSH mine = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ before = SelectObject(c.dc, mine);
    ASSERT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.at(3, 3), kRed);
    // The caller's brush is selected again.
    EXPECT_EQ(SelectObject(c.dc, before), mine);
    DeleteObject(mine);
    DeleteMetaFile(mf);
}

std::vector<std::filesystem::path> corpusMetafiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = QUILLSET_CORPUS_DIR "/wmf";
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().extension() == ".wmf") files.push_back(e.path());
    return files;
}

TEST_F(Metafiles, EveryCorpusWmfReadsAndDrawsSomething) {
    const auto files = corpusMetafiles();
    if (files.empty()) GTEST_SKIP() << "corpus missing: " QUILLSET_CORPUS_DIR "/wmf";
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        HMETAFILE mf = GetMetaFile(path.c_str());
        ASSERT_NE(mf, 0);
        // A metafile without a window of its own draws in device pixels.
        Canvas c(200, 200);
        if (metafile::WindowFrame(mf, nullptr, nullptr)) {
            SetMapMode(c.dc, MM_ANISOTROPIC);
            SetViewportExt(c.dc, 200, 200);
        }
        ASSERT_TRUE(PlayMetaFile(c.dc, mf));
        readDevicePixels(c.dc);
        int drawn = 0;
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 200; x += 2)
                drawn += c.at(x, y) != kWhite;
        EXPECT_GT(drawn, 20);
        DeleteMetaFile(mf);
    }
}

} // namespace
