// What the standard controls share (inside the layer).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace platform::controls {

// Posted to a control when the user changed its widget: wParam the notification code, lParam
// a position (scroll bars). The control's procedure turns it into the parent's notification.
constexpr UINT kUserNotify = 0x7FF0;

// The Qt widget inside a control window (null once the window's widget is gone).
QWidget* innerWidget(HWND hwnd);
// Puts `inner` into the control's window widget, covering it, and remembers it.
void adopt(HWND hwnd, QWidget* inner);
void forget(HWND hwnd);
// Keeps the inner widget over the whole client area (WM_SIZE) and shares focus with the layer:
// the user's click into the widget makes the control the focus window.
void fitToWindow(HWND hwnd);

QString fromAnsi(const std::string& ansi);
std::string toAnsi(const QString& text);
// Classic '&' mnemonics as Qt writes them ("&&" stays a literal ampersand in both).
QString buttonText(const char* ansi);
// The text of a static without the mnemonic marks.
QString labelText(const char* ansi, bool noPrefix);

// WM_COMMAND to the parent with the Win16 packing.
void notifyParent(HWND control, WORD code);
// Handles what every control class handles alike (focus, enable, size, font, destroy);
// returns true when the message was taken, with the answer in `result`.
bool commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Copies a text into a caller's buffer as WM_GETTEXT does; returns the characters copied.
LRESULT copyText(const std::string& ansi, WPARAM size, LPARAM buffer);

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

} // namespace platform::controls
