// The strip window (class "MaC", MAINPROC): the program's main window, a caption bar across the
// top of the screen with a client area of no height. It receives the commands that open
// documents, forwards every other command to the topmost document window and ends the program
// when it is destroyed.
#pragma once

#include "platform/kernel/wintypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif

constexpr const char* kStripClass = "MaC";

LRESULT CALLBACK MAINPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool RegisterStripClass();
// Creates the strip at the top of the screen, as wide as the screen plus 2, and shows it as a
// bar where the platform can place windows (elsewhere it stays an invisible message window).
HWND CreateStripWindow();

// The open commands of the strip (3000, 3011, 3012, 3013, 3015, 3016): a file that a document
// window already shows is activated instead of opened again. Returns the frame or 0.
LRESULT OpenCommand(UINT mode, char* path);
