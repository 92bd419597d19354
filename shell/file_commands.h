// The commands of the "&Datei" and "&Fenster" menus that open files: the open dialog (101) and
// the recent-files entries (1900-1910), with the recent-files list they keep.
#pragma once

#include "platform/kernel/wintypes.h"

namespace filecmd {
constexpr UINT kOpen = 101;
constexpr UINT kSettings = 111;
constexpr UINT kRecentFirst = 1900;
constexpr UINT kRecentLast = 1910;
} // namespace filecmd

// Set while the text reader must convert from the OEM character set (the open dialog's third
// filter, "OEM Text").
bool OemTextChosen();

// "Ö&ffnen...": asks for a file and opens it, or activates the window that shows it.
void OpenFileCommand();
// A recent-files entry: moves it to the top and opens it.
void OpenRecentFile(UINT id);

// The list in every window menu; AddRecentFile puts a path at its top.
void LoadRecentFiles();
void SaveRecentFiles();
