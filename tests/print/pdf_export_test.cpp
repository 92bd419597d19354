// quillset --export-pdf, run as a program on a document written here: one PDF page per printed
// sheet (band pages included), the objects where --export-png puts them, errors on stderr.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kMark = 0x00FF8040; // a blue no other drawing uses

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool haveTool(const char* name) {
    return std::system((std::string(name) + " -v > /dev/null 2>&1").c_str()) == 0;
}

void addRectangle(PageRecord& p, LONG id, const RECT& b) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, obj::kRectangle);
    obj::setBounds(r, b);
    obj::setColor(r, kMark);
    ASSERT_TRUE(ChainAppend(p.objects, r, obj::kSize));
}

// The box of the mark's pixels; empty when there are none.
QRect markBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Blue well above red: the mark, also where a renderer blends its edge with white.
            if (qBlue(p) > 180 && qBlue(p) - qRed(p) > 80) box |= QRect(x, y, 1, 1);
        }
    return box;
}

class PdfExport : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillset-pdf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ + "/config");
    }
    void TearDown() override {
        for (PageRecord& p : pages_)
            FreePageContents(p);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(std::vector<std::string> arguments) {
        const std::string outFile = dir_ + "/stdout", errFile = dir_ + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> env{"QUILLSET_CONFIG_DIR=" + dir_ + "/config"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUILLSET_CONFIG_DIR=", 20) != 0) env.push_back(*e);
        std::vector<char*> envp, argv;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        waitpid(child, &status, 0);
        err = contents(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Page 1: a small rectangle; page 2: a poster reaching 2.5 type areas down; page 3: nothing.
    std::string writeSample() {
        pages_.resize(3);
        pages_[0].number = 1;
        addRectangle(pages_[0], 1, RECT{2000, 3000, 6000, 5000});
        pages_[1].number = 2;
        addRectangle(pages_[1], 2, RECT{1000, 0, 3000, kTypeHeight * 5 / 2});
        pages_[2].number = 3;
        FileWriteRequest r;
        r.targetPath = dir_ + "/sample.dtp";
        r.noPacking = true;
        for (PageRecord& p : pages_) {
            PagePlan plan;
            plan.number = p.number;
            plan.page = p;
            r.pages.push_back(plan);
        }
        DocumentRecord info;
        info.nextObjectId = 3;
        info.zoomX = info.zoomY = 300;
        info.fileFlags = doc::kStoreUnpacked;
        info.docFlags = doc::kDocumentFormat;
        info.pageMode = doc::kSinglePages;
        info.paperCode = 9;
        info.pageRect = RECT{0, 0, 21000, 29700};
        info.marginRect = RECT{2500, 2500, 18500, 2500 + kTypeHeight};
        info.printRect = RECT{0, 0, 21000, 29700};
        info.bandLimits = {100, 100};
        EXPECT_EQ(WriteDocumentFile(r, info), FileWriteResult::Saved);
        return r.targetPath;
    }
    int pdfPages(const std::string& pdf) {
        const std::string info = dir_ + "/info.txt";
        if (std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()) != 0)
            return -1;
        const std::string text = contents(info);
        const size_t at = text.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
    }
    // The first band of sheet `page` exactly as the printer's pixels went into the PDF.
    QImage firstBand(const std::string& pdf, int page) {
        const std::string stem = dir_ + "/band" + std::to_string(page);
        const std::string cmd = "pdfimages -png -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "' '" + stem + "'";
        if (std::system(cmd.c_str()) != 0) return QImage();
        return QImage(QString::fromStdString(stem + "-000.png"));
    }
    // How many images sheet `page` holds (pdfimages lists two header lines, then one a line).
    int imagesOn(const std::string& pdf, int page) {
        const std::string list = dir_ + "/images.txt";
        const std::string cmd = "pdfimages -list -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "' > '" + list + "'";
        if (std::system(cmd.c_str()) != 0) return -1;
        const std::string text = contents(list);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 2;
    }
    QImage renderPdfPage(const std::string& pdf, int page, int dpi) {
        const std::string stem = dir_ + "/render";
        const std::string cmd = "pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " +
                                std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                                "' '" + stem + "'";
        if (std::system(cmd.c_str()) != 0) return QImage();
        return QImage(QString::fromStdString(stem + ".png"));
    }

    static constexpr LONG kTypeHeight = 24000;
    std::string dir_;
    std::string err;
    std::vector<PageRecord> pages_;
};

TEST_F(PdfExport, PrintsEverySheetWithTheObjectsWhereThePngHasThem) {
    const std::string file = writeSample();
    const std::string pdf = dir_ + "/out.pdf";
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, file}), 0) << err;
    EXPECT_EQ(contents(pdf).substr(0, 5), "%PDF-");
    if (!haveTool("pdftoppm") || !haveTool("pdfinfo"))
        GTEST_SKIP() << "pdftoppm and pdfinfo (poppler-utils) are not installed";
    // Page 1 one sheet, the poster three rows of band pages, the empty page none.
    EXPECT_EQ(pdfPages(pdf), 4);

    const std::string pngs = dir_ + "/png";
    fs::create_directories(pngs);
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-png", pngs, "--page", "1", file}), 0) << err;
    const QImage png(QString::fromStdString(pngs + "/page-001.png"));
    ASSERT_FALSE(png.isNull());
    // The rectangle and the marks are paths: no picture of the sheet.
    if (haveTool("pdfimages")) {
        EXPECT_EQ(imagesOn(pdf, 1), 0);
    }
    // At the print resolution every pixel of the sheet is one of the printer's.
    const QImage sheet = renderPdfPage(pdf, 1, 300);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_NEAR(sheet.width(), 2480, 2);
    const QRect onPng = markBox(png);
    const QRect onSheet = markBox(sheet);
    ASSERT_FALSE(onPng.isEmpty());
    ASSERT_FALSE(onSheet.isEmpty()) << "the rectangle is missing from the sheet";
    constexpr double kSheetMm = 25.4 / 300;
    // The PNG shows the paper at 3 pixels per millimetre behind a gap and a frame.
    const double pngLeftMm = (onPng.left() - 11) / 3.0, pngTopMm = (onPng.top() - 11) / 3.0;
    EXPECT_NEAR(onSheet.left() * kSheetMm, pngLeftMm, 0.5);
    EXPECT_NEAR(onSheet.top() * kSheetMm, pngTopMm, 0.5);
    EXPECT_NEAR(onSheet.width() * kSheetMm, onPng.width() / 3.0, 0.5);
    EXPECT_NEAR(onSheet.height() * kSheetMm, onPng.height() / 3.0, 0.5);
    // The rectangle lies 25 + 20 mm from the left edge and 25 + 30 mm from the top.
    EXPECT_NEAR(onSheet.left() * kSheetMm, 45.0, 0.3);
    EXPECT_NEAR(onSheet.top() * kSheetMm, 55.0, 0.3);
    EXPECT_NEAR(onSheet.width() * kSheetMm, 40.0, 0.3);

    // The poster's band pages each show a piece of type-area height.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect piece = markBox(renderPdfPage(pdf, 2 + row, 300));
        ASSERT_FALSE(piece.isEmpty());
        // Every piece starts at the type area's top; the last one holds the remaining half.
        EXPECT_NEAR(piece.top() * kSheetMm, 25.0, 0.3);
        EXPECT_NEAR(piece.height() * kSheetMm, row < 2 ? 240.0 : 120.0, 0.5);
    }
}

// The darkest grey within a box given in millimetres of a 300 dpi image, and whether every
// pixel there is grey (r = g = b).
struct GreyScan {
    int darkest = 255;
    bool allGrey = true;
};
GreyScan scanGrey(const QImage& image, double leftMm, double topMm, double rightMm,
                  double bottomMm) {
    GreyScan scan;
    const auto at = [](double mm) { return static_cast<int>(mm * 300 / 25.4); };
    for (int y = at(topMm); y < at(bottomMm) && y < image.height(); ++y)
        for (int x = at(leftMm); x < at(rightMm) && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            scan.allGrey = scan.allGrey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
            scan.darkest = std::min(scan.darkest, qGray(p));
        }
    return scan;
}

TEST_F(PdfExport, SeparationPrintsFourGreyPlatesWithRegistrationMarks) {
    const std::string file = writeSample();
    const std::string pdf = dir_ + "/plates.pdf";
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, "--pages", "1", "--separations", file}),
              0)
        << err;
    if (!haveTool("pdfimages") || !haveTool("pdfinfo"))
        GTEST_SKIP() << "pdfimages and pdfinfo (poppler-utils) are not installed";
    ASSERT_EQ(pdfPages(pdf), 4);
    // The outline (R 0x40, G 0x80, B 0xFF) carries 191 cyan and 127 magenta, no yellow, no
    // black: with the default settings grey 64 on cyan, 128 on magenta, white on the others.
    const int expected[] = {64, 128, 255, 255};
    for (int sheet = 0; sheet < 4; ++sheet) {
        SCOPED_TRACE(sheet);
        const QImage plate = firstBand(pdf, sheet + 1);
        ASSERT_FALSE(plate.isNull());
        const GreyScan outline = scanGrey(plate, 44, 54, 86, 76);
        EXPECT_TRUE(outline.allGrey);
        EXPECT_EQ(outline.darkest, expected[sheet]);
        // The registration mark above the type area: a black disc 7.5 mm above its middle.
        EXPECT_LT(qGray(plate.pixel(static_cast<int>(105.5 * 300 / 25.4),
                                    static_cast<int>(18.0 * 300 / 25.4))),
                  40);
    }
}

TEST_F(PdfExport, PagesChoosesTheRangeAndErrorsEndWithOne) {
    const std::string file = writeSample();
    const std::string pdf = dir_ + "/first.pdf";
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, "--pages", "1-1", file}), 0) << err;
    if (haveTool("pdfinfo")) {
        EXPECT_EQ(pdfPages(pdf), 1);
    }
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, "--pages", "7-9", file}), 1);
    EXPECT_NE(err.find("gibt es nicht"), std::string::npos) << err;
    // The empty page 3 comes to no sheet: no blank PDF is left behind.
    const std::string empty = dir_ + "/empty.pdf";
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", empty, "--pages", "3", file}), 1);
    EXPECT_NE(err.find("nichts zu drucken"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", dir_ + "/no/such/dir/x.pdf", file}), 1);
    EXPECT_NE(err.find("kann nicht geschrieben werden"), std::string::npos) << err;
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, dir_ + "/missing.dtp"}), 1);
    EXPECT_NE(run({QUILLSET_PROGRAM, "--pages", "1-2", file}), 0);
}

} // namespace

namespace {

// A text file is opened for the batch outputs as a window opens it: a text document holding
// its text. A folder for the pictures is made when it does not exist; a file that cannot be
// read says so.
TEST_F(PdfExport, ATextFileIsOutputAsTheTextDocumentItOpensAs) {
    const std::string text = dir_ + "/Brief.txt";
    {
        std::ofstream out(text, std::ios::binary);
        out << "Sehr geehrte Frau Anna,\r\nhier ist der Brief.\r\nGruss\r\n";
    }
    const std::string pngs = dir_ + "/neu/unter";
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-png", pngs, text}), 0) << err;
    const QImage png(QString::fromStdString(pngs + "/page-001.png"));
    ASSERT_FALSE(png.isNull()) << "the folder was made and the page written";
    // The text is there: dark pixels where the first line begins, 25 mm inside the paper.
    int dark = 0;
    for (int y = 0; y < png.height() / 4; ++y)
        for (int x = 0; x < png.width() / 2; ++x)
            if (qGray(png.pixel(x, y)) < 64) ++dark;
    EXPECT_GT(dark, 200) << "the page shows the text, not an empty page";

    const std::string pdf = dir_ + "/brief.pdf";
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, text}), 0) << err;
    EXPECT_EQ(contents(pdf).substr(0, 5), "%PDF-");

    const std::string folder = dir_ + "/Ordner.txt";
    fs::create_directories(folder);
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--export-pdf", pdf, folder}), 1);
    EXPECT_NE(err.find("kann nicht gelesen werden"), std::string::npos) << err;
    EXPECT_EQ(err.find("nichts zu drucken"), std::string::npos) << err;
}

} // namespace
