/*
 * Holds the window classes the program registers in one process-wide list and answers the classic
 * class calls from it. Registration copies the caller's description into a shared ClassRecord,
 * which later lookups find by name without regard to case. Windows hold that record too, so the
 * word and long calls go from a window handle through its window record to the class, and a value
 * set through one window is seen by every window of the class. Removing a class empties its slot
 * in the list but leaves the record to the windows still using it.
 */
#include "platform/user/window_classes.h"

#include <cstring>
#include <vector>

#include "platform/kernel/bytes.h"
#include "platform/kernel/codepage.h"

namespace platform {
namespace {

std::vector<std::shared_ptr<ClassRecord>>& classes() {
    static auto* list = new std::vector<std::shared_ptr<ClassRecord>>; // outlives statics
    return *list;
}

// The atom is the slot number above 0xC000, so the third class registered gets 0xC002. Slots must
// therefore be emptied and not erased, or the atoms of later classes would no longer match their
// positions.
ATOM atomFor(std::size_t index) {
    return static_cast<ATOM>(0xC000 + index);
}

} // namespace

// Comparing lengths first works because upper-casing maps one byte to one byte. The cast to BYTE
// keeps characters above 0x7F from turning into negative values.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (codepage::ansiUpper(static_cast<BYTE>(a[i])) !=
            codepage::ansiUpper(static_cast<BYTE>(b[i])))
            return false;
    return true;
}

std::shared_ptr<ClassRecord> findClass(std::string_view name) {
    for (auto& c : classes())
        if (c && sameName(c->name, name)) return c;
    return nullptr;
}

void forgetAllClasses() {
    classes().clear();
}

} // namespace platform

using platform::ClassRecord;

// Returns 0 for a missing name or procedure, for extra sizes out of range and for a name already
// taken.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbWndExtra > 0x7FFF) return 0;
    if (platform::findClass(wc->lpszClassName)) return 0;
    auto record = std::make_shared<ClassRecord>();
    record->name = wc->lpszClassName;
    record->info = *wc;
    // Menu names may be numbers (MAKEINTRESOURCE) or strings; keep strings by value.
    record->menuNameIsNumber = reinterpret_cast<std::uintptr_t>(wc->lpszMenuName) < 0x10000;
    if (wc->lpszMenuName && !record->menuNameIsNumber) record->menuName = wc->lpszMenuName;
    record->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    auto& list = platform::classes();
    list.push_back(record);
    // The copied info still points at the caller's strings, which may go away after the call. Both
    // pointers are redirected to the record's own copies; a numeric menu name stays as it is,
    // since it is no address.
    record->info.lpszClassName = record->name.c_str();
    if (!record->menuNameIsNumber)
        record->info.lpszMenuName = wc->lpszMenuName ? record->menuName.c_str() : nullptr;
    return platform::atomFor(list.size() - 1);
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    if (!className) return FALSE;
    auto& list = platform::classes();
    for (auto& c : list) {
        if (!c || !platform::sameName(c->name, className)) continue;
        // Windows of the class keep their record alive; the name is free for a new class.
        c.reset();
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
    if (!className || !out) return FALSE;
    auto c = platform::findClass(className);
    if (!c) return FALSE;
    *out = c->info;
    return TRUE;
}

// Cuts the name to fit: "Button" with a size of 4 gives "But" and returns 3, the length without
// the closing zero.
int GetClassName(HWND hwnd, char* buffer, int size) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !buffer || size <= 0 || !w->cls) return 0;
    int n = static_cast<int>(std::min<std::size_t>(w->cls->name.size(), size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

namespace {

ClassRecord* classOf(HWND hwnd) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    return w ? w->cls.get() : nullptr;
}

// The whole value must fit: with 6 extra bytes a 4-byte value may start at 2 (2 + 4 = 6) but not
// at 3.
bool extraInRange(const ClassRecord& c, int index, int bytes) {
    return index >= 0 && static_cast<std::size_t>(index) + bytes <= c.extra.size();
}

} // namespace

WORD GetClassWord(HWND hwnd, int index) {
    ClassRecord* c = classOf(hwnd);
    if (!c) return 0;
    if (index >= 0) return extraInRange(*c, index, 2) ? bytes::getU16(c->extra.data() + index) : 0;
    switch (index) {
    case GCW_HBRBACKGROUND:
        return c->info.hbrBackground;
    case GCW_HCURSOR:
        return c->info.hCursor;
    case GCW_HICON:
        return c->info.hIcon;
    case GCW_HMODULE:
        return c->info.hInstance;
    case GCW_CBWNDEXTRA:
        return static_cast<WORD>(c->info.cbWndExtra);
    case GCW_CBCLSEXTRA:
        return static_cast<WORD>(c->info.cbClsExtra);
    case GCW_STYLE:
        return static_cast<WORD>(c->info.style);
    default:
        return 0;
    }
}

// Returns the previous value. Indexes that cannot be set, such as GCW_CBWNDEXTRA, change nothing
// and return 0 instead of their current value.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
    ClassRecord* c = classOf(hwnd);
    if (!c) return 0;
    WORD old = GetClassWord(hwnd, index);
    if (index >= 0) {
        if (extraInRange(*c, index, 2)) bytes::putU16(c->extra.data() + index, value);
        return old;
    }
    switch (index) {
    case GCW_HBRBACKGROUND:
        c->info.hbrBackground = value;
        break;
    case GCW_HCURSOR:
        c->info.hCursor = value;
        break;
    case GCW_HICON:
        c->info.hIcon = value;
        break;
    case GCW_STYLE:
        c->info.style = value;
        break;
    default:
        return 0;
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    ClassRecord* c = classOf(hwnd);
    if (!c) return 0;
    if (index >= 0)
        return extraInRange(*c, index, 4)
                   ? static_cast<LONG>(bytes::getU32(c->extra.data() + index))
                   : 0;
    return GetClassWord(hwnd, index);
}

// Only the extra bytes take all 32 bits. A negative index goes to SetClassWord, which keeps the
// low 16 bits: 0x12345 arrives as 0x2345.
LONG SetClassLong(HWND hwnd, int index, LONG value) {
    ClassRecord* c = classOf(hwnd);
    if (!c) return 0;
    LONG old = GetClassLong(hwnd, index);
    if (index >= 0) {
        if (extraInRange(*c, index, 4))
            bytes::putU32(c->extra.data() + index, static_cast<DWORD>(value));
        return old;
    }
    SetClassWord(hwnd, index, static_cast<WORD>(value));
    return old;
}
