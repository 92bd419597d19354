/*
 * Takes a path from the open dialog or the recent-files list and hands it to the strip window as
 * command 3012, the shared route to opening. The dialog command also refuses pictures, records the
 * OEM choice and closes an unused document that the new one replaces. Where the recent-files list
 * is loaded or changed here, the window popup of the main menu is refreshed afterwards.
 */
#include "shell/file_commands.h"

#include <cctype>
#include <string>

#include "document/document.h"
#include "foundation/file_dialogs.h"
#include "foundation/recent_files.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/menu_state.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"

namespace {

constexpr UINT kOpenDialogText = 701; // "Dokument öffnen+Quill Dokument+*.DTP;*.TXT+..."
constexpr UINT kNotTextOrDocument = 16; // "%s ist kein Text oder Quill Dokument!"
constexpr UINT kCaption = 1;
constexpr int kOemFilter = 3;

bool oemText = false;

std::string upperExtension(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Pictures and metafiles are imported into a document, not opened as one.
bool isPictureFile(const std::string& path) {
    static const char* const kPictures[] = {"BMP", "RLE", "ICO", "TIF", "TIFF", "PCX",
                                            "GIF", "TGA", "IFF", "WMF", "CGM"};
    std::string ext = upperExtension(path);
    for (const char* p : kPictures)
        if (ext == p) return true;
    return false;
}

std::string fileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void showRecentFilesInMenus() {
    if (Shell().mainMenu) ShowRecentFiles(GetSubMenu(Shell().mainMenu, mainmenu::kWindowPopup));
}

// The strip gets a pointer into a local buffer, which works because SendMessage returns only after
// the message is handled; posting it would leave the pointer dangling.
void openThroughStrip(std::string path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    SendMessage(Shell().strip, WM_COMMAND, 3012, reinterpret_cast<LPARAM>(buffer.data()));
}

} // namespace

bool OemTextChosen() { return oemText; }

void OpenFileCommand() {
    // An unnamed, untouched document makes room for the opened file.
    const DocumentRecord& d = Doc();
    HWND replaced = 0;
    // Noted before the dialog and the opening, because Doc() may stand for another document
    // afterwards.
    if (d.path[0] == '\0' && !(d.docFlags & doc::kChanged) && !StripCarriesMenu())
        replaced = d.frameWindow;

    OpenedFile chosen;
    if (!OpenFileDialog(kOpenDialogText, "docdir", false, chosen, d.frameWindow) ||
        chosen.path.empty())
        return;
    if (isPictureFile(chosen.path)) {
        ShowMessage(kNotTextOrDocument, kCaption, MB_OK | MB_ICONSTOP, {fileName(chosen.path)});
        return;
    }
    oemText = chosen.filterIndex == kOemFilter;
    openThroughStrip(chosen.path);
    // Runs after the opening so that the old frame is closed only if another frame is current by
    // then. If the opening fails and the old document stays current, it is kept.
    if (replaced && IsWindow(replaced) && replaced != Doc().frameWindow) {
        ShowWindow(replaced, SW_HIDE);
        SendMessage(replaced, WM_CLOSE, 0, 0);
    }
}

void OpenRecentFile(UINT id) {
    const RecentFile* entry = RecentFileList().choose(id);
    if (!entry) return;
    // Copied before the menu refresh and the opening, so that the path does not depend on the list
    // entry staying in place.
    std::string path = entry->path;
    showRecentFilesInMenus();
    openThroughStrip(path);
}

void LoadRecentFiles() {
    RecentFileList().load();
    showRecentFilesInMenus();
}

void SaveRecentFiles() { RecentFileList().save(); }

void AddRecentFile(const char* path) {
    if (!path || !*path) return;
    RecentFileList().add(path);
    showRecentFilesInMenus();
}
