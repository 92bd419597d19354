/*
 * Turns a classic message-box call into a modal Qt dialog and waits for its answer in a nested
 * message loop. The call is first made into a request holding converted text, buttons and a
 * default index; an installed answer hook may settle it there, otherwise a dialog is built from
 * it. Buttons, keys and the close box all end in one function that stores the result and wakes the
 * loop. While the dialog is up, windows of the program are disabled, and they are enabled again
 * afterwards. The hooks are process-wide state shared by message boxes and beeps.
 */
#include "platform/dialogs/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/dialogs/messagebox_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/window.h"
#include "platform/user/window_record.h"

namespace platform::dialogs {
namespace {

// An empty function means that the hook is not set, so passing one to a setter switches the hook
// off again.
struct Hooks {
    std::function<int(const MessageBoxRequest&)> answer;
    std::function<void(QDialog*)> observer;
    std::function<void(UINT)> beep;
};

Hooks& hooks() {
    static auto* h = new Hooks; // outlives every static destructor
    return *h;
}

// The box as a Qt dialog; keys are handled here because the box is not one of the
// program's windows.
class BoxDialog : public QDialog {
public:
    BoxDialog(QWidget* parent, const MessageBoxRequest& request)
        : QDialog(parent), request_(request) {}
    // 0 means still open: the loop in runDialog runs until this changes, which works because no
    // ID* value is 0.
    int result = 0;

    // Only hides the box. runDialog deletes it after its loop ends, so the object outlives the
    // click or key handler that called this.
    void choose(int id) {
        result = id;
        hide();
        // Wake the box's message loop, which waits for the program's messages.
        PostMessage(0, WM_NULL, 0, 0);
    }

protected:
    // J and N are swallowed even when the box has no such button. Keys not handled here go on to
    // QDialog, which presses the default button on Enter.
    void keyPressEvent(QKeyEvent* e) override {
        const auto& b = request_.buttons;
        auto has = [&](int id) {
            for (const auto& p : b)
                if (p.second == id) return true;
            return false;
        };
        switch (e->key()) {
        case Qt::Key_J:
            if (has(IDYES)) choose(IDYES);
            return;
        case Qt::Key_N:
            if (has(IDNO)) choose(IDNO);
            return;
        case Qt::Key_Escape:
            // Escape cancels; a box with only "OK" closes with IDOK.
            if (has(IDCANCEL))
                choose(IDCANCEL);
            else if (b.size() == 1 && b[0].second == IDOK)
                choose(IDOK);
            return;
        default:
            break;
        }
        QDialog::keyPressEvent(e);
    }
    // QDialog's own reject would hide the box without setting result, and the loop would wait on.
    // A box with several buttons but no IDCANCEL, such as MB_YESNO, stays open.
    void reject() override {
        if (request_.buttons.size() == 1)
            choose(request_.buttons[0].second);
        else
            for (const auto& p : request_.buttons)
                if (p.second == IDCANCEL) choose(IDCANCEL);
    }
    // The event is refused so that Qt does not close the box itself; reject decides whether there
    // is an answer to close with.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        reject();
    }

private:
    MessageBoxRequest request_;
};

// SP_CustomBase stands for "no icon"; buildDialog then leaves the icon label out.
QStyle::StandardPixmap iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
        return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_CustomBase;
    }
}

// Paths in messages may be thousands of characters long without a space. The label may break
// them after every '/' and, in runs longer than that, every 40 characters, and it is never
// wider than two thirds of the screen.
QString breakableText(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    constexpr int kLongestRun = 40;
    QString out;
    int run = 0;
    for (QChar c : text) {
        out += c;
        // A word of 90 letters gets break places after its 40th and 80th letters; a space or a
        // slash starts the count again.
        run = c.isSpace() ? 0 : run + 1;
        if (c == QLatin1Char('/') || run >= kLongestRun) {
            out += QChar(0x200B); // a zero-width space: a place to break, nothing to see
            run = 0;
        }
    }
    return out;
}

// The widgets and layouts end up owned by the dialog, so deleting it, which is left to the caller,
// frees them all.
BoxDialog* buildDialog(QWidget* parent, const MessageBoxRequest& r) {
    auto* dlg = new BoxDialog(parent, r);
    dlg->setWindowTitle(QString::fromStdString(r.caption));
    auto* outer = new QVBoxLayout(dlg);
    auto* row = new QHBoxLayout;
    QStyle::StandardPixmap icon = iconFor(r.type);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(dlg);
        iconLabel->setPixmap(dlg->style()->standardIcon(icon).pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel);
    }
    auto* text = new QLabel(breakableText(r.text), dlg);
    // Without this QLabel would guess the format and could take text containing tags for rich
    // text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        text->setMaximumWidth(screen->availableGeometry().width() * 2 / 3);
    row->addWidget(text, 1);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (std::size_t i = 0; i < r.buttons.size(); ++i) {
        auto* b = new QPushButton(QString::fromStdString(r.buttons[i].first), dlg);
        int id = r.buttons[i].second;
        // The name carries the result id, "button6" for IDYES, so an observer can find a button
        // without knowing its text.
        b->setObjectName(QStringLiteral("button%1").arg(id));
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, id] { dlg->choose(id); });
        if (static_cast<int>(i) == r.defaultButton) {
            b->setDefault(true);
            b->setFocus();
        }
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);
    return dlg;
}

// Disables the windows the box makes wait; returns those it disabled.
std::vector<HWND> disableFor(HWND owner, UINT type) {
    std::vector<HWND> disabled;
    auto off = [&](HWND h) {
        // Windows that were disabled before are not recorded, so they stay disabled when the box
        // closes.
        if (IsWindow(h) && IsWindowEnabled(h)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    };
    if ((type & MB_MODEMASK) != MB_APPLMODAL || !owner) {
        for (HWND h : desktopRecord().children)
            off(h);
    } else {
        // The owner may be a child window; it is its top-level window that gets disabled.
        WindowRecord* top = topLevelOf(owner);
        if (top) off(top->handle);
    }
    return disabled;
}

int runDialog(HWND owner, const MessageBoxRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    WindowRecord* top = owner ? topLevelOf(owner) : nullptr;
    BoxDialog* dlg = buildDialog(top ? top->widget : nullptr, request);
    dlg->setWindowModality(top && (request.type & MB_MODEMASK) == MB_APPLMODAL
                               ? Qt::WindowModal
                               : Qt::ApplicationModal);
    if (request.type & MB_SYSTEMMODAL) dlg->setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<HWND> disabled = disableFor(owner, request.type);
    HWND previousActive = GetActiveWindow();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    // The zero timer puts the call off until events are processed, and the copy keeps the observer
    // valid if the hook is replaced meanwhile. With the dialog as context, the call is dropped if
    // the dialog goes first.
    if (hooks().observer) {
        auto observe = hooks().observer;
        QTimer::singleShot(0, dlg, [dlg, observe] { observe(dlg); });
    }
    bool quit = false;
    int quitCode = 0;
    // The box's own loop: the program's other windows keep painting and ticking.
    while (dlg->result == 0) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    int result = dlg->result;
    delete dlg;
    // Handlers run by the loop may have destroyed some of these windows, hence the check.
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (IsWindow(previousActive)) SetActiveWindow(previousActive);
    if (quit) {
        // The nested loop has consumed the WM_QUIT; it is posted again so that the outer loop ends
        // too.
        PostQuitMessage(quitCode);
        if (result == 0) {
            for (const auto& b : request.buttons)
                if (b.second == IDCANCEL) result = IDCANCEL;
            // Without IDCANCEL the last button counts: IDNO for MB_YESNO, IDOK for MB_OK. This
            // needs at least one button, which buttonsFor guarantees.
            if (result == 0) result = request.buttons.back().second;
        }
    }
    return result;
}

} // namespace

// The order matters: the default button is an index into this list, and runDialog may fall back on
// the last entry.
std::vector<std::pair<std::string, int>> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK}, {"&Abbruch", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"&Abbrechen", IDABORT}, {"&Wiederholen", IDRETRY}, {"&Ignorieren", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"&Ja", IDYES}, {"&Nein", IDNO}, {"&Abbruch", IDCANCEL}};
    case MB_YESNO:
        return {{"&Ja", IDYES}, {"&Nein", IDNO}};
    case MB_RETRYCANCEL:
        return {{"&Wiederholen", IDRETRY}, {"&Abbruch", IDCANCEL}};
    default:
        return {{"OK", IDOK}};
    }
}

std::string boxText(const char* ansi) {
    std::string in = ansi ? ansi : "";
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\n' || c == '\r') {
            // "\n\r" and "\r\n" are one break each.
            if (i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r') && in[i + 1] != c)
                ++i;
            out.push_back('\n');
        } else {
            out.push_back(c);
        }
    }
    return codepage::utf8FromAnsi(out);
}

void setMessageBoxHook(std::function<int(const MessageBoxRequest&)> hook) {
    hooks().answer = std::move(hook);
}
void setMessageBoxObserver(std::function<void(QDialog*)> observer) {
    hooks().observer = std::move(observer);
}
void setBeepHook(std::function<void(UINT)> hook) {
    hooks().beep = std::move(hook);
}

} // namespace platform::dialogs

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    using namespace platform::dialogs;
    MessageBoxRequest r;
    r.text = boxText(text);
    r.caption = caption ? codepage::utf8FromAnsi(caption) : std::string("Fehler");
    r.type = type;
    r.buttons = buttonsFor(type);
    // MB_DEFBUTTON2 is 0x0100, which shifts down to index 1. MB_DEFBUTTON3 on a box with two
    // buttons gives 2, out of range, so the first button is used.
    int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    r.defaultButton = def < static_cast<int>(r.buttons.size()) ? def : 0;
    // Comes before the answer hook, so boxes answered by a script still reach the beep hook.
    if (type & MB_ICONMASK) MessageBeep(type & MB_ICONMASK);
    if (hooks().answer) return hooks().answer(r);
    return runDialog(owner, r);
}

// The type matters only to the hook; without one, the same application beep sounds for every
// value.
BOOL MessageBeep(UINT type) {
    auto& h = platform::dialogs::hooks();
    if (h.beep) {
        h.beep(type);
        return TRUE;
    }
    QApplication::beep();
    return TRUE;
}
