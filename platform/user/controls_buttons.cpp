// "button": push buttons (default or not), check boxes, radio buttons and group boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/user/controls_internal.h"

namespace platform::controls {
namespace {

DWORD buttonType(HWND hwnd) {
    // The types are numbers, not flags, so they must be masked and compared whole: 0x0029 is
    // BS_LEFTTEXT with type 9, BS_AUTORADIOBUTTON.
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}
bool isAuto(DWORD type) {
    return type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_AUTO3STATE;
}
bool isRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool isCheck(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

// Check boxes and radio buttons that change only when the program says so.
class ManualCheckBox : public QCheckBox {
public:
    ManualCheckBox(bool automatic) : automatic_(automatic) {}

protected:
    void nextCheckState() override {
        // Qt calls this on a click before it emits clicked. A manual box keeps its state, but the
        // click is still reported and the program decides.
        if (automatic_) QCheckBox::nextCheckState();
    }

private:
    bool automatic_;
};
class ManualRadio : public QRadioButton {
public:
    // Qt's own exclusivity would group all radio buttons of one parent widget; clearRadioGroup
    // follows WS_GROUP instead.
    ManualRadio(bool automatic) : automatic_(automatic) { setAutoExclusive(false); }

protected:
    void nextCheckState() override {
        // With exclusivity off, Qt's default would uncheck a checked button on a second click.
        if (automatic_ && !isChecked()) setChecked(true);
    }

private:
    bool automatic_;
};

QAbstractButton* checkable(HWND hwnd) {
    // Null for a group box, which is no QAbstractButton, so callers test the result.
    return qobject_cast<QAbstractButton*>(innerWidget(hwnd));
}

UINT checkState(HWND hwnd) {
    QWidget* inner = innerWidget(hwnd);
    if (auto* c = qobject_cast<QCheckBox*>(inner)) {
        switch (c->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* r = qobject_cast<QRadioButton*>(inner)) return r->isChecked() ? 1 : 0;
    // Push buttons and group boxes have no check state and read as unchecked.
    return 0;
}

// Changing the state from code does not emit clicked, so no notification is posted from here.
void setCheckState(HWND hwnd, UINT state) {
    QWidget* inner = innerWidget(hwnd);
    if (auto* c = qobject_cast<QCheckBox*>(inner)) {
        c->setCheckState(state == BST_CHECKED         ? Qt::Checked
                         : state == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    } else if (auto* r = qobject_cast<QRadioButton*>(inner)) {
        r->setChecked(state != 0);
    }
}

// An automatic radio button that became checked clears the others of its group: the radio
// buttons between the WS_GROUP controls around it.
void clearRadioGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    HWND first = hwnd;
    // Walks back to the nearest WS_GROUP control, this one included, or to the first sibling. With
    // A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, clears A and B and stops at
    // D.
    for (HWND h = hwnd; h; h = GetWindow(h, GW_HWNDPREV)) {
        first = h;
        if (GetWindowLong(h, GWL_STYLE) & WS_GROUP) break;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        if (h == hwnd) continue;
        char cls[16] = {};
        GetClassName(h, cls, sizeof cls);
        // The class must be checked too, as other classes use the same style bits differently:
        // ES_MULTILINE has the value of BS_RADIOBUTTON.
        if (isRadio(buttonType(h)) && std::string(cls) == "button") setCheckState(h, 0);
    }
}

QWidget* makeWidget(HWND hwnd, DWORD style, const char* text) {
    DWORD type = style & BS_TYPEMASK;
    QString label = buttonText(text);
    if (type == BS_GROUPBOX) {
        auto* g = new QGroupBox(label);
        g->setFocusPolicy(Qt::NoFocus);
        // A group box lies around other controls; mouse events pass through it so that it does not
        // take their clicks.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    QAbstractButton* b = nullptr;
    if (isCheck(type)) {
        auto* c = new ManualCheckBox(isAuto(type));
        c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        b = c;
    } else if (isRadio(type)) {
        b = new ManualRadio(isAuto(type));
    } else {
        auto* p = new QPushButton;
        // Otherwise Qt could make a button in a QDialog the default by itself; here only the style
        // and BM_SETSTYLE decide.
        p->setAutoDefault(false);
        p->setDefault(type == BS_DEFPUSHBUTTON);
        b = p;
    }
    b->setText(label);
    b->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // The click is posted, not handled here, so the parent's code runs from the message loop and
    // not inside Qt's event handler.
    QObject::connect(b, &QAbstractButton::clicked,
                     [hwnd] { PostMessage(hwnd, kUserNotify, BN_CLICKED, 0); });
    return b;
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        adopt(hwnd, makeWidget(hwnd, static_cast<DWORD>(cs->style), cs->lpszName));
        return 0;
    }
    case WM_SETTEXT:
        if (auto* b = checkable(hwnd))
            b->setText(buttonText(reinterpret_cast<const char*>(lParam)));
        if (auto* g = qobject_cast<QGroupBox*>(innerWidget(hwnd)))
            g->setTitle(buttonText(reinterpret_cast<const char*>(lParam)));
        // The message goes on to DefWindowProc after the widget has its new label.
        break;
    case BM_GETCHECK:
        return static_cast<LRESULT>(checkState(hwnd));
    case BM_SETCHECK:
        setCheckState(hwnd, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        // The low two bits hold the check state, 4 means pressed and 8 focused: a checked box with
        // the focus gives 1 + 8 = 9.
        return static_cast<LRESULT>(checkState(hwnd)) |
               ((checkable(hwnd) && checkable(hwnd)->isDown()) ? 0x0004 : 0) |
               (GetFocus() == hwnd ? 0x0008 : 0);
    case BM_SETSTATE:
        // Only the pressed look changes; setDown does not emit clicked.
        if (auto* b = checkable(hwnd)) b->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Only the type bits are replaced; flags such as WS_TABSTOP and WS_GROUP survive.
        style = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (auto* p = qobject_cast<QPushButton*>(innerWidget(hwnd)))
            p->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return 0;
    }
    case BM_CLICK: {
        // What a click does: automatic boxes change, then the parent hears of it at once.
        if (!IsWindowEnabled(hwnd)) return 0;
        DWORD type = buttonType(hwnd);
        if (type == BS_GROUPBOX) return 0;
        // No Qt click happens on this path, so the state has to be changed here before the parent
        // is told. Manual types skip these steps and only notify.
        if (type == BS_AUTOCHECKBOX) setCheckState(hwnd, checkState(hwnd) ? 0 : 1);
        if (type == BS_AUTO3STATE) setCheckState(hwnd, (checkState(hwnd) + 1) % 3);
        if (type == BS_AUTORADIOBUTTON) {
            setCheckState(hwnd, 1);
            clearRadioGroup(hwnd);
        }
        notifyParent(hwnd, BN_CLICKED);
        return 0;
    }
    // Arrives after a user's click, when Qt has already changed the widget; what remains is to
    // clear the rest of the radio group and then tell the parent, which so finds the group
    // settled.
    case kUserNotify:
        if (buttonType(hwnd) == BS_AUTORADIOBUTTON && checkState(hwnd)) clearRadioGroup(hwnd);
        notifyParent(hwnd, static_cast<WORD>(wParam));
        return 0;
    case WM_GETDLGCODE: {
        DWORD type = buttonType(hwnd);
        if (type == BS_DEFPUSHBUTTON) return 0x0010; // DLGC_DEFPUSHBUTTON
        if (type == BS_PUSHBUTTON) return 0x0020;    // DLGC_UNDEFPUSHBUTTON
        if (isRadio(type)) return 0x0040;            // DLGC_RADIOBUTTON
        if (type == BS_GROUPBOX) return 0x0100;      // DLGC_STATIC
        // Check boxes and owner-drawn buttons end up here.
        return 0x2000;                               // DLGC_BUTTON
    }
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace platform::controls
