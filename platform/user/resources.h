// The program's resources: compiled into the executable from the sources in resources/, found
// by type and name (or numeric id) as on Windows. Texts are held in the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A name or a type given either as a string or as a number, like MAKEINTRESOURCE. Names and
// type names compare without regard to case; the string "#123" names the number 123.
struct ResName {
    const char* text = nullptr; // null when the name is a number
    WORD id = 0;
    ResName(const char* t) : text(t) {}
    ResName(WORD n) : id(n) {}
};
inline ResName MAKEINTRESOURCE(WORD id) {
    return ResName(id);
}

// The module handle is ignored: the program is the only module (0 stands for it as well).
HRSRC FindResource(HINSTANCE module, ResName name, ResName type);
// Loads the resource into a global memory block (a copy of the compiled bytes, so callers may
// change it). Loading the same resource again returns the same block until it is freed as
// often as it was loaded.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void* LockResource(HGLOBAL resource);
BOOL UnlockResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
// Returns 0 when the load count dropped (the block is freed with the last one), non-zero for a
// handle that is not a loaded resource.
BOOL FreeResource(HGLOBAL resource);

// Copies string `id` of the string table into buffer (at most size - 1 characters and a zero);
// returns the number of characters copied, 0 when the string does not exist (the buffer then
// holds an empty string when size > 0).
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
// Loading the same table again returns the same handle.
HACCEL LoadAccelerators(HINSTANCE module, ResName name);
// Copies up to `count` entries into `entries` (null: just count); returns the number of entries.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// Tables made in code (tests, tool windows). Handles are not issued again at once.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);

// ---------------------------------------------------------------------------------------------
// Binary forms of the compiled resources (all numbers little-endian, texts ANSI).
//
// RT_STRING: string n lies in block (n / 16) + 1, as entry n % 16 of that block's 16 entries;
//   each entry is a length byte followed by that many characters (no terminator).
// RT_ACCELERATOR: 5-byte entries: flags (BYTE: FVIRTKEY ..., 0x80 on the last entry),
//   key (WORD), command (WORD).
// RT_MENU: a menu template: WORD 0 (version), WORD 0 (header size), then the items in order.
//   Each item is WORD flags (the menu_template constants below); a plain item continues with
//   WORD command id, a popup (kPopup) does not; then the zero-terminated text. A popup's items
//   follow it directly; the last item of each level carries kEnd. A separator is an item with
//   kSeparator, id 0 and an empty text.
// RT_CURSOR: WORD width, WORD height, WORD hot-spot x, WORD hot-spot y, then the AND mask and
//   the XOR mask, each `height` rows from the top of (width / 8) bytes, the leftmost pixel in
//   the highest bit. AND 1 / XOR 0 shows the screen, 0/0 black, 0/1 white, 1/1 the screen
//   inverted.
// RT_ICON: WORD width, WORD height, then width × height pixels from the top left, 4 bytes each:
//   blue, green, red, alpha (0 = transparent, 255 = opaque).
// RT_BITMAP: a device-independent bitmap as it follows the 14-byte header of a BMP file.
// Custom types ("PAC", "CNT", "PRIVSTR" ...): the bytes as the source gives them.
// ---------------------------------------------------------------------------------------------

namespace menu_template {
// The standard menu-item flag values.
constexpr WORD kGrayed = 0x0001;
constexpr WORD kInactive = 0x0002; // disabled without being drawn grey
constexpr WORD kChecked = 0x0008;
constexpr WORD kPopup = 0x0010;
constexpr WORD kMenuBarBreak = 0x0020;
constexpr WORD kMenuBreak = 0x0040;
constexpr WORD kEnd = 0x0080;
constexpr WORD kSeparator = 0x0800;
constexpr WORD kHelp = 0x4000; // the help popup, placed at the right end of a menu bar
} // namespace menu_template

// One item of a decoded menu template, with its nesting depth (0 = top level).
struct MenuTemplateItem {
    int depth = 0;
    WORD flags = 0; // without kEnd
    WORD id = 0;    // 0 for popups
    std::string text;
};
// Decodes a template into its items in order; false (and `items` unchanged) when the bytes are
// not a complete, well-formed template.
bool DecodeMenuTemplate(const void* data, DWORD size, std::vector<MenuTemplateItem>& items);

// A compiled cursor, with pointers into the resource bytes.
struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    const BYTE* andMask = nullptr;
    const BYTE* xorMask = nullptr;
};
bool ReadCursorPicture(const void* data, DWORD size, CursorPicture& cursor);

// A compiled icon, with a pointer to its pixels in the resource bytes.
struct IconPicture {
    int width = 0;
    int height = 0;
    const BYTE* pixels = nullptr; // blue, green, red, alpha
};
bool ReadIconPicture(const void* data, DWORD size, IconPicture& icon);

// ---------------------------------------------------------------------------------------------
// The table the resource compiler generates.

struct CompiledResource {
    const char* typeName; // null when the type is a number
    WORD typeId;
    const char* name; // null when the name is a number
    WORD nameId;
    const BYTE* data;
    DWORD size;
};
struct CompiledResourceTable {
    const CompiledResource* entries;
    std::size_t count;
};

// Defined by the generated source of the quill_resources library.
const CompiledResourceTable& programResourceTable();

namespace resources {
// Puts another table in place of the program's (null: the program's again), for tests with
// resources made in code. Resources loaded and tables made before stay valid.
void useTable(const CompiledResourceTable* table);
} // namespace resources
