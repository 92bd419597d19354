// The toolbox "Werkzeugleiste": a button per tool, and two discs with the first and second
// colour that exchange them when clicked.
#include "document/document.h"
#include "foundation/settings.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

constexpr const char* kClass = "WC";
constexpr const char* kPicture = "WerkBmp";
constexpr const char* kLayout = "WerkCnt";
constexpr DWORD kToolWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

constexpr WORD kTextTool = 400;
constexpr WORD kLine = 407;
constexpr WORD kArrowLine = 423;
constexpr WORD kDoubleArrowLine = 424;
constexpr WORD kColourPicker = 609;
constexpr BYTE kArrowKind = 5;
constexpr BYTE kDoubleArrowKind = 6;
constexpr BYTE kLastPlainKind = 4;

// Buttons that choose a tool.
bool isToolButton(UINT id) {
    // Ids 400 to 431, both ends included, and 609 on its own; the two discs (700 and 701) fall
    // outside and go another way in `command`.
    return (id >= 400 && id <= 431) || id == kColourPicker;
}

HWND ownerOf(HWND hwnd) {
    // Asked afresh at each use, because HandOverToolWindowsTo can give the open toolbox to another
    // document frame.
    return GetWindow(hwnd, GW_OWNER);
}

void setDisc(HWND hwnd, WORD command, COLORREF c) {
    const WORD rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    SetElementData(hwnd, command, rgb, 3);
}

void refreshDiscs(HWND hwnd) {
    const DrawingAttributes& a = CurrentDrawingAttributes();
    setDisc(hwnd, toolcmd::kFirstDisc, a.firstColor);
    setDisc(hwnd, toolcmd::kSecondDisc, a.secondColor);
    UpdateWindow(hwnd);
}

void showCurrentTool(HWND hwnd) {
    const ButtonBarLayout* layout = WindowLayout(hwnd);
    // Without a layout there are no buttons to set.
    if (!layout) return;
    WORD tool = Doc().tool;
    // Sets each tool button to 1 or 0, so the button of the previous tool is released in the same
    // pass; other elements, such as the discs, are left alone.
    for (const LayoutElement& e : layout->elements)
        if (isToolButton(e.command)) SetElementState(hwnd, e.command, e.command == tool ? 1 : 0);
}

void exchangeColours(HWND hwnd) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    std::swap(a.firstColor, a.secondColor);
    // The owner is told after the swap, so that it finds the new first colour in place; the
    // non-zero lParam asks for that colour to be applied.
    if (HWND owner = ownerOf(hwnd)) SendMessage(owner, WM_COMMAND, toolcmd::kApplyNewColour, 1);
    refreshDiscs(hwnd);
}

// What choosing a tool does to the settings of the next object.
void prepareTool(WORD tool) {
    ToolSettings& t = CurrentToolSettings();
    BYTE& lineKind = CurrentDrawingAttributes().style;
    // Reset first, so that a mode set by an earlier tool does not carry over: after 421 the mode
    // is 2, and choosing 407 brings it back to 0.
    t.textBoxMode = 0;
    switch (tool) {
    case kLine: // a plain line never keeps the arrow heads of the arrow tools
        // Kinds 0 to 4 stay as they are: 3 remains 3, while 5, left by the arrow tool, becomes 0.
        if (lineKind > kLastPlainKind) lineKind = 0;
        break;
    case kArrowLine:
        lineKind = kArrowKind;
        break;
    case kDoubleArrowLine:
        lineKind = kDoubleArrowKind;
        break;
    case 421:
    case 429:
        t.textBoxMode = 2;
        break;
    case 428:
        t.textBoxMode = 1;
        break;
    case 430:
        t.textBoxMode = 3;
        break;
    case 431:
        t.textBoxMode = 4;
        break;
    default:
        break;
    }
}

// A double click, the right button or Shift keep the tool after one object has been drawn.
void chooseTool(HWND hwnd, WORD tool, LPARAM howPressed) {
    // The settings have to be in place before the owner hears of the new tool.
    prepareTool(tool);
    bool keep = howPressed == WM_LBUTTONDBLCLK || howPressed == WM_RBUTTONDOWN ||
                (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // The low word carries the tool and the high word the keep flag: 407 chosen with Shift held
    // goes out as low 407, high 1.
    if (HWND owner = ownerOf(hwnd))
        SendMessage(owner, WM_COMMAND, toolcmd::kSelectTool, MAKELPARAM(tool, keep ? 1 : 0));
}

void command(HWND hwnd, UINT id, LPARAM lParam) {
    switch (id) {
    case toolcmd::kRefresh:
    case toolcmd::kColourChanged:
        refreshDiscs(hwnd);
        return;
    case toolcmd::kFirstDisc:
    case toolcmd::kSecondDisc:
        exchangeColours(hwnd);
        return;
    case toolcmd::kFrameChanged:
    // Here the message comes to the toolbox and its lParam is not read; the tool shown is the one
    // in the current document. Sent to the owner, the same number names the tool to choose.
    case toolcmd::kSelectTool:
        showCurrentTool(hwnd);
        return;
    default:
        if (isToolButton(id)) chooseTool(hwnd, static_cast<WORD>(id), lParam);
        return;
    }
}

} // namespace

LRESULT CALLBACK WERKPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        // The text tool is the one that needs no toolbox.
        if (HWND owner = ownerOf(hwnd))
            SendMessage(owner, WM_COMMAND, toolcmd::kSelectTool, kTextTool);
    }
    // The window still exists during WM_DESTROY, so its place can still be read.
    if (msg == WM_DESTROY) SaveToolWindowPlace(hwnd, setting::kWerk);
    LRESULT result = 0;
    // The shared button bar code sees each message first; what it reports as handled never reaches
    // `command`.
    if (ButtonBarProc(hwnd, msg, wParam, lParam, result)) return result;
    if (msg == WM_COMMAND) {
        command(hwnd, LOWORD(static_cast<LPARAM>(wParam)), lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND ToolboxWindow() {
    return FindWindow(kClass, nullptr);
}

HWND OpenToolbox(HWND owner, bool rolledUp) {
    HWND hwnd = CreateToolWindow(owner, kClass, WERKPROC, kPicture, kLayout, kToolWindowStyle,
                                 rolledUp ? barflag::kRolledUp : 0, setting::kWerk);
    if (hwnd) {
        showCurrentTool(hwnd);
        // Posted, not sent, so the discs get their colours once the message loop runs, after this
        // function has returned.
        PostMessage(hwnd, WM_COMMAND, toolcmd::kRefresh, 0);
    }
    return hwnd;
}
