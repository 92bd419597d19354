/*
 * Gives each tool-window test a clean program state: an own settings folder, fresh document and
 * drawing records, and an active owner window that records the commands it receives. Tool windows
 * opened with that owner send WM_COMMAND to it, and the tests read the list through sent() or
 * sentWith(). The list and the menu flag are shared by the whole process, so SetUp resets both.
 * The settings folder lives from SetUp to TearDown.
 */
#include "tool_window_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "document/document.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/tool_windows.h"

bool gMenuInStrip = false;

namespace {

LRESULT CALLBACK recordingOwner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        ToolWindowTest::sent().push_back(SentCommand{static_cast<UINT>(wParam), lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Static, because the window procedure has no fixture object at hand. The list outlives a test and
// is emptied by the next SetUp.
std::vector<SentCommand>& ToolWindowTest::sent() {
    static std::vector<SentCommand> commands;
    return commands;
}

void ToolWindowTest::SetUp() {
    harness::LayerTest::SetUp();
    harness::reset();
    // mkdtemp writes the final name over the six X characters, so it needs a changeable string,
    // and folder_ is copied from it afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillset-tools-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("QUILLSET_CONFIG_DIR", folder_.c_str(), 1);
    sent().clear();
    gMenuInStrip = false;
    // The callback reads the flag each time it is called, so a test can change gMenuInStrip later
    // without installing it again.
    SetToolWindowSurroundings([] { return gMenuInStrip; });
    Doc() = DocumentRecord{};
    Doc().tool = 400;
    CurrentDrawingAttributes() = DrawingAttributes{};
    CurrentToolSettings() = ToolSettings{};

    WNDCLASS wc{};
    wc.lpfnWndProc = recordingOwner;
    wc.lpszClassName = "ToolOwner";
    RegisterClass(&wc);
    owner_ = CreateWindow("ToolOwner", "owner", WS_OVERLAPPED | WS_CAPTION, 100, 100, 400, 300, 0,
                          0, 0, nullptr);
    ASSERT_TRUE(owner_);
    ShowWindow(owner_, SW_SHOWNORMAL);
    SetActiveWindow(owner_);
}

void ToolWindowTest::TearDown() {
    // The base teardown comes before the classes are dropped, since UnregisterClass fails for a
    // class that still has windows. It also just fails for a tool window class the test did not
    // use.
    harness::LayerTest::TearDown();
    UnregisterClass("ToolOwner", 0);
    UnregisterClass("WC", 0);
    UnregisterClass("CC", 0);
    UnregisterClass("inf", 0);
    unsetenv("QUILLSET_CONFIG_DIR");
    // With an error code, remove_all reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<LPARAM> ToolWindowTest::sentWith(UINT id) const {
    std::vector<LPARAM> out;
    for (const SentCommand& c : sent())
        if (c.id == id) out.push_back(c.lParam);
    return out;
}

POINT ToolWindowTest::centreOnScreen(HWND hwnd, const RECT& area) {
    POINT p{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(hwnd, &p);
    return p;
}

RECT ToolWindowTest::windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}
