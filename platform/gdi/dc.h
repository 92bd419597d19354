// Device contexts and drawing.
//
// A window DC draws into the window's persistent pixel buffer (BeginPaint, GetDC: the client
// area; GetWindowDC: the whole window with its caption strip), so drawing outside WM_PAINT stays
// until it is drawn over, exactly as on the classic screen; the widget only shows the buffer.
// Memory DCs draw into the bitmap selected into them. GetDC(0) is the screen's measuring
// context: 24 bits per pixel and 96 dots per inch whatever the monitor, and drawing on it
// changes nothing.
//
// Raster drawing is aliased and pixel-exact: right and bottom edges of rectangles are
// excluded, LineTo leaves out its end point, and the pen of Rectangle and Ellipse lies inside
// the bounding rectangle. Raster operations are computed on the pixels.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Painting ---------------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // TRUE when the background still has to be erased (WM_ERASEBKGND answered 0)
    RECT rcPaint; // bounding rectangle of the update region, client coordinates
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Sends WM_ERASEBKGND when the update region asks for it, validates the region and returns a
// client DC clipped to it. The caret is hidden until EndPaint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);       // 0: the screen's measuring context
HDC GetWindowDC(HWND hwnd); // origin at the window's top-left corner (the caption strip)
int ReleaseDC(HWND hwnd, HDC hdc);

// A memory DC starts with a 1 x 1 monochrome bitmap selected; select a bitmap to draw into it.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A bitmap in the format of the DC's surface (24-bit colour for the screen and windows).
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

// Saves pen, brush, font, bitmap, colours, modes, mapping, current position and clipping.
// RestoreDC with -1 restores the last saved state; a positive number restores that level.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// Makes drawing done so far visible on the screen at once (long loops that do not pump).
void GdiFlush();

// ---- Objects -----------------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12; // the interface font (10 point)
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
// Stock objects are never deleted: DeleteObject on them succeeds and does nothing.
HGDIOBJ GetStockObject(int index);

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width in device pixels; 0 is one pixel
    COLORREF lopnColor;
};

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int lbHatch;
};

struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

// Only solid pens so far: the other styles draw solid.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
// BS_SOLID and BS_NULL; other styles fail (return 0) until pattern brushes exist.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Returns the previously selected object of that kind, 0 on failure. Selecting a bitmap works
// only on memory DCs, and a bitmap can be selected into one DC at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Fails (FALSE) for objects selected into a DC; the handle becomes stale otherwise.
BOOL DeleteObject(HGDIOBJ object);
// Fills LOGPEN, LOGBRUSH or BITMAP; returns the bytes copied (0 for a wrong handle or size).
int GetObject(HGDIOBJ object, int size, void* out);

// ---- State -------------------------------------------------------------------------------------
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

COLORREF SetTextColor(HDC hdc, COLORREF color); // returns the previous one
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// All sixteen modes apply to pen drawing (lines and the outlines and interiors of Rectangle and
// Ellipse).
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// ---- Mapping ----------------------------------------------------------------------------------
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// device = (logical - window origin) * viewport extent / window extent + viewport origin.
// In MM_TEXT the extents are 1:1 and only the origins move. The old origins come back as
// MAKELONG(x, y).
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD GetViewportOrg(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC.
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetWindowExt(HDC hdc);
DWORD GetViewportExt(HDC hdc);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
BOOL LPtoDP(HDC hdc, POINT* points, int count);

// ---- Device capabilities -------------------------------------------------------------------
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;
int GetDeviceCaps(HDC hdc, int index);

// ---- Drawing
// -------------------------------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Returns the old position as MAKELONG(x, y).
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
DWORD GetCurrentPosition(HDC hdc);
// From the current position to (x, y), without the end point; the end point becomes the current
// position.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Outline with the pen (inside the rectangle), interior with the brush. With the null pen the
// filled area is one pixel smaller to the right and bottom, as GDI's is.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// brush may be a system colour index + 1 (COLOR_WINDOW + 1).
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);
// Any of the 256 raster operations of pattern (the brush) and destination.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Any of the 256 raster operations of pattern, source and destination; sizes in logical units
// of both DCs (no stretching).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color); // returns the colour set, -1 outside
COLORREF GetPixel(HDC hdc, int x, int y);                 // CLR_INVALID outside
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Text --------------------------------------------------------------------------------------
struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
};

// Text in the ANSI code page, drawn in the selected font with the text colour, the background
// filled with the background colour when the mode is OPAQUE.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int length);
// The sum of the characters' whole-pixel advances and the font's cell height: MAKELONG(cx, cy).
DWORD GetTextExtent(HDC hdc, const char* text, int length);
BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
int GetTextFace(HDC hdc, int size, char* face);

namespace platform {
// Number of live DCs and GDI objects (stock objects not counted), for leak checks in tests.
int liveDcCount();
int liveGdiObjectCount();
} // namespace platform
