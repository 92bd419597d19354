// Choosing the reader by file name, the result words of ReadRasterFile, and the quilltool
// subcommand that runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "picture_fixtures.h"
#include "picture_test_support.h"
#include "pictures/dib.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace picture_test;
using pictures::RasterKind;
namespace fs = std::filesystem;

// Shows that the end of the name decides, with or without a dot: "bmp" alone is enough. Longer
// endings have to win over shorter ones: the last three letters of "scan.TIFF" are "IFF", which by
// themselves would choose Iff, as they do for "amiga.iff".
TEST(RasterKind, ExtensionsAreComparedWithoutCase) {
    struct Case {
        const char* path;
        RasterKind kind;
    };
    const Case cases[] = {
        {"PHOTO.BMP", RasterKind::Bmp},
        {"photo.bmp", RasterKind::Bmp},
        {"x.Dib", RasterKind::Dib},
        {"a/b.rle", RasterKind::Rle},
        {"icon.ico", RasterKind::Ico},
        {"scan.tif", RasterKind::Tif},
        {"scan.TIFF", RasterKind::Tif},
        {"scan.tiff", RasterKind::Tif},
        {"p.pcx", RasterKind::Pcx},
        {"anim.gif", RasterKind::Gif},
        {"t.tga", RasterKind::Tga},
        {"amiga.iff", RasterKind::Iff},
        {"disc.pcd", RasterKind::Pcd},
        {"notes.txt", RasterKind::None},
        {"photo.jpeg", RasterKind::Jpeg},
        {"photo.JPG", RasterKind::Jpeg},
        {"photo.jpe", RasterKind::Jpeg},
        {"web.png", RasterKind::Png},
        {"web.WebP", RasterKind::Webp},
        {"photo.jpe.txt", RasterKind::None},
        {"bmp", RasterKind::Bmp},
        {"FILEGIF", RasterKind::Gif}, // the last three characters
        {"a.b", RasterKind::None},
        {"", RasterKind::None},
        {"dir.bmp/file", RasterKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictures::RasterKindForPath(c.path), c.kind) << c.path;
}

// Gives each test a folder of its own, which goes away with everything in it, including what
// quilltool writes there.
class RasterFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        dir_ = fs::temp_directory_path() /
               ("quill_raster_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const Bytes& data) {
        const std::string path = (dir_ / name).string();
        WriteFile(path, data);
        return path;
    }
    fs::path dir_;
};

// The 1s lie on one diagonal, at (1,0) and (0,1), so a picture mirrored or turned upside down
// would show a 1 at (0,0).
const Bytes kGif = picture_fixtures::Gif(2, 2, 1, {0, 1, 1, 0});

// A name without a reader, or a path that gives no file, is "not a picture"; once the name has
// chosen a reader and the file is there, bad contents are "unreadable".
TEST_F(RasterFileTest, ResultWordsTellTextFromDamagedPictures) {
    EXPECT_EQ(ReadRasterFile(file("notes.txt", {'h', 'i'}).c_str()), kRasterNotAPicture);
    EXPECT_EQ(ReadRasterFile((dir_ / "missing.gif").c_str()), kRasterNotAPicture);
    EXPECT_EQ(ReadRasterFile(file("broken.gif", {'G', 'I', 'F'}).c_str()), kRasterUnreadable);
    EXPECT_EQ(ReadRasterFile(file("photo.pcd", kGif).c_str()), kRasterUnreadable);
    // An empty file still exists under a known name, so it counts as damaged and not as missing.
    EXPECT_EQ(ReadRasterFile(file("empty.bmp", {}).c_str()), kRasterUnreadable);
    EXPECT_EQ(ReadRasterFile(nullptr), kRasterNotAPicture);
    // The name ends like a picture's, so only the fact that it is a folder can lead to this
    // result.
    fs::create_directories(dir_ / "folder.bmp");
    EXPECT_EQ(ReadRasterFile((dir_ / "folder.bmp").c_str()), kRasterNotAPicture);
    // A GIF under a BMP name is read by the BMP reader, which refuses it.
    EXPECT_EQ(ReadRasterFile(file("wrong.bmp", kGif).c_str()), kRasterUnreadable);
}

TEST_F(RasterFileTest, PicturesComeBackAsValidBlocksNeverAsOne) {
    // Taken before the first read, so that a block left behind by any of the 40 rounds shows in
    // the comparison at the end.
    const int before = kernel::liveGlobalBlocks();
    const std::string path = file("Two.GIF", kGif);
    // Handle 1 is a valid block handle but means "unreadable" here: many reads in a row
    // pass every small handle, and none may come back as 1.
    for (int i = 0; i < 40; ++i) {
        const WORD result = ReadRasterFile(path.c_str());
        // Stops the test here, because the lines below use the result as a block handle and a
        // result word is none.
        ASSERT_GT(result, kRasterUnreadable);
        EXPECT_TRUE(ValidateDibBlock(result));
        EXPECT_EQ(PixelValue(result, 1, 0), 1u);
        GlobalFree(result);
    }
    EXPECT_EQ(kernel::liveGlobalBlocks(), before);
}

TEST_F(RasterFileTest, QuilltoolPictureWritesBmpOrTheMessage) {
    const std::string in = file("in.gif", kGif);
    const std::string out = (dir_ / "out.bmp").string();
    const std::string tool = QUILLTOOL_PROGRAM;
    // The command goes through the shell, hence the quotes around the paths.
    ASSERT_EQ(std::system((tool + " picture '" + in + "' '" + out + "'").c_str()), 0);
    const auto written = ReadFile(out);
    ASSERT_TRUE(written.has_value());
    // A BMP file header takes 14 bytes, so a longer file holds more than the header, and reading
    // its first byte is in range.
    ASSERT_GT(written->size(), 14u);
    EXPECT_EQ((*written)[0], 'B');
    // The BMP reads back to the same pixels.
    const WORD back = ReadRasterFile(out.c_str());
    ASSERT_GT(back, kRasterUnreadable);
    EXPECT_EQ(PixelValue(back, 0, 0), 0u);
    EXPECT_EQ(PixelValue(back, 1, 0), 1u);
    EXPECT_EQ(PixelValue(back, 0, 1), 1u);
    GlobalFree(back);

    const std::string bad = file("bad.tga", {1, 2, 3});
    const std::string log = (dir_ / "log.txt").string();
    // The output gets a new name because out.bmp already exists from the first half; the check at
    // the end can then tell that a failed run leaves no file. Standard error goes to the log,
    // where the message is looked for.
    const int status =
        std::system((tool + " picture '" + bad + "' '" + out + ".2' 2>'" + log + "'").c_str());
    EXPECT_NE(status, 0);
    const auto message = ReadFile(log);
    ASSERT_TRUE(message.has_value());
    const std::string text(message->begin(), message->end());
    EXPECT_NE(text.find("konnte nicht geladen werden!"), std::string::npos) << text;
    EXPECT_NE(text.find("(Unbekanntes Format)"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(out + ".2"));
}

} // namespace
