// A program run inside the test: the harness's offscreen screen, a configuration folder of the
// test's own, and helpers to start the shell, make files and look at the windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start-up as the program does it, with `file` on the command line.
    bool startProgram(const std::string& file = {});
    // Starts without a file and makes the new document current; its view, or 0.
    HWND startWithNewDocument();
    // A file in the test's folder with the given bytes; returns its path.
    std::string makeFile(const std::string& name, const std::string& bytes);
    std::string folder() const { return folder_; }
    std::string configFolder() const { return folder_ + "/config"; }

    // Sends an open command to the strip with a path in a writable buffer; returns the frame.
    HWND openThroughStrip(UINT mode, const std::string& path);

    // Processes everything waiting, including requests handed over by other starts.
    void runUntilIdle();

private:
    std::string folder_;
    bool started_ = false;
};

// Window helpers.
std::string windowTitle(HWND hwnd);
std::string windowClass(HWND hwnd);
std::vector<HWND> documentFrames();
