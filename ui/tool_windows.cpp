// Which tool windows there are, opening and closing them, handing them to another document
// frame, and their states saved at exit.
#include "ui/tool_windows.h"

#include "foundation/settings.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"

namespace {

// Every tool window by class, settings section and the command that opens it. The toolbox and
// the colour mixer have their pictures; the others open once theirs exist.
struct ToolWindowKind {
    const char* className;
    const char* section;
    UINT command;
};
constexpr ToolWindowKind kToolWindows[] = {
    {"MC", setting::kMal, toolcmd::kPaintTools}, {"WC", setting::kWerk, toolcmd::kToolbox},
    {"CC", setting::kColor, toolcmd::kColours},  {"PA", setting::kPal, toolcmd::kPalette},
    {"BR", setting::kBru, toolcmd::kBrushes},
};

const ToolWindowKind* kindOf(UINT command) {
    for (const ToolWindowKind& k : kToolWindows)
        if (k.command == command) return &k;
    return nullptr;
}

} // namespace

ToolSettings& CurrentToolSettings() {
    static ToolSettings settings;
    return settings;
}

void SetToolWindowSurroundings(bool (*menuInStrip)()) {
    SetMenuInStripQuery(menuInStrip);
}

bool ToggleToolWindow(UINT command, HWND owner, LPARAM lParam) {
    const ToolWindowKind* kind = kindOf(command);
    if (!kind) return false;
    if (HWND open = FindWindow(kind->className, nullptr)) {
        SendMessage(open, WM_CLOSE, 0, 0);
        return true;
    }
    bool rolledUp = lParam == toolcmd::kOpenRolledUp;
    if (command == toolcmd::kToolbox) OpenToolbox(owner, rolledUp);
    if (command == toolcmd::kColours) OpenColourWindow(owner, rolledUp);
    return true;
}

bool ToolOrPaintWindowOpen() {
    return FindWindow("WC", nullptr) != 0 || FindWindow("MC", nullptr) != 0;
}

void HandOverToolWindowsTo(HWND frame) {
    if (!frame || !IsWindow(frame)) return;
    for (const ToolWindowKind& k : kToolWindows) {
        HWND w = FindWindow(k.className, nullptr);
        if (!w) continue;
        SetWindowWord(w, GWW_HWNDPARENT, frame);
        SendMessage(w, WM_COMMAND, toolcmd::kFrameChanged, 0);
    }
}

void ShowCurrentToolInToolWindows() {
    for (const char* name : {"WC", "MC"})
        if (HWND w = FindWindow(name, nullptr)) SendMessage(w, WM_COMMAND, toolcmd::kSelectTool, 0);
}

void AnnounceColourChange() {
    for (const char* name : {"WC", "MC", "CC", "PA"})
        if (HWND w = FindWindow(name, nullptr))
            SendMessage(w, WM_COMMAND, toolcmd::kColourChanged, 0);
}

void SaveToolWindowStates() {
    for (const ToolWindowKind& k : kToolWindows) {
        HWND w = FindWindow(k.className, nullptr);
        int on = !w ? 0 : IsRolledUp(w) ? 2 : 1;
        WriteSettingInt(k.section, setting::kOn, on);
    }
}
