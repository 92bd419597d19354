/*
 * Builds dialog windows from decoded templates, runs them modally or modelessly, and gives them
 * default message and keyboard handling. Creation fills a per-window state record with the control
 * order, default button and program procedure, calls that procedure with WM_INITDIALOG and then
 * shows the window. A modal run adds a nested message loop that feeds IsDialogMessage until
 * EndDialog marks the record as ended, and then destroys the window. DefDlgProc offers each
 * message to the program's procedure first and drops the record on WM_NCDESTROY, so code that has
 * called out to the program must look the record up again. The dialog item functions find controls
 * by id through the same ordered control list that the Tab, arrow and mnemonic keys use.
 */
#include "platform/dialogs/dialog.h"

#include <QFont>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/dialogs/dialog_template.h"
#include "platform/user/messages.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "platform/user/window_record.h"

namespace platform::dialogs {
namespace {

// Base units of the dialog font: a dialog unit is a quarter of the average character width
// horizontally and an eighth of the character height vertically.
constexpr int kBaseX = 7;
constexpr int kBaseY = 16;
constexpr int kFontPixels = 13;
constexpr const char* kDialogClass = "#32770";

// Bookkeeping for one dialog window, keyed by its handle. It exists from shortly after the window
// is created until WM_NCDESTROY, so messages outside that span find no record and handlers must
// accept a null state.
struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    int result = 0;
    // Stays IDOK unless the template has a BS_DEFPUSHBUTTON item or the program sends DM_SETDEFID.
    WORD defaultId = IDOK;
    // The control that had the focus when the dialog was deactivated. WM_SETFOCUS hands the focus
    // back to it if it is still a child of the dialog.
    HWND lastFocus = 0;
    std::string templateName;
    std::vector<HWND> order; // the controls in template order (tab order and groups)
};

// The map is allocated once and not deleted, so it can still be used while other static objects
// are being destroyed. Its nodes do not move, so a pointer to one record survives the opening of
// further dialogs, but not the destruction of its own dialog.
std::map<HWND, DialogState>& dialogs() {
    static auto* m = new std::map<HWND, DialogState>;
    return *m;
}
DialogState* stateOf(HWND dlg) {
    auto it = dialogs().find(dlg);
    return it == dialogs().end() ? nullptr : &it->second;
}

std::function<void(HWND, const std::string&)>& observer() {
    static auto* f = new std::function<void(HWND, const std::string&)>;
    return *f;
}

// Multiplies before dividing so that the fraction is lost only once, at the end: 50 units give 350
// / 4 = 87 pixels, whereas dividing first would give 84.
int unitsX(int v) {
    return v * kBaseX / 4;
}
int unitsY(int v) {
    return v * kBaseY / 8;
}

// Can run before every dialog: once the class is known, GetClassInfo succeeds and the second
// registration is skipped.
void registerDialogClass() {
    registerControlClasses();
    WNDCLASS existing{};
    if (GetClassInfo(0, kDialogClass, &existing)) return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    // A system colour used as a class brush is passed as its index plus one, because zero means no
    // background brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

// Asks the control itself which keys and behaviour it has. The bits of the answer, rather than the
// class name, decide how keys and mnemonics treat it; a null control answers 0, meaning no special
// wishes.
LRESULT dialogCode(HWND control) {
    return control ? SendMessage(control, WM_GETDLGCODE, 0, 0) : 0;
}
DWORD styleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
bool canTakeFocus(HWND h) {
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

// The dialog's controls in template order, then any the program added itself.
std::vector<HWND> controlsOf(HWND dlg) {
    std::vector<HWND> out;
    if (DialogState* s = stateOf(dlg))
        for (HWND h : s->order)
            if (IsWindow(h) && GetParent(h) == dlg) out.push_back(h);
    for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    return out;
}

bool isGroupBox(const DialogItemTemplate& item) {
    std::string cls = item.className;
    for (char& c : cls)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return cls == "button" && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Qt's widgets take the dialog's classic face colour.
void usePalette(HWND dlg) {
    WindowRecord* rec = findWindow(dlg);
    if (!rec || !rec->widget) return;
    auto* w = static_cast<QWidget*>(rec->widget);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(kFontPixels);
    w->setFont(f);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in the lowest byte: 0x00C0D0E0 splits into red 224, green 208 and blue
    // 192.
    QColor c(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    // Grayed controls keep a readable label: dark grey on the face, as the classic look has it.
    const QColor grayed(128, 128, 128);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grayed);
    w->setPalette(p);
}

HWND firstTabItem(HWND dlg) {
    for (HWND h : controlsOf(dlg))
        if ((styleOf(h) & WS_TABSTOP) && canTakeFocus(h)) return h;
    return 0;
}

// Gives a control the focus as the keyboard does: an edit gets all its text selected.
void focusControl(HWND control) {
    SetFocus(control);
    // The selection runs from 0 to 0xFFFF, with both ends packed into one LPARAM, so typing
    // replaces the old content.
    if (dialogCode(control) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Sends the command as if the button had been clicked. A disabled control only beeps, so Return,
// Escape and closing cannot get round a grayed button. An id without a control is still sent, with
// a null handle, so a dialog without a Cancel button still hears IDCANCEL.
void sendCommand(HWND dlg, int id) {
    HWND control = GetDlgItem(dlg, id);
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

// The control whose text has `letter` as its mnemonic; statics hand on to the next control.
HWND mnemonicTarget(HWND dlg, char letter) {
    std::vector<HWND> all = controlsOf(dlg);
    for (std::size_t i = 0; i < all.size(); ++i) {
        char text[256] = {};
        GetWindowText(all[i], text, sizeof text);
        for (const char* p = text; *p; ++p) {
            if (*p != '&') continue;
            if (p[1] == '&') {
                ++p;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(p[1])) ==
                std::tolower(static_cast<unsigned char>(letter))) {
                if (!(dialogCode(all[i]) & DLGC_STATIC)) return all[i];
                for (std::size_t j = i + 1; j < all.size(); ++j)
                    if (canTakeFocus(all[j]) && !(dialogCode(all[j]) & DLGC_STATIC)) return all[j];
            }
            break;
        }
    }
    return 0;
}

// Carries out a mnemonic according to the kind of control. A push button sends its command without
// taking the focus, a check box or radio button takes the focus and is clicked, and anything else
// just gets the focus.
void pressButton(HWND dlg, HWND control) {
    LRESULT code = dialogCode(control);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        sendCommand(dlg, GetDlgCtrlID(control));
    } else if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
        SetFocus(control);
        SendMessage(control, BM_CLICK, 0, 0);
    } else {
        focusControl(control);
    }
}

// Returns true when the key is used up and must not be dispatched. False leaves it to the focused
// control, either because that control claimed such keys in its WM_GETDLGCODE answer or because
// the key means nothing to the dialog.
bool handleKey(HWND dlg, const MSG& msg) {
    HWND focus = GetFocus();
    // A focus outside the dialog counts as having no wishes, so that a foreign control cannot
    // claim the dialog's keys.
    LRESULT code = IsChild(dlg, focus) ? dialogCode(focus) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        if (HWND next = GetNextDlgTabItem(dlg, focus, shift)) focusControl(next);
        return true;
    case VK_ESCAPE:
        sendCommand(dlg, IDCANCEL);
        return true;
    case VK_RETURN: {
        int id = LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0));
        // A focused push button takes precedence over the default button, so Return presses the
        // button the user has tabbed to.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) id = GetDlgCtrlID(focus);
        sendCommand(dlg, id);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dlg, focus, back);
        // With nowhere to go the key is still used up, so the arrow does not reach the control.
        if (!next || next == focus) return true;
        SetFocus(next);
        if (dialogCode(next) & DLGC_RADIOBUTTON) {
            DWORD type = styleOf(next) & BS_TYPEMASK;
            // Only automatic radio buttons are clicked as the arrows reach them; a plain
            // BS_RADIOBUTTON gets the focus and keeps its check state.
            if (type == BS_AUTORADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void setDialogObserver(std::function<void(HWND, const std::string&)> f) {
    observer() = std::move(f);
}

bool isModalDialog(HWND dialog) {
    DialogState* s = stateOf(dialog);
    return s && s->modal;
}

std::string dialogTemplateName(HWND dialog) {
    DialogState* s = stateOf(dialog);
    return s ? s->templateName : std::string();
}

namespace {

// Builds the dialog and its controls and sends WM_INITDIALOG; 0 on failure.
HWND createDialog(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal,
                  const std::string& name) {
    registerDialogClass();
    HWND ownerTop = owner;
    if (WindowRecord* top = owner ? topLevelOf(owner) : nullptr) ownerTop = top->handle;
    // The window is created hidden whatever the template says, so its controls are not seen
    // appearing one by one; it is shown after WM_INITDIALOG.
    DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD);
    style |= WS_POPUP;
    RECT r{0, 0, unitsX(t.cx), unitsY(t.cy)};
    // The template gives the size of the client area, so the frame and caption are added around
    // it.
    AdjustWindowRect(&r, style, FALSE);
    int w = r.right - r.left, h = r.bottom - r.top;
    POINT at{unitsX(t.x), unitsY(t.y)};
    // Template positions are relative to the owner's top-level window unless DS_ABSALIGN makes
    // them screen positions.
    if (ownerTop && !(t.style & DS_ABSALIGN)) {
        RECT o{};
        GetWindowRect(ownerTop, &o);
        at.x += o.left;
        at.y += o.top;
    }
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Keeps the dialog on the screen: at width 300 on a 1024 pixel screen, x = 900 becomes 724.
    // The outer max wins for a dialog larger than the screen, so its top left corner and caption
    // stay reachable.
    at.x = std::max(0, std::min<int>(at.x, sw - w));
    at.y = std::max(0, std::min<int>(at.y, sh - h));
    HWND dlg = CreateWindowEx((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0, kDialogClass,
                              t.caption.c_str(), style, at.x, at.y, w, h, ownerTop, 0, 0, nullptr);
    if (!dlg) return 0;
    usePalette(dlg);
    DialogState& state = dialogs()[dlg];
    state.modal = modal;
    state.templateName = name;
    std::vector<HWND> groupBoxes;
    for (const DialogItemTemplate& item : t.items) {
        DWORD cs = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND c = CreateWindowEx(0, item.className.c_str(), item.text.c_str(), cs, unitsX(item.x),
                                unitsY(item.y), unitsX(item.cx), unitsY(item.cy), dlg,
                                static_cast<HMENU>(item.id), 0, nullptr);
        if (!c) {
            // Destroying the dialog also takes down the controls made so far, and its WM_NCDESTROY
            // removes the state record.
            DestroyWindow(dlg);
            return 0;
        }
        // Z order follows the template; group boxes then go beneath the controls they frame.
        SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (isGroupBox(item)) groupBoxes.push_back(c);
        dialogs()[dlg].order.push_back(c);
        if (item.className == "button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            state.defaultId = item.id;
    }
    for (HWND box : groupBoxes)
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Set only now, so messages sent while the controls were being created went to the default
    // handling, and WM_INITDIALOG is the first message the program's procedure sees, with all
    // controls in place.
    dialogs()[dlg].proc = proc;
    HWND first = firstTabItem(dlg);
    // A FALSE answer means the procedure has placed the focus itself, so the default focus below
    // is skipped. Without a procedure the first tab stop gets it.
    BOOL setFocus = proc ? proc(dlg, WM_INITDIALOG, first, param) : TRUE;
    if (!IsWindow(dlg)) return 0;
    DialogState* s = stateOf(dlg);
    // The procedure may call EndDialog during WM_INITDIALOG. The dialog is then returned without
    // being shown, and a modal run skips its loop and picks up the result.
    if (s && s->ended) return dlg;
    // A modal dialog is shown even without WS_VISIBLE, since the user could not otherwise answer
    // it.
    if (modal || (t.style & WS_VISIBLE)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (setFocus && first) focusControl(first);
        if (setFocus && !first) SetFocus(dlg);
    }
    if (observer() && !name.empty()) observer()(dlg, name);
    return dlg;
}

bool findTemplate(ResName name, DialogTemplate& out) {
    HRSRC res = FindResource(0, name, RT_DIALOG);
    if (!res) return false;
    HGLOBAL mem = LoadResource(0, res);
    // Decoding copies everything into the template, so the resource can be released before the
    // dialog is built.
    bool ok = mem && dialog_template::decode(LockResource(mem), SizeofResource(0, res), out);
    if (mem) {
        UnlockResource(mem);
        FreeResource(mem);
    }
    return ok;
}

// A numeric resource name becomes a string such as "#105", so the observer and dialogTemplateName
// can tell it from a text name.
std::string describe(ResName name) {
    return name.text ? std::string(name.text) : "#" + std::to_string(name.id);
}

int runModal(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
             const std::string& name) {
    HWND ownerTop = owner;
    if (WindowRecord* top = owner ? topLevelOf(owner) : nullptr) ownerTop = top->handle;
    // Records whether the owner was enabled beforehand. If an outer modal dialog had already
    // disabled it, this one leaves it disabled on return.
    bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    HWND dlg = createDialog(t, owner, proc, param, true, name);
    if (!dlg) return -1;
    // Done after creation, so a failed creation has nothing to undo and WM_INITDIALOG still runs
    // with the owner enabled.
    if (reenable) EnableWindow(ownerTop, FALSE);
    bool quit = false;
    WPARAM quitCode = 0;
    // Both the window and its record are checked again on each pass, because any dispatched
    // message may have destroyed the dialog or ended it.
    while (IsWindow(dlg) && stateOf(dlg) && !stateOf(dlg)->ended) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    DialogState* s = stateOf(dlg);
    // Read before DestroyWindow, which erases the record. A dialog that vanished or was cut short
    // by a quit message counts as cancelled.
    int result = s ? (s->ended ? s->result : IDCANCEL) : IDCANCEL;
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (ownerTop && IsWindow(ownerTop)) SetActiveWindow(ownerTop);
    // The nested loop has consumed the quit message, so it is posted again for the loop outside to
    // end as well.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

} // namespace
} // namespace platform::dialogs

using namespace platform::dialogs;

int DialogBox(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE, ResName name, HWND owner, DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    // A missing or undecodable template gives -1 before any window is made or the owner is
    // touched.
    if (!findTemplate(name, t)) return -1;
    return runModal(t, owner, proc, param, describe(name));
}

int DialogBoxIndirectParam(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    return runModal(tmpl, owner, proc, param, std::string());
}

int DialogBoxIndirectNamed(const DialogTemplate& tmpl, const char* name, HWND owner, DLGPROC proc,
                           LPARAM param) {
    return runModal(tmpl, owner, proc, param, name ? std::string(name) : std::string());
}

HWND CreateDialog(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE, ResName name, HWND owner, DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!findTemplate(name, t)) return 0;
    return createDialog(t, owner, proc, param, false, describe(name));
}

HWND CreateDialogIndirectParam(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    return createDialog(tmpl, owner, proc, param, false, std::string());
}

// Only marks the record and hides the window; runModal destroys it once control is back in its
// loop. The procedure that called this can therefore go on using the dialog and its controls until
// it returns.
BOOL EndDialog(HWND dialog, int result) {
    DialogState* s = stateOf(dialog);
    if (!s) return FALSE;
    s->ended = true;
    s->result = result;
    ShowWindow(dialog, SW_HIDE);
    // The loop tests the ended flag only between messages, so without this one it could stay
    // blocked in GetMessage.
    PostMessage(0, WM_NULL, 0, 0); // wakes the dialog's loop
    return TRUE;
}

LRESULT CALLBACK DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* s = stateOf(dlg);
    if (s && s->proc) {
        BOOL handled = s->proc(dlg, msg, wParam, lParam);
        if (handled) {
            // Messages whose answer is the procedure's value.
            if (msg == WM_CTLCOLOR || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
                msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON)
                return handled;
            // Any other nonzero answer is reduced to TRUE, so a procedure cannot return an
            // arbitrary value for these messages.
            return TRUE;
        }
        s = stateOf(dlg); // the procedure may have destroyed the dialog
    }
    switch (msg) {
    case DM_GETDEFID:
        return s ? MAKELONG(s->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (s) s->defaultId = static_cast<WORD>(wParam);
        return TRUE;
    case WM_CLOSE:
        // Closing becomes a cancel command that the procedure decides on. Returning here keeps
        // DefWindowProc from destroying the window by itself.
        sendCommand(dlg, IDCANCEL);
        return 0;
    case WM_ACTIVATE:
        if (s && LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (IsChild(dlg, f)) s->lastFocus = f;
        }
        break;
    case WM_SETFOCUS: {
        HWND target = s && IsWindow(s->lastFocus) && IsChild(dlg, s->lastFocus) ? s->lastFocus
                                                                                : firstTabItem(dlg);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_NCDESTROY:
        dialogs().erase(dlg);
        break;
    default:
        break;
    }
    return DefWindowProc(dlg, msg, wParam, lParam);
}

// TRUE means the message has been dealt with, including dispatching it where needed, so the caller
// must not dispatch it again.
BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!msg || !IsWindow(dlg) || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (handleKey(dlg, *msg)) return TRUE;
        break;
    case WM_CHAR:
        // The characters of the dialog keys were handled as keys.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) {
            LRESULT code = dialogCode(msg->hwnd);
            // A control that asked for Tab let the key through in handleKey and must also receive
            // the resulting character.
            if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTTAB))) return TRUE;
        }
        break;
    case WM_SYSCHAR:
        if (HWND target = mnemonicTarget(dlg, static_cast<char>(msg->wParam))) {
            pressButton(dlg, target);
            return TRUE;
        }
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Returns the first match in template order when ids repeat. The id is cut to 16 bits before
// comparing, so -1 finds a control whose id is 65535.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND h : controlsOf(dialog))
        if (GetDlgCtrlID(h) == static_cast<int>(static_cast<WORD>(id))) return h;
    return 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SetWindowText(h, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) {
        // Leaves an empty string when the control is missing, so the caller does not read an unset
        // buffer.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(h, buffer, size);
}

// Only the low 16 bits are shown: 0xFFFF is written as "-1" when signed and as "65535" when
// unsigned.
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value & 0xFFFF));
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
    if (ok) *ok = FALSE;
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Stopping inside the loop keeps the number from overflowing on long input: "70000" fails
        // at its fifth digit.
        if (v > 65535) return 0;
    }
    while (*p == ' ')
        ++p;
    if (*p) return 0;
    if (negative) v = -v;
    // The sign narrows the range, so "40000" is accepted unsigned and refused signed.
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (ok) *ok = TRUE;
    // A negative number comes back converted to UINT, so -5 has 0xFFFB in its low 16 bits and the
    // caller must cast it back.
    return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in the range without a control are skipped, and a check value outside the range clears the
// whole group.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND h = GetDlgItem(dialog, id)) SendMessage(h, BM_SETCHECK, id == check ? 1 : 0, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = controlsOf(dialog);
    if (all.empty()) return 0;
    int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[i] == control) at = i;
    for (int k = 1; k <= n; ++k) {
        // Steps round the list with wrapping; adding n makes the remainder of a negative step
        // positive. With five controls, going back from index 0 gives -1, then 4. An unknown or
        // null starting control begins at the first entry, or at the last when going backwards.
        int i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
        HWND h = all[i];
        if ((styleOf(h) & WS_TABSTOP) && canTakeFocus(h)) return h;
    }
    // Reached when no control qualifies, so the answer is the starting control, which may be null.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = controlsOf(dialog);
    int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[i] == control) at = i;
    if (at < 0) return 0;
    // The group runs from a WS_GROUP control to the one before the next WS_GROUP control.
    int start = at;
    while (start > 0 && !(styleOf(all[start]) & WS_GROUP))
        --start;
    int end = at + 1;
    while (end < n && !(styleOf(all[end]) & WS_GROUP))
        ++end;
    int size = end - start;
    for (int k = 1; k < size; ++k) {
        // Wraps inside the group by the same arithmetic. For a group at indexes 2 to 4, going on
        // from 4 gives offset 3 % 3 = 0, which is index 2 again. A group of one never enters the
        // loop and returns the control itself.
        int i = start + ((at - start + (previous ? -k : k)) % size + size) % size;
        if (canTakeFocus(all[i]) && !(dialogCode(all[i]) & DLGC_STATIC)) return all[i];
    }
    return control;
}

// Converts the rectangle in place, edge by edge: a right edge of 50 becomes 87 and a bottom of 14
// becomes 28. The dialog handle is ignored because the same base units serve all dialogs.
BOOL MapDialogRect(HWND, RECT* rect) {
    if (!rect) return FALSE;
    rect->left = unitsX(rect->left);
    rect->right = unitsX(rect->right);
    rect->top = unitsY(rect->top);
    rect->bottom = unitsY(rect->bottom);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Horizontal units go in the low word and vertical units in the high word: 7 and 16 give
    // 0x00100007.
    return MAKELONG(kBaseX, kBaseY);
}
