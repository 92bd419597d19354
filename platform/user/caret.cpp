// The caret, inverted into its window's pixel buffer.
#include "platform/user/caret.h"

#include "platform/user/caret_internal.h"
#include "platform/user/clock.h"
#include "platform/user/window_record.h"

namespace platform {
namespace {

struct Caret {
    HWND hwnd = 0;
    bool grey = false;
    int width = 0;
    int height = 0;
    POINT pos{0, 0};
    int hideCount = 1; // a new caret is hidden
    bool blinkOn = true;
    bool drawn = false; // inverted into the buffer now
    // Counts open drawing brackets, so nested ones bring the caret back only when the last one
    // closes.
    int outForDrawing = 0;
    UINT blinkMs = 530;
    DWORD nextBlink = 0;
    bool blinking = true;
};

Caret& caret() {
    static Caret c;
    return c;
}

// The same XOR draws and erases, so position, size and pattern must not change while the caret is
// drawn. The early return matters: a second inversion would undo the first.
void invert(bool on) {
    Caret& c = caret();
    if (c.drawn == on) return;
    WindowRecord* w = findWindow(c.hwnd);
    if (!w) {
        c.drawn = false;
        return;
    }
    RECT client = clientRectInWindow(*w);
    QRect area(client.left + c.pos.x, client.top + c.pos.y, c.width, c.height);
    area &= QRect(client.left, client.top, client.right - client.left, client.bottom - client.top);
    // Clipped to the buffer as well as the client area, because the loop writes straight into its
    // scan lines.
    area &= w->buffer.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(w->buffer.scanLine(y));
        // A grey caret flips every second pixel like a chessboard: (10, 20) is flipped, (11, 20)
        // is not. The mask leaves the alpha byte alone.
        for (int x = area.left(); x <= area.right(); ++x)
            if (!c.grey || ((x + y) & 1) == 0) line[x] ^= 0x00FFFFFF;
    }
    c.drawn = on;
    flushToScreen(*w, area);
}

bool shouldShow() {
    const Caret& c = caret();
    return c.hwnd && c.hideCount == 0 && c.blinkOn && c.outForDrawing == 0;
}

void refresh() {
    invert(shouldShow());
}

} // namespace

// Takes the caret out of the buffer before drawing; otherwise the later XOR would hit pixels that
// had been painted over. Each call needs its caretBackAfterDrawing.
void caretOutForDrawing(HWND hwnd) {
    Caret& c = caret();
    if (!c.hwnd || c.hwnd != hwnd) return;
    ++c.outForDrawing;
    invert(false);
}

void caretBackAfterDrawing(HWND hwnd) {
    Caret& c = caret();
    if (!c.hwnd || c.hwnd != hwnd || c.outForDrawing == 0) return;
    --c.outForDrawing;
    refresh();
}

// A tick of 0 can be a real time, so `any` tells whether a blink is pending. It is set but never
// cleared here.
DWORD caretNextBlink(bool* any) {
    const Caret& c = caret();
    if (!c.hwnd || !c.blinking || c.hideCount > 0) return 0;
    if (any) *any = true;
    return c.nextBlink;
}

void caretBlinkIfDue() {
    Caret& c = caret();
    if (!c.hwnd || !c.blinking || c.hideCount > 0) return;
    DWORD now = GetTickCount();
    // The signed difference survives the wrap of the tick counter: with nextBlink 0xFFFFFFF0 and
    // now 0x10 it is 32, so the blink is due.
    if (static_cast<LONG>(now - c.nextBlink) < 0) return;
    c.blinkOn = !c.blinkOn;
    c.nextBlink = now + c.blinkMs;
    refresh();
}

void caretWindowDestroyed(HWND hwnd) {
    if (caret().hwnd == hwnd) {
        // With the flag cleared, DestroyCaret does not touch the pixels of the window being
        // destroyed.
        caret().drawn = false;
        DestroyCaret();
    }
}

void caretBufferReplaced(HWND hwnd) {
    // The new buffer holds no inverted caret, so erasing one there would draw it instead.
    if (caret().hwnd == hwnd) caret().drawn = false;
}

void resetCaret() {
    bool blinking = caret().blinking;
    caret() = Caret{};
    caret().blinking = blinking;
}

void setCaretBlinking(bool on) {
    caret().blinking = on;
    caret().blinkOn = true;
    refresh();
}

} // namespace platform

using platform::caret;

// There is one caret for all windows, so the previous one goes first, whoever owns it. It stays
// hidden until ShowCaret.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!platform::findWindow(hwnd)) return FALSE;
    DestroyCaret();
    auto& c = caret();
    c.hwnd = hwnd;
    c.grey = bitmap == 1;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 16;
    c.pos = POINT{0, 0};
    c.hideCount = 1;
    c.blinkOn = true;
    c.drawn = false;
    c.outForDrawing = 0;
    c.nextBlink = GetTickCount() + c.blinkMs;
    return TRUE;
}

BOOL DestroyCaret() {
    auto& c = caret();
    if (!c.hwnd) return FALSE;
    platform::invert(false);
    c.hwnd = 0;
    c.drawn = false;
    c.outForDrawing = 0;
    return TRUE;
}

// Hides add up: a new caret hidden twice more stands at 3 and needs three calls to appear. Extra
// calls stop at 0.
BOOL ShowCaret(HWND hwnd) {
    auto& c = caret();
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    if (c.hideCount > 0) --c.hideCount;
    if (c.hideCount == 0) {
        c.blinkOn = true;
        c.nextBlink = GetTickCount() + c.blinkMs;
    }
    platform::refresh();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    auto& c = caret();
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    ++c.hideCount;
    platform::refresh();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    auto& c = caret();
    if (!c.hwnd) return FALSE;
    bool was = c.drawn;
    // Erased while `pos` still holds the old place, since invert works out its area from it.
    platform::invert(false);
    c.pos = POINT{x, y};
    if (was || platform::shouldShow()) platform::refresh();
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    if (!point || !caret().hwnd) return FALSE;
    *point = caret().pos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return caret().blinkMs;
}
// 0 restores the default. The blink already scheduled keeps its time; the new interval counts from
// the next one.
void SetCaretBlinkTime(UINT ms) {
    caret().blinkMs = ms ? ms : 530;
}
