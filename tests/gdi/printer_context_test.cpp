// Printer contexts: what the PDF printer and a device mode report, unknown printers, and that
// drawing on an information context is harmless.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/printer_context.h"
#include "platform/harness/gtest_fixture.h"

namespace {

using PrinterContexts = harness::LayerTest;

// Gives a device mode in which dmFields names the members that count. The caller fills in those
// members afterwards.
DEVMODE devMode(DWORD fields) {
    DEVMODE dm;
    // Members the caller leaves alone are then zero and not leftover stack contents.
    std::memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmFields = fields;
    return dm;
}

TEST_F(PrinterContexts, ThePdfPrinterIsA4PortraitAt600DotsPerInch) {
    // The count of live contexts is compared again at the end, so a context that outlives its
    // DeleteDC shows up here.
    int before = platform::liveDcCount();
    // Information contexts and real device contexts have to report the same values, so both
    // creators go through the same checks.
    for (auto create : {&CreateIC, &CreateDC}) {
        HDC dc = create("PDF", "PDF-Datei", "FILE:", nullptr);
        ASSERT_NE(dc, 0);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
        // 210 x 297 mm at 600 dots per inch.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
        // 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, both rounded to the nearest
        // pixel.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016);
        int left = GetDeviceCaps(dc, PHYSICALOFFSETX);
        int top = GetDeviceCaps(dc, PHYSICALOFFSETY);
        int width = GetDeviceCaps(dc, HORZRES);
        int height = GetDeviceCaps(dc, VERTRES);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_GT(width, 4000);
        EXPECT_GT(height, 6000);
        // The margins are not fixed to exact numbers. It is enough that the printable area,
        // shifted by its offset, stays on the physical page.
        EXPECT_LE(left + width, 4961);
        EXPECT_LE(top + height, 7016);
        // Millimetres of the printable area, agreeing with its pixels.
        EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), width * 25.4 / 600, 0.5);
        // The sizes are whole millimetres, so they may differ from the exact value by up to half a
        // millimetre.
        EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE), height * 25.4 / 600, 0.5);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        // Masking with the three wanted bits lets the device report further capabilities without
        // failing the test.
        int raster = GetDeviceCaps(dc, RASTERCAPS);
        EXPECT_EQ(raster & (RC_BITBLT | RC_STRETCHBLT | RC_BANDING),
                  RC_BITBLT | RC_STRETCHBLT | RC_BANDING);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(platform::liveDcCount(), before);
}

TEST_F(PrinterContexts, TheDeviceModeChoosesPaperOrientationResolutionAndColour) {
    struct Case {
        const char* what;
        DEVMODE dm;
        int width, height, dpi, bitsPixel;
    };
    // Only the orientation is marked, so the paper stays A4 and its width and height change
    // places.
    DEVMODE landscape = devMode(DM_ORIENTATION);
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    DEVMODE letter = devMode(DM_PAPERSIZE | DM_PRINTQUALITY);
    letter.dmPaperSize = DMPAPER_LETTER;
    // A positive print quality is a resolution in dots per inch. Letter paper of 8.5 x 11 inches
    // then has 2550 x 3300 pixels.
    letter.dmPrintQuality = 300;
    DEVMODE own = devMode(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    own.dmPaperSize = DMPAPER_USER;
    // Paper sizes are given in tenths of a millimetre. At 600 dots per inch, 100 mm make 2362
    // pixels and 150 mm make 3543.
    own.dmPaperWidth = 1000; // 100 x 150 mm
    own.dmPaperLength = 1500;
    DEVMODE grey = devMode(DM_COLOR);
    grey.dmColor = DMCOLOR_MONOCHROME;
    // The values below contradict the defaults on purpose: if they were read despite the empty
    // mask, the result would be landscape letter and not portrait A4.
    DEVMODE none = devMode(0); // fields not marked are not read
    none.dmOrientation = DMORIENT_LANDSCAPE;
    none.dmPaperSize = DMPAPER_LETTER;
    Case cases[] = {
        {"landscape A4", landscape, 7016, 4961, 600, 24},
        {"letter at 300 dpi", letter, 2550, 3300, 300, 24},
        {"user-defined size", own, 2362, 3543, 600, 24},
        {"monochrome", grey, 4961, 7016, 600, 1},
        {"no fields", none, 4961, 7016, 600, 24},
    };
    for (const Case& c : cases) {
        HDC dc = CreateDC("PDF", "PDF-Datei", "FILE:", &c.dm);
        ASSERT_NE(dc, 0) << c.what;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width) << c.what;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height) << c.what;
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi) << c.what;
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsPixel) << c.what;
        // NUMCOLORS is -1 for devices with more than 8 bits per pixel, and a monochrome device
        // counts 2.
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.bitsPixel == 1 ? 2 : -1) << c.what;
        EXPECT_LE(GetDeviceCaps(dc, HORZRES), c.width) << c.what;
        EXPECT_LE(GetDeviceCaps(dc, VERTRES), c.height) << c.what;
        DeleteDC(dc);
    }
}

TEST_F(PrinterContexts, UnknownPrintersGiveNoContext) {
    // Driver and device must both fit: a known driver with a foreign device name fails just like
    // an unknown driver, and so does a null in either place.
    struct Case {
        const char* driver;
        const char* device;
    } cases[] = {
        {"HPPCL", "HP LaserJet III"},
        {"CUPS", "quillset-no-such-queue"},
        {"CUPS", ""},
        {"PDF", "Irgendein Drucker"},
        {nullptr, "PDF-Datei"},
        {"PDF", nullptr},
    };
    int before = platform::liveDcCount();
    for (const Case& c : cases) {
        // The message replaces null names by a text, since streaming a null char pointer is
        // undefined.
        EXPECT_EQ(CreateDC(c.driver, c.device, "LPT1:", nullptr), 0)
            << (c.driver ? c.driver : "(null)") << " / " << (c.device ? c.device : "(null)");
        EXPECT_EQ(CreateIC(c.driver, c.device, "LPT1:", nullptr), 0);
    }
    EXPECT_EQ(platform::liveDcCount(), before);
}

TEST_F(PrinterContexts, DrawingOnAnInformationContextSucceedsAndChangesNothing) {
    HDC ic = CreateIC("pdf", "pdf-datei", "FILE:", nullptr); // names in any case
    ASSERT_NE(ic, 0);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    // The previous pen is kept because it has to be selected again before the new one can be
    // deleted.
    HGDIOBJ oldPen = SelectObject(ic, pen);
    EXPECT_NE(oldPen, 0);
    EXPECT_TRUE(Rectangle(ic, 10, 10, 200, 200));
    EXPECT_TRUE(MoveToEx(ic, 0, 0, nullptr));
    EXPECT_TRUE(LineTo(ic, 500, 500));
    EXPECT_TRUE(TextOut(ic, 20, 20, "Probe", 5));
    EXPECT_TRUE(PatBlt(ic, 0, 0, 100, 100, BLACKNESS));
    // An information context has no surface to read from, so even a point inside the area just
    // filled gives CLR_INVALID.
    EXPECT_EQ(GetPixel(ic, 50, 50), CLR_INVALID);
    // The state of the context is still kept up: LineTo moved the current position to its end
    // point although nothing was drawn.
    EXPECT_EQ(GetCurrentPosition(ic), static_cast<DWORD>(MAKELONG(500, 500)));
    SelectObject(ic, oldPen);
    EXPECT_TRUE(DeleteObject(pen)) << "the pen is no longer selected anywhere";
    EXPECT_EQ(ReleaseDC(0, ic), 0) << "printer contexts go with DeleteDC only";
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_FALSE(DeleteDC(ic)) << "the handle is gone";
}

// The same logical inch has to become 600 pixels on the printer and 96 on the screen, so the
// mapping must use the resolution of the DC it is given and not one global value.
TEST_F(PrinterContexts, MetricMappingGoesByTheDevicesResolution) {
    HDC printer = CreateIC("PDF", "PDF-Datei", "FILE:", nullptr);
    HDC screen = GetDC(0);
    ASSERT_NE(printer, 0);
    // The units are 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440 inch. The y values are
    // negative because these modes count upwards.
    struct Case {
        int mode;
        POINT inch; // one inch right and down in logical units
    } cases[] = {
        {MM_LOMETRIC, {254, -254}},    {MM_HIMETRIC, {2540, -2540}}, {MM_LOENGLISH, {100, -100}},
        {MM_HIENGLISH, {1000, -1000}}, {MM_TWIPS, {1440, -1440}},
    };
    for (const Case& c : cases) {
        for (auto [dc, dpi] : {std::pair{printer, 600}, std::pair{screen, 96}}) {
            SetMapMode(dc, c.mode);
            POINT p = c.inch;
            LPtoDP(dc, &p, 1);
            EXPECT_EQ(p.x, dpi) << "mode " << c.mode;
            EXPECT_EQ(p.y, dpi) << "mode " << c.mode;
        }
    }
    DeleteDC(printer);
    ReleaseDC(0, screen);
}

TEST(PaperCodes, StandardSizesHaveTheirCodesAndOthersAreUserDefined) {
    using platform::gdi::pageSizeOfCode;
    using platform::gdi::paperCodeOf;
    // Each code is turned into a page size and back, so the two functions have to agree in both
    // directions.
    for (std::int16_t code :
         {DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A3, DMPAPER_A4, DMPAPER_A5, DMPAPER_ENV_DL}) {
        QPageSize size = pageSizeOfCode(code);
        ASSERT_TRUE(size.isValid()) << code;
        EXPECT_EQ(paperCodeOf(size), code);
    }
    QSizeF a4 = pageSizeOfCode(DMPAPER_A4).size(QPageSize::Millimeter);
    EXPECT_DOUBLE_EQ(a4.width(), 210);
    EXPECT_DOUBLE_EQ(a4.height(), 297);
    // The user-defined code carries no dimensions of its own, so it yields an invalid size, as
    // does a number outside the table.
    EXPECT_FALSE(pageSizeOfCode(DMPAPER_USER).isValid());
    EXPECT_FALSE(pageSizeOfCode(999).isValid());
    EXPECT_EQ(paperCodeOf(QPageSize(QSizeF(100, 150), QPageSize::Millimeter)), DMPAPER_USER);
}

} // namespace
