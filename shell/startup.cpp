#include "shell/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "foundation/help.h"
#include "foundation/settings_dialog.h"
#include "platform/gdi/dc.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "shell/document_frame.h"
#include "shell/document_windows.h"
#include "shell/menu_host.h"
#include "shell/open_document.h"
#include "shell/resource_registry.h"
#include "shell/shell_state.h"
#include "shell/strip_window.h"
#include "shell/window_title.h"
#include "shell/subsystem_calls.h"
#include "shapes/shape_handlers.h"
#include "text/text_box_tool.h"
#include "pictures/bitmap_object.h"
#include "pictures/metafile_object.h"
#include "pictures/engine.h"
#include "view/busy_cursor.h"

namespace {

constexpr std::size_t kPathBuffer = 4096 + 1;

// The tool windows restored at start: settings section and the command that opens the window.
struct ToolWindow {
    int settingIndex;
    UINT command;
};
constexpr ToolWindow kToolWindows[] = {
    {0, 521},   // "mal": paint tools
    {1, 504},   // "werk": toolbox
    {2, 16000}, // "color"
    {3, 16004}, // "pal"
    {4, 519},   // "bru": brushes
};
constexpr UINT kToolbox = 504;

const char* const kClassesToUnregister[] = {"DC", "DoC", "MaC", "WC", "MC", "CC",
                                            "LC", "SC",  "PA",  "HK", "BR", "DS"};

int screenDepth(HDC screen) {
    int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    if (depth == 8 && GetDeviceCaps(screen, NUMCOLORS) == 16) depth = 4;
    return depth;
}

// The file handed to the first document window lives in a buffer it may change.
std::vector<char> pathBuffer(const std::string& file) {
    std::vector<char> buffer(std::max(kPathBuffer, file.size() + 1), '\0');
    std::memcpy(buffer.data(), file.data(), file.size());
    return buffer;
}

void restoreToolWindows(const StartupSettings& settings) {
    for (const ToolWindow& tool : kToolWindows) {
        int on = settings.toolWindowOn[static_cast<std::size_t>(tool.settingIndex)];
        if (on != 0 || (tool.command == kToolbox && Shell().plainStart))
            SendMessage(Shell().strip, WM_COMMAND, tool.command, on);
    }
}

// The window whose menu should open for a re-delivered Alt+letter key; 0 when no window
// carries a menu.
HWND windowHoldingMenu() {
    const ShellState& s = Shell();
    if ((s.shellFlags & shellflag::kMenuHost) && IsWindow(s.menuHost)) return s.menuHost;
    HWND frame = Doc().frameWindow;
    if (frame && IsWindow(frame) && FrameHasMenu(frame)) return frame;
    return StripCarriesMenu() ? s.strip : 0;
}

void redeliverMenuKey(MSG& msg) {
    HWND target = windowHoldingMenu();
    if (!target) return;
    SetActiveWindow(target);
    msg.hwnd = target;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

} // namespace

StartResult StartUp(const StartOptions& options) {
    // 1. Show state and opening mode.
    ResetShellState();
    ShellState& s = Shell();
    s.instance = platform::programInstance();
    s.showState = options.showCommand;
    s.quitWhenShown = options.quitWhenShown;
    const UINT mode = options.file.empty() ? opencmd::kStartupNew : opencmd::kOpenFile;

    // 2. A program already running for this configuration folder takes the request.
    switch (
        platform::claimFirstInstance(options.configFolder, platform::handOverFor(options.file))) {
    case platform::InstanceClaim::HandedOver:
        return StartResult::HandedOver;
    case platform::InstanceClaim::Failed:
        std::fprintf(stderr, "quillset: Das laufende Quillset hat die Anfrage nicht angenommen.\n");
        return StartResult::Failed;
    case platform::InstanceClaim::First:
        break;
    }
    s.plainStart = options.file.empty();
    platform::ensureProfiles();

    // 3. The file dialogs belong to the platform layer here: always present.
    // 4. Screen context and colour depth.
    s.screenDc = GetDC(0);
    s.screenDepth = screenDepth(s.screenDc);
    if (s.screenDepth == 4 || s.screenDepth == 8) CreateScreenPalette(s.screenDepth);

    // 5. The strip.
    if (!RegisterStripClass() || !(s.strip = CreateStripWindow())) {
        ShutDown();
        return StartResult::Failed;
    }
    platform::setHandOverWakeWindow(s.strip);

    // 6. A plain start shows the information window and records the file association.
    // "Über &Quill ..." shows the same window again.
    SetAboutWindowHandler(ShowInformationWindow);
    if (s.plainStart) {
        ShowInformationWindow();
        RegisterDocumentExtension();
    }

    // 7, 8, 9. Document classes, the main menu, the menu host.
    RegisterDocumentClasses();
    RegisterShapeHandlers();
    text::InstallTextEngine();
    RegisterBitmapObjects();
    RegisterMetafileObjects();
    SetPictureProgress(BusyCursor);
    Doc() = DocumentRecord{};
    s.mainMenu = LoadMainMenu();
    DiscoverMenuHost();

    // 10, 11, 12. OLE, the settings, shell mode, the desk.
    RegisterOleClientDocument();
    SetSettingsDialogHooks({nullptr, [](HWND frame) {
                                if (HWND view = ViewOfFrame(frame)) SelectDocument(view);
                                SetDocumentTitle();
                            }});
    const StartupSettings settings = ReadStartupSettings();
    if (!(s.shellFlags & shellflag::kMenuHost) && settings.shell) ToggleShellMode();
    if (settings.desk) ToggleDesk();
    if (settings.holz) s.shellFlags |= shellflag::kWoodDesign;

    // 13. The first document window.
    std::vector<char> path = pathBuffer(options.file);
    HWND frame = OpenDocumentWindow(path.data(), mode);
    if (!frame) {
        if (s.plainStart) CloseInformationWindow();
        ShutDown();
        return StartResult::Failed;
    }

    // 14. Later windows open normally; the palette and the tool windows come back.
    s.showState = SW_SHOWNORMAL;
    LoadDefaultPalette();
    restoreToolWindows(settings);

    // 15. The document window is active; the wood design follows the document.
    if (IsWindow(frame)) {
        SetActiveWindow(frame);
        DocumentOfWindow(frame);
        if (Doc().fileFlags & doc::kWoodDesign)
            s.shellFlags |= shellflag::kWoodDesign;
        else
            s.shellFlags &= static_cast<BYTE>(~shellflag::kWoodDesign);
    }

    // 16, 17. The OLE server popup, the accelerators.
    BuildOleServerPopup(s.mainMenu);
    s.accelerators = LoadAccelerators(s.instance, "MainAcc");
    if (s.plainStart) CloseInformationWindow();
    return StartResult::Running;
}

void DeliverHandOvers() {
    platform::HandOver request;
    while (platform::takeHandOver(request)) {
        HWND strip = Shell().strip;
        if (!IsWindow(strip)) continue;
        std::vector<char> path = pathBuffer(request.path);
        UINT mode = request.kind == platform::HandOverKind::OpenFile ? opencmd::kOpenFile
                                                                     : opencmd::kStartupNew;
        SendMessage(strip, WM_COMMAND, mode, reinterpret_cast<LPARAM>(path.data()));
    }
}

int RunMessageLoop() {
    MSG msg{};
    for (;;) {
        DeliverHandOvers();
        if (Shell().quitWhenShown && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            // Shown and painted: end the way a user ends it, by closing the windows. What the
            // layout did meanwhile (a page box that grew to its text) is not saved, and no
            // question may wait for an answer nobody gives.
            Shell().quitWhenShown = false;
            for (HWND frame : DocumentFramesInZOrder()) {
                if (HWND view = ViewOfFrame(frame); view && SelectDocument(view))
                    Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
            }
            ForEachDocumentWindow(WM_CLOSE, 0, 0, true);
        }
        if (!GetMessage(&msg, 0, 0, 0)) break;
        if (Shell().accelerators &&
            TranslateAccelerator(Shell().strip, Shell().accelerators, &msg)) {
            if (Shell().reroute) {
                Shell().reroute = false;
                redeliverMenuKey(msg);
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void ShutDown() {
    ShellState& s = Shell();
    // 1-3. Settings, undo, the desk, a pending operation, OLE.
    WriteShutdownSettings();
    ReleaseUndoCopies();
    if (DeskOpen()) CloseDesk();
    EndPendingObjectOperation();
    RevokeOleClientDocument();

    // Windows still open (a run that did not end by closing them) go before their classes.
    for (HWND frame : DocumentFramesInZOrder())
        DestroyWindow(frame);
    if (s.strip && IsWindow(s.strip)) DestroyWindow(s.strip);
    s.strip = 0;

    // 4. The classes.
    for (const char* name : kClassesToUnregister)
        UnregisterClass(name, s.instance);

    // 5. The dictionary, the registered resources, the screen context, the main menu.
    CloseDictionary();
    ReleaseRegisteredResources();
    text::ShutDownTextEngine();
    if (s.paperBrush) DeleteObject(s.paperBrush);
    s.paperBrush = 0;
    if (s.screenDc) ReleaseDC(0, s.screenDc);
    s.screenDc = 0;
    DestroyMainMenu(s.mainMenu);
    s.mainMenu = 0;
    platform::releaseInstance();
}

int RunQuillset(const StartOptions& options) {
    switch (StartUp(options)) {
    case StartResult::HandedOver:
        return 0;
    case StartResult::Failed:
        return 1;
    case StartResult::Running:
        break;
    }
    int code = RunMessageLoop();
    ShutDown();
    return code;
}
