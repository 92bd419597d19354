// Message boxes and beeps.
//
// MessageBox shows a modal Qt dialog run by the layer's own nested message loop (WM_PAINT and
// WM_TIMER of other windows keep coming), with German buttons ("OK", "&Abbruch", "&Ja",
// "&Nein"; J and N choose, Escape cancels), the caption as window title and "\n\r" or "\r\n"
// as one line break. The owner is disabled while the box is up. In tests the answers come from
// the harness's script (harness/harness.h).
#pragma once

#include "platform/kernel/wintypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;

constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_NOFOCUS = 0x8000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// text and caption in the ANSI code page (caption null: "Fehler"). Returns the ID* of the
// button chosen, 0 when the box could not be shown. MB_TASKMODAL and MB_SYSTEMMODAL disable
// every top-level window of the program, not only the owner.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// type: -1 or 0 the plain beep, else an MB_ICON* value (the sound of that kind of box).
BOOL MessageBeep(UINT type);
