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

#include <string>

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
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

// Hatches are one-pixel lines on an 8 x 8 cell whose top-left corner lies on the brush origin:
// the horizontal line on the cell's top row, the vertical one on its left column. The
// diagonals go by what the user sees: the backward diagonal rises to the left ("\", through
// the cell's top-left corner), the forward diagonal rises to the right ("/", through its
// bottom-left corner). In OPAQUE mode the gaps take the background colour.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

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

// Pens one pixel wide draw the dash styles, beginning each line where the last one stopped
// (MoveTo starts the pattern afresh); in OPAQUE mode the gaps take the background colour.
// Dash lengths: PS_DASH 18 on 6 off, PS_DOT 3 on 3 off, PS_DASHDOT 9 6 3 6, PS_DASHDOTDOT
// 9 3 3 3 3 3. Wider pens are solid and centred on the path, except PS_INSIDEFRAME, which keeps
// itself inside the bounding rectangle of a closed figure.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The top-left 8 x 8 pixels of the bitmap, copied (the bitmap may be deleted afterwards). A
// monochrome pattern is drawn in the DC's colours at use: 0 bits in the text colour, 1 bits in
// the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// BS_SOLID, BS_NULL, BS_HATCHED (lbHatch: HS_*) and BS_PATTERN (lbHatch: the bitmap handle).
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A bitmap of 1 bit (white for set bits) or of 24 or 32 bits per pixel (blue, green, red bytes,
// then a pad byte at 32). Rows of `bits` are padded to a multiple of 2 bytes. Without bits a
// colour bitmap starts black and a monochrome one white.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// The bitmap's pixels in the CreateBitmap layout; returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// Brushes take the brush origin when they are selected; UnrealizeObject lets a selected brush
// take a changed origin at the next selection (here the origin applies at every use).
BOOL UnrealizeObject(HGDIOBJ object);
// Returns the previously selected object of that kind, 0 on failure. Selecting a bitmap works
// only on memory DCs, and a bitmap can be selected into one DC at a time. A region becomes the
// clip region (as SelectClipRgn; the result is the region kind); palettes go by SelectPalette.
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
// All sixteen modes apply to pen and brush drawing: lines and the outlines and interiors of
// every figure. Each pixel of a figure is combined once, so inverting modes undo themselves.
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
// StretchBlt picks the nearest source pixel in every mode.
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// The brush origin in device pixels; pattern and hatch cells start there.
DWORD SetBrushOrg(HDC hdc, int x, int y);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
DWORD GetBrushOrg(HDC hdc);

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
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy);
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy);
// Rounded to the nearest unit, halves away from zero.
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
// Printers: the whole sheet and where the printable area (HORZRES x VERTRES) lies on it, in
// device pixels.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BANDING = 0x0002;
constexpr int RC_SCALING = 0x0004;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_GDI20_OUTPUT = 0x0010;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_BIGFONT = 0x0400;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;
int GetDeviceCaps(HDC hdc, int index);

// ---- Printers ----------------------------------------------------------------------------------
// The device mode in its classic layout: which fields count is said by dmFields.
constexpr int CCHDEVICENAME = 32;
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength; // tenths of a millimetre
    std::int16_t dmPaperWidth;  // tenths of a millimetre
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality; // dots per inch when positive
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
};
constexpr DWORD DM_ORIENTATION = 0x0001;
constexpr DWORD DM_PAPERSIZE = 0x0002;
constexpr DWORD DM_PAPERLENGTH = 0x0004;
constexpr DWORD DM_PAPERWIDTH = 0x0008;
constexpr DWORD DM_SCALE = 0x0010;
constexpr DWORD DM_COPIES = 0x0100;
constexpr DWORD DM_DEFAULTSOURCE = 0x0200;
constexpr DWORD DM_PRINTQUALITY = 0x0400;
constexpr DWORD DM_COLOR = 0x0800;
constexpr DWORD DM_DUPLEX = 0x1000;
constexpr DWORD DM_YRESOLUTION = 0x2000;
constexpr DWORD DM_TTOPTION = 0x4000;
constexpr std::int16_t DMORIENT_PORTRAIT = 1;
constexpr std::int16_t DMORIENT_LANDSCAPE = 2;
constexpr std::int16_t DMPAPER_LETTER = 1;
constexpr std::int16_t DMPAPER_TABLOID = 3;
constexpr std::int16_t DMPAPER_LEDGER = 4;
constexpr std::int16_t DMPAPER_LEGAL = 5;
constexpr std::int16_t DMPAPER_EXECUTIVE = 7;
constexpr std::int16_t DMPAPER_A3 = 8;
constexpr std::int16_t DMPAPER_A4 = 9;
constexpr std::int16_t DMPAPER_A5 = 11;
constexpr std::int16_t DMPAPER_B5 = 13;
constexpr std::int16_t DMPAPER_ENV_DL = 27;
constexpr std::int16_t DMPAPER_ENV_C5 = 28;
constexpr std::int16_t DMPAPER_USER = 256;
constexpr std::int16_t DMCOLOR_MONOCHROME = 1;
constexpr std::int16_t DMCOLOR_COLOR = 2;

// Printers are named as in the [windows] device entry: a CUPS queue by its name with the
// driver "CUPS", the PDF printer "PDF-Datei" with the driver "PDF"; the port is not used. The
// device mode (may be null) chooses paper, orientation, resolution and colour; without it the
// printer's own defaults apply (the PDF printer: A4 portrait at 600 dots per inch). 0 for an
// unknown printer.
// An information context only answers questions (GetDeviceCaps, mapping); drawing on it draws
// nothing and succeeds. Printer DCs measure the same way; DeleteDC releases both.
HDC CreateIC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);

// ---- Print jobs on printer DCs (platform/gdi/printer_dc.cpp) ----
// Escapes a print job uses. Each returns > 0 on success, 0 when the escape is not supported
// and < 0 on failure (SP_ERROR, or SP_USERABORT when the abort procedure stopped the job).
constexpr int NEWFRAME = 1;          // ends the page (without banding)
constexpr int ABORTDOC = 2;          // drops the job
constexpr int NEXTBAND = 3;          // out: RECT, the next band in device pixels; empty at the end
constexpr int SETABORTPROC = 9;      // in: the ABORTPROC
constexpr int STARTDOC = 10;         // in: the document's name (for the queue)
constexpr int ENDDOC = 11;           // finishes the job
constexpr int GETPHYSPAGESIZE = 12;  // out: POINT, the sheet in device pixels
constexpr int GETPRINTINGOFFSET = 13; // out: POINT, the printable area's top-left on the sheet
constexpr int ENUMPAPERMETRICS = 34; // in: int mode; 0: count papers; 1: out RECT16 per paper
constexpr int SP_ERROR = -1;
constexpr int SP_USERABORT = -3;
struct RECT16 {
    std::int16_t left, top, right, bottom;
};
using ABORTPROC = BOOL (*)(HDC hdc, int code);
int Escape(HDC hdc, int escape, int inSize, const void* in, void* out);
// The job's output file (a PDF, also for a CUPS queue printing to a file); set before STARTDOC.
// The PDF printer needs one.
struct DOCINFO {
    int cbSize;
    const char* lpszDocName;
    const char* lpszOutput;
};
int StartDoc(HDC hdc, const DOCINFO* info);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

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
// Closed figures: the pixels whose centres lie inside are filled with the brush (so the right
// and bottom edges stay out), then the outline is drawn with the pen. The fill mode decides
// the inside of self-crossing outlines.
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons);
// A rectangle with corners that are quarters of a width x height ellipse.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
// Parts of the ellipse of the box, counter-clockwise (as seen on the screen) from the ray
// through (x1, y1) to the ray through (x2, y2); equal rays give the whole ellipse. Arc draws the
// curve, Chord closes it with the straight line, Pie with the two radii; both fill inside.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
// Outline with the pen (inside the rectangle), interior with the brush. With the null pen the
// filled area is one pixel smaller to the right and bottom, as GDI's is. Dash styles run round
// rectangles; curved outlines (ellipses, rounded corners, arcs) draw them solid.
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
// A monochrome source drawn on colour turns its 0 bits into the destination's text colour and
// its 1 bits into the background colour; a colour source drawn on monochrome gives 1 where a
// pixel equals the source DC's background colour and 0 elsewhere.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Scales by picking the nearest source pixel; negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);
// Fills with the brush the area around (x, y) that is bounded by `color` (FLOODFILLBORDER, and
// FloodFill) or that has `color` (FLOODFILLSURFACE); FALSE when the start pixel is not
// fillable or outside the clip.
constexpr UINT FLOODFILLBORDER = 0;
constexpr UINT FLOODFILLSURFACE = 1;
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
// Calls back for every pixel of the line LineTo would draw, in order, without the end point.
using LINEDDAPROC = void (*)(int x, int y, LPARAM data);
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
// Inverts every other pixel of the rectangle's one-pixel frame; drawing it again removes it.
void DrawFocusRect(HDC hdc, const RECT* rect);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color); // returns the colour set, -1 outside
COLORREF GetPixel(HDC hdc, int x, int y);                 // CLR_INVALID outside
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Regions and clipping ----------------------------------------------------------------------
// Regions are pixel sets in device coordinates; rectangles cover [left, right) x [top, bottom).
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
void SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// The pixels Ellipse and RoundRect cover (outline and inside) in the same box.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
// ALTERNATE or WINDING; the pixels whose centres lie inside.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
// dest = a op b (RGN_COPY: a); returns the kind of the result.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
// Region drawing; the region is in device coordinates of the DC.
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN region); // with the selected brush
BOOL InvertRgn(HDC hdc, HRGN region);
// The pixels of the region within `width` x `height` of its outside.
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);

// The clip region intersects what the DC may draw on anyway (the window's client area, and
// the update region during BeginPaint). SelectClipRgn copies the region; 0 removes clipping.
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom); // logical units
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// The bounding rectangle of what can be drawn on, in logical units.
int GetClipBox(HDC hdc, RECT* box);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- Palettes ----------------------------------------------------------------------------------
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion; // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02; // peRed (and peGreen) hold a system palette index
constexpr BYTE PC_NOCOLLAPSE = 0x04;
constexpr int DEFAULT_PALETTE = 15;
// An explicit index into the DC's selected palette, and a palette-relative colour.
constexpr COLORREF PALETTEINDEX(WORD index) {
    return 0x01000000u | index;
}
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) {
    return 0x02000000u | RGB(r, g, b);
}

// The screen shows 24-bit colour, so realising maps nothing and colours stay as they are; the
// palettes keep their entries for index colours and for nearest-colour questions.
// The default palette holds the 20 static system colours, the 16 classic ones first.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The index of the entry nearest in RGB distance (the first of equals).
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// The colour the DC really draws for `color`: itself on colour surfaces, black or white on a
// monochrome bitmap; palette index colours resolve through the selected palette.
COLORREF GetNearestColor(HDC hdc, COLORREF color);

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

// ---- Fonts -------------------------------------------------------------------------------------
// The 16-bit LOGFONT as records store it: 50 bytes, little-endian, fields in this order. A
// positive height is the cell height (ascent + descent), a negative one the character height
// (cell minus internal leading); 0 gives the default 12-point size. A width of 0 keeps the
// face's natural width; otherwise the average character width becomes it. Escapement turns the
// text counter-clockwise in tenths of a degree (drawing only; extents are unrotated).
constexpr int LF_FACESIZE = 32;
constexpr int kLogFontBytes = 50;
struct LOGFONT {
    std::int16_t lfHeight;
    std::int16_t lfWidth;
    std::int16_t lfEscapement;
    std::int16_t lfOrientation;
    std::int16_t lfWeight; // 0 = normal (400), 700 = bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE]; // ANSI, zero-terminated
};
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Field-by-field conversion to and from the stored 50 bytes. Unpacking always ends the face
// name with a zero byte, whatever the bytes held.
void PackLogFont(const LOGFONT& font, BYTE out[kLogFontBytes]);
LOGFONT UnpackLogFont(const BYTE in[kLogFontBytes]);

// The classic face names map to metric-compatible installed faces ("Times New Roman" to
// Liberation Serif, "Arial" to Liberation Sans, "Courier New" to Liberation Mono); an unknown
// face that is not installed falls back by pitch and family. Every face is scalable and reports
// itself as TrueType (TMPF_TRUETYPE in tmPitchAndFamily). GetTextFace returns the face as asked.
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face);
// The whole-pixel advances of the ANSI characters first..last of the selected font, as
// GetTextExtent sums them.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);
// GetObject on a font fills a LOGFONT (the values it was created with).

namespace platform {
// The Qt face a LOGFONT face name is drawn with (after the mapping above).
std::string mappedFace(const char* face, BYTE pitchAndFamily);
} // namespace platform

// ---- Text output -------------------------------------------------------------------------------
// Windows-1252 text drawn through the font's Unicode mapping. With `dx` each character's origin
// lies dx[i] logical units after the previous one's (the font's advances, the character extra and
// the justification do not apply then); without it the advances of GetTextExtent plus the
// character extra, and the justification extra on every space. A font with an escapement turns
// the text counter-clockwise about the reference point. ETO_OPAQUE fills `rect` with the
// background colour first, ETO_CLIPPED keeps the text inside it.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text,
                UINT count, const int* dx);
// Extra pixels added after every character drawn by TextOut and ExtTextOut (without dx).
int SetTextCharacterExtra(HDC hdc, int extra); // returns the previous value
int GetTextCharacterExtra(HDC hdc);
// Spreads `breakExtra` pixels over the next `breakCount` spaces drawn (the remainder carried on
// from one call to the next, as for a line drawn in pieces); 0, 0 switches it off.
int SetTextJustification(HDC hdc, int breakExtra, int breakCount);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
// Lines break at CR LF or LF, and with DT_WORDBREAK before a word that would cross the right
// edge; "&" underlines the next character ("&&" is one "&") unless DT_NOPREFIX. Tabs expand to
// every eighth average character width (DT_TABSTOP: the high byte of the format gives the
// count). DT_VCENTER and DT_BOTTOM apply to DT_SINGLELINE. DT_CALCRECT only sets the
// rectangle's right and bottom to what the text needs. Returns the height of the text.
int DrawText(HDC hdc, const char* text, int count, RECT* rect, UINT format);

constexpr int RASTER_FONTTYPE = 0x0001;
constexpr int DEVICE_FONTTYPE = 0x0002;
constexpr int TRUETYPE_FONTTYPE = 0x0004;
// Called once per face (face null) or once per style of the face; returns 0 to stop.
using FONTENUMPROC = int (*)(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType,
                             LPARAM data);
// The installed scalable faces, with the classic names whose stand-ins are installed, in
// alphabetical order, all as TrueType; returns the last answer of the callback (0 when none).
int EnumFonts(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data);

// ---- Device-independent bitmaps ---------------------------------------------------------------
// The classic header layout: 40 bytes, rows bottom-up when biHeight > 0 (top-down when < 0),
// each row padded to 4 bytes; 1, 4, 8 and 24 bits per pixel uncompressed, 4 and 8 bits also
// run-length encoded.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
// The header followed by the colour table (RGBQUADs, or with DIB_PAL_COLORS 16-bit indices into
// the DC's selected palette).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// The source rectangle of the two transfer calls counts its y from the bottom row of a
// bottom-up DIB, as the classic calls do. `bits` must hold biHeight rows (or the RLE stream,
// whose size is biSizeImage); pixels outside the DIB are not drawn. Returns the scan lines
// drawn, 0 on failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int sx, int sy,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// A device bitmap of the DIB's size in the DC's format (monochrome for a monochrome memory DC),
// initialised from the bits when `init` is CBM_INIT.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Rows [startScan, startScan + scanLines) of the bitmap, counted from the bottom, into a DIB of
// the depth asked for in info (1, 4, 8 or 24 bits; indexed depths take their colour table from
// the DC's palette, the 16 classic colours for 4 bits and black and white for 1). Without bits
// only the header is completed (biSizeImage). Returns the rows copied.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits,
              BITMAPINFO* info, UINT usage);

// Copies a rectangle like StretchBlt with SRCCOPY, except that source pixels of the transparent
// colour leave the destination as it is (the mask of those pixels keeps it).
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                    int sourceWidth, int sourceHeight, COLORREF transparent);

namespace platform {
// An emulated screen depth of 4, 8 or 16 bits per pixel for tests of palettes and dithering
// (0 or 24: the true-colour screen). Display contexts then report that depth, and device
// -independent bitmaps drawn on them are reduced to what such a screen shows: the 16 classic
// colours, the nearest entries of the realised palette (with the 20 static colours), or five
// bits per channel (six for green).
void setEmulatedScreenDepth(int bitsPixel);
int emulatedScreenDepth();
} // namespace platform

namespace platform {
// Number of live DCs and GDI objects (stock objects not counted), for leak checks in tests.
int liveDcCount();
int liveGdiObjectCount();
} // namespace platform
