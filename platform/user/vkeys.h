// Virtual-key codes: the keyboard's device-independent key numbers, with the standard values
// the program's accelerator tables and key messages use. Letters and digits are their ASCII
// capitals ('A'..'Z', '0'..'9') and have no names of their own.
#pragma once

#include "platform/kernel/wintypes.h"

// Mouse buttons
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_CANCEL = 0x03;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_XBUTTON1 = 0x05;
constexpr WORD VK_XBUTTON2 = 0x06;

// Editing and control keys
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12; // Alt
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_KANA = 0x15;
constexpr WORD VK_HANGUL = 0x15;
constexpr WORD VK_JUNJA = 0x17;
constexpr WORD VK_FINAL = 0x18;
constexpr WORD VK_HANJA = 0x19;
constexpr WORD VK_KANJI = 0x19;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_CONVERT = 0x1C;
constexpr WORD VK_NONCONVERT = 0x1D;
constexpr WORD VK_ACCEPT = 0x1E;
constexpr WORD VK_MODECHANGE = 0x1F;
constexpr WORD VK_SPACE = 0x20;

// Navigation
constexpr WORD VK_PRIOR = 0x21; // Page Up
constexpr WORD VK_NEXT = 0x22;  // Page Down
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SELECT = 0x29;
constexpr WORD VK_PRINT = 0x2A;
constexpr WORD VK_EXECUTE = 0x2B;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_HELP = 0x2F;

// 0x30..0x39 are '0'..'9', 0x41..0x5A are 'A'..'Z'.

constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_SLEEP = 0x5F;

// Numeric keypad
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_NUMPAD1 = 0x61;
constexpr WORD VK_NUMPAD2 = 0x62;
constexpr WORD VK_NUMPAD3 = 0x63;
constexpr WORD VK_NUMPAD4 = 0x64;
constexpr WORD VK_NUMPAD5 = 0x65;
constexpr WORD VK_NUMPAD6 = 0x66;
constexpr WORD VK_NUMPAD7 = 0x67;
constexpr WORD VK_NUMPAD8 = 0x68;
constexpr WORD VK_NUMPAD9 = 0x69;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;

// Function keys
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_F13 = 0x7C;
constexpr WORD VK_F14 = 0x7D;
constexpr WORD VK_F15 = 0x7E;
constexpr WORD VK_F16 = 0x7F;
constexpr WORD VK_F17 = 0x80;
constexpr WORD VK_F18 = 0x81;
constexpr WORD VK_F19 = 0x82;
constexpr WORD VK_F20 = 0x83;
constexpr WORD VK_F21 = 0x84;
constexpr WORD VK_F22 = 0x85;
constexpr WORD VK_F23 = 0x86;
constexpr WORD VK_F24 = 0x87;

// Lock keys
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;

// Left and right modifier keys, as GetKeyState/GetAsyncKeyState distinguish them
constexpr WORD VK_LSHIFT = 0xA0;
constexpr WORD VK_RSHIFT = 0xA1;
constexpr WORD VK_LCONTROL = 0xA2;
constexpr WORD VK_RCONTROL = 0xA3;
constexpr WORD VK_LMENU = 0xA4;
constexpr WORD VK_RMENU = 0xA5;

// Browser and media keys
constexpr WORD VK_BROWSER_BACK = 0xA6;
constexpr WORD VK_BROWSER_FORWARD = 0xA7;
constexpr WORD VK_BROWSER_REFRESH = 0xA8;
constexpr WORD VK_BROWSER_STOP = 0xA9;
constexpr WORD VK_BROWSER_SEARCH = 0xAA;
constexpr WORD VK_BROWSER_FAVORITES = 0xAB;
constexpr WORD VK_BROWSER_HOME = 0xAC;
constexpr WORD VK_VOLUME_MUTE = 0xAD;
constexpr WORD VK_VOLUME_DOWN = 0xAE;
constexpr WORD VK_VOLUME_UP = 0xAF;
constexpr WORD VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr WORD VK_MEDIA_PREV_TRACK = 0xB1;
constexpr WORD VK_MEDIA_STOP = 0xB2;
constexpr WORD VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr WORD VK_LAUNCH_MAIL = 0xB4;
constexpr WORD VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr WORD VK_LAUNCH_APP1 = 0xB6;
constexpr WORD VK_LAUNCH_APP2 = 0xB7;

// Punctuation keys (their meaning depends on the keyboard layout; US names)
constexpr WORD VK_OEM_1 = 0xBA;      // ;:  (German: Ü)
constexpr WORD VK_OEM_PLUS = 0xBB;   // =+  (German: +*)
constexpr WORD VK_OEM_COMMA = 0xBC;  // ,<
constexpr WORD VK_OEM_MINUS = 0xBD;  // -_
constexpr WORD VK_OEM_PERIOD = 0xBE; // .>
constexpr WORD VK_OEM_2 = 0xBF;      // /?  (German: #')
constexpr WORD VK_OEM_3 = 0xC0;      // `~  (German: Ö)
constexpr WORD VK_OEM_4 = 0xDB;      // [{  (German: ß?)
constexpr WORD VK_OEM_5 = 0xDC;      // \|  (German: ^°)
constexpr WORD VK_OEM_6 = 0xDD;      // ]}  (German: ´`)
constexpr WORD VK_OEM_7 = 0xDE;      // '"  (German: Ä)
constexpr WORD VK_OEM_8 = 0xDF;
constexpr WORD VK_OEM_102 = 0xE2; // <>| on the 102-key keyboard
constexpr WORD VK_PROCESSKEY = 0xE5;
constexpr WORD VK_PACKET = 0xE7;

constexpr WORD VK_ATTN = 0xF6;
constexpr WORD VK_CRSEL = 0xF7;
constexpr WORD VK_EXSEL = 0xF8;
constexpr WORD VK_EREOF = 0xF9;
constexpr WORD VK_PLAY = 0xFA;
constexpr WORD VK_ZOOM = 0xFB;
constexpr WORD VK_NONAME = 0xFC;
constexpr WORD VK_PA1 = 0xFD;
constexpr WORD VK_OEM_CLEAR = 0xFE;
