// Basic types with the widths the program's records, window words and files expect.
// Handles are 16-bit tokens (0 = none, 0xFFFF never issued); LPARAM is pointer-sized so that
// paths and addresses can travel in it on a 64-bit machine.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;
using ATOM = std::uint16_t;

using HANDLE16 = std::uint16_t;
using HGLOBAL = HANDLE16;
using HWND = HANDLE16;
using HMENU = HANDLE16;
using HACCEL = HANDLE16;
using HDC = HANDLE16;
using HGDIOBJ = HANDLE16;
using HPEN = HANDLE16;
using HBRUSH = HANDLE16;
using HFONT = HANDLE16;
using HBITMAP = HANDLE16;
using HPALETTE = HANDLE16;
using HRGN = HANDLE16;
using HMETAFILE = HANDLE16;
using HCURSOR = HANDLE16;
using HICON = HANDLE16;
using HINSTANCE = HANDLE16;
using HRSRC = HANDLE16;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// The value is cut to 32 bits first, so the upper half of a 64-bit LPARAM never reaches the
// result: 0x00050003 gives 3 here and 5 from HIWORD.
constexpr WORD LOWORD(LPARAM v) { return static_cast<WORD>(static_cast<std::uint32_t>(v) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM v) { return static_cast<WORD>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>(v >> 8); }
// The final step goes through a signed 32-bit value, so a high word of 0x8000 or more makes a
// negative LPARAM on a 64-bit machine: MAKELPARAM(0, 0xFFFF) is -65536. LOWORD and HIWORD still
// give back both halves.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) |
                                                         (static_cast<std::uint32_t>(hi) << 16)));
}
// The high word is widened to unsigned before the shift, because a WORD would be promoted to int
// and could be shifted into its sign bit.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
}
// Packed points in an LPARAM are signed 16-bit values.
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(LOWORD(v)); }
// The cast to 16 signed bits brings back negative coordinates: a high word of 0xFFF6 reads as -10.
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>(HIWORD(v)); }

// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Qt's QRgb holds red and blue
// the other way round, so the two cannot be exchanged without swapping.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
