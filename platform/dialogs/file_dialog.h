// The common open and save dialogs on Qt's file dialog (the desktop's own where it has one),
// run in the layer's nested message loop like every modal dialog.
//
// Paths are native and never changed; the filter list is the classic one (pairs of name and
// pattern, each zero-terminated, the list ended by an empty name; patterns separated by ';').
// As with the classic dialog, the current directory becomes the one the dialog ended in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME;
// The preview pane's hook point: called with the dialog's state when the highlighted file
// changes (the path, empty when none). A later part of the program fills it.
using FileDialogPreviewHook = void (*)(OPENFILENAME* ofn, const char* highlightedPath);

struct OPENFILENAME {
    HWND hwndOwner = 0;
    const char* lpstrFilter = nullptr; // ANSI filter names, native patterns
    DWORD nFilterIndex = 1;            // 1-based, in and out
    char* lpstrFile = nullptr;         // in: the initial name ("*.DTP"); out: the full path
    DWORD nMaxFile = 0;
    const char* lpstrInitialDir = nullptr; // null: the current directory
    const char* lpstrTitle = nullptr;      // ANSI
    DWORD Flags = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    FileDialogPreviewHook lpfnHook = nullptr; // with OFN_ENABLEHOOK
};

// TRUE with the chosen path in lpstrFile (and the filter index); FALSE when cancelled or when
// the path does not fit the buffer (lpstrFile then holds an empty text).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

namespace platform::dialogs {

struct FileFilter {
    std::string name;    // UTF-8
    std::string pattern; // "*.tif;*.bmp"
};
// The classic double-zero list as filters.
std::vector<FileFilter> parseFilterList(const char* list);
// A filter as Qt writes it: "Bilder (*.tif *.bmp)"; "*.*" is every file.
std::string qtFilter(const FileFilter& filter);

struct FileDialogRequest {
    bool save = false;
    std::string title; // UTF-8
    std::vector<FileFilter> filters;
    int filterIndex = 1;
    std::string directory;
    std::string initialName;
    DWORD flags = 0;
};
struct FileDialogAnswer {
    bool accepted = false;
    std::string path;
    int filterIndex = 1;
};
// When set, answers file dialogs instead of showing them (the harness's script).
void setFileDialogHook(std::function<FileDialogAnswer(const FileDialogRequest&)> hook);

} // namespace platform::dialogs
