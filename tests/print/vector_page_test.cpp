// Printer pages into PDF keep text as text and shapes as paths: poppler finds the text, renders
// every shape where the raster drawing puts it, and a raster operation that reads the pixels
// below sends the page as pixels that look the same.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/win_ini.h"

namespace {

namespace fs = std::filesystem;

// Each tool is started with -v and its output thrown away; std::system returns 0 only when the
// shell could run it. The tests skip when one is missing, because without the tools render() gives
// a null image, images() gives -1 and text() gives an empty string.
bool havePoppler() {
    return std::system("pdftoppm -v > /dev/null 2>&1") == 0 &&
           std::system("pdftotext -v > /dev/null 2>&1") == 0 &&
           std::system("pdfimages -v > /dev/null 2>&1") == 0;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Serves both as the print quality of the PDF device and as the resolution pdftoppm renders at, so
// a device pixel and a rendered pixel are the same size and coordinates compare without scaling.
constexpr int kDpi = 100;

// Where ink is: pixels clearly darker than the paper.
QRect inkBox(const QImage& image) {
    // Starts as a null rectangle: uniting it with a pixel gives that pixel, and a page without ink
    // comes back empty. Both tool colours pass the threshold of 160: qGray weighs red, green and
    // blue 11:16:5 out of 32, so the pen's (0, 0, 160) gives 25 and the brush's (200, 0, 0) gives
    // 68.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
    return box;
}

using Painter = std::function<void(HDC)>;

void withTools(HDC dc, int penWidth, const Painter& draw) {
    HPEN pen = CreatePen(PS_SOLID, penWidth, RGB(0, 0, 160));
    HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw(dc);
    // The old tools go back first, since a pen or brush must not be deleted while it is selected
    // into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Draws the same painter twice, through print() into a PDF and through raster() onto a bitmap of
// the same size, and reads the PDF back with the poppler tools. One printer DC serves all the
// documents of a test.
class VectorPage : public harness::LayerTest {
protected:
    std::string dir;
    HDC dc = 0;
    int width = 0, height = 0;
    void SetUp() override {
        harness::LayerTest::SetUp();
        // The process id keeps test programs that run side by side out of each other's folder.
        dir = (fs::temp_directory_path() / ("quill-vector-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        DEVMODE dm{};
        dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
        dm.dmPaperSize = DMPAPER_A5;
        dm.dmPrintQuality = kDpi;
        dc = CreateDC("PDF", platform::kPdfPrinterName, nullptr, &dm);
        width = GetDeviceCaps(dc, HORZRES);
        height = GetDeviceCaps(dc, VERTRES);
    }
    void TearDown() override {
        if (dc) DeleteDC(dc);
        fs::remove_all(dir);
        harness::LayerTest::TearDown();
    }
    // One sheet drawn by `draw` in every band.
    std::string print(const std::string& name, const Painter& draw) {
        const std::string out = dir + "/" + name + ".pdf";
        DOCINFO info{sizeof(DOCINFO), name.c_str(), out.c_str()};
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
        // return void.
        EXPECT_GT(StartDoc(dc, &info), 0);
        RECT band{};
        // An empty band ends the page, an error ends the loop as well. The painter runs once per
        // band with the whole drawing, so it must give the same result when repeated on the same
        // DC.
        while (Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && band.bottom > band.top)
            draw(dc);
        EXPECT_GT(EndDoc(dc), 0);
        return out;
    }
    // The same drawing by the raster code, on a white bitmap of the printable area.
    QImage raster(const Painter& draw) {
        HDC screen = GetDC(0);
        HDC mem = CreateCompatibleDC(screen);
        // Made from the screen DC, not from mem: a fresh memory DC holds a monochrome bitmap, and
        // a bitmap compatible with that would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(mem, bitmap);
        RECT all{0, 0, width, height};
        FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        draw(mem);
        // GetDIBits wants the bitmap deselected from any DC, and so does DeleteObject below.
        SelectObject(mem, old);
        // Same layout as a 24-bit DIB: blue, green, red, with rows padded to four bytes. A row 5
        // pixels wide takes 15 bytes and is padded to 16 in both, so GetDIBits can fill the image
        // directly.
        QImage image(width, height, QImage::Format_BGR888);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        EXPECT_EQ(GetDIBits(mem, bitmap, 0, height, image.bits(), &bi, DIB_RGB_COLORS), height);
        DeleteDC(mem);
        DeleteObject(bitmap);
        return image.mirrored(); // the DIB's rows go bottom-up
    }
    QImage render(const std::string& pdf) {
        const std::string stem = pdf + "-render";
        // With -singlefile the picture is called exactly stem.png, without a page number, which is
        // the name loaded below.
        const std::string cmd = "pdftoppm -png -singlefile -r " + std::to_string(kDpi) + " '" +
                                pdf + "' '" + stem + "'";
        if (std::system(cmd.c_str()) != 0) return QImage();
        return QImage(QString::fromStdString(stem + ".png"));
    }
    // How many images the PDF holds (pdfimages lists two header lines, then one per image).
    int images(const std::string& pdf) {
        const std::string list = pdf + ".images";
        // A failed run gives -1, which matches no expected count. One image makes three lines, so
        // 3 - 2 = 1.
        if (std::system(("pdfimages -list '" + pdf + "' > '" + list + "'").c_str()) != 0) return -1;
        const std::string text = contents(list);
        int lines = 0;
        for (char c : text)
            lines += c == '\n';
        return lines - 2;
    }
    std::string text(const std::string& pdf) {
        const std::string out = pdf + ".txt";
        if (std::system(("pdftotext '" + pdf + "' '" + out + "'").c_str()) != 0) return "";
        return contents(out);
    }
};

// One row of the shape table. The name also becomes the PDF's file name, so it has to be unique
// and fit between single quotes in a shell command.
struct ShapeCase {
    const char* name;
    int penWidth;
    Painter draw;
    int images; // 0: all paths and text; 1: the page went out as pixels
};

void label(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    // The 9 is the length of the word without its closing zero; the text test searches for the
    // same word.
    TextOut(dc, 40, 30, "Satzprobe", 9);
}

// Coordinates are device pixels. A5 at 100 dpi is about 583 by 827, and the largest used are 530
// across and 790 down.
const ShapeCase kShapes[] = {
    {"rectangle", 1, [](HDC dc) { Rectangle(dc, 100, 120, 300, 260); }, 0},
    {"wide-ellipse", 7, [](HDC dc) { Ellipse(dc, 80, 300, 420, 520); }, 0},
    {"round-rectangle", 3, [](HDC dc) { RoundRect(dc, 60, 540, 260, 700, 60, 40); }, 0},
    {"polygon", 1,
     [](HDC dc) {
         // The first and third edges cross at (400, 660), so the outline encloses two triangles
         // that meet there.
         const POINT star[] = {{300, 560}, {500, 760}, {300, 760}, {500, 560}};
         Polygon(dc, star, 4);
     },
     0},
    {"lines", 5,
     [](HDC dc) {
         MoveToEx(dc, 50, 780, nullptr);
         LineTo(dc, 530, 790);
         const POINT zig[] = {{450, 100}, {520, 200}, {450, 300}};
         Polyline(dc, zig, 3);
     },
     0},
    {"text-and-block", 1,
     [](HDC dc) {
         label(dc);
         RECT block{350, 40, 500, 60};
         FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
     },
     0},
    {"pie", 3, [](HDC dc) { Pie(dc, 100, 100, 400, 300, 400, 100, 100, 200); }, 0},
    {"chord", 1, [](HDC dc) { Chord(dc, 150, 350, 450, 650, 150, 350, 450, 650); }, 0},
    {"arc", 5, [](HDC dc) { Arc(dc, 100, 400, 500, 700, 500, 550, 300, 400); }, 0},
    {"clipped", 3,
     [](HDC dc) {
         IntersectClipRect(dc, 120, 140, 260, 330);
         Ellipse(dc, 50, 50, 400, 400);
         // Takes the clip off again; the next band and the next shape draw on the same DC.
         SelectClipRgn(dc, 0);
     },
     0},
    {"region", 1,
     [](HDC dc) {
         HRGN shape = CreateEllipticRgn(100, 100, 300, 250);
         FillRgn(dc, shape, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
         DeleteObject(shape);
     },
     0},
    // Inverting reads what lies below: the page goes out as its pixels.
    {"inverted", 1,
     [](HDC dc) {
         // The black square covers 100 to 299 and the inverted one 150 to 349. Their overlap turns
         // white and the rest of the second turns black, so the ink spans 100 to 349 and its
         // middle, 224, lies in the inverted part.
         PatBlt(dc, 100, 100, 200, 200, BLACKNESS);
         SetROP2(dc, R2_NOT);
         Rectangle(dc, 150, 150, 350, 350);
     },
     1},
};

TEST_F(VectorPage, ShapesLandWhereTheRasterDrawingPutsThem) {
    ASSERT_TRUE(dc);
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext) are not installed";
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        // Both outputs run this one closure, so a difference can only come from the way they draw.
        const Painter draw = [&c](HDC target) { withTools(target, c.penWidth, c.draw); };
        const std::string pdf = print(c.name, draw);
        EXPECT_EQ(images(pdf), c.images);
        const QImage sheet = render(pdf);
        ASSERT_FALSE(sheet.isNull());
        const QImage expected = raster(draw);
        const QRect want = inkBox(expected), got = inkBox(sheet);
        ASSERT_FALSE(want.isEmpty());
        // Within a pixel and a half: 0.4 mm at this resolution.
        EXPECT_NEAR(got.left(), want.left(), 1.5);
        EXPECT_NEAR(got.top(), want.top(), 1.5);
        EXPECT_NEAR(got.right(), want.right(), 1.5);
        EXPECT_NEAR(got.bottom(), want.bottom(), 1.5);
        // The insides carry the same colours.
        const QPoint middle = want.center();
        // The same pixel is read from both pictures, in the middle of the expected ink, with a
        // tolerance of 8 out of 255 per channel.
        const QRgb a = expected.pixel(middle), b = sheet.pixel(middle);
        EXPECT_NEAR(qRed(a), qRed(b), 8);
        EXPECT_NEAR(qGreen(a), qGreen(b), 8);
        EXPECT_NEAR(qBlue(a), qBlue(b), 8);
    }
}

TEST_F(VectorPage, TextStaysTextUnlessThePageNeedsItsPixels) {
    ASSERT_TRUE(dc);
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext) are not installed";
    const std::string plain = print("plain", label);
    EXPECT_NE(text(plain).find("Satzprobe"), std::string::npos);
    EXPECT_EQ(images(plain), 0);
    const std::string inverted = print("inverted-text", [](HDC target) {
        label(target);
        // Covers the start of the label at (40, 30), so the inversion has to read the text's own
        // pixels.
        RECT r{30, 20, 200, 60};
        InvertRect(target, &r);
    });
    EXPECT_EQ(text(inverted).find("Satzprobe"), std::string::npos);
    EXPECT_EQ(images(inverted), 1);
}

} // namespace
