#include "shell/save_commands.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "foundation/file_dialogs.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/paths.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/damaged_files.h"
#include "shell/document_windows.h"
#include "shell/file_classification.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "shell/window_title.h"
#include "text/text_file.h"
#include "view/status.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kNoSpace = 14;        // "Nicht genug Platz auf Laufwerk %c: zum sichern!"
constexpr UINT kExists = 40;         // "Das Dokument %s existiert bereits. ..."
constexpr UINT kConvert = 43;        // "Soll die Text-Datei %s\n\rin ein Quill-Dokument ..."
constexpr UINT kIsOpen = 53;         // "Das Dokument %s ist geöffnet! ..."
constexpr UINT kCannotSave = 54;     // "Das Dokument %s kann nicht gesichert werden!"
constexpr UINT kWriteProtected = 55; // "Das Laufwerk %s ist Schreibgeschützt!"
constexpr UINT kFileWriteProtected = 2502; // "Die Datei %s ist schreibgeschützt! ..."
constexpr UINT kSavingPage = 115;    // "Sichert Seite %ld..."
constexpr UINT kSaveDialogText = 705;

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Messages about the file system name its folder: Linux has no drive letters, so the "%c:" of
// the drive becomes the folder's path.
int showFolderMessage(UINT id, const std::string& folder) {
    char text[600];
    if (LoadString(Shell().instance, id, text, sizeof text) == 0) return 0;
    std::string format = text;
    std::size_t drive = format.find("%c:");
    if (drive != std::string::npos) format.replace(drive, 3, "%s");
    char caption[130] = "";
    LoadString(Shell().instance, kCaption, caption, sizeof caption);
    std::string shown = DisplayPath(folder.c_str());
    std::string formatted = FormatMessageText(format.c_str(), {shown});
    HWND view = CurrentDocumentView();
    HWND owner = view && IsWindow(Doc().frameWindow) ? Doc().frameWindow : 0;
    int answer = MessageBox(owner, formatted.c_str(), caption, MB_OK | MB_ICONSTOP);
    UpdateAllWindows();
    if (view && IsWindow(view)) SelectDocument(view);
    return answer;
}

void showSavingPage(LONG number) {
    ShowStatus(kSavingPage, static_cast<long>(number));
}

std::vector<PageRecord> cachedPages() {
    std::vector<PageRecord> pages;
    for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item))
        if (ChainItemLength(item) == static_cast<LONG>(page::kSize))
            pages.push_back(unpackPage(item));
    return pages;
}

void clearChangedFlags() {
    for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord p = unpackPage(item);
        p.pageFlags &= static_cast<BYTE>(~page::kChanged);
        packPage(p, item);
    }
    Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kChanged);
}

// The pages of the new file: every page of the old file copied, except those changed in memory;
// with no usable old file, every page the document holds.
std::vector<PagePlan> planPages(const std::string& oldPath, bool& everyPage) {
    std::map<LONG, PagePlan> plans;
    std::vector<fileformat::IndexEntry> entries;
    bool haveOld = !oldPath.empty() && ReadPageIndex(oldPath, entries) && !entries.empty();
    everyPage = !haveOld;
    if (haveOld) {
        for (const fileformat::IndexEntry& e : entries) {
            PagePlan p;
            p.number = e.page;
            p.fromOldFile = true;
            p.old = e;
            plans[e.page] = p;
        }
    }
    for (const PageRecord& cached : cachedPages()) {
        if (!everyPage && !(cached.pageFlags & page::kChanged)) continue;
        PagePlan p;
        p.number = cached.number;
        p.page = cached;
        plans[cached.number] = p;
    }
    std::vector<PagePlan> out;
    for (auto& [number, plan] : plans)
        out.push_back(plan);
    return out;
}

void storePath(const std::string& path) {
    std::array<char, doc::kPathSize>& field = Doc().path;
    field.fill('\0');
    std::memcpy(field.data(), path.data(), std::min(path.size(), field.size() - 1));
}

bool showsOtherDocument(const std::string& path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    HWND self = Doc().frameWindow;
    HWND showing = static_cast<HWND>(ForEachDocumentWindow(
        WM_COMMAND, routecmd::kIsShowingPath, reinterpret_cast<LPARAM>(buffer.data()), false));
    return showing != 0 && showing != self;
}

// Step 1 of the save command: the name from the save dialog. Empty when the command ends here.
std::string askForName(HWND view) {
    std::string chosen;
    const std::string proposed = ProposedSaveName(view);
    if (!SaveFileDialog(kSaveDialogText, "docdir", proposed.empty() ? "*.DTP" : proposed.c_str(),
                        chosen, Doc().frameWindow) ||
        chosen.empty())
        return {};
    SelectDocument(view);
    bool extensionAdded = false;
    std::size_t slash = chosen.rfind('/');
    std::size_t dot = chosen.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        chosen += Doc().pageMode != doc::kNoPages ? ".DTP" : ".TXT";
        extensionAdded = true;
    }
    const DocumentRecord& d = Doc();
    bool sameAsCurrent =
        d.path[0] && kernel::canonicalPath(chosen) == kernel::canonicalPath(d.path.data());
    if (!sameAsCurrent && fileExists(chosen)) {
        if (showsOtherDocument(chosen)) {
            SelectDocument(view);
            ShowMessage(kIsOpen, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(chosen.c_str())});
            return {};
        }
        SelectDocument(view);
        if (extensionAdded && ShowMessage(kExists, kCaption, MB_OKCANCEL | MB_ICONQUESTION,
                                          {DisplayPath(chosen.c_str())}) != IDOK)
            return {};
        // The old file is replaced only when the new one is complete: nothing is deleted here.
    }
    return chosen;
}

} // namespace

void StoreCurrentPageInCache() {
    DocumentRecord& d = Doc();
    BYTE packed[page::kSize];
    packPage(d.currentPage, packed);
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        if (ChainItemLength(item) == static_cast<LONG>(page::kSize) &&
            unpackPage(item).number == d.currentPage.number) {
            std::memcpy(item, packed, page::kSize);
            return;
        }
    }
    ChainAppend(d.pageCache, packed, page::kSize);
}

void EnterStoredCurrentPage() {
    InstallPageLoader();
    DocumentRecord& d = Doc();
    const PageRecord before = d.currentPage;
    PageRecord found;
    FindPage(before.number, found);
    if ((before.pageFlags & page::kExtentValid) && !(found.pageFlags & page::kExtentValid)) {
        found.extent = before.extent;
        found.pageFlags |= page::kExtentValid;
    }
    d.currentPage = found;
    RecountSelection();
}

namespace {

// Writes the document's file while its current page rests in the page cache.
FileWriteResult writeDocument(const std::string& target) {
    DocumentRecord& d = Doc();
    const bool documentFormat = (d.docFlags & doc::kDocumentFormat) != 0;
    const std::string oldPath = d.path.data();
    // A plain text that was not changed is already in its file; writing it again could only
    // lose what the program has not read (the text after a Ctrl-Z).
    if (!documentFormat && !(d.docFlags & doc::kChanged) && !oldPath.empty() &&
        kernel::canonicalPath(oldPath) == kernel::canonicalPath(target))
        return FileWriteResult::Saved;
    FileWriteRequest request;
    request.oldPath = documentFormat ? oldPath : std::string();
    request.targetPath = target;
    request.documentFormat = documentFormat;
    request.noPacking = (d.fileFlags & doc::kStoreUnpacked) != 0;
    request.backup = (d.fileFlags & doc::kBackupOnSave) != 0;
    request.guides = d.guides;
    request.pageStarted = showSavingPage;
    // A plain text goes back in the character set and line ends its file was read in.
    const BYTE form = d.textFileForm;
    request.encodePlainText = [form](const std::vector<BYTE>& text) {
        return textfile::EncodeText(text.data(), text.size(), form);
    };
    if (documentFormat) {
        bool everyPage = false;
        request.pages = planPages(request.oldPath, everyPage);
    } else {
        PagePlan text;
        text.number = d.currentPage.number;
        text.page = d.currentPage;
        request.pages.push_back(text);
    }
    // The block describes the document as it is once saved.
    DocumentRecord stored = d;
    stored.docFlags &= static_cast<BYTE>(~(doc::kChanged | doc::kPrinting));
    FileWriteResult result = WriteDocumentFile(request, stored);
    ShowStatus(0);
    SelectDocument(stored.viewWindow);
    return result;
}

} // namespace

int SaveDocument(const std::string& target, bool report) {
    InstallPageLoader();
    if (target.empty() || target.size() >= static_cast<std::size_t>(doc::kPathSize)) {
        if (report)
            ShowMessage(kCannotSave, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(target.c_str())});
        return 2;
    }
    // The current page goes back into the page cache the way leaving it does (a spread is
    // split into its two pages), and is entered again before anything is shown.
    LeaveCurrentPage();
    FileWriteResult result = writeDocument(target);
    if (result == FileWriteResult::Saved) {
        clearChangedFlags();
        storePath(target);
        Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
    }
    EnterStoredPage();
    const std::string folder = folderOf(kernel::fullPath(target));
    switch (result) {
    case FileWriteResult::Saved:
        SetDocumentTitle();
        return 0;
    case FileWriteResult::NoSpace:
        return 1;
    case FileWriteResult::WriteProtected:
        if (report) showFolderMessage(kWriteProtected, folder);
        return 2;
    case FileWriteResult::ReadOnlyFile:
        if (report)
            ShowMessage(kFileWriteProtected, kCaption, MB_OK | MB_ICONSTOP,
                        {DisplayPath(target.c_str())});
        return 2;
    case FileWriteResult::CannotCreate:
    case FileWriteResult::PageFailed:
        break;
    }
    if (report)
        ShowMessage(kCannotSave, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(target.c_str())});
    return 2;
}

int SaveCommand(HWND view, bool askName) {
    SelectDocument(view);
    std::string target = Doc().path.data();
    if (askName || target.empty()) {
        target = askForName(view);
        if (target.empty()) return 0;
        SelectDocument(view);
    }
    DocumentRecord& d = Doc();
    const BYTE formatBefore = d.docFlags & doc::kDocumentFormat;
    if (!formatBefore) {
        bool ownPath =
            d.path[0] && kernel::canonicalPath(target) == kernel::canonicalPath(d.path.data());
        bool convert = UpperExtension(target) == "DTP";
        if (!convert && ownPath)
            convert = ShowMessage(kConvert, kCaption, MB_YESNO | MB_ICONQUESTION,
                                  {DisplayPath(target.c_str())}) == IDYES;
        SelectDocument(view);
        if (convert) Doc().docFlags |= doc::kDocumentFormat;
    }
    int result = SaveDocument(target, true);
    SelectDocument(view);
    if (result != 0)
        Doc().docFlags = static_cast<BYTE>((Doc().docFlags & ~doc::kDocumentFormat) | formatBefore);
    if (result == 1) showFolderMessage(kNoSpace, folderOf(kernel::fullPath(target)));
    if (result != 0) return 0;
    ForgetProposedSaveName(view);
    AddRecentFile(Doc().path.data());
    return 1;
}
