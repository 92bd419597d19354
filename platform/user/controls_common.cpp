/*
 * Ties the layer's control windows to the Qt widgets that draw them and take the user's input. The
 * shared state is a map from window handle to widget: adopt fills it while a control handles
 * WM_CREATE, innerWidget and fitToWindow read it, and forget empties the entry on WM_DESTROY. A
 * control's procedure passes a message to commonMessage first and goes on by itself only when that
 * returns false. Focus runs both ways, from layer to widget through WM_SETFOCUS and back through
 * an event filter. registerControlClasses binds the class names to their procedures.
 */
#include <QEvent>
#include <QFocusEvent>
#include <map>

#include "platform/gdi/dc.h"
#include "platform/kernel/codepage.h"
#include "platform/user/controls_internal.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_record.h"

namespace platform::controls {
namespace {

// The map is allocated once and never freed, so no destructor empties it at exit. QPointer turns
// null by itself when Qt deletes a widget along with its parent, so a stale entry reads as null
// instead of dangling.
std::map<HWND, QPointer<QWidget>>& inners() {
    static auto* m = new std::map<HWND, QPointer<QWidget>>;
    return *m;
}

// Makes the control the layer's focus window when the user clicks or tabs into its widget;
// the layer's SetFocus on a control gives its widget the Qt focus in turn.
class FocusFollower : public QObject {
public:
    FocusFollower(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Only reasons that come from the user count. commonMessage sets the Qt focus with
            // OtherFocusReason, which is not in this list, so focus given by the layer does not
            // bounce back here.
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
                HWND h = hwnd_;
                // The handle is captured by value, not through this, because the filter dies with
                // its widget. The window may be gone or already focused when the action runs,
                // hence both checks.
                deferAction([h] {
                    if (IsWindow(h) && GetFocus() != h) SetFocus(h);
                });
            }
        }
        return false;
    }

private:
    HWND hwnd_;
};

} // namespace

QWidget* innerWidget(HWND hwnd) {
    auto it = inners().find(hwnd);
    return it == inners().end() ? nullptr : it->second.data();
}

// Takes ownership of inner in either case: the window's widget becomes its parent, or inner is
// deleted at once when there is no such widget.
void adopt(HWND hwnd, QWidget* inner) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !w->widget) {
        delete inner;
        return;
    }
    inner->setParent(static_cast<QWidget*>(w->widget));
    inner->installEventFilter(new FocusFollower(hwnd, inner));
    // Composite widgets can receive focus in a child, so the children get the filter too. Only
    // children that exist by now are reached.
    for (QWidget* child : inner->findChildren<QWidget*>())
        child->installEventFilter(new FocusFollower(hwnd, child));
    inners()[hwnd] = inner;
    // The window's own buffer stays hidden under the widget.
    inner->setAutoFillBackground(true);
    fitToWindow(hwnd);
    inner->setEnabled(IsWindowEnabled(hwnd));
    inner->show();
}

// Does nothing for an unknown handle. If Qt already destroyed the widget, the pointer is null and
// the delete has no effect, but the entry still has to go.
void forget(HWND hwnd) {
    auto it = inners().find(hwnd);
    if (it == inners().end()) return;
    delete it->second.data();
    inners().erase(it);
}

void fitToWindow(HWND hwnd) {
    QWidget* inner = innerWidget(hwnd);
    WindowRecord* w = findWindow(hwnd);
    if (!inner || !w) return;
    RECT c = clientRectInWindow(*w);
    inner->setGeometry(c.left, c.top, c.right - c.left, c.bottom - c.top);
}

QString fromAnsi(const std::string& ansi) {
    return QString::fromStdString(codepage::utf8FromAnsi(ansi));
}

std::string toAnsi(const QString& text) {
    return codepage::ansiFromUtf8(text.toStdString());
}

QString buttonText(const char* ansi) {
    return fromAnsi(ansi ? ansi : "");
}

// Drops single marks and keeps doubled ones as one: "Save && E&xit" becomes "Save & Exit". A lone
// '&' at the end is dropped as well. With noPrefix the text passes unchanged, and null counts as
// empty.
QString labelText(const char* ansi, bool noPrefix) {
    std::string in = ansi ? ansi : "";
    if (noPrefix) return fromAnsi(in);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out.push_back(in[i]);
        } else if (i + 1 < in.size() && in[i + 1] == '&') {
            out.push_back('&');
            ++i;
        }
    }
    return fromAnsi(out);
}

// Uses SendMessage, so the parent has handled the notification by the time this returns. Without a
// parent nothing is sent.
void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(control, code));
}

LRESULT copyText(const std::string& ansi, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0) return 0;
    // One place is kept for the terminating zero: "Hello" with size 4 copies "Hel" and returns 3.
    // The zero check above keeps size - 1 from wrapping around.
    std::size_t n = std::min<std::size_t>(ansi.size(), size - 1);
    ansi.copy(out, n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

bool commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (msg) {
    case WM_SIZE:
        fitToWindow(hwnd);
        result = 0;
        return false; // the class may want it too
    case WM_SETFOCUS:
        if (QWidget* inner = innerWidget(hwnd)) {
            // A widget that takes no focus, such as a static's label, is left alone. The message
            // is reported as not taken, so the edit control can still add its own handling.
            if (inner->focusProxy() || inner->focusPolicy() != Qt::NoFocus)
                inner->setFocus(Qt::OtherFocusReason);
        }
        return false;
    case WM_ENABLE:
        if (QWidget* inner = innerWidget(hwnd)) inner->setEnabled(wParam != 0);
        result = 0;
        return true;
    case WM_ERASEBKGND:
        result = 1; // the widget covers the window
        return true;
    case WM_PAINT: {
        // The empty pair marks the window as painted, since the widget does the drawing.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    }
    case WM_DESTROY:
        forget(hwnd);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace platform::controls

namespace platform {

void registerControlClasses() {
    using namespace platform::controls;
    WNDCLASS existing{};
    // The classes are registered together, so finding "button" stands for all of them.
    if (GetClassInfo(0, "button", &existing)) return; // after a reset they are registered anew
    struct Entry {
        const char* name;
        WNDPROC proc;
    };
    const Entry entries[] = {{"button", ButtonProc},     {"edit", EditProc},
                             {"static", StaticProc},     {"listbox", ListBoxProc},
                             {"combobox", ComboBoxProc}, {"scrollbar", ScrollBarProc}};
    for (const Entry& e : entries) {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS | CS_PARENTDC;
        wc.lpfnWndProc = e.proc;
        // By the Win32 convention a system colour is given as its index plus one, which keeps
        // colour 0 apart from a null brush.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = e.name;
        RegisterClass(&wc);
    }
}

} // namespace platform
