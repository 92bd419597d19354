// Geometry, Z order, showing and hiding, system metrics and colours.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "platform/user/caret_internal.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

namespace platform {
namespace {

// Shared by the insets, the smallest track size and the system metrics, so what the program is
// told about captions agrees with the layout it gets.
constexpr int kCaptionHeight = 20;
// Caps a window's pixel buffer at 8192 x 8192 pixels of 4 bytes, which is 256 MiB.
constexpr int kMaxBufferSide = 8192;

// A default QSize is invalid, which stands for "no override".
QSize& screenOverride() {
    static QSize s;
    return s;
}

int width(const RECT& r) {
    return r.right - r.left;
}
int height(const RECT& r) {
    return r.bottom - r.top;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set; testing for a non-zero
// result would take a window with a plain border for one with a caption.
bool hasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// Layer-drawn borders: children and frameless top-level windows (the desktop frames the
// others).
bool hasLayerBorder(DWORD style, bool topLevel) {
    if (!(style & (WS_BORDER | WS_DLGFRAME))) return false;
    return !topLevel || !hasCaption(style);
}

// Modal dialogs show their caption in the desktop's title bar only: the program never draws
// into a dialog's caption, so they get no caption strip of the layer's.
bool hasCaptionStrip(DWORD style, DWORD exStyle, bool topLevel) {
    return hasCaption(style) && !(topLevel && (exStyle & WS_EX_DLGMODALFRAME));
}

// The space on each side between window and client area, without the menu bar. A top-level window
// with a caption gets {0, 20, 0, 0}; a child with one also has the border, so it gets {1, 21, 1,
// 1}.
RECT insetsFor(DWORD style, DWORD exStyle, bool topLevel) {
    RECT r{0, 0, 0, 0};
    if (hasLayerBorder(style, topLevel)) r = RECT{1, 1, 1, 1};
    if (hasCaptionStrip(style, exStyle, topLevel)) r.top += kCaptionHeight;
    return r;
}

bool isTopMost(HWND h) {
    WindowRecord* w = findWindow(h);
    return w && isTopLevel(*w) && (w->exStyle & WS_EX_TOPMOST);
}

// Where in the sibling list the top of `hwnd`'s band is: top-most windows stay first.
std::size_t topOfBand(const std::vector<HWND>& list, HWND hwnd) {
    // For an ordinary window this is the index just past the leading run of top-most ones: with
    // two top-most windows in front it is 2. Callers take the window out of the list first, so
    // that it does not count itself.
    if (isTopMost(hwnd)) return 0;
    std::size_t i = 0;
    while (i < list.size() && isTopMost(list[i]))
        ++i;
    return i;
}

void removeFrom(std::vector<HWND>& list, HWND h) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

WindowRecord& parentOrDesktop(WindowRecord& w) {
    if (w.parent)
        if (WindowRecord* p = findWindow(w.parent)) return *p;
    return desktopRecord();
}

// The exposed strips after a size change, in client coordinates.
void invalidateAfterResize(WindowRecord& w, int oldW, int oldH) {
    // Needs the new rectangle already stored in the record; the old client size comes from the
    // caller.
    RECT c = clientRectInWindow(w);
    int newW = width(c), newH = height(c);
    UINT cs = w.cls ? w.cls->info.style : 0;
    if (((cs & CS_HREDRAW) && newW != oldW) || ((cs & CS_VREDRAW) && newH != oldH)) {
        invalidateWhole(w, true);
        return;
    }
    // Only the area not covered before is added. Growing from 100 x 50 to 120 x 50 leaves a strip
    // 20 wide at x = 100; shrinking leaves nothing, so no repaint is asked for.
    QRegion fresh(QRect(0, 0, newW, newH));
    fresh -= QRegion(QRect(0, 0, oldW, oldH));
    if (!fresh.isEmpty()) {
        w.update += fresh;
        w.eraseNeeded = true;
    }
}

// Hides or brings back the windows owned by `owner`. It walks a copy of the desktop's list,
// because the window procedures called here may create, destroy or reorder windows, and looks each
// handle up again after its message.
void showOwnedWindows(WindowRecord& owner, bool show) {
    for (HWND h : std::vector<HWND>(desktopRecord().children)) {
        WindowRecord* o = findWindow(h);
        if (!o || o->owner != owner.handle) continue;
        if (!show && (o->style & WS_VISIBLE)) {
            callWindowProc(h, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
            if ((o = findWindow(h))) {
                o->style &= ~WS_VISIBLE;
                // Remembers that the owner caused the hiding. Only windows with this mark come
                // back later, so one the program had hidden itself stays hidden.
                o->shownByOwner = true;
                syncWidgetVisibility(*o);
            }
        } else if (show && o->shownByOwner) {
            o->shownByOwner = false;
            callWindowProc(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
            if ((o = findWindow(h))) {
                o->style |= WS_VISIBLE;
                syncWidgetVisibility(*o);
            }
        }
    }
}

// Sends WM_GETMINMAXINFO to let the procedure choose the place and size, so callers must look the
// window up again afterwards.
RECT maximisedRect(HWND hwnd) {
    MINMAXINFO mmi = askMinMaxInfo(hwnd);
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// Does nothing when the state already matches, so no second WM_SHOWWINDOW is sent. The message
// goes out before the style bit changes; the procedure still sees the old state and may destroy
// the window, hence the new lookup.
void setVisible(HWND hwnd, bool visible) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || ((w->style & WS_VISIBLE) != 0) == visible) return;
    callWindowProc(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    if (!(w = findWindow(hwnd))) return;
    if (visible) {
        w->style |= WS_VISIBLE;
        w->shownByOwner = false;
    } else {
        w->style &= ~WS_VISIBLE;
    }
    syncWidgetVisibility(*w);
    if (visible) markNonClientDirty(*w);
}

// Focus and activation leave a window that disappears from the screen.
void afterHide(HWND hwnd) {
    // Focus is dealt with first: it goes to the parent of a hidden child, or is removed for a
    // top-level window. Activation moves on only if the hidden window itself was active.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
        WindowRecord* w = findWindow(hwnd);
        if (w && w->parent)
            SetFocus(w->parent);
        else
            SetFocus(0);
    }
    if (GetActiveWindow() == hwnd) SetActiveWindow(nextWindowToActivate(hwnd));
}

} // namespace

// Tries the override, then Qt's primary screen, and falls back to 1024 x 768 when there is no GUI
// application or no screen, so callers always get a usable size.
QSize screenSize() {
    if (screenOverride().isValid()) return screenOverride();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) return s->geometry().size();
    return QSize(1024, 768);
}

// Passing an invalid size such as QSize() removes the override again.
void setScreenSizeOverride(QSize size) {
    screenOverride() = size;
}

RECT nonClientInsets(const WindowRecord& w) {
    RECT r = insetsFor(w.style, w.exStyle, isTopLevel(w));
    r.top += menuBarHeight(w.handle); // the menu bar lies below the caption
    return r;
}

// The client area in window coordinates. A window smaller than its insets gives an empty rectangle
// at the inset corner, not one with a negative width or height.
RECT clientRectInWindow(const WindowRecord& w) {
    RECT in = nonClientInsets(w);
    RECT r{in.left, in.top, width(w.rect) - in.right, height(w.rect) - in.bottom};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Works with clientOriginOnScreen in turns, one level of parents at a time. With a top-level
// window at (100, 50) and a 20-pixel caption strip, the client area starts at (100, 70), so a
// child at (10, 5) lies at (110, 75) on the screen.
POINT windowOriginOnScreen(const WindowRecord& w) {
    if (!w.parent) return POINT{w.rect.left, w.rect.top};
    WindowRecord* p = findWindow(w.parent);
    POINT o = p ? clientOriginOnScreen(*p) : POINT{0, 0};
    return POINT{o.x + w.rect.left, o.y + w.rect.top};
}

POINT clientOriginOnScreen(const WindowRecord& w) {
    POINT o = windowOriginOnScreen(w);
    RECT c = clientRectInWindow(w);
    return POINT{o.x + c.left, o.y + c.top};
}

// A buffer on zero-filled memory: the system hands out large zeroed allocations as untouched
// pages, so a big window costs nothing until it is painted (filling it at once would touch every
// page at start-up). Unpainted parts show black until the window paints them.
QImage zeroedBuffer(int width, int height) {
    const qsizetype bytesPerLine = qsizetype{width} * 4;
    void* memory = std::calloc(static_cast<std::size_t>(bytesPerLine) * height, 1);
    if (!memory) return QImage(width, height, QImage::Format_RGB32);
    // The image does not own outside memory by itself. The cleanup function frees it once the last
    // QImage sharing the data is gone.
    return QImage(static_cast<uchar*>(memory), width, height, bytesPerLine, QImage::Format_RGB32,
                  [](void* data) { std::free(data); }, memory);
}

// Fits the pixel buffer to the window rectangle, with at least one pixel per side so that there is
// always an image to draw into. The two caret calls enclose the copy and the swap and must stay
// paired.
void resizeBuffer(WindowRecord& w) {
    int bw = std::clamp<int>(width(w.rect), 1, kMaxBufferSide);
    int bh = std::clamp<int>(height(w.rect), 1, kMaxBufferSide);
    if (w.destroying || (w.buffer.width() == bw && w.buffer.height() == bh)) return;
    caretOutForDrawing(w.handle);
    QImage fresh = zeroedBuffer(bw, bh);
    // Only what has been drawn is worth keeping: copying an untouched buffer would touch every
    // page of the new one.
    if (!w.buffer.isNull() && w.bufferDrawn) {
        QPainter p(&fresh);
        // Source mode copies the pixels instead of blending them. The old picture stays at the top
        // left, is cut off when the window shrinks, and leaves new areas zero.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, w.buffer);
    }
    w.buffer = std::move(fresh);
    caretBackAfterDrawing(w.handle);
}

// Grows the window to the right and downwards until its insets fit; the top left corner stays
// where it is.
void enforceMinimumRect(WindowRecord& w) {
    RECT in = nonClientInsets(w);
    if (width(w.rect) < in.left + in.right) w.rect.right = w.rect.left + in.left + in.right;
    if (height(w.rect) < in.top + in.bottom) w.rect.bottom = w.rect.top + in.top + in.bottom;
}

void insertInZOrder(std::vector<HWND>& siblings, HWND hwnd) {
    removeFrom(siblings, hwnd);
    siblings.insert(siblings.begin() + static_cast<long>(topOfBand(siblings, hwnd)), hwnd);
}

// Puts the window directly behind `after`, or at the top or bottom for the special values. The
// window must end up in its band: top-most windows first, the others behind them.
void moveInZOrder(WindowRecord& w, HWND after) {
    auto& list = siblingList(w);
    HWND h = w.handle;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (isTopLevel(w)) {
            DWORD ex =
                after == HWND_TOPMOST ? (w.exStyle | WS_EX_TOPMOST) : (w.exStyle & ~WS_EX_TOPMOST);
            // The style must change before the window is placed, since topOfBand reads
            // WS_EX_TOPMOST from the record. For a child the two top-most values act just like
            // HWND_TOP.
            if (ex != w.exStyle) changeStyle(w, w.style, ex);
        }
        after = HWND_TOP;
    }
    removeFrom(list, h);
    if (after == HWND_TOP) {
        list.insert(list.begin() + static_cast<long>(topOfBand(list, h)), h);
    } else if (after == HWND_BOTTOM) {
        // The bottom is below every other window: a top-most window stops being one.
        if (isTopLevel(w) && (w.exStyle & WS_EX_TOPMOST))
            changeStyle(w, w.style, w.exStyle & ~WS_EX_TOPMOST);
        list.push_back(h);
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        // A window that is not among the siblings cannot be followed, so the window goes to the
        // top of its band.
        if (it == list.end())
            list.insert(list.begin() + static_cast<long>(topOfBand(list, h)), h);
        else
            list.insert(it + 1, h);
    }
    syncStacking(parentOrDesktop(w));
}

void bringToTop(WindowRecord& w) {
    auto& list = siblingList(w);
    removeFrom(list, w.handle);
    list.insert(list.begin() + static_cast<long>(topOfBand(list, w.handle)), w.handle);
    if (isTopLevel(w)) {
        // Owned windows stay above their owner.
        std::vector<HWND> owned;
        for (HWND h : list)
            if (WindowRecord* o = findWindow(h); o && o->owner == w.handle) owned.push_back(h);
        // Going backwards keeps the owned windows in their order: with X above Y, Y is put on top
        // first and then X, which gives X, Y, owner. The handles were collected beforehand because
        // the loop changes the list.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            removeFrom(list, *it);
            list.insert(list.begin() + static_cast<long>(topOfBand(list, *it)), *it);
        }
    }
    syncStacking(parentOrDesktop(w));
}

MINMAXINFO defaultMinMaxInfo(const WindowRecord&) {
    QSize s = screenSize();
    MINMAXINFO m{};
    m.ptMaxSize = POINT{s.width(), s.height()};
    m.ptMaxPosition = POINT{0, 0};
    m.ptMinTrackSize = POINT{100, kCaptionHeight + 7};
    m.ptMaxTrackSize = POINT{s.width(), s.height()};
    return m;
}

void applyMinMaxInfo(WindowRecord& w, const MINMAXINFO& mmi) {
    applyWidgetSizeLimits(w, mmi);
}

// The defaults are filled in first, so the procedure changes only the fields it cares about. An
// unknown window gives a structure of zeros.
MINMAXINFO askMinMaxInfo(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    MINMAXINFO mmi = w ? defaultMinMaxInfo(*w) : MINMAXINFO{};
    if (w) callWindowProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// Reports the client size and then the client area's position, even when neither has changed. Both
// are packed into 16 bits each, so an x of -5 travels as 0xFFFB and the receiver has to read it as
// signed.
void sendSizeAndMove(WindowRecord& w) {
    HWND h = w.handle;
    RECT c = clientRectInWindow(w);
    WPARAM kind = (w.style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (w.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                            : SIZE_RESTORED;
    callWindowProc(h, WM_SIZE, kind,
                   MAKELPARAM(static_cast<WORD>(width(c)), static_cast<WORD>(height(c))));
    WindowRecord* again = findWindow(h);
    if (!again) return;
    // Uses the window's position as it is after WM_SIZE, as the procedure may have moved it, but
    // the client offset measured before.
    POINT origin{again->rect.left + c.left, again->rect.top + c.top};
    callWindowProc(h, WM_MOVE, 0,
                   MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

void changeOwner(WindowRecord& w, HWND owner) {
    if (owner == w.handle) return;
    w.owner = owner;
    reparentWidget(w);
    if (WindowRecord* o = findWindow(owner); o && isTopLevel(w)) {
        // An owned window stays above its owner.
        auto& list = siblingList(w);
        auto self = std::find(list.begin(), list.end(), w.handle);
        auto own = std::find(list.begin(), list.end(), owner);
        // A larger position means further down, so this is true when the window lies below its new
        // owner. It is then put directly above it.
        if (self != list.end() && own != list.end() && self > own) {
            removeFrom(list, w.handle);
            // Erasing from the vector makes the earlier iterator invalid, so the owner has to be
            // found again.
            own = std::find(list.begin(), list.end(), owner);
            list.insert(own, w.handle);
            syncStacking(desktopRecord());
        }
    }
}

// Changes style bits and lays the window out again. The order matters: the old client area is
// measured under the old style, then rectangle, buffer and widget follow, and messages come last,
// as the procedure may destroy the window.
void changeStyle(WindowRecord& w, DWORD style, DWORD exStyle) {
    RECT before = clientRectInWindow(w);
    // These bits describe states that other calls manage along with the widget and messages. They
    // are kept from the record, so a new style value without WS_VISIBLE does not hide the window.
    DWORD keep = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
    w.style = (style & ~keep) | (w.style & keep);
    w.exStyle = exStyle;
    enforceMinimumRect(w);
    resizeBuffer(w);
    updateWidgetFlags(w);
    markNonClientDirty(w);
    RECT after = clientRectInWindow(w);
    if (width(before) != width(after) || height(before) != height(after) ||
        before.left != after.left || before.top != after.top) {
        invalidateWhole(w, true);
        sendSizeAndMove(w);
    }
}

// Prefers the owner, so closing or hiding a dialog leads back to the window it belongs to.
// Otherwise it takes the topmost window that is visible, enabled and not minimised, or 0 when
// there is none.
HWND nextWindowToActivate(HWND leaving) {
    WindowRecord* w = findWindow(leaving);
    auto usable = [leaving](HWND h) {
        WindowRecord* c = findWindow(h);
        return c && h != leaving && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
               !(c->style & WS_MINIMIZE) && !c->messageOnly;
    };
    if (w && w->owner && usable(w->owner)) return w->owner;
    for (HWND h : desktopRecord().children)
        if (usable(h)) return h;
    return 0;
}

// Takes over a rectangle reported by the desktop. SetWindowPos stores the new rectangle before it
// touches the widget, so a report that only echoes such a change matches here and ends without
// further messages.
void windowSystemMovedOrSized(HWND hwnd, RECT rect) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return;
    if (rect.left == w->rect.left && rect.top == w->rect.top && width(rect) == width(w->rect) &&
        height(rect) == height(w->rect))
        return;
    SetWindowPos(hwnd, 0, rect.left, rect.top, width(rect), height(rect),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A report that matches the style bit is ignored, which stops ShowWindow from being called again
// for a change it made itself.
void windowSystemMinimised(HWND hwnd, bool minimised) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || ((w->style & WS_MINIMIZE) != 0) == minimised) return;
    ShowWindow(hwnd, minimised ? SW_SHOWMINNOACTIVE : SW_RESTORE);
}

// Disabled windows ignore the close button, for example while a modal dialog is open. For others
// it becomes a system command, and the window's procedure decides whether the window really
// closes.
void windowSystemClose(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    WindowRecord* w = findWindow(hwnd);
    if (w->style & WS_DISABLED) return;
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

RECT captionStripRect(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !hasCaptionStrip(w->style, w->exStyle, isTopLevel(*w))) return RECT{0, 0, 0, 0};
    // The menu bar lies below the strip and is not part of it.
    RECT in = insetsFor(w->style, w->exStyle, isTopLevel(*w));
    return RECT{0, 0, width(w->rect), in.top};
}

} // namespace platform

using platform::findWindow;
using platform::WindowRecord;

// The central path for moving, sizing, reordering and showing. Rectangle, buffer, widget and Z
// order are brought up to date before WM_SIZE and WM_MOVE go out, so a procedure that asks for the
// geometry gets the new values. Activation comes last.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return FALSE;
    RECT old = w->rect;
    RECT oldClient = platform::clientRectInWindow(*w);
    RECT r = old;
    // A move keeps the size, and the new size is then counted from the moved corner. {10, 10, 110,
    // 60} moved to (50, 20) is {50, 20, 150, 70}, and with size 200 x 80 becomes {50, 20, 250,
    // 100}.
    if (!(flags & SWP_NOMOVE)) {
        r.right = x + platform::width(old);
        r.bottom = y + platform::height(old);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    w->rect = r;
    // The insets may force a larger rectangle than was asked for, so what counts as moved or sized
    // is judged by the corrected one.
    platform::enforceMinimumRect(*w);
    r = w->rect;
    bool moved = r.left != old.left || r.top != old.top;
    bool sized =
        platform::width(r) != platform::width(old) || platform::height(r) != platform::height(old);
    if (sized) {
        platform::resizeBuffer(*w);
        platform::invalidateAfterResize(*w, platform::width(oldClient),
                                        platform::height(oldClient));
    }
    // A frame change asks for the caption strip to be drawn again (the progress bar goes).
    if (sized || (flags & SWP_FRAMECHANGED)) platform::markNonClientDirty(*w);
    if (moved || sized) platform::syncWidgetGeometry(*w);
    if (!(flags & SWP_NOZORDER)) platform::moveInZOrder(*w, after);
    if (flags & SWP_SHOWWINDOW) platform::setVisible(hwnd, true);
    if (flags & SWP_HIDEWINDOW) {
        platform::setVisible(hwnd, false);
        platform::afterHide(hwnd);
    }
    // Showing, hiding and each message below run the program's code, so the record is fetched anew
    // before each further use. A window destroyed on the way still counts as success.
    if (!(w = findWindow(hwnd))) return TRUE;
    if (sized) {
        RECT c = platform::clientRectInWindow(*w);
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        platform::callWindowProc(hwnd, WM_SIZE, kind,
                                 MAKELPARAM(static_cast<WORD>(platform::width(c)),
                                            static_cast<WORD>(platform::height(c))));
    }
    if (moved && (w = findWindow(hwnd))) {
        RECT c = platform::clientRectInWindow(*w);
        platform::callWindowProc(hwnd, WM_MOVE, 0,
                                 MAKELPARAM(static_cast<WORD>(w->rect.left + c.left),
                                            static_cast<WORD>(w->rect.top + c.top)));
    }
    if (!(flags & SWP_NOACTIVATE) && (w = findWindow(hwnd)) && platform::isTopLevel(*w) &&
        (w->style & WS_VISIBLE))
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A visible top-level window is also activated, unless it is active already or serves only for
// messages. Children and hidden windows just change their place in the Z order.
BOOL BringWindowToTop(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return FALSE;
    platform::bringToTop(*w);
    if (platform::isTopLevel(*w) && (w->style & WS_VISIBLE) && hwnd != GetActiveWindow() &&
        !w->messageOnly)
        SetActiveWindow(hwnd);
    return TRUE;
}

// Each case sets the state bits, shows the window and sends its messages; whether to activate is
// only noted and acted on at the end. The result is the visibility before the call, so it is read
// first.
BOOL ShowWindow(HWND hwnd, int command) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = platform::isTopLevel(*w);
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        platform::setVisible(hwnd, false);
        if (findWindow(hwnd)) {
            // Owned windows are hidden before activation moves on, so that none of them is picked
            // as the next active window.
            if (top) platform::showOwnedWindows(*findWindow(hwnd), false);
            platform::afterHide(hwnd);
        }
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: {
        if (!(w->style & WS_MINIMIZE)) {
            // The normal rectangle is saved only when leaving the normal state. Minimising a
            // maximised window keeps the one saved earlier, so restoring does not bring back the
            // maximised size.
            if (!(w->style & WS_MAXIMIZE)) w->restoreRect = w->rect;
            w->style |= WS_MINIMIZE;
            w->style &= ~WS_MAXIMIZE;
            platform::setVisible(hwnd, true);
            if (!(w = findWindow(hwnd))) return wasVisible;
            platform::syncWidgetState(*w);
            if (top) platform::showOwnedWindows(*w, false);
            platform::sendSizeAndMove(*w);
        } else {
            platform::setVisible(hwnd, true);
        }
        // The three commands differ only here: SW_MINIMIZE passes activation to another window,
        // SW_SHOWMINIMIZED activates this one, and SW_SHOWMINNOACTIVE leaves activation alone.
        if (command == SW_MINIMIZE && GetActiveWindow() == hwnd)
            SetActiveWindow(platform::nextWindowToActivate(hwnd));
        else if (command == SW_SHOWMINIMIZED && top)
            activate = true;
        break;
    }
    case SW_SHOWMAXIMIZED: {
        if (!(w->style & WS_MAXIMIZE)) {
            if (!(w->style & WS_MINIMIZE)) w->restoreRect = w->rect;
            w->style &= ~WS_MINIMIZE;
            w->style |= WS_MAXIMIZE;
            RECT r = top ? platform::maximisedRect(hwnd) : RECT{};
            if (!(w = findWindow(hwnd))) return wasVisible;
            // A maximised child fills its parent's client area. Its rectangle is in the parent's
            // client coordinates and so starts at (0, 0).
            if (!top) {
                WindowRecord* p = findWindow(w->parent);
                r = p ? platform::clientRectInWindow(*p) : w->rect;
                r = RECT{0, 0, platform::width(r), platform::height(r)};
            }
            platform::setVisible(hwnd, true);
            if (!(w = findWindow(hwnd))) return wasVisible;
            platform::syncWidgetState(*w);
            SetWindowPos(hwnd, 0, r.left, r.top, platform::width(r), platform::height(r),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            if ((w = findWindow(hwnd)) && top) platform::showOwnedWindows(*w, true);
        } else {
            platform::setVisible(hwnd, true);
        }
        activate = top;
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE: {
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            bool wasMinimised = (w->style & WS_MINIMIZE) != 0;
            RECT r = w->restoreRect;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            platform::setVisible(hwnd, true);
            if (!(w = findWindow(hwnd))) return wasVisible;
            platform::syncWidgetState(*w);
            // Minimising leaves the stored rectangle unchanged, so SetWindowPos would find no new
            // size and send no WM_SIZE. The messages are sent directly here, to tell the procedure
            // that the window is no longer minimised.
            if (wasMinimised && platform::width(r) == platform::width(w->rect) &&
                platform::height(r) == platform::height(w->rect))
                platform::sendSizeAndMove(*w);
            else
                SetWindowPos(hwnd, 0, r.left, r.top, platform::width(r), platform::height(r),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            if ((w = findWindow(hwnd)) && top) platform::showOwnedWindows(*w, true);
        } else {
            platform::setVisible(hwnd, true);
            if ((w = findWindow(hwnd)) && top) platform::showOwnedWindows(*w, true);
        }
        activate = top && command != SW_SHOWNOACTIVATE;
        break;
    }
    case SW_SHOW:
        platform::setVisible(hwnd, true);
        if ((w = findWindow(hwnd)) && top) platform::showOwnedWindows(*w, true);
        activate = top;
        break;
    case SW_SHOWNA:
        platform::setVisible(hwnd, true);
        if ((w = findWindow(hwnd)) && top) platform::showOwnedWindows(*w, true);
        break;
    default:
        return wasVisible;
    }
    w = findWindow(hwnd);
    // A disabled window is shown but not activated. A top-level window whose command does not ask
    // for activation is still raised within its band.
    if (activate && w && !w->messageOnly && !(w->style & WS_DISABLED))
        SetActiveWindow(hwnd);
    else if (w && top && !activate && !w->messageOnly)
        platform::bringToTop(*w);
    return wasVisible;
}

// Follows parents, not owners: a child inside a hidden parent is not visible, even with its own
// WS_VISIBLE bit set.
BOOL IsWindowVisible(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return FALSE;
    for (; w; w = w->parent ? findWindow(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !rect) return FALSE;
    RECT c = platform::clientRectInWindow(*w);
    *rect = RECT{0, 0, platform::width(c), platform::height(c)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !rect) return FALSE;
    POINT o = platform::windowOriginOnScreen(*w);
    *rect = RECT{o.x, o.y, o.x + platform::width(w->rect), o.y + platform::height(w->rect)};
    return TRUE;
}

void ClientToScreen(HWND hwnd, POINT* point) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !point) return;
    POINT o = platform::clientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !point) return;
    POINT o = platform::clientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
}

// Goes from a wanted client rectangle to the window rectangle. Any style without WS_CHILD counts
// as top-level: {0, 0, 200, 100} with WS_CAPTION and no menu becomes {0, -20, 200, 100}.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    RECT in = platform::insetsFor(style, exStyle, !(style & WS_CHILD));
    if (menu && !(style & WS_CHILD)) in.top += platform::kMenuBarHeight;
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

namespace {

// Right and bottom edges lie outside, so a point on the seam between two adjoining windows belongs
// to just one of them.
bool containsPoint(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Children are in Z order, so the first visible one under the point decides and those behind it
// are not tried. The result is `w` itself when no child is hit.
HWND deepestChildAt(WindowRecord& w, POINT screen) {
    for (HWND c : w.children) {
        WindowRecord* child = findWindow(c);
        if (!child || !(child->style & WS_VISIBLE)) continue;
        RECT r;
        GetWindowRect(c, &r);
        if (!containsPoint(r, screen)) continue;
        // A disabled child gives way to its parent, not to a sibling lying beneath it.
        if (child->style & WS_DISABLED) return w.handle;
        POINT client = screen;
        ScreenToClient(c, &client);
        RECT cr;
        GetClientRect(c, &cr);
        // On the child's border or caption strip the child itself is the answer. Its own children
        // are searched only when the point is in its client area.
        if (!containsPoint(cr, client)) return c;
        return deepestChildAt(*child, screen);
    }
    return w.handle;
}

} // namespace

// Takes the first top-level window under the point in Z order and then searches its children.
// Minimised and message-only windows keep a rectangle but are not on the screen, so they are
// passed over.
HWND WindowFromPoint(POINT screen) {
    for (HWND h : platform::desktopRecord().children) {
        WindowRecord* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE) || w->messageOnly || (w->style & WS_MINIMIZE)) continue;
        RECT r;
        GetWindowRect(h, &r);
        if (!containsPoint(r, screen)) continue;
        POINT client = screen;
        ScreenToClient(h, &client);
        RECT cr;
        GetClientRect(h, &cr);
        if (!containsPoint(cr, client)) return h;
        return deepestChildAt(*w, screen);
    }
    return 0;
}

// Looks at direct children only and, unlike WindowFromPoint, counts hidden and disabled ones too.
// Child rectangles are already in the parent's client coordinates, so nothing is converted. The
// result is 0 outside the client area and the parent where no child lies.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
    WindowRecord* p = findWindow(parent);
    if (!p) return 0;
    RECT cr;
    GetClientRect(parent, &cr);
    if (!containsPoint(cr, clientPoint)) return 0;
    for (HWND c : p->children) {
        WindowRecord* child = findWindow(c);
        if (child && containsPoint(child->rect, clientPoint)) return c;
    }
    return parent;
}

int GetSystemMetrics(int index) {
    QSize s = platform::screenSize();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return s.width();
    case SM_CYSCREEN:
        return s.height();
    // The height left below a caption: 748 on a screen 768 high.
    case SM_CYFULLSCREEN:
        return s.height() - platform::kCaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return platform::kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 18;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 100;
    // 27 pixels, the same smallest height that defaultMinMaxInfo gives; the two must be changed
    // together, as must the width of 100 above.
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return platform::kCaptionHeight + 7;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 64;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(192, 192, 192);
    case COLOR_BACKGROUND:
        return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION:
        return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION:
        return RGB(255, 255, 255);
    case COLOR_MENU:
        return RGB(255, 255, 255);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER:
        return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER:
        return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    // An unknown index gives black, which cannot be told apart from a real entry such as
    // COLOR_WINDOWTEXT.
    default:
        return 0;
    }
}
