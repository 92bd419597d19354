// The dialog manager: modal and modeless dialogs built from DIALOG templates (dialog units,
// the program's control ids, texts and styles), their default handling and keyboard
// interface, and the dialog item functions.
//
// A modal dialog runs the layer's nested message loop: the program's other windows keep
// painting and their timers keep ticking; the owner's top-level window is disabled meanwhile.
// Keyboard: Tab and Shift+Tab walk the WS_TABSTOP controls in template order, the arrow keys
// walk a WS_GROUP group (choosing automatic radio buttons), Return presses the focused push
// button or else the default button, Escape sends IDCANCEL, Alt+letter the control with that
// mnemonic.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs/messagebox.h"
#include "platform/kernel/wintypes.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"

#ifndef CALLBACK
#define CALLBACK
#endif

using DLGPROC = BOOL(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct DialogTemplate;

// Messages of the dialog manager.
constexpr UINT DM_GETDEFID = 0x0400; // WM_USER: answers MAKELONG(id, 0x534B)
constexpr UINT DM_SETDEFID = 0x0401;
constexpr WORD DC_HASDEFID = 0x534B;

// Answers of WM_GETDLGCODE.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Runs the dialog `name` modally; returns what EndDialog was given, -1 when the template is
// missing or a control could not be made.
int DialogBox(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc, LPARAM param);
int DialogBoxIndirectParam(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param);
// The same for a template built in code that is known by a name of its own (the common dialogs
// the layer makes), so that the dialog observer sees it.
int DialogBoxIndirectNamed(const DialogTemplate& tmpl, const char* name, HWND owner, DLGPROC proc,
                           LPARAM param);
// A modeless dialog (the caller's loop passes its messages through IsDialogMessage); 0 on
// failure. It is shown when the template has WS_VISIBLE.
HWND CreateDialog(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, ResName name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog: hides it at once; the loop returns `result` and destroys it.
BOOL EndDialog(HWND dialog, int result);
// Handles the dialog keys of a message for `dialog` and dispatches any other message for the
// dialog or its controls; FALSE (nothing done) for messages of other windows.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// What a dialog's own class does with messages its procedure left (FALSE).
LRESULT CALLBACK DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Reads a decimal number (leading blanks allowed, a sign when signed); *ok FALSE and 0 when
// the text is not one or does not fit 16 bits.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button with an id from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog font's base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits(); // MAKELONG(horizontal, vertical)

namespace platform::dialogs {

// Sees every dialog made from a named template right after WM_INITDIALOG (and, when it is
// modal, before its loop starts): tests drive it from here with the dialog functions and
// BM_CLICK, and may end it. Null removes the observer.
void setDialogObserver(std::function<void(HWND dialog, const std::string& templateName)> observer);

// True for a dialog run by DialogBox (false for modeless ones and other windows).
bool isModalDialog(HWND dialog);

// The name of the template a dialog was made from (empty for templates given directly).
std::string dialogTemplateName(HWND dialog);

} // namespace platform::dialogs
