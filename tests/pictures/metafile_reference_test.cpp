// The corpus metafiles played by `quilltool metafile` next to Debian's wmf2gd (libwmf) on the
// same files at the same size. wmf2gd smooths edges and rounds coordinates its own way, so a
// pixel counts as matching when a pixel of the same colour (each channel within 64) lies at
// most one pixel away in the other picture; at most 3 % of the pixels may miss. Files with text
// are left out: the fonts differ between the two renderers.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 &&
           std::abs(qBlue(a) - qBlue(b)) <= 64;
}

// Pixels of `a` with no pixel of a close colour within one pixel in `b`.
long misses(const QImage& a, const QImage& b) {
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    if (bx >= 0 && by >= 0 && bx < b.width() && by < b.height())
                        found = near(a.pixel(x, y), b.pixel(bx, by));
                }
            n += found ? 0 : 1;
        }
    return n;
}

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(MetafileReference, VectorMetafilesLookAsWmf2gdDrawsThem) {
    if (run("command -v wmf2gd") != 0) GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
    const std::filesystem::path corpus = std::filesystem::path(QUILLSET_CORPUS_DIR) / "wmf/libwmf";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "corpus missing: " << corpus;
    const std::filesystem::path out = ::testing::TempDir();
    for (const char* name : {"sample", "arrow01"}) {
        SCOPED_TRACE(name);
        const std::string wmf = (corpus / (std::string(name) + ".wmf")).string();
        const std::string reference = (out / (std::string(name) + "-wmf2gd.png")).string();
        const std::string ours = (out / (std::string(name) + "-ours.png")).string();
        ASSERT_EQ(run("wmf2gd -t png --maxwidth=300 --maxheight=300 -o '" + reference + "' '" +
                      wmf + "'"),
                  0);
        const QImage ref(QString::fromStdString(reference));
        ASSERT_FALSE(ref.isNull());
        // The tool is built with the sanitizers; Qt's and fontconfig's caches are not leaks.
        ASSERT_EQ(run(std::string("LSAN_OPTIONS=suppressions='") + QUILLSET_SOURCE_DIR +
                      "/tests/lsan.supp' '" + QUILLTOOL_PROGRAM + "' metafile --width " +
                      std::to_string(ref.width()) + " '" + wmf + "' '" + ours + "'"),
                  0);
        const QImage mine(QString::fromStdString(ours));
        ASSERT_FALSE(mine.isNull());
        // Heights may differ by the rounding of the aspect ratio.
        ASSERT_LE(std::abs(mine.height() - ref.height()), 2);
        const long total = static_cast<long>(ref.width()) * ref.height();
        EXPECT_LE(misses(mine, ref) * 100, total * 3);
        EXPECT_LE(misses(ref, mine) * 100, total * 3);
    }
}

} // namespace
