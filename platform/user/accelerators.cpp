// Accelerator translation over the tables of the resource registry.
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"

namespace {

bool down(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// Modifiers of a virtual-key entry must agree exactly in both directions: an entry with FCONTROL
// alone does not match while Shift is held too.
bool matches(const ACCEL& a, const MSG& msg) {
    bool virtualKey = (a.fVirt & FVIRTKEY) != 0;
    bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (virtualKey) {
        if (!keyMessage || msg.wParam != a.key) return false;
        if (((a.fVirt & FSHIFT) != 0) != down(VK_SHIFT)) return false;
        if (((a.fVirt & FCONTROL) != 0) != down(VK_CONTROL)) return false;
        if (((a.fVirt & FALT) != 0) != down(VK_MENU)) return false;
        return true;
    }
    // Character entries: Alt entries match the system character only.
    if (!charMessage || (msg.wParam & 0xFF) != (a.key & 0xFF)) return false;
    return ((a.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

} // namespace

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
    // The call without a buffer yields the number of entries; the second call then fills a vector
    // of that size.
    int count = CopyAcceleratorTable(table, nullptr, 0);
    if (count <= 0) return 0;
    std::vector<ACCEL> entries(static_cast<std::size_t>(count));
    CopyAcceleratorTable(table, entries.data(), count);
    for (const ACCEL& a : entries) {
        if (!matches(a, *msg)) continue;
        // The 1 in the high word marks the command as coming from an accelerator. The first
        // matching entry ends the search, so later duplicates never fire, and the result is 1
        // whatever the window procedure answered.
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
