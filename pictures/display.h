// Drawing pictures on screen and printer: the program's logical palettes, the cached device
// bitmap of a bitmap object, white made transparent, ordered dithering for 16-colour, 256-colour
// and 16-bit screens, banding of large pictures and the printer's run-by-run path.
#pragma once

#include "platform/kernel/wintypes.h"

// ---- Palettes -----------------------------------------------------------------------------------
// 16 entries for 16-colour screens: black, then explicit references to system colours 1-15.
HPALETTE SixteenColourPalette();
// The colour cube for 256-colour screens: 245 entries, index = 35 r + 5 g + b (r, g 0..6, b 0..4).
HPALETTE ColourCubePalette();
// The palette for the screen's depth (16 colours at 4 bits, the cube at 8), 0 for others.
HPALETTE CurrentProgramPalette();
// Selects and realises the current palette into the DC (nothing on true-colour screens).
void SelectProgramPalette(HDC hdc);
// The system palette index that shows program 16-colour index k on a 16-colour screen.
int DisplayIndexOf(int k);
// The 4 x 4 ordered-dither matrix, values 1..16, by device row and column modulo 4.
int DitherThreshold(int x, int y);

// ---- Drawing
// --------------------------------------------------------------------------------------
constexpr WORD kDrawWhiteTransparent = 1;
constexpr WORD kDrawNoCache = 2;

// Copies width x height pixels of a device bitmap from (sx, sy) to (x, y); with a transparent
// colour, source pixels of that colour leave the destination unchanged (through a mask).
BOOL TransparentBlt(HDC hdc, int x, int y, HBITMAP bitmap, int width, int height, int sx, int sy,
                    const COLORREF* transparent);

// The dither mode a true-colour picture needs on this DC: 2 (16 colours), 3 (256 colours),
// 4 (16 bits) or 0 (none).
int DitherModeFor(HDC hdc, int pictureDepth);

// Resamples the picture (nearest pixel) to the destination rectangle and draws the part inside
// `area` (both logical units of the DC) reduced by `mode` 2, 3 or 4. The dither pattern follows
// the DC's logical coordinates, so it stays fixed to the view.
void DitherForDisplay(HDC hdc, const RECT& destination, const RECT& area, HGLOBAL dib, int mode);

// Draws the picture stretched to `destination` within `update` (logical units of the DC). With
// a cache slot (a bitmap object's extraHandle field) repaints at the same size become copies of
// the cached device bitmap; kDrawNoCache draws from the picture.
void DrawDib(HDC hdc, HGLOBAL dib, const RECT& destination, const RECT& update, WORD flags,
             HGLOBAL* cache);
// DrawDib, in bands of 64 rows when there is no cache, the picture is true-colour or transparent
// and the visible part exceeds 230400 pixels.
void DrawDibBanded(HDC hdc, HGLOBAL dib, const RECT& destination, const RECT& update, WORD flags,
                   HGLOBAL* cache);

// Printers cannot be relied on for masks: a transparent picture is printed as the runs of its
// non-white pixels, each stretched into its place.
void PrintBitmap(HDC hdc, HGLOBAL dib, const RECT& destination, bool transparent);

// ---- The screen cache -------------------------------------------------------------------------
// Frees a cache block and its device bitmap (0 is fine); the field becomes 0.
void FreeDisplayCache(HGLOBAL& cache);
// Device bitmaps of caches whose blocks were freed by code that only knows global blocks.
void SweepDisplayCaches();
// Whether a cache block is one of ours and was made at this size and zoom.
bool DisplayCacheMatches(HGLOBAL cache, LONG width, LONG height);
// Live cache bitmaps (tests).
int LiveDisplayCaches();
