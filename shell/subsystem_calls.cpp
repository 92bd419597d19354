#include "shell/subsystem_calls.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "document/file_format.h"
#include "document/page_file.h"
#include "document/pages.h"
#include "foundation/blocks.h"
#include "foundation/help.h"
#include "foundation/settings.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/paths.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "shapes/picture_menus.h"
#include "shell/damaged_files.h"
#include "shell/file_classification.h"
#include "shell/resource_registry.h"
#include "shell/file_commands.h"
#include "shell/open_document.h"
#include "shell/page_commands.h"
#include "shell/ruler_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/window_title.h"
#include "text/spell_check.h"
#include "text/editing.h"
#include "text/fonts_menu.h"
#include "text/text_box_tool.h"
#include "ui/sidebar/page_sidebar.h"
#include "pictures/bitmap_object.h"
#include "pictures/metafile_object.h"
#include "pictures/display.h"
#include "ui/tool_windows.h"
#include "view/paint_view.h"
#include "view/undo.h"
#include "view/view_layout.h"

namespace {
constexpr UINT kCannotOpen = 12; // "Die Datei %s kann nicht geöffnet werden!"
constexpr UINT kCaption = 1;

// A page of an open document that cannot be read is refused alone: the message names the file
// and the page, and the rest of the document stays usable.
void reportDamagedPage(const char* path, LONG number) {
    std::string shown = DisplayPath(path) + " (Seite " + std::to_string(number) + ")";
    ShowMessage(kCannotOpen, kCaption, MB_OK | MB_ICONSTOP, {shown});
}

void InstallFileHooks() {
    InstallPageLoader();
    SetDamagedPageReporter(reportDamagedPage);
    InstallPartlyReadReporter();
}
} // namespace

StartupSettings ReadStartupSettings() {
    using namespace setting;
    StartupSettings s;
    // The shell-mode setting belongs to the program only while no menu host shows its menus.
    if (!(Shell().shellFlags & shellflag::kMenuHost))
        s.shell = ReadSettingInt(kDefs, kShell, kDefaultShell);
    s.desk = ReadSettingInt(kDefs, kDesk, kDefaultDesk);
    s.holz = ReadSettingInt(kDefs, kHolz, kDefaultHolz);
    const char* const toolSections[] = {kMal, kWerk, kColor, kPal, kBru};
    for (std::size_t i = 0; i < s.toolWindowOn.size(); ++i)
        s.toolWindowOn[i] = ReadSettingInt(toolSections[i], kOn, kDefaultToolWindowOn);
    LoadRecentFiles();
    text::LoadFontList();
    return s;
}

std::array<BYTE, 3> NewDocumentPaperColour() {
    using namespace setting;
    auto component = [](const char* key) {
        return static_cast<BYTE>(ReadSettingInt(kDefs, key, kDefaultPaperComponent) & 0xFF);
    };
    return {component(kPaperRed), component(kPaperGreen), component(kPaperBlue)};
}

void WriteShutdownSettings() {
    using namespace setting;
    const ShellState& shell = Shell();
    if (!(shell.shellFlags & shellflag::kMenuHost))
        WriteSettingInt(kDefs, kShell, (shell.shellFlags & shellflag::kShellMode) ? 1 : 0);
    WriteSettingInt(kDefs, kDesk, DeskOpen() ? 1 : 0);
    WriteSettingInt(kDefs, kHolz, (shell.shellFlags & shellflag::kWoodDesign) ? 1 : 0);
}


// The palettes are made once; an emulated 4- or 8-bit screen selects them into its contexts.
void CreateScreenPalette(int depth) {
    if (depth == 4) SixteenColourPalette();
    if (depth == 8) ColourCubePalette();
}
void ShowInformationWindow() {
    SetToolWindowSurroundings(StripCarriesMenu);
    if (HWND info = ShowInformation(Shell().strip)) UpdateWindow(info);
}
void CloseInformationWindow() { CloseInformation(); }
HMENU LoadMainMenu() {
    HMENU menu = LoadMenu(Shell().instance, "MainMenu");
    // The line-width, line-kind and fill submenus show their pictures; the strips live as long
    // as the program.
    BuildPictureMenus(menu, [](HBITMAP strip) { RegisterResource(strip, 'B'); });
    return menu;
}
void DestroyMainMenu(HMENU menu) {
    if (menu) DestroyMenu(menu);
}
// The platform has no OLE servers: there is nothing to register with or to list.
void RegisterOleClientDocument() {}
void RevokeOleClientDocument() {}
void BuildOleServerPopup(HMENU) {}
void ToggleShellMode() {}
void ToggleDesk() {}
bool DeskOpen() {
    return false;
}
void CloseDesk() {}
// The colour table, and the colour menu made from it.
void LoadDefaultPalette() {
    SetToolWindowSurroundings(StripCarriesMenu);
    if (LoadDefaultColours()) BuildColourMenu(Shell().mainMenu);
}
void ReleaseUndoCopies() {
    DiscardUndo();
}
void EndPendingObjectOperation() {}
// The dictionary is open only while a spell check runs; the words ignored in this run go.
void CloseDictionary() {
    text::ForgetIgnoredWords();
}

bool ReadDocumentInformation(const char* path, DocumentRecord& into) {
    InstallFileHooks();
    BYTE block[fileformat::kInfoSize];
    if (!path || !ReadInfoBlock(path, block)) return false;
    UnpackInfoBlock(block, into);
    return true;
}

// Only a file that is still the document that was opened, and that may be written, takes the
// view state: its tail must be sound and its size the one the tail stored.
void WriteViewState() {
    const DocumentRecord& d = Doc();
    if (!d.path[0] || !(d.docFlags & doc::kDocumentFormat)) return;
    int fd = open(d.path.data(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    BYTE tail[fileformat::kTailSize];
    bool same = fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(fileformat::kTrailerSize) &&
                pread(fd, tail, sizeof tail, st.st_size - fileformat::kTailSize) ==
                    static_cast<ssize_t>(sizeof tail) &&
                bytes::getU32(tail + 9) == static_cast<DWORD>(st.st_size);
    if (same) {
        Trailer t = ReadTrailer(fd);
        same = t.validTail && !t.damaged;
        FreeBlock(t.index);
    }
    if (same && WriteInfoBlock(fd, InfoMode::ViewStateOnly, d)) fsync(fd);
    close(fd);
}

namespace {
void reportDamagedPageOnStderr(const char* path, LONG number) {
    NoteBatchReadIncomplete();
    std::fprintf(stderr, "quillset: %s: Seite %ld kann nicht gelesen werden.\n", path,
                 static_cast<long>(number));
}
} // namespace

bool OpenDocumentForBatch(const std::string& path, std::string& error) {
    RegisterBitmapObjects();
    RegisterMetafileObjects();
    DocumentRecord& d = Doc();
    const std::string full = path.empty() ? std::string() : kernel::fullPath(path);
    const FileKind kind = path.empty() ? FileKind::NoPath : ClassifyFile(full);
    const bool document = kind == FileKind::Document && ReadDocumentInformation(full.c_str(), d);
    // A file that ends like a document but whose tail or index is damaged, and a file named as
    // a document that is none, are refused rather than shown as an empty page or as text.
    if (!document && (kind == FileKind::Document ||
                      (kind == FileKind::Text && UpperExtension(path) == "DTP"))) {
        error = path + " ist kein lesbares Quill-Dokument.";
        return false;
    }
    const UINT mode = SettleOpeningMode(kind, full, opencmd::kOpenFile);
    if (mode == 0) {
        error = "Die Datei " + path + " kann nicht gelesen werden.";
        return false;
    }
    auto storePath = [&d, &full] {
        d.path.fill('\0');
        full.copy(d.path.data(), d.path.size() - 1);
    };
    switch (mode) {
    case opencmd::kOpenText: {
        // As a window opens it: a text document whose page box holds the file's text.
        ApplyNewDocumentDefaults(d, mode, SW_SHOWNORMAL);
        storePath();
        d.docFlags &= static_cast<BYTE>(~doc::kDocumentFormat);
        const DWORD replaced = ReadTextIntoPageBox(full.c_str(), false);
        if (replaced > 0)
            std::fprintf(stderr,
                         "quillset: %s enthält %lu Zeichen, die es im Zeichensatz nicht gibt; "
                         "sie wurden durch ein Fragezeichen ersetzt.\n",
                         path.c_str(), static_cast<unsigned long>(replaced));
        return true;
    }
    case opencmd::kNewText:
        ApplyNewDocumentDefaults(d, mode, SW_SHOWNORMAL);
        CreatePageTextBox(RECT{0, 0, d.marginRect.right - d.marginRect.left,
                               d.marginRect.bottom - d.marginRect.top});
        return true;
    case opencmd::kOpenFile:
        if (document) {
            SetDamagedPageReporter(reportDamagedPageOnStderr);
            InstallPartlyReadReporterOnStderr();
            storePath();
            d.docFlags |= doc::kDocumentFormat;
            EnterStoredCurrentPage();
            return true;
        }
        [[fallthrough]];
    default:
        ApplyNewDocumentDefaults(d, opencmd::kNewDocument, SW_SHOWNORMAL);
        return true;
    }
}

bool OpenDocumentForBatch(const std::string& path) {
    std::string error;
    if (OpenDocumentForBatch(path, error)) return true;
    std::fprintf(stderr, "quillset: %s\n", error.c_str());
    return false;
}

bool SaveDocument() {
    HWND view = Doc().viewWindow;
    return SaveCommand(view, Doc().path[0] == '\0') == 1;
}

void CreateFrameScrollBars(HWND frame) { CreateViewScrollBars(frame); }
void ShowPageSidebar() { ToggleSidebar(Doc().frameWindow, false); }
void CreateRulers() { OpenDocumentRulers(Doc().viewWindow); }
void SetMeasuringUnit(WORD unit) { SetUnit(unit); }
void RelayoutView(HWND view) {
    SelectDocument(view);
    LayoutView(layoutmode::kNormal);
}
// Entering and leaving go through the page operations, so that a spread of facing pages is
// joined and split again around every save.
void EnterStoredPage() {
    InstallFileHooks();
    const LONG n = Doc().currentPage.number;
    EnterPage(n, PartnerOffset(LeftPageOf(n)));
}
void LeaveCurrentPage() { LeavePage(PartnerOffset(Doc().currentPage.number)); }
void CreatePageTextBox(const RECT& bounds) { text::CreatePageTextBox(bounds); }
DWORD ReadTextIntoPageBox(const char* path, bool oem) {
    textfile::TextFileInfo info;
    return text::ReadTextIntoPageBox(path, oem, &info) ? info.replaced : 0;
}
void RestoreTextSelection() { text::RestoreTextSelection(); }

void PaintDocumentView(HWND view, HDC hdc, const RECT& area) {
    SelectDocument(view);
    PaintViewWindow(hdc, area);
}

bool ToolWindowsOpen() { return ToolOrPaintWindowOpen(); }
void HandOverToolWindows(HWND nextFrame) { HandOverToolWindowsTo(nextFrame); }
void SaveToolWindowLayout(bool) {
    SaveToolWindowStates();
    SaveRecentFiles();
    text::SaveFontList();
}
void ShowDocumentToolInToolWindows() { ShowCurrentToolInToolWindows(); }
bool ToolWindowCommand(UINT id, LPARAM lParam) {
    if (id >= toolcmd::kColourItemFirst && id <= toolcmd::kColourItemLast) {
        bool second = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        ChooseColourEntry(static_cast<int>(id - toolcmd::kColourItemFirst), second,
                          Doc().frameWindow);
        return true;
    }
    return ToggleToolWindow(id, Shell().strip, lParam);
}
LRESULT OwnerDrawnMenuItem(UINT msg, LPARAM lParam) {
    if (msg == WM_MEASUREITEM)
        return MeasureColourItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    if (msg == WM_DRAWITEM) return DrawColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 0;
}
bool FrameHasMenu(HWND frame) {
    return GetMenu(frame) != 0;
}
// The strip carries the menu in shell mode and with a menu host; otherwise the active frame.
void GiveFrameItsMenu(HWND frame) {
    if (StripCarriesMenu()) return;
    SetMenu(frame, Shell().mainMenu);
}
void RemoveFrameMenu(HWND frame) {
    SetMenu(frame, 0);
}
void QuitHelp() { ShowHelp(help_command::kQuitHelp); }
