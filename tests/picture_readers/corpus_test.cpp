// Every picture of the shared corpus against a reference decoder: the expected pictures kept
// beside the files, or the Python imaging library run on the file itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture_test_support.h"
#include "pictures/dib.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace picture_test;
namespace fs = std::filesystem;

// The directory comes from a build-time macro. Paths in the tables below are relative to it and
// get joined with a slash, so they must not start with one.
const std::string kCorpus = QUILLSET_CORPUS_DIR;

// Both kinds demand equal width, height and the listed depth; they differ in the final pixel
// comparison alone.
enum class Match { Exact, UpToColours };

struct CorpusCase {
    const char* file;
    const char* reference; // "" = the imaging library decodes the file itself
    // Bits per pixel of the block the reader delivers, which need not be the depth stored in the
    // file: rgb32.bmp is listed with 24.
    int depth;
    // The default lets a table row stop after the depth; a row names a match only to relax it.
    Match match = Match::Exact;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CorpusCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.file;
}

// Expected pictures named as the corpus names them; 8-bit and 1-bit files of one bmpsuite
// picture share its rendering. Two files keep the reader's own colour table (a 4-bit PCX
// gets the default table, a 4-bit grey TIFF the ramp 0, 16 .. 240), so only the picture is
// compared there.
const CorpusCase kCases[] = {
    {"bmp/bmpsuite/g/pal1.bmp", "bmp/bmpsuite/html/pal1.png", 1},
    {"bmp/bmpsuite/g/pal1wb.bmp", "", 1},
    {"bmp/bmpsuite/g/pal1bg.bmp", "bmp/bmpsuite/html/pal1bg.png", 1},
    {"bmp/bmpsuite/g/pal4.bmp", "bmp/bmpsuite/html/pal4.png", 4},
    {"bmp/bmpsuite/g/pal4gs.bmp", "bmp/bmpsuite/html/pal4gs.png", 4},
    {"bmp/bmpsuite/g/pal8.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/g/pal8gs.bmp", "bmp/bmpsuite/html/pal8gs.png", 8},
    {"bmp/bmpsuite/g/pal8topdown.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/g/pal8os2.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/g/pal8v4.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/g/pal8v5.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/g/pal8w124.bmp", "bmp/bmpsuite/html/pal8w124.png", 8},
    {"bmp/bmpsuite/g/rgb24.bmp", "bmp/bmpsuite/html/rgb24.png", 24},
    {"bmp/bmpsuite/g/rgb24pal.bmp", "bmp/bmpsuite/html/rgb24.png", 24},
    {"bmp/bmpsuite/g/rgb32.bmp", "bmp/bmpsuite/html/rgb24.png", 24},
    {"bmp/bmpsuite/q/pal8os2v2.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"bmp/bmpsuite/q/pal8os2sp.bmp", "bmp/bmpsuite/html/pal8.png", 8},
    {"dib/bmpsuite-derived/pal1-noheader.dib", "bmp/bmpsuite/html/pal1.png", 1},
    {"dib/bmpsuite-derived/pal8-noheader.dib", "bmp/bmpsuite/html/pal8.png", 8},
    {"dib/pillow/clipboard.dib", "", 24},
    {"rle/bmpsuite/g/pal8rle.bmp", "rle/bmpsuite/html/pal8.png", 8},
    {"rle/bmpsuite/g/pal4rle.bmp", "rle/bmpsuite/html/pal4.png", 4},
    {"rle/bmpsuite/q/pal8rletrns.bmp", "rle/bmpsuite/html/pal8rletrns-0.png", 8},
    {"rle/bmpsuite/q/pal4rletrns.bmp", "rle/bmpsuite/html/pal4rletrns-0.png", 4},
    {"rle/pillow/hopper_rle8.bmp", "", 8},
    {"pcx/kimageformats/16color.pcx", "pcx/kimageformats/16color.png", 4},
    {"pcx/kimageformats/bw.pcx", "pcx/kimageformats/bw.png", 24},
    {"pcx/kimageformats/indexed8.pcx", "pcx/kimageformats/indexed8.png", 8},
    {"pcx/kimageformats/mono.pcx", "pcx/kimageformats/mono.png", 1},
    {"pcx/kimageformats/indexed4.pcx", "pcx/kimageformats/indexed4.png", 4, Match::UpToColours},
    {"pcx/pillow/pil184.pcx", "", 1},
    {"gif/giflib/porsche.gif", "gif/giflib/porsche.rgb", 8},
    {"gif/giflib/treescap.gif", "gif/giflib/treescap.rgb", 4},
    {"gif/giflib/treescap-interlaced.gif", "gif/giflib/treescap-interlaced.rgb", 4},
    {"gif/giflib/gifgrid.gif", "gif/giflib/gifgrid.rgb", 4},
    {"gif/giflib/x-trans.gif", "gif/giflib/x-trans.rgb", 8},
    {"gif/pillow/hopper.gif", "", 8},
    {"gif/pillow/text_mono.gif", "", 8},
    {"tga/pillow/200x32_l_bl_raw.tga", "tga/pillow/200x32_l.png", 24},
    {"tga/pillow/200x32_l_bl_rle.tga", "tga/pillow/200x32_l.png", 24},
    {"tga/pillow/200x32_l_tl_raw.tga", "tga/pillow/200x32_l.png", 24},
    {"tga/pillow/200x32_l_tl_rle.tga", "tga/pillow/200x32_l.png", 24},
    {"tga/pillow/200x32_p_bl_raw.tga", "tga/pillow/200x32_p.png", 24},
    {"tga/pillow/200x32_p_bl_rle.tga", "tga/pillow/200x32_p.png", 24},
    {"tga/pillow/200x32_p_tl_raw.tga", "tga/pillow/200x32_p.png", 24},
    {"tga/pillow/200x32_p_tl_rle.tga", "tga/pillow/200x32_p.png", 24},
    {"tga/pillow/200x32_rgb_bl_raw.tga", "tga/pillow/200x32_rgb.png", 24},
    {"tga/pillow/200x32_rgb_bl_rle.tga", "tga/pillow/200x32_rgb.png", 24},
    {"tga/pillow/200x32_rgb_tl_raw.tga", "tga/pillow/200x32_rgb.png", 24},
    {"tga/pillow/200x32_rgb_tl_rle.tga", "tga/pillow/200x32_rgb.png", 24},
    {"tga/pillow/200x32_rgba_bl_raw.tga", "tga/pillow/200x32_rgba.png", 24},
    {"tga/pillow/200x32_rgba_bl_rle.tga", "tga/pillow/200x32_rgba.png", 24},
    {"tga/pillow/200x32_rgba_tl_raw.tga", "tga/pillow/200x32_rgba.png", 24},
    {"tga/pillow/200x32_rgba_tl_rle.tga", "tga/pillow/200x32_rgba.png", 24},
    {"iff/kimageformats/testcard_indexed1_amiga.iff",
     "iff/kimageformats/testcard_indexed1_amiga.png", 8},
    {"iff/kimageformats/testcard_indexed4_amiga.iff",
     "iff/kimageformats/testcard_indexed4_amiga.png", 8},
    {"iff/kimageformats/ps_testcard_indexed_amiga.iff",
     "iff/kimageformats/ps_testcard_indexed_amiga.png", 8},
    {"iff/kimageformats/ps_testcard_rgb_amiga.iff", "iff/kimageformats/ps_testcard_rgb_amiga.png",
     24},
    {"iff/kimageformats/flag_ham6.iff", "iff/kimageformats/flag_ham6.png", 24},
    {"iff/kimageformats/testcard_pbm.iff", "iff/kimageformats/testcard_pbm.png", 8},
    {"iff/kimageformats/ocs_pchg_amiga_64cl.iff", "iff/kimageformats/ocs_pchg_amiga_64cl.png", 24},
    {"tiff/libtiff/minisblack-1c-8b.tiff", "tiff/libtiff/minisblack-1c-8b.pgm", 8},
    {"tiff/libtiff/miniswhite-1c-1b.tiff", "tiff/libtiff/miniswhite-1c-1b.pbm", 1},
    {"tiff/libtiff/rgb-3c-8b.tiff", "tiff/libtiff/rgb-3c-8b.ppm", 24},
    {"tiff/libtiff/palette-1c-1b.tiff", "", 4},
    {"tiff/libtiff/palette-1c-4b.tiff", "", 4},
    {"tiff/libtiff/palette-1c-8b.tiff", "", 8},
    {"tiff/libtiff/quad-lzw-compat.tiff", "", 24},
    {"tiff/libtiff/testfax4.tiff", "", 1},
    {"tiff/pillow/hopper.tif", "", 24},
    {"tiff/pillow/hopper_lzw.tif", "", 24},
    {"tiff/pillow/copyleft.tiff", "", 24},
    {"tiff/pillow/compression.tif", "", 1},
    {"tiff/pillow/hopper_g4.tif", "", 1},
    {"tiff/pillow/issue_2278.tif", "", 1},
    {"tiff/pillow/hopper_gray_4bpp.tif", "", 4, Match::UpToColours},
};

// Chooses the decoder by the extension of the reference name and gives nullopt when a raw file
// does not fit. Our own picture is passed in because raw .rgb files carry no size.
std::optional<RgbPicture> reference(const CorpusCase& c, const RgbPicture& ours) {
    const std::string ref = c.reference;
    if (ref.empty()) return DecodeWithPil(kCorpus + "/" + c.file);
    const std::string path = kCorpus + "/" + ref;
    // extension() keeps the dot, hence ".pgm" below. The implicit conversion to std::string works
    // where the native path character is char, as on Linux.
    const std::string ext = fs::path(ref).extension();
    if (ext == ".pgm" || ext == ".pbm" || ext == ".ppm") return ReadNetpbm(path);
    if (ext == ".rgb") {
        // Raw rows of the size the file itself gives.
        const auto raw = ReadFile(path);
        // Three bytes per pixel: a 100 x 50 picture needs exactly 15000. The cast comes first so
        // that the product is computed in size_t. If our reader gets the size wrong, the case
        // usually ends here and is reported as an unreadable reference.
        if (!raw || raw->size() != std::size_t(ours.width) * ours.height * 3) return std::nullopt;
        // Width and height are taken from our picture, so the size checks in the test cannot fail
        // for .rgb references. Swapped sides would pass the byte count too and could show up only
        // in the pixels.
        return RgbPicture{ours.width, ours.height, 0, *raw};
    }
    return DecodeWithPil(path);
}

class CorpusPicture : public testing::TestWithParam<CorpusCase> {};

// Reads one file through the path interface, turns the block into plain pixels, frees it, and then
// compares depth, size and pixels in that order.
TEST_P(CorpusPicture, DecodesToTheReferencePixels) {
    const CorpusCase& c = GetParam();
    const std::string path = kCorpus + "/" + c.file;
    if (!fs::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
    const std::string ext = fs::path(c.reference).extension();
    // Must agree with the branches of reference(): Netpbm and .rgb files are read without Python,
    // so those cases still run on a machine that lacks the imaging library.
    const bool needsPil = ext == ".png" || std::string(c.reference).empty();
    if (needsPil && !PilAvailable())
        GTEST_SKIP() << "reference decoder missing: python3 with PIL (Debian python3-pil)";

    // The result is either a small status code or a global memory handle. Values up to
    // kRasterUnreadable are no handles and must not reach PictureOf or GlobalFree.
    const WORD result = ReadRasterFile(path.c_str());
    ASSERT_GT(result, kRasterUnreadable) << "refused";
    const auto ours = PictureOf(result);
    // Freed before the next assertion, because a failing ASSERT leaves the test at once and would
    // leak the block. The picture is used after this, so it must not point into the block.
    GlobalFree(result);
    ASSERT_TRUE(ours.has_value()) << "not a valid DIB block";
    // Not fatal: a wrong depth is reported and the pixels are still compared.
    EXPECT_EQ(ours->depth, c.depth);
    const auto expected = reference(c, *ours);
    ASSERT_TRUE(expected.has_value()) << "reference picture unreadable";
    // Sizes are fatal, since comparing pixels of differently sized pictures would say nothing.
    ASSERT_EQ(ours->width, expected->width);
    ASSERT_EQ(ours->height, expected->height);
    if (c.match == Match::Exact)
        EXPECT_EQ(DifferentPixels(*ours, *expected), 0u);
    else
        EXPECT_TRUE(SameUpToColours(*ours, *expected));
}

// Cases are numbered by their position in the table, so a row inserted in the middle shifts the
// test names behind it, which matters to name filters.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPicture, testing::ValuesIn(kCases));

// Files the reader must refuse (result 1) without harm: damaged bitmaps, real icon files
// (an icon directory is no bitmap header).
TEST(CorpusRefusals, DamagedAndForeignFilesAreRefused) {
    const char* const kRefused[] = {
        "bmp/bmpsuite/b/shortfile.bmp",    "bmp/bmpsuite/b/badbitcount.bmp",
        "ico/pillow/black_and_white.ico",  "ico/pillow/hopper.ico",
        "ico/pillow/python.ico",           "ico/image-rs/smile.ico",
        "ico/image-rs/bmp-24bpp-mask.ico", "ico/image-rs/png-32bpp-alpha.ico"};
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus missing: " << kCorpus;
    for (const char* file : kRefused) {
        const std::string path = kCorpus + "/" + file;
        // Absent files are passed over silently, so an incomplete corpus still passes with fewer
        // files tried.
        if (!fs::exists(path)) continue;
        // A refusal returns a code, not a handle, so there is nothing to free.
        EXPECT_EQ(ReadRasterFile(path.c_str()), kRasterUnreadable) << file;
    }
}

} // namespace

namespace {

// Cut and altered copies of every corpus picture: each is refused or read into a valid
// block, and nothing reads or writes outside its buffers (the sanitizers watch).
TEST(DamagedCorpus, CutAndAlteredFilesGiveValidBlocksOrNone) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus missing: " << kCorpus;
    std::vector<std::string> files;
    for (const CorpusCase& c : kCases)
        files.push_back(c.file);
    // Has no row in the table above: it is used for damage only, not compared with a reference.
    files.push_back("tiff/libtiff/testfax3_bug_513.tiff");
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed start, so runs over the same corpus repeat the
    // same damage. The unsigned product wraps at 32 bits. The low 8 bits are dropped because they
    // repeat quickly: the lowest bit of the state simply alternates, which would spoil the
    // odd/even choice below. The first state is 3554416254, giving 13884438.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const std::string& file : files) {
        const auto data = ReadFile(kCorpus + "/" + file);
        if (!data || data->empty()) continue;
        // Taken from the undamaged file's path, so a copy with an altered signature is still read
        // as the same kind.
        const pictures::RasterKind kind = pictures::RasterKindForPath(file);
        auto check = [&](const Bytes& bytes, const std::string& what) {
            const HGLOBAL h = pictures::ReadRasterData(kind, bytes.data(), bytes.size());
            // Zero means refused, which is as good as a valid block here.
            if (h != 0) {
                EXPECT_TRUE(ValidateDibBlock(h)) << file << " " << what;
                GlobalFree(h);
            }
        };
        // Keeps one to eight ninths, never the whole file: 900 bytes give 100, 200 and so on to
        // 800. Files under 9 bytes also yield empty input. Multiplying before dividing matters for
        // small files: 17 bytes give 15 at the last cut, not 8.
        for (int cut = 1; cut <= 8; ++cut) {
            // A separate buffer of just the cut length, so that reading past the cut leaves the
            // buffer and the sanitizers can notice.
            const Bytes head(data->begin(),
                             data->begin() + static_cast<std::ptrdiff_t>(data->size() * cut / 9));
            check(head, "cut at " + std::to_string(head.size()));
        }
        // Limits the work on big files; one of exactly 100000 bytes still gets 60 copies.
        const int mutations = data->size() > 100000 ? 8 : 60;
        for (int m = 0; m < mutations; ++m) {
            // Starts from the intact data again, so damage does not pile up: at most four bytes
            // differ from the file.
            Bytes altered = *data;
            // Headers hold the fields that matter most: alter the first 256 bytes more often.
            for (int k = 0; k < 4; ++k) {
                // About half the changes fall in the header range. For a file of 100 bytes both
                // choices give 100. The span is never 0, as empty files were skipped above;
                // otherwise the remainder below would divide by zero.
                const std::size_t span =
                    (next() & 1) ? std::min<std::size_t>(256, altered.size()) : altered.size();
                // Since C++17 the right side is evaluated first, so the new byte is drawn before
                // its position. Rearranging the calls changes which damage a mutation number
                // stands for.
                altered[next() % span] = static_cast<std::uint8_t>(next());
            }
            check(altered, "mutation " + std::to_string(m));
        }
    }
}

} // namespace
