/*
 * Guards message calls against a zero handle and keeps bytes for a window in movable global
 * memory, whose handle is stored as a window property. SetWindowData creates or grows the block,
 * GetWindowData copies from it, and FreeWindowData detaches and frees it. Destroying a window does
 * not free such a block, so FreeWindowData has to run while the window still exists.
 */
#include "foundation/window_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace {
constexpr DWORD kSlack = 32;
}

LRESULT SendIfWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return window ? SendMessage(window, msg, wParam, lParam) : 0;
}

BOOL PostIfWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return window ? PostMessage(window, msg, wParam, lParam) : FALSE;
}

bool SetWindowData(HWND window, const char* name, const void* bytes, DWORD length) {
    if (!IsWindow(window) || !name || (length && !bytes)) return false;
    HGLOBAL block = GetProp(window, name);
    if (block && GlobalSize(block) < length) {
        HGLOBAL grown = GlobalReAlloc(block, length + kSlack, GMEM_MOVEABLE | GMEM_ZEROINIT);
        // A failed reallocation leaves the old block valid and still attached, with its contents
        // intact.
        if (!grown) return false;
        block = grown;
        // Reallocation may return a different handle, so the property is set again.
        SetProp(window, name, block);
    }
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + kSlack);
        if (!block) return false;
        if (!SetProp(window, name, block)) {
            // Without the property nothing would hold the handle, and the block would be lost.
            GlobalFree(block);
            return false;
        }
    }
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) return false;
    if (length) std::memcpy(p, bytes, length);
    GlobalUnlock(block);
    return true;
}

DWORD GetWindowData(HWND window, const char* name, void* bytes, DWORD length) {
    if (!IsWindow(window) || !name || !bytes) return 0;
    HGLOBAL block = GetProp(window, name);
    if (!block) return 0;
    // The limit is the block's size, not the length last stored: after a first store of 4 bytes, a
    // request for 20 returns 20, the last 16 of them zero.
    DWORD n = std::min<DWORD>(length, GlobalSize(block));
    auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p) return 0;
    std::memcpy(bytes, p, n);
    GlobalUnlock(block);
    return n;
}

void FreeWindowData(HWND window, const char* name) {
    if (!IsWindow(window) || !name) return;
    if (HGLOBAL block = RemoveProp(window, name)) GlobalFree(block);
}

void ShowErrorNumber(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "Error Nr: %i", number);
    MessageBox(0, text, "Error", MB_OK | MB_ICONSTOP);
}
