// Start-up, the main message loop and shut-down of the program.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

struct StartOptions {
    std::string file;         // the command line: one file, or empty
    int showCommand = 1;      // SW_SHOWNORMAL
    std::string configFolder; // names the channel to a running program (kernel::configFolder)
    // For the start-up benchmark: close every window as soon as the first is shown and painted.
    bool quitWhenShown = false;
};

enum class StartResult {
    Running,    // the strip and the first document window exist: run the loop
    HandedOver, // a running program took the request: end with status 0
    Failed,     // nothing to run: end with status 1 (shut-down has already run)
};

// Everything up to the message loop: the hand-over to a running program, the classes, the
// strip, the settings, the first document window, the tool windows, the accelerators.
StartResult StartUp(const StartOptions& options);
// Runs until WM_QUIT and returns its exit code. Offers every message to the accelerators of
// "MainAcc" first; delivers the requests handed over by later starts.
int RunMessageLoop();
// Releases what the run made, in order: settings, undo, desk, OLE, classes, the resource
// registry, the screen context, the main menu, the hand-over socket.
void ShutDown();

// Delivers the requests of later starts to the strip window as open commands (3012 with the
// path, 3013 without a file). Called by the loop between messages.
void DeliverHandOvers();

// The whole run: start-up, loop, shut-down. Returns the exit status.
int RunQuillset(const StartOptions& options);
