// Print jobs on the PDF printer: bands handed out over the printable area, the drawing in them
// arriving on the sheet, one sheet per page, the abort procedure stopping the job.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/printer_dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/win_ini.h"

namespace {

namespace fs = std::filesystem;

bool havePoppler() {
    return std::system("pdftoppm -v > /dev/null 2>&1") == 0;
}

std::string firstBytes(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(in.gcount()));
    return s;
}

// Page `page` of a PDF as an image at `dpi`.
QImage renderPage(const std::string& pdf, int page, int dpi) {
    const std::string stem = pdf + "-render";
    const std::string cmd = "pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " +
                            std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                            "' '" + stem + "'";
    if (std::system(cmd.c_str()) != 0) return QImage();
    return QImage(QString::fromStdString(stem + ".png"));
}

class PdfJob : public harness::LayerTest {
protected:
    std::string dir;
    HDC dc = 0;
    void SetUp() override {
        harness::LayerTest::SetUp();
        dir = (fs::temp_directory_path() / ("quill-print-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        DEVMODE dm{};
        dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
        dm.dmPaperSize = DMPAPER_A5;
        dm.dmPrintQuality = 100;
        dc = CreateDC("PDF", platform::kPdfPrinterName, nullptr, &dm);
    }
    void TearDown() override {
        if (dc) DeleteDC(dc);
        fs::remove_all(dir);
        harness::LayerTest::TearDown();
    }
    // Prints one page through the bands, a black square at (x, y) device pixels in it.
    std::vector<RECT> printPage(int x, int y) {
        std::vector<RECT> bands;
        RECT band{};
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        while (Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && band.bottom > band.top) {
            bands.push_back(band);
            RECT square{x, y, x + 50, y + 50};
            FillRect(dc, &square, black);
        }
        return bands;
    }
};

TEST_F(PdfJob, BandsCoverThePrintableAreaAndTheDrawingReachesTheSheet) {
    ASSERT_TRUE(dc);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    EXPECT_EQ(width, 583); // A5 at 100 dpi
    const std::string out = dir + "/job.pdf";
    DOCINFO info{sizeof(DOCINFO), "Probe", out.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    // The square straddles the first band's lower edge, so two bands must both draw it.
    const int squareY = platform::gdi::kPrintBandRows - 25;
    std::vector<RECT> bands = printPage(100, std::min(squareY, height - 60));
    ASSERT_FALSE(bands.empty());
    LONG covered = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].left, 0);
        EXPECT_EQ(bands[i].right, width);
        EXPECT_EQ(bands[i].top, covered);
        covered = bands[i].bottom;
    }
    EXPECT_EQ(covered, height);
    printPage(300, 40); // a second sheet
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(firstBytes(out, 5), "%PDF-");
    if (!havePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const QImage first = renderPage(out, 1, 100);
    ASSERT_FALSE(first.isNull());
    EXPECT_NEAR(first.width(), width, 2);
    const int y = std::min(squareY, height - 60);
    EXPECT_EQ(qGray(first.pixel(125, y + 5)), 0);          // above the band edge
    EXPECT_EQ(qGray(first.pixel(125, y + 45)), 0);         // below it
    EXPECT_EQ(qGray(first.pixel(300 + 25, 40 + 25)), 255); // only on the second sheet
    const QImage second = renderPage(out, 2, 100);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(qGray(second.pixel(325, 65)), 0);
    EXPECT_EQ(qGray(second.pixel(125, y + 5)), 255);
}

BOOL stopAtOnce(HDC, int) {
    return FALSE;
}

TEST_F(PdfJob, TheAbortProcedureStopsTheJobAndAbortDropsTheFile) {
    ASSERT_TRUE(dc);
    const std::string out = dir + "/stopped.pdf";
    DOCINFO info{sizeof(DOCINFO), "Stopped", out.c_str()};
    ASSERT_GT(Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&stopAtOnce), nullptr), 0);
    ASSERT_GT(StartDoc(dc, &info), 0);
    RECT band{};
    EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), SP_USERABORT);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(fs::exists(out));
    // Without an output file the PDF printer cannot start.
    DOCINFO noFile{sizeof(DOCINFO), "x", nullptr};
    EXPECT_EQ(StartDoc(dc, &noFile), SP_ERROR);
}

TEST_F(PdfJob, ReportsSheetAndOffsetAndNoPaperList) {
    ASSERT_TRUE(dc);
    POINT sheet{}, offset{-1, -1};
    ASSERT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &sheet), 0);
    ASSERT_GT(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_EQ(sheet.x, GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(sheet.y, GetDeviceCaps(dc, PHYSICALHEIGHT));
    EXPECT_EQ(offset.x, 0);
    int mode = 0;
    EXPECT_EQ(Escape(dc, ENUMPAPERMETRICS, sizeof mode, &mode, nullptr), 0); // any size goes
}

} // namespace
