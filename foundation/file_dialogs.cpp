/*
 * Runs the open and save dialogs from one descriptive string each. Both load and split the string,
 * make the section's stored directory current, call the system dialog and then store whatever
 * directory is current. That order matters because the current directory belongs to the whole
 * process and carries the place from one dialog to the next. The preview hook is shared state, set
 * through SetOpenPreviewHook and read when an open dialog starts.
 */
#include "foundation/file_dialogs.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/settings.h"
#include "platform/user/resources.h"

namespace {

// Returning a reference lets the setter assign to the same static that OpenFileDialog reads.
FileDialogPreviewHook& previewHook() {
    static FileDialogPreviewHook h = nullptr;
    return h;
}

// The section's directory becomes current; when it is gone, the root of the file system that
// holds the program.
void enterDirectory(const char* section) {
    std::string dir = ReadSettingString(section, setting::kDir, "");
    // The error_code overloads report a failure instead of throwing, so a vanished directory leads
    // to the fallback below. With no stored directory the current one is left alone.
    std::error_code ec;
    if (!dir.empty() && std::filesystem::is_directory(dir, ec)) {
        std::filesystem::current_path(dir, ec);
        if (!ec) return;
    }
    if (!dir.empty()) std::filesystem::current_path("/", ec);
}

void rememberDirectory(const char* section) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // When the current directory cannot be read, the stored one is kept.
    if (!ec) WriteSettingString(section, setting::kDir, cwd.string().c_str());
}

bool loadDialogText(UINT stringId, FileDialogText& text) {
    char buffer[1024] = {};
    if (LoadString(0, stringId, buffer, sizeof buffer) == 0) return false;
    return ParseFileDialogText(buffer, text);
}

} // namespace

// "Open+Text+*.TXT+All+*.*" gives the title "Open", a count of 2 and the list Text, *.TXT, All,
// *.*, each with its zero, plus one closing zero. `out` is assigned only on success.
bool ParseFileDialogText(const std::string& text, FileDialogText& out) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A '+' at the very end adds no part, while two in a row give an empty one.
    while (start < text.size()) {
        std::size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty() || parts[0].empty()) return false;
    FileDialogText t;
    t.title = parts[0];
    // The step of two with i + 1 in range drops a filter name that has no pattern.
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
        t.filterList += parts[i];
        t.filterList.push_back('\0');
        t.filterList += parts[i + 1];
        t.filterList.push_back('\0');
        ++t.filterCount;
    }
    t.filterList.push_back('\0');
    out = std::move(t);
    return true;
}

bool OpenFileDialog(UINT stringId, const char* section, bool preview, OpenedFile& out, HWND owner) {
    out = OpenedFile{};
    FileDialogText text;
    if (!loadDialogText(stringId, text)) return false;
    enterDirectory(section);
    std::vector<char> file(4096 + 1, '\0');
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    // ofn holds bare pointers into `text` and `file`, so both must outlive the dialog call.
    ofn.lpstrFilter = text.filterList.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(
        ReadSettingInt(section, setting::kFilterIndex, setting::kDefaultFilterIndex));
    if (ofn.nFilterIndex < 1 || static_cast<int>(ofn.nFilterIndex) > text.filterCount)
        ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = text.title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (preview && previewHook()) {
        ofn.Flags |= OFN_ENABLEHOOK;
        ofn.lpfnHook = previewHook();
    }
    BOOL ok = GetOpenFileName(&ofn);
    // The index and the directory are stored before the result is checked, so a cancelled dialog
    // is remembered too.
    WriteSettingInt(section, setting::kFilterIndex, static_cast<int>(ofn.nFilterIndex));
    rememberDirectory(section);
    if (!ok) return false;
    out.path = file.data();
    out.filterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

bool SaveFileDialog(UINT stringId, const char* section, const char* initialName, std::string& path,
                    HWND owner) {
    // Cleared before anything can fail, so a false return leaves the path empty.
    path.clear();
    FileDialogText text;
    if (!loadDialogText(stringId, text)) return false;
    enterDirectory(section);
    std::vector<char> file(4096 + 1, '\0');
    std::string initial = initialName ? initialName : "";
    // At most size - 1 bytes are copied; the vector was filled with zeros, so the name stays
    // terminated.
    initial.copy(file.data(), std::min(initial.size(), file.size() - 1));
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = text.filterList.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = text.title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    BOOL ok = GetSaveFileName(&ofn);
    rememberDirectory(section);
    if (!ok) return false;
    path = file.data();
    return true;
}

void SetOpenPreviewHook(FileDialogPreviewHook hook) {
    // A null hook switches the preview off, since OpenFileDialog tests it before setting
    // OFN_ENABLEHOOK.
    previewHook() = hook;
}
