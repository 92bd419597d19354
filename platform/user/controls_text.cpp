// "edit" (single line, with a length limit) and "static".
#include <QLabel>
#include <QLineEdit>

#include "platform/user/controls_internal.h"

namespace platform::controls {
namespace {

// The classic edit control takes 30,000 characters unless told otherwise.
constexpr int kDefaultEditLimit = 30000;

QLineEdit* lineEdit(HWND hwnd) {
    return qobject_cast<QLineEdit*>(innerWidget(hwnd));
}

// Builds the widget without a parent; the caller passes it to adopt, which takes it over.
QWidget* makeEdit(HWND hwnd, DWORD style, const char* text) {
    auto* e = new QLineEdit;
    // Set before the text, so that the initial text is held to the limit too.
    e->setMaxLength(kDefaultEditLimit);
    e->setFrame((style & WS_BORDER) != 0);
    if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
    e->setReadOnly((style & ES_READONLY) != 0);
    e->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                    : (style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
    e->setText(fromAnsi(text ? text : ""));
    e->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(e, &QLineEdit::textEdited, [hwnd, e, style](const QString& t) {
        // Typed text is converted after the fact; if both case styles are set, uppercase wins.
        if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
            QString cased = (style & ES_UPPERCASE) ? t.toUpper() : t.toLower();
            if (cased != t) {
                int at = e->cursorPosition();
                // setText does not emit textEdited, so this handler is not entered again. It moves
                // the cursor to the end, which is why the old position is saved and restored.
                e->setText(cased);
                e->setCursorPosition(at);
            }
        }
        PostMessage(hwnd, kUserNotify, EN_CHANGE, 0);
    });
    return e;
}

// Gives an empty string when there is no widget, so both text queries then answer 0.
std::string editText(HWND hwnd) {
    QLineEdit* e = lineEdit(hwnd);
    return e ? toAnsi(e->text()) : std::string();
}

} // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // WM_SETFOCUS passes through here and is still reported as not taken, so the widget already
    // has been offered the Qt focus when the case below selects the text.
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    QLineEdit* e = lineEdit(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        adopt(hwnd, makeEdit(hwnd, static_cast<DWORD>(cs->style), cs->lpszName));
        return 0;
    }
    case WM_SETTEXT: {
        // A text set by the program is a change too; the parent hears of it before the call
        // returns, as dialog procedures expect.
        DefWindowProc(hwnd, msg, wParam, lParam);
        if (e) {
            const char* t = reinterpret_cast<const char*>(lParam);
            e->setText(fromAnsi(t ? t : "").left(e->maxLength()));
        }
        // Sent directly because setText does not emit textEdited, so the handler in makeEdit stays
        // silent.
        notifyParent(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT:
        return copyText(editText(hwnd), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(editText(hwnd).size());
    case EM_LIMITTEXT:
        // Zero stands for 32767 here, not for the 30,000 a new control starts with.
        if (e) e->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
        return 0;
    case EM_SETSEL:
        if (e) {
            int len = static_cast<int>(e->text().size());
            // Start and end come packed in lParam as signed words. A negative start removes the
            // selection; a negative or too large end means the end of the text. In a text of 5
            // characters, start 2 and end -1 select the last 3.
            int start = static_cast<std::int16_t>(LOWORD(lParam));
            int end = static_cast<std::int16_t>(HIWORD(lParam));
            if (start < 0) {
                e->deselect();
                return 0;
            }
            if (end < 0 || end > len) end = len;
            start = std::min(start, len);
            e->setSelection(start, end - start);
        }
        return 0;
    case EM_GETSEL:
        if (e) {
            // Without a selection both ends are the cursor position. With "ell" selected in
            // "Hello" the start is 1 and the end 4, packed with the start in the low word.
            int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int end =
                e->hasSelectedText() ? start + static_cast<int>(e->selectedText().size()) : start;
            return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        return 0;
    case EM_REPLACESEL:
        if (e) {
            const char* t = reinterpret_cast<const char*>(lParam);
            // insert replaces the selected text, or adds at the cursor when nothing is selected.
            e->insert(fromAnsi(t ? t : ""));
            notifyParent(hwnd, EN_CHANGE);
        }
        return 0;
    case EM_GETMODIFY:
        return e && e->isModified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        if (e) e->setModified(wParam != 0);
        return 0;
    case EM_SETREADONLY:
        if (e) e->setReadOnly(wParam != 0);
        return TRUE;
    case WM_SETFOCUS:
        if (e) e->selectAll();
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case kUserNotify:
        // Passes on the EN_CHANGE that the textEdited handler posted.
        notifyParent(hwnd, static_cast<WORD>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return 0x0001 | 0x0080 | 0x0200; // DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    auto* label = qobject_cast<QLabel*>(innerWidget(hwnd));
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* l = new QLabel;
        // Keeps Qt from reading markup in the text, so "<b>" shows as typed.
        l->setTextFormat(Qt::PlainText);
        l->setFocusPolicy(Qt::NoFocus);
        DWORD type = style & SS_TYPEMASK;
        l->setAlignment((type == SS_RIGHT    ? Qt::AlignRight
                         : type == SS_CENTER ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                        Qt::AlignTop);
        // Only these three types wrap; the others stay on the lines the text itself has.
        l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
            // The label paints its Window colour only with this flag set, and that colour is what
            // makes the rectangle.
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, type == SS_BLACKRECT  ? Qt::black
                                         : type == SS_GRAYRECT ? Qt::gray
                                                               : Qt::white);
            l->setPalette(p);
        } else if (type == SS_BLACKFRAME) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        } else {
            // Rectangles and frames are created without text; only the remaining types show the
            // window's name.
            l->setText(labelText(cs->lpszName, (style & SS_NOPREFIX) != 0));
        }
        adopt(hwnd, l);
        return 0;
    }
    case WM_SETTEXT:
        if (label)
            label->setText(
                labelText(reinterpret_cast<const char*>(lParam), (style & SS_NOPREFIX) != 0));
        // Breaks instead of returning, so DefWindowProc receives the new text as well.
        break;
    case WM_NCHITTEST:
        // Lets mouse input go to the window beneath, as the classic static does.
        return HTTRANSPARENT;
    case WM_GETDLGCODE:
        return 0x0100; // DLGC_STATIC
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace platform::controls
