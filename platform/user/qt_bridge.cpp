/*
 * Joins window records to Qt widgets in both directions. Toward the screen the record is the
 * master: its rect, style and title are pushed into the widget, and painting copies the record's
 * pixel buffer. Toward the program, mouse, wheel and key events go to the input code at once,
 * while moves, resizes, closes, minimising and activation become deferred actions that hold the
 * window handle and plain values, not pointers. Two pieces of shared state tell the layer's own
 * changes from the desktop's: a flag on the widget, set for the length of a change, and the window
 * whose activation is awaited.
 */
#include "platform/user/qt_bridge.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QWindow>

#include "platform/dialogs/messagebox.h"
#include "platform/kernel/codepage.h"
#include "platform/user/input_translation.h"
#include "platform/user/paint_internal.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_state.h"
#include "platform/user/x11_dock.h"

namespace platform {
namespace {

// The window whose activation the layer is waiting for, 0 when it waits for none. The matching
// activation report or a mouse press clears it; until then WindowWidget::event drops activation
// reports for other windows.
HWND& expectedActive() {
    static HWND h = 0;
    return h;
}

// The right and bottom edges of a RECT lie outside it, while QRect takes a width and height: (10,
// 20, 110, 70) becomes 100 by 50 at (10, 20).
QRect qrect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QString fromAnsi(const std::string& s) {
    return QString::fromStdString(codepage::utf8FromAnsi(s));
}

// Derives the Qt flags from the record alone, so it must run again after a change of style,
// parent, owner or screenBar. A child is a plain widget and gets no window hints.
Qt::WindowFlags flagsFor(const WindowRecord& w) {
    if (w.parent) return Qt::Widget;
    Qt::WindowFlags f = w.owner && (w.style & WS_POPUP) ? Qt::Tool : Qt::Window;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so a test for non-zero would take a
    // window with just a border for one with a caption.
    bool caption = (w.style & WS_CAPTION) == WS_CAPTION;
    if (!caption || w.screenBar) {
        f |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off Qt's default title bar buttons, so that only those the
        // style asks for appear.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (w.style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (w.style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
        if (w.style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    }
    if ((w.exStyle & WS_EX_TOPMOST) || w.screenBar) f |= Qt::WindowStaysOnTopHint;
    return f;
}

// The parent goes before the owner. An owned window still stays a window of its own, because
// flagsFor gives it window flags along with the Qt parent.
QWidget* parentWidgetFor(const WindowRecord& w) {
    HWND p = w.parent ? w.parent : w.owner;
    WindowRecord* pr = findWindow(p);
    return pr ? pr->widget : nullptr;
}

// A child's rect counts from its parent's client area, but the parent's widget covers the whole
// window including caption and border. With a client area starting at (2, 20), a child at (5, 5)
// is placed at (7, 25).
QRect widgetGeometry(const WindowRecord& w) {
    QRect r = qrect(w.rect);
    if (w.parent) {
        if (WindowRecord* p = findWindow(w.parent)) {
            RECT c = clientRectInWindow(*p);
            r.translate(c.left, c.top);
        }
    }
    return r;
}

// Marks the widget's events as the layer's own for the length of a scope; events that Qt delivers
// after the scope are not covered. Guards on one widget must not nest, since the end of the inner
// one clears the flag for the outer one too, and the widget must outlive the guard.
struct LayerChange {
    explicit LayerChange(WindowWidget* w) : widget(w) {
        if (widget) widget->layerChanging = true;
    }
    ~LayerChange() {
        if (widget) widget->layerChanging = false;
    }
    WindowWidget* widget;
};

input::MouseButton buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return input::MouseButton::Left;
    case Qt::RightButton:
        return input::MouseButton::Right;
    case Qt::MiddleButton:
        return input::MouseButton::Middle;
    default:
        return input::MouseButton::None;
    }
}

// A press was delivered and its release not yet (there is one mouse).
bool buttonHeld = false;

// Brings the modifier keys up to date before the click is queued, as Shift, Ctrl or Alt may have
// changed while another program had the keyboard.
void deliverMouse(HWND h, QMouseEvent* e, input::MouseAction action) {
    QPoint g = e->globalPosition().toPoint();
    auto mods = e->modifiers();
    input::syncModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                         mods & Qt::AltModifier);
    input::MouseButton b = buttonOf(e->button());
    // Moves carry no button and pass; a press or release of a button that buttonOf does not know
    // ends here, before it can clear the awaited activation.
    if (action != input::MouseAction::Move && b == input::MouseButton::None) return;
    if (action == input::MouseAction::Down) expectedActive() = 0; // the user chose a window
    input::mouse(h, POINT{g.x(), g.y()}, action, b);
    e->accept();
}

} // namespace

WindowWidget::WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), hwnd_(hwnd) {
    // paintEvent fills the exposed area from the buffer, so Qt need not erase it first, which
    // would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Showing a window must not activate it as a side effect; activation is asked for separately
    // in activateWidget.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    // Only top-level widgets take Qt's focus, so keys arrive there and never at a child widget.
    setFocusPolicy(isWindow() ? Qt::StrongFocus : Qt::NoFocus);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    WindowRecord* w = findWindow(hwnd_);
    if (!w) return;
    QPainter p(this);
    // Source mode replaces the pixels instead of blending them, so the buffer's alpha values have
    // no effect on what was there before.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // In bands of fewer than 65,536 pixels: Qt copies larger images with a pool of threads,
    // started for the first paint, which only costs a single-threaded program time.
    constexpr int kBandPixels = 65535;
    for (const QRect& r : event->region()) {
        // A strip 1920 pixels wide gets 65535 / 1920 = 34 rows a band, which is 65,280 pixels. The
        // outer max keeps at least one row when the width exceeds the limit, or the loop would not
        // advance.
        const int rows = std::max(1, kBandPixels / std::max(1, r.width()));
        for (int top = r.top(); top <= r.bottom(); top += rows) {
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. For 1080 rows
            // in bands of 34, the last band starts at row 1054 and has 26 rows.
            const QRect band(r.left(), top, r.width(), std::min(rows, r.bottom() + 1 - top));
            p.drawImage(band.topLeft(), w->buffer, band);
        }
    }
}

void WindowWidget::mousePressEvent(QMouseEvent* e) {
    buttonHeld = true;
    deliverMouse(hwnd_, e, input::MouseAction::Down);
}
void WindowWidget::mouseReleaseEvent(QMouseEvent* e) {
    buttonHeld = false;
    deliverMouse(hwnd_, e, input::MouseAction::Up);
}
// The second press of a double click comes as a press followed by a double click, or (Qt 6 on
// X11) as the double click alone: either way it is one press here, and the layer decides double
// clicks itself (only for classes that want them).
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!buttonHeld) deliverMouse(hwnd_, e, input::MouseAction::Down);
    buttonHeld = true;
    e->accept();
}
void WindowWidget::mouseMoveEvent(QMouseEvent* e) {
    deliverMouse(hwnd_, e, input::MouseAction::Move);
}

void WindowWidget::wheelEvent(QWheelEvent* e) {
    const QPoint g = e->globalPosition().toPoint();
    const auto mods = e->modifiers();
    input::syncModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                         mods & Qt::AltModifier);
    const QPoint turn = e->angleDelta();
    // One event may turn both axes and then gives two calls, the vertical one first. The
    // horizontal sign is reversed because Qt and Windows count it in opposite directions: 120 from
    // Qt is passed on as -120.
    if (turn.y() != 0) input::wheel(hwnd_, POINT{g.x(), g.y()}, turn.y(), false);
    if (turn.x() != 0) input::wheel(hwnd_, POINT{g.x(), g.y()}, -turn.x(), true);
    e->accept();
}

namespace {
// While a menu is open every key belongs to it. Qt hands a key the menu does not take on to the
// menu bar and from there to the window behind; there it must not be typed into the document.
bool menuOpen() {
    // Only a QMenu counts; with another kind of popup, or none, the cast gives null and keys go on
    // to the program.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}
} // namespace

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (menuOpen()) {
        // A character that matches no item is answered as Windows does.
        if (!e->text().isEmpty()) MessageBeep(0);
        return;
    }
    input::qtKey(*e, true);
}
void WindowWidget::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    if (menuOpen()) return;
    input::qtKey(*e, false);
}

void WindowWidget::moveEvent(QMoveEvent*) {
    if (layerChanging || !isWindow()) return;
    HWND h = hwnd_;
    QRect g = geometry();
    // The action may run after this widget is gone, so it captures the handle and the geometry,
    // not `this`, and looks the record up when it runs.
    deferAction([h, g] {
        WindowRecord* w = findWindow(h);
        if (!w) return;
        // A move takes only the position from Qt and keeps the record's size, so it cannot
        // overwrite a size still on its way. A record of 400 by 300 moved to (150, 120) becomes
        // (150, 120, 550, 420).
        RECT r = w->rect;
        windowSystemMovedOrSized(
            h, RECT{g.x(), g.y(), g.x() + (r.right - r.left), g.y() + (r.bottom - r.top)});
    });
}

void WindowWidget::resizeEvent(QResizeEvent*) {
    if (layerChanging || !isWindow()) return;
    HWND h = hwnd_;
    QRect g = geometry();
    deferAction([h, g] {
        WindowRecord* w = findWindow(h);
        if (!w) return;
        if (!(w->style & WS_THICKFRAME) && !w->screenBar && (w->style & WS_CAPTION)) {
            // A fixed-size window keeps its size whatever the desktop tried.
            syncWidgetGeometry(*w);
            return;
        }
        // The program's minimum wins over the desktop's size: with a minimum width of 200 and a
        // widget dragged to 150, the record gets 200 and the widget is then set back to match it.
        MINMAXINFO mmi = askMinMaxInfo(h);
        int wd = std::max<int>(g.width(), mmi.ptMinTrackSize.x);
        int ht = std::max<int>(g.height(), mmi.ptMinTrackSize.y);
        windowSystemMovedOrSized(h, RECT{g.x(), g.y(), g.x() + wd, g.y() + ht});
        // The notification runs program code that may destroy the window, so the record is looked
        // up again before it is used.
        if ((w = findWindow(h)) && (wd != g.width() || ht != g.height())) syncWidgetGeometry(*w);
    });
}

void WindowWidget::closeEvent(QCloseEvent* e) {
    // The program decides whether the window closes.
    e->ignore();
    HWND h = hwnd_;
    deferAction([h] { windowSystemClose(h); });
}

void WindowWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || layerChanging || !isWindow()) return;
    HWND h = hwnd_;
    // The state is read now, since it may have changed again by the time the action runs. A state
    // without the minimised bit, maximised included, is reported as not minimised.
    bool minimised = windowState() & Qt::WindowMinimized;
    deferAction([h, minimised] { windowSystemMinimised(h, minimised); });
}

bool WindowWidget::event(QEvent* e) {
    if (isWindow() &&
        (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)) {
        HWND h = hwnd_;
        bool active = e->type() == QEvent::WindowActivate;
        HWND& expected = expectedActive();
        // If the layer asks for window B while a report for A is still on its way, A's report is
        // swallowed here and B's then clears the expectation. Without this the late report would
        // make A active again. Deactivations are not filtered.
        if (active && expected && expected != h) return true; // a late report of an old state
        if (active && expected == h) expected = 0;
        // The expectation is settled above even during the layer's own change; only the
        // notification is left out then.
        if (!layerChanging) deferAction([h, active] { windowSystemActivated(h, active); });
    }
    return QWidget::event(e);
}

// The parent's or owner's widget is looked up here, so it has to exist already. The guard keeps
// the first geometry from being reported as a move or resize by the desktop.
void createWidget(WindowRecord& w) {
    auto* widget = new WindowWidget(w.handle, parentWidgetFor(w), flagsFor(w));
    w.widget = widget;
    LayerChange guard(widget);
    widget->setGeometry(widgetGeometry(w));
    if (!w.parent) widget->setWindowTitle(fromAnsi(w.title));
    // A child stays hidden until it is shown, also when its parent appears later (a dialog
    // shows itself after making its controls, and a control without WS_VISIBLE stays hidden).
    if (w.parent) widget->hide();
}

void destroyWidget(WindowRecord& w) {
    if (!w.widget) return;
    WindowWidget* widget = w.widget;
    // Cleared before the deletion, so that code reached from Qt's events meanwhile finds a record
    // without a widget instead of one that is half destroyed.
    w.widget = nullptr;
    // Child widgets of other windows (children, owned windows) were destroyed before; those
    // that were not are handed to no parent so they outlive this one.
    const QObjectList children = widget->children(); // a copy: setParent changes the list
    for (QObject* o : children)
        if (auto* cw = dynamic_cast<WindowWidget*>(o)) cw->setParent(nullptr);
    delete widget;
}

void reparentWidget(WindowRecord& w) {
    if (!w.widget) return;
    LayerChange guard(w.widget);
    // setParent hides the widget, so its visibility is noted first and restored at the end, after
    // the geometry has been set relative to the new parent.
    bool visible = w.widget->isVisible();
    w.widget->setParent(parentWidgetFor(w), flagsFor(w));
    w.widget->setAttribute(Qt::WA_ShowWithoutActivating);
    w.widget->setGeometry(widgetGeometry(w));
    if (visible) w.widget->show();
}

void updateWidgetFlags(WindowRecord& w) {
    if (!w.widget || w.parent) return;
    Qt::WindowFlags f = flagsFor(w);
    // Setting window flags hides the widget and may create its native window anew, so unchanged
    // flags are left alone.
    if (w.widget->windowFlags() == f) return;
    LayerChange guard(w.widget);
    bool visible = w.widget->isVisible();
    w.widget->setWindowFlags(f);
    w.widget->setGeometry(widgetGeometry(w));
    if (visible) w.widget->show();
}

void syncWidgetGeometry(WindowRecord& w) {
    if (!w.widget) return;
    LayerChange guard(w.widget);
    w.widget->setGeometry(widgetGeometry(w));
    if (w.screenBar) markAsTopDock(w.widget); // the reserved strip follows its height
    // setGeometry causes no painting when nothing changed, so a repaint is requested in any case.
    w.widget->update();
}

void syncWidgetVisibility(WindowRecord& w) {
    if (!w.widget || w.messageOnly) return;
    LayerChange guard(w.widget);
    w.widget->setVisible((w.style & WS_VISIBLE) != 0);
}

void syncWidgetState(WindowRecord& w) {
    if (!w.widget || w.parent || w.messageOnly) return;
    LayerChange guard(w.widget);
    // Only WS_MINIMIZE is passed on as a Qt state. A maximised window has the normal state here,
    // and its size comes from the record's rect.
    w.widget->setWindowState((w.style & WS_MINIMIZE) ? Qt::WindowMinimized : Qt::WindowNoState);
}

// The children list runs from front to back. Raising it from the end leaves the first on top: for
// A, B, C the calls are C, B, A.
void syncStacking(WindowRecord& parent) {
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
        WindowRecord* c = findWindow(*it);
        if (!c || !c->widget || c->messageOnly) continue;
        // Child widgets are raised even while hidden, so that they appear at the right depth
        // later; windows without a parent only when visible.
        if (c->parent || c->widget->isVisible()) {
            LayerChange guard(c->widget);
            c->widget->raise();
        }
    }
}

void syncWidgetTitle(WindowRecord& w) {
    if (w.widget && !w.parent) w.widget->setWindowTitle(fromAnsi(w.title));
}

void applyWidgetSizeLimits(WindowRecord&, const MINMAXINFO&) {
    // The limits are applied when the desktop resizes a window (see resizeEvent), so that the
    // program itself may still size windows freely.
}

void activateWidget(WindowRecord& w) {
    // A hidden window must not get as far as setting the expectation: its activation would never
    // come, and the reports for other windows would be dropped meanwhile.
    if (!w.widget || w.messageOnly || !w.widget->isVisible()) return;
    // Set before the request, because the answer may arrive during the calls below or long after
    // the guard has ended.
    expectedActive() = w.handle;
    LayerChange guard(w.widget);
    w.widget->raise();
    w.widget->activateWindow();
    w.widget->setFocus(Qt::OtherFocusReason);
}

// Passing 0 ends the waiting, and activation reports for every window count again.
void expectActivation(HWND expected) {
    expectedActive() = expected;
}

void grabWidgetMouse(WindowRecord* w, bool grab) {
    // Qt lets only visible widgets grab the mouse.
    if (!w || !w->widget || !w->widget->isVisible()) return;
    if (grab)
        w->widget->grabMouse();
    else
        w->widget->releaseMouse();
}

// Hands the drag to the window system, which moves the whole top-level window even when `w` is a
// child; the new position comes back through moveEvent. windowHandle() is null until the native
// window exists.
void startSystemMove(WindowRecord& w) {
    WindowRecord* top = topLevelOf(w.handle);
    if (top && top->widget && top->widget->windowHandle())
        top->widget->windowHandle()->startSystemMove();
}

void startSystemResize(WindowRecord& w, WPARAM corner) {
    WindowRecord* top = topLevelOf(w.handle);
    if (!top || !top->widget || !top->widget->windowHandle()) return;
    // Indexed by the WMSZ_ values that WM_SIZING uses, 1 (left) to 8 (bottom right): 7 gives
    // bottom and left. Entry 0 and values of 9 and above stand for the bottom right corner.
    static const Qt::Edges edges[9] = {Qt::BottomEdge | Qt::RightEdge,
                                       Qt::LeftEdge,
                                       Qt::RightEdge,
                                       Qt::TopEdge,
                                       Qt::TopEdge | Qt::LeftEdge,
                                       Qt::TopEdge | Qt::RightEdge,
                                       Qt::BottomEdge,
                                       Qt::BottomEdge | Qt::LeftEdge,
                                       Qt::BottomEdge | Qt::RightEdge};
    top->widget->windowHandle()->startSystemResize(edges[corner < 9 ? corner : 0]);
}

// Returns while the menu is still open. The choice arrives later as a posted WM_SYSCOMMAND, so the
// connections keep the handle, not the record, and the menu deletes itself on closing.
void showSystemMenu(WindowRecord& w, POINT screen) {
    if (!w.widget) return;
    HWND h = w.handle;
    auto* menu = new QMenu(w.widget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [menu, h](const QString& text, UINT id, bool enabled) {
        QAction* a = menu->addAction(text);
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, [h, id] { PostMessage(h, WM_SYSCOMMAND, id, 0); });
    };
    bool sized = (w.style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    add(QStringLiteral("Wieder&herstellen"), SC_RESTORE, sized);
    add(QStringLiteral("Mi&nimieren"), SC_MINIMIZE,
        (w.style & WS_MINIMIZEBOX) && !(w.style & WS_MINIMIZE));
    add(QStringLiteral("Ma&ximieren"), SC_MAXIMIZE,
        (w.style & WS_MAXIMIZEBOX) && !(w.style & WS_MAXIMIZE));
    menu->addSeparator();
    add(QStringLiteral("&Schließen\tAlt+F4"), SC_CLOSE, true);
    if (!w.systemMenu.empty()) menu->addSeparator();
    for (const SystemMenuItem& item : w.systemMenu)
        add(fromAnsi(item.text), item.id, true);
    menu->popup(QPoint(screen.x, screen.y));
}

// On other platforms, such as Wayland, a program cannot choose the screen position of its windows.
// An empty platform name counts as able to.
bool canPlaceWindows() {
    QString p = QGuiApplication::platformName();
    return p == QLatin1String("xcb") || p == QLatin1String("offscreen") || p.isEmpty();
}

// Returns false for a child or unknown window, and also where windows cannot be placed; in that
// case the window is hidden and made message-only, so that the visibility functions here leave it
// hidden.
bool makeScreenBar(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !isTopLevel(*w)) return false;
    if (!canPlaceWindows()) {
        w->messageOnly = true;
        if (w->widget) w->widget->hide();
        return false;
    }
    // Has to be set before the next two calls: flagsFor reads it to make the window frameless and
    // topmost, and syncWidgetGeometry to mark it as a dock.
    w->screenBar = true;
    updateWidgetFlags(*w);
    syncWidgetGeometry(*w);
    // A window manager reads the window type when the window is mapped: the strip is mapped
    // again as a dock.
    if (w->widget) {
        LayerChange guard(w->widget);
        const bool visible = w->widget->isVisible();
        if (visible) w->widget->hide();
        markAsTopDock(w->widget);
        if (visible) w->widget->show();
    }
    markNonClientDirty(*w);
    return true;
}

// The entry shows up the next time showSystemMenu builds the menu, below the standard ones, and
// its id is sent with WM_SYSCOMMAND. Ids are not checked for duplicates.
bool appendSystemMenuItem(HWND hwnd, UINT id, const char* text) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !text) return false;
    w->systemMenu.push_back(SystemMenuItem{id, text});
    return true;
}

// Counts only the appended entries, not the standard ones; 0 also for an unknown window.
int systemMenuItemCount(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w ? static_cast<int>(w->systemMenu.size()) : 0;
}

// Only schedules painting: Qt merges the areas and calls paintEvent from the event loop. `area` is
// in buffer coordinates, which are the widget's own.
void flushToScreen(WindowRecord& w, const QRect& area) {
    if (w.widget && !w.messageOnly) w.widget->update(area);
}

// Paints before it returns, for output that must be seen while the program is not pumping
// messages.
void repaintNow(WindowRecord& w) {
    if (w.widget && !w.messageOnly && w.widget->isVisible()) w.widget->repaint();
}

} // namespace platform
