// Window data under property names, messages only to existing windows, the error box and the
// default printer entry.
#include <cstring>

#include "foundation/printer_context.h"
#include "foundation/window_services.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace {

using WindowServices = harness::LayerTest;

// Answers one private message with 42, a value that tells a delivered message from the 0 returned
// when there is no window.
LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) return 42;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Makes a top-level window served by countingProc; the caller destroys it.
HWND makeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = countingProc;
    wc.lpszClassName = "WsTest";
    RegisterClass(&wc);
    return CreateWindow("WsTest", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
}

// Follows one property through storing, growing, reading and freeing.
TEST_F(WindowServices, DataIsKeptGrownAndFreed) {
    HWND w = makeWindow();
    const char first[] = "kurz";
    ASSERT_TRUE(SetWindowData(w, "pos", first, sizeof first));
    HGLOBAL block = GetProp(w, "POS");
    ASSERT_NE(block, 0) << "the block hangs under the property name, any case";
    // The block is 32 bytes larger than the data: 5 bytes for "kurz" with its terminator give 37.
    EXPECT_EQ(GlobalSize(block), sizeof first + 32);
    char back[64] = {};
    // The result is the size of the block, not the length of the text stored in it.
    EXPECT_EQ(GetWindowData(w, "pos", back, sizeof back), sizeof first + 32);
    EXPECT_STREQ(back, "kurz");

    std::string longer(100, 'x');
    // 100 characters and the terminator exceed the 37 bytes of the first block, so the data needs
    // a larger one.
    ASSERT_TRUE(SetWindowData(w, "pos", longer.c_str(), 101));
    char big[200] = {};
    EXPECT_GE(GetWindowData(w, "pos", big, sizeof big), 101u);
    EXPECT_EQ(std::string(big), longer);
    EXPECT_EQ(GetWindowData(w, "other", big, sizeof big), 0u);
    FreeWindowData(w, "pos");
    EXPECT_EQ(GetProp(w, "pos"), 0);
    // After freeing, the name behaves like one that was never set and reads as 0 bytes.
    EXPECT_EQ(GetWindowData(w, "pos", big, sizeof big), 0u);
    DestroyWindow(w);
}

TEST_F(WindowServices, MessagesOnlyToRealWindows) {
    HWND w = makeWindow();
    EXPECT_EQ(SendIfWindow(w, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(SendIfWindow(0, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(PostIfWindow(0, WM_USER + 1, 0, 0));
    DestroyWindow(w);
}

TEST_F(WindowServices, ErrorNumberBox) {
    // The answer is queued beforehand, so the box returns without waiting for a user.
    harness::answerMessageBoxes({IDOK});
    ShowErrorNumber(17);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Error Nr: 17");
    EXPECT_EQ(harness::shownMessageBoxes()[0].caption, "Error");
    EXPECT_EQ(harness::shownMessageBoxes()[0].type & MB_ICONMASK, MB_ICONSTOP);
}

// An entry needs a name and at least one comma. Blanks after a comma are dropped, so ", HPPCL"
// gives "HPPCL", and a missing port is left empty.
TEST(PrinterDevice, DeviceEntriesSplitIntoNameDriverAndPort) {
    struct Case {
        const char* entry;
        bool ok;
        const char* device;
        const char* driver;
        const char* port;
    } cases[] = {
        {"HP LaserJet, HPPCL, LPT1:", true, "HP LaserJet", "HPPCL", "LPT1:"},
        {"PDF-Datei,pdf,", true, "PDF-Datei", "pdf", ""},
        {"Brother,cups", true, "Brother", "cups", ""},
        {"nur ein Name", false, "", "", ""},
        {",treiber,port", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Starts with known text in each field, so a rejected entry can be seen to leave the
        // device name alone and an empty port must really be written.
        PrinterDevice d{"alt", "alt", "alt"};
        EXPECT_EQ(ParseDeviceEntry(c.entry, d), c.ok) << c.entry;
        if (!c.ok) {
            EXPECT_EQ(d.device, "alt") << "left unchanged";
            // The expected strings of a rejected entry are only fillers and must not be compared.
            continue;
        }
        EXPECT_EQ(d.device, c.device);
        EXPECT_EQ(d.driver, c.driver);
        EXPECT_EQ(d.port, c.port);
    }
}

} // namespace
