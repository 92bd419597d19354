// The information window shown while the program starts: the information picture, centred and
// above every other window, without a caption.
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

constexpr const char* kClass = "inf";
HWND gInformation = 0;

LRESULT CALLBACK INFPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window has no caption: a click into it or a key closes it.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_KEYDOWN) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_DESTROY && hwnd == gInformation) gInformation = 0;
    // Unlike the tool windows it keeps the activation it is given, so that its key reaches
    // it; closing it gives the activation back to the document.
    if (msg == WM_ACTIVATE) return 0;
    LRESULT result = 0;
    if (ButtonBarProc(hwnd, msg, wParam, lParam, result)) return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

HWND ShowInformation(HWND owner) {
    if (gInformation && IsWindow(gInformation)) return gInformation;
    gInformation =
        CreateToolWindow(owner, kClass, INFPROC, "infBmp", "infCnt", WS_POPUP | WS_BORDER,
                         barflag::kCentred | barflag::kTopmost, nullptr);
    return gInformation;
}

void CloseInformation() {
    if (gInformation && IsWindow(gInformation)) DestroyWindow(gInformation);
    gInformation = 0;
}
