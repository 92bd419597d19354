// The default printer's context follows the [windows] device entry of WIN.INI.
#include <gtest/gtest.h>

#include <string>

#include "foundation/printer_context.h"
#include "platform/gdi/dc.h"
#include "platform/user/win_ini.h"
#include "temporary_config.h"

namespace {

using DefaultPrinter = TemporaryConfig;

// A context exists for as long as the test holds it, so the last step gives it back, and that call
// must succeed as well.
TEST_F(DefaultPrinter, AFreshProfileGivesThePdfPrinter) {
    ASSERT_TRUE(platform::ensureProfiles());
    HDC dc = CreateDefaultPrinterContext();
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    // The page is 210 mm wide, and at 600 pixels per inch that is 210 / 25.4 * 600 = 4960.6,
    // rounded to 4961.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DefaultPrinter, TheContextFollowsTheDeviceEntry) {
    ASSERT_TRUE(platform::ensureProfiles());
    // An entry needs a printer name and a driver, split by a comma; blanks around the parts do no
    // harm. A name alone, an empty name or an unknown queue gives no context.
    struct Case {
        const char* entry; // null: no entry at all
        bool context;
    } cases[] = {
        {" PDF-Datei , PDF , FILE: ", true},
        {"PDF-Datei,PDF", true}, // the port is not needed
        {"HP LaserJet III,HPPCL,LPT1:", false},
        {"quillset-no-such-queue,CUPS,CUPS:", false},
        {"PDF-Datei", false},
        {",PDF,FILE:", false},
        {nullptr, false},
    };
    // Counted before the first case, so a context left open by any case shows up at the end.
    int before = platform::liveDcCount();
    for (const Case& c : cases) {
        // A null entry removes the device key, so the last case does not see the entry of the case
        // before it.
        ASSERT_TRUE(WriteProfileString("windows", "device", c.entry));
        std::string what = c.entry ? c.entry : "(none)";
        HDC dc = CreateDefaultPrinterContext();
        EXPECT_EQ(dc != 0, c.context) << what;
        if (dc) {
            EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210) << what;
            DeleteDC(dc);
        }
    }
    EXPECT_EQ(platform::liveDcCount(), before);
    EXPECT_NE(contents("win.ini").find("[windows]"), std::string::npos)
        << "the entries went to the test's own WIN.INI";
}

} // namespace
