#include "shell/subsystem_calls.h"

#include "document/document.h"
#include "foundation/help.h"
#include "foundation/settings.h"
#include "foundation/units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/paths.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "shell/file_commands.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/window_title.h"
#include "view/paint_view.h"
#include "view/view_layout.h"

namespace {
constexpr UINT kCannotSave = 13; // "Die Datei %s kann nicht gesichert werden!"
constexpr UINT kCaption = 1;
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
    LoadRecentFiles(); // the font list comes with the fonts menu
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


// The screen reports 24 bits per pixel, so no palette is needed.
void CreateScreenPalette(int) {}
void ShowInformationWindow() {}
void CloseInformationWindow() {}
HMENU LoadMainMenu() {
    return LoadMenu(Shell().instance, "MainMenu");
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
void LoadDefaultPalette() {}
void ReleaseUndoCopies() {}
void EndPendingObjectOperation() {}
void CloseDictionary() {}

// Without the file format no information block can be read, and none is written.
bool ReadDocumentInformation(const char*, DocumentRecord&) {
    return false;
}
void WriteViewState() {}

// Nothing can be saved yet: say so, so that no change is lost without the user knowing.
bool SaveDocument() {
    const DocumentRecord& d = Doc();
    std::string name = d.path[0] ? DisplayPath(d.path.data()) : BuildDocumentTitle();
    ShowMessage(kCannotSave, kCaption, MB_OK | MB_ICONSTOP, {name});
    return false;
}

void CreateFrameScrollBars(HWND frame) { CreateViewScrollBars(frame); }
void ShowPageSidebar() {}
void CreateRulers() {}
void SetMeasuringUnit(WORD unit) { SetUnit(unit); }
void RelayoutView(HWND view) {
    SelectDocument(view);
    LayoutView(layoutmode::kNormal);
}
void EnterStoredPage() {}
void LeaveCurrentPage() {}
void CreatePageTextBox(const RECT&) {}
void ReadTextIntoPageBox(const char*) {}
void RestoreTextSelection() {}

void PaintDocumentView(HWND view, HDC hdc, const RECT& area) {
    SelectDocument(view);
    PaintViewWindow(hdc, area);
}

bool ToolWindowsOpen() {
    return false;
}
void HandOverToolWindows(HWND) {}
// The tool windows come later; the lists of the settings file are kept now.
void SaveToolWindowLayout(bool) { SaveRecentFiles(); }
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
