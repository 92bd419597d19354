// The program's file dialogs, each described by one string of the string table: the title,
// then pairs of filter name and pattern, all separated by '+' (701 "Dokument öffnen+Quill
// Dokument+*.DTP;*.TXT+Ansi Text+*.*+OEM Text+*.*+"). A settings section keeps the dialog's
// last directory ("Dir", made current before the dialog, written back after it) and, for open
// dialogs only, the last filter index ("Fi", written back also when cancelled).
#pragma once

#include <string>

#include "platform/dialogs/file_dialog.h"
#include "platform/kernel/wintypes.h"

struct FileDialogText {
    std::string title;      // ANSI
    std::string filterList; // name, pattern, ... each zero-terminated, ended by a zero
    int filterCount = 0;
};
// Splits a dialog string; false when it has no title.
bool ParseFileDialogText(const std::string& text, FileDialogText& out);

struct OpenedFile {
    std::string path;    // empty when cancelled
    int filterIndex = 1; // 1-based
};
// The open dialog of string `stringId` with the directory and filter of `section`. The file
// must exist. `preview` installs the preview hook (the program's own open commands pass false).
// False when cancelled.
bool OpenFileDialog(UINT stringId, const char* section, bool preview, OpenedFile& out,
                    HWND owner = 0);
// The save dialog, starting with `initialName` ("*.DTP"); asks before overwriting a file.
bool SaveFileDialog(UINT stringId, const char* section, const char* initialName, std::string& path,
                    HWND owner = 0);

// The preview pane of the open dialog (installed by the preview's own code).
void SetOpenPreviewHook(FileDialogPreviewHook hook);
