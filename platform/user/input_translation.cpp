/*
 * Turns pointer, wheel and key events into classic window messages and hands them to the layer's
 * input queue. mouse and wheel send to the capture window if there is one, else to the window
 * under the point; key sends to the focus, else to the active window. qtKey prepares a Qt key
 * event, its virtual key and its ANSI characters, and passes both to key. The shared key state and
 * cursor position change before a target is sought, so they stay current even when no message is
 * queued. Presses are remembered between calls to mouse so that a second one can become a double
 * click.
 */
#include "platform/user/input_translation.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dialogs/messagebox.h"
#include "platform/kernel/codepage.h"
#include "platform/user/clock.h"
#include "platform/user/messages.h"
#include "platform/user/queue_internal.h"
#include "platform/user/vkeys.h"
#include "platform/user/window_record.h"

namespace platform::input {
namespace {

struct LastPress {
    MouseButton button = MouseButton::None;
    HWND hwnd = 0;
    DWORD time = 0;
    POINT where{0, 0};
    // Set when the press completed a pair, even if the window's class takes no double clicks.
    bool wasDouble = false;
    bool nonClient = false;
};

LastPress& lastPress() {
    static LastPress p;
    return p;
}

// MouseButton::None gives 0, which tells mouse that no key state changes.
WORD buttonKey(MouseButton b) {
    switch (b) {
    case MouseButton::Left:
        return VK_LBUTTON;
    case MouseButton::Right:
        return VK_RBUTTON;
    case MouseButton::Middle:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// Read after mouse has updated the key state, so a left press carries MK_LBUTTON and its release
// no longer does.
WPARAM mouseKeyFlags() {
    const KeyState& s = asyncKeyState();
    WPARAM f = 0;
    if (s.down[VK_LBUTTON]) f |= MK_LBUTTON;
    if (s.down[VK_RBUTTON]) f |= MK_RBUTTON;
    if (s.down[VK_MBUTTON]) f |= MK_MBUTTON;
    if (s.down[VK_SHIFT]) f |= MK_SHIFT;
    if (s.down[VK_CONTROL]) f |= MK_CONTROL;
    return f;
}

// Relies on each button's messages being numbered in a row: down, up, double click. A release
// ignores `dbl`.
UINT buttonMessage(MouseButton b, MouseAction a, bool dbl) {
    UINT base = b == MouseButton::Left    ? WM_LBUTTONDOWN
                : b == MouseButton::Right ? WM_RBUTTONDOWN
                                          : WM_MBUTTONDOWN;
    if (a == MouseAction::Up) return base + 1;
    return dbl ? base + 2 : base;
}

// A disabled ancestor blocks its children too, so the whole parent chain is climbed. WS_DISABLED
// alone decides, and an unknown handle gives false.
bool disabledOrHidden(HWND h) {
    for (WindowRecord* w = findWindow(h); w; w = w->parent ? findWindow(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return true;
    return false;
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to just one.
bool inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Where in the window the point lies (screen coordinates).
int hitTest(const WindowRecord& w, POINT screen) {
    // Both rectangles below are relative to the window: with its origin at (100, 50), the screen
    // point (130, 60) becomes (30, 10).
    POINT wo = windowOriginOnScreen(w);
    POINT p{screen.x - wo.x, screen.y - wo.y};
    RECT client = clientRectInWindow(w);
    if (inside(client, p)) return HTCLIENT;
    RECT caption = captionStripRect(w.handle);
    if (inside(caption, p)) {
        if ((w.style & WS_SYSMENU) && p.x < GetSystemMetrics(SM_CXSIZE)) return HTSYSMENU;
        return HTCAPTION;
    }
    // Whatever is neither client area nor caption strip counts as border.
    return HTBORDER;
}

bool isDoubleClick(MouseButton b, HWND target, POINT screen, DWORD now, bool nonClient) {
    const LastPress& last = lastPress();
    // A press that completed a pair cannot start another: three quick clicks give down, double,
    // down. Presses in the client area and outside it do not pair either.
    if (last.button != b || last.hwnd != target || last.wasDouble || last.nonClient != nonClient)
        return false;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    if (now - last.time > GetDoubleClickTime()) return false;
    // The metric is the full width of the area, so half of it is allowed to each side: 4 gives 2
    // pixels left or right.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    int cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return std::abs(screen.x - last.where.x) <= cx && std::abs(screen.y - last.where.y) <= cy;
}

HWND pickTarget(HWND hit, POINT screen) {
    if (hit) {
        RECT r;
        // `hit` counts only while its rectangle contains the point; otherwise the layer's own
        // search decides.
        if (GetWindowRect(hit, &r) && inside(r, screen)) {
            // The windowing system knows the widget; the layer's tree knows disabled children.
            HWND deeper = WindowFromPoint(screen);
            // The deeper window is taken only when it is `hit` or lies inside it, so an unrelated
            // window cannot displace the one the windowing system reported.
            return deeper && (deeper == hit || IsChild(hit, deeper)) ? deeper : hit;
        }
    }
    return WindowFromPoint(screen);
}

} // namespace

void mouse(HWND hit, POINT screen, MouseAction action, MouseButton button) {
    setCursorPosition(screen);
    WORD vk = buttonKey(button);
    // Done before the target is checked, so a release over no window or a disabled one still
    // clears the button.
    if (vk && action != MouseAction::Move) asyncKeyState().down[vk] = action == MouseAction::Down;

    DWORD now = GetTickCount();
    HWND capture = GetCapture();
    HWND target = capture ? capture : pickTarget(hit, screen);
    WindowRecord* w = findWindow(target);
    // A capture window gets its input even when it is disabled.
    if (!w || (!capture && disabledOrHidden(target))) return;

    // With a capture everything counts as client area, so the holder gets plain mouse messages
    // wherever the pointer is.
    int hitCode = capture ? HTCLIENT : hitTest(*w, screen);
    bool nonClient = hitCode != HTCLIENT;
    bool dbl = false;
    if (action == MouseAction::Down) {
        bool candidate = isDoubleClick(button, target, screen, now, nonClient);
        UINT classStyle = w->cls ? w->cls->info.style : 0;
        // Client double clicks need CS_DBLCLKS in the window class, others do not. Without the
        // style, the second press goes out as a plain down.
        dbl = candidate && (nonClient || (classStyle & CS_DBLCLKS));
        // Stores `candidate`, not `dbl`, so clicks are paired alike whether or not the class takes
        // double clicks.
        lastPress() = LastPress{button, target, now, screen, candidate, nonClient};
    }

    MSG m{target, 0, 0, 0, now, screen};
    if (nonClient) {
        // Client and non-client button messages are numbered in the same order, so a fixed shift
        // converts them: WM_RBUTTONDOWN 0x204 - 0x201 + 0xA1 gives 0xA4, WM_NCRBUTTONDOWN.
        m.message = action == MouseAction::Move
                        ? WM_NCMOUSEMOVE
                        : buttonMessage(button, action, dbl) - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
        m.wParam = static_cast<WPARAM>(hitCode);
        // Non-client messages carry screen coordinates, client messages those of the target's
        // client area. The casts keep the low 16 bits, so -5 travels as 0xFFFB and reads back as a
        // signed short.
        m.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    } else {
        POINT c = screen;
        ScreenToClient(target, &c);
        m.message = action == MouseAction::Move ? WM_MOUSEMOVE : buttonMessage(button, action, dbl);
        m.wParam = mouseKeyFlags();
        m.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    }
    queueInput(m);
}

void wheel(HWND hit, POINT screen, int delta, bool sideways) {
    if (delta == 0) return;
    setCursorPosition(screen);
    HWND capture = GetCapture();
    HWND target = capture ? capture : pickTarget(hit, screen);
    if (!findWindow(target) || (!capture && disabledOrHidden(target))) return;
    // The turn must fit the signed high word of wParam; unclamped, 40000 would arrive as -25536.
    const int clamped = std::clamp(delta, -32768, 32767);
    // Unlike client mouse messages, wheel messages carry screen coordinates in lParam.
    MSG m{target, sideways ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
          static_cast<WPARAM>(MAKELONG(static_cast<WORD>(mouseKeyFlags()),
                                       static_cast<WORD>(static_cast<short>(clamped)))),
          MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), GetTickCount(),
          screen};
    queueInput(m);
}

void key(WORD vk, bool down, bool autoRepeat, const std::string& characters, int scanCode) {
    KeyState& s = asyncKeyState();
    // Read before the state changes: both the toggle and the "was down" bit below need the old
    // value.
    bool wasDown = vk < 256 && s.down[vk];
    if (vk < 256) {
        // Only the step from up to down flips the toggle, so a held Caps Lock does not flicker
        // with auto-repeat.
        if (down && !wasDown) s.toggled[vk] = !s.toggled[vk];
        s.down[vk] = down;
    }
    HWND focus = GetFocus();
    HWND target = focus ? focus : GetActiveWindow();
    if (!target || disabledOrHidden(target)) return;
    // Releasing Alt itself still counts as a key with Alt held.
    bool alt = s.down[VK_MENU] || (!down && vk == VK_MENU);
    bool control = s.down[VK_CONTROL];
    // Alt without Ctrl (Ctrl+Alt is AltGr on many keyboards) and F10 are system keys, and so
    // is every key while no window has the focus.
    bool system = (alt && !control) || vk == VK_F10 || !focus;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is the repeat count, fixed at 1, and bits 16 to 23 hold the scan code: 0x1E
    // gives 0x001E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16);
    if (alt) lp |= static_cast<LPARAM>(1) << 29;
    // Bit 30 says the key was down before: true for every release, and for a press only when it
    // repeats.
    if (down ? (wasDown || autoRepeat) : true) lp |= static_cast<LPARAM>(1) << 30;
    if (!down) lp |= static_cast<LPARAM>(1) << 31;
    // Sign-extends from 32 bits, so a release, with bit 31 set, is negative even where LPARAM is
    // wider.
    lp = static_cast<LPARAM>(static_cast<std::int32_t>(static_cast<std::uint32_t>(lp)));
    MSG m{target, message, vk, lp, GetTickCount(), cursorPosition()};
    // Characters travel with the press only, so a release types nothing.
    queueInput(m, down ? characters : std::string());
}

void qtKeyOutsideProgram(const QKeyEvent& event, bool down) {
    if (event.isAutoRepeat()) return;
    const WORD vk = virtualKeyFromQt(event.key(), event.modifiers());
    if (vk == 0 || vk >= 256) return;
    KeyState& s = asyncKeyState();
    if (down && !s.down[vk]) s.toggled[vk] = !s.toggled[vk];
    s.down[vk] = down;
}

// Sets only the "down" state; the toggles are left to real key presses.
void syncModifiers(bool shift, bool control, bool alt) {
    KeyState& s = asyncKeyState();
    s.down[VK_SHIFT] = shift;
    s.down[VK_CONTROL] = control;
    s.down[VK_MENU] = alt;
}

WORD virtualKeyFromQt(int k, Qt::KeyboardModifiers modifiers) {
    // The keypad comes first because Qt uses the same key values for both blocks: plus is VK_ADD
    // here but VK_OEM_PLUS further down. Keypad keys not listed, such as Enter, fall through to
    // the general mapping.
    if (modifiers & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
        switch (k) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Comma:
        case Qt::Key_Period:
            return VK_DECIMAL;
        default:
            break;
        }
    }
    // Virtual keys of letters and digits equal their upper-case ASCII codes.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; to the program it is Tab with Shift held.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Menu:
        return VK_APPS;
    // The German keyboard's own keys carry the codes Windows gives them.
    case Qt::Key_Udiaeresis:
        return VK_OEM_1;
    // Qt names the key after the character it makes, so the plain and shifted characters of one
    // key share a code.
    case Qt::Key_Plus:
    case Qt::Key_Asterisk:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Semicolon:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Colon:
        return VK_OEM_PERIOD;
    case Qt::Key_NumberSign:
    case Qt::Key_Apostrophe:
        return VK_OEM_2;
    case Qt::Key_Odiaeresis:
        return VK_OEM_3;
    case Qt::Key_ssharp:
    case Qt::Key_Question:
        return VK_OEM_4;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_degree:
        return VK_OEM_5;
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Grave:
    case Qt::Key_acute:
    case Qt::Key_QuoteLeft:
        return VK_OEM_6;
    case Qt::Key_Adiaeresis:
        return VK_OEM_7;
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_Bar:
        return VK_OEM_102;
    default:
        return 0;
    }
}

void qtKey(const QKeyEvent& event, bool down) {
    int k = event.key();
    // AltGr composes characters (@, {, [ ...): it reaches the program only as those characters.
    if (k == Qt::Key_AltGr) return;
    Qt::KeyboardModifiers mods = event.modifiers();
    WORD vk = virtualKeyFromQt(k, mods);
    // A modifier's own event is left to key: syncing first could already mark it as down, and its
    // first press would look like a repeat.
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU)
        syncModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
    std::string chars;
    if (down) {
        bool unmappable = false;
        for (QChar ch : event.text()) {
            int a = codepage::unicodeToAnsi(ch.unicode());
            if (a >= 0)
                chars.push_back(static_cast<char>(a));
            else
                unmappable = true;
        }
        // A character the program's code page does not have cannot be typed: it beeps.
        if (unmappable && chars.empty()) MessageBeep(static_cast<UINT>(-1));
        // Qt may give no text for these keys, so the control character is made here: Ctrl+C
        // becomes 'C' - 'A' + 1 = 3.
        if (chars.empty()) {
            if (vk == VK_RETURN)
                chars = "\r";
            else if (vk == VK_BACK)
                chars = "\b";
            else if (vk == VK_TAB)
                chars = "\t";
            else if (vk == VK_ESCAPE)
                chars = "\x1b";
            else if ((mods & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z')
                chars.push_back(static_cast<char>(vk - 'A' + 1));
        }
        // Keys that make no character on the classic keyboard.
        if (vk == VK_DELETE || (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT) chars.clear();
    }
    if (vk == 0 && chars.empty()) return;
    // A character without a key code still gets through: a "/" from the main block has no case in
    // virtualKeyFromQt and goes out as VK_PACKET carrying "/".
    if (vk == 0) vk = VK_PACKET;
    int scan = static_cast<int>(event.nativeScanCode());
    // X11 key codes lie 8 above the kernel's, so 38 becomes 30; codes up to 8 are passed as 0.
    key(vk, down, event.isAutoRepeat(), chars, scan > 8 ? scan - 8 : 0);
}

// After this the next press cannot complete a double click; key state and cursor position are
// kept.
void resetInput() {
    lastPress() = LastPress{};
}

} // namespace platform::input
