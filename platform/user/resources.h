// The program's resources: compiled into the executable from the sources in resources/, found
// by type and name (or numeric id) as on Windows. Texts are held in the ANSI code page.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

// Resource types with their customary numbers; custom types are named by strings ("PAC").
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_BITMAP = 2;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_MENU = 4;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_ACCELERATOR = 9;
constexpr WORD RT_RCDATA = 10;

// A name or a type given either as a string or as a number, like MAKEINTRESOURCE.
struct ResName {
    const char* text = nullptr; // null when the name is a number
    WORD id = 0;
    ResName(const char* t) : text(t) {}
    ResName(WORD n) : id(n) {}
};
inline ResName MAKEINTRESOURCE(WORD id) { return ResName(id); }

HRSRC FindResource(HINSTANCE module, ResName name, ResName type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void* LockResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource);

// Copies string `id` of the string table into buffer (at most size - 1 characters and a zero);
// returns the number of characters copied, 0 when the string does not exist.
int LoadString(HINSTANCE module, UINT id, char* buffer, int size);

// Accelerator tables.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt; // FVIRTKEY etc.
    WORD key;   // virtual key, or an ANSI character when FVIRTKEY is clear
    WORD cmd;
};
HACCEL LoadAccelerators(HINSTANCE module, ResName name);
// Copies up to `count` entries into `entries` (null: just count); returns the number of entries.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
