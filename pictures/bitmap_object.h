// Bitmap objects (type 409): an object record whose payload is a DIB block, drawn stretched to
// its bounds. This is their object handler, their stored form with a second block while
// rotated, the size presets and the large-picture question.
#pragma once

#include "foundation/units.h"
#include "platform/kernel/wintypes.h"

LONG BitmapObjectMessage(BYTE* record, WORD message, WORD arg, void* data);
// Registers the handler and the stored form of type 409.
void RegisterBitmapObjects();

// Context-menu commands of the bitmap popup (menu "PO", submenu 0).
namespace bitmapcmd {
constexpr WORD kWhiteTransparent = 225;
constexpr WORD kMonochrome = 232;
constexpr WORD kSixteenColours = 233;
constexpr WORD kTrueColour = 235;
constexpr WORD kNormal = 236;
constexpr WORD kHalf = 237;
constexpr WORD kQuarter = 238;
constexpr WORD kDither = 240;
constexpr WORD kFourTimes = 241;
constexpr WORD kTwice = 242;
} // namespace bitmapcmd

// Document units for `pixels` at size preset n: pixels x 3200 / n for n <= 96, else 2540 x
// (pixels / n) truncated (n is then pixels per inch).
LONG PresetExtent(int pixels, int n);
// The preset divisor of a popup command (0 for others).
int PresetDivisor(WORD command);

// Whether a picture of this size and depth gets the large-picture question, and the proposed
// smaller size (about 640 x 480 pixels of the same proportions).
bool LargePictureProposal(int width, int height, int depth, int* newWidth, int* newHeight);

// Message 19 (ColorAt): `data` points at this; `point` is a view point, `colour` receives the
// picture's colour under it.
struct BitmapColourQuery {
    ScreenPoint point;
    COLORREF colour = 0;
};

// While a paint stroke is being applied the cache is not used (the picture changes under it).
void SetBitmapPaintNoCache(bool noCache);

// The picture a bitmap object shows (dataHandle) and the one its rotation starts from.
HGLOBAL UnrotatedPicture(const BYTE* record);
// Rotation state: 0 not rotated, 1 rotated, 2 holding an unrotated picture at rotation 0.
int RotationState(const BYTE* record);
// Makes dataHandle the rendering of the unrotated picture at the record's rotation again and
// drops the screen cache.
void RerenderRotation(BYTE* record);
// Drops the screen caches of every bitmap object in a chain (after a zoom change).
void DropBitmapCaches(HGLOBAL chain);
