// Tool windows in the layer's harness: a settings folder of the test's own, and an owner window
// that records the commands the tool windows send it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/wintypes.h"

struct SentCommand {
    UINT id;
    LPARAM lParam;
};

class ToolWindowTest : public harness::LayerTest {
public:
    // Every command that reached the owner.
    static std::vector<SentCommand>& sent();

protected:
    void SetUp() override;
    void TearDown() override;

    // The window that owns the tool windows.
    HWND owner() const { return owner_; }
    // Commands with this id that reached the owner.
    std::vector<LPARAM> sentWith(UINT id) const;

    // The centre of a client rectangle on the screen.
    static POINT centreOnScreen(HWND hwnd, const RECT& area);
    static RECT windowRect(HWND hwnd);

private:
    HWND owner_ = 0;
    std::string folder_;
};

// Whether the strip shows the menu, as the tests want it.
extern bool gMenuInStrip;
