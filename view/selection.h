// The selection of the page view: which record a view point hits and on which handle, the
// selection bits in the records themselves, click and rubber-band selection, selecting all,
// none or the next record, and the marked set that commands and drags work on.
#pragma once

#include "platform/kernel/wintypes.h"

// Tools of the document field `tool` that the mouse handling tells apart.
namespace tool {
constexpr WORD kText = 400;
constexpr WORD kSelect = 401;
constexpr WORD kRotate = 402;
constexpr WORD kMagnifier = 403;
constexpr WORD kFirstCreation = 405;
constexpr WORD kLastCreation = 431;
constexpr WORD kColourPicker = 609;
constexpr WORD kFirstGradient = 630;
constexpr WORD kLastGradient = 635;
constexpr WORD kLinking = 16010;
inline bool isCreation(WORD t) {
    return t >= kFirstCreation && t <= kLastCreation;
}
// The bitmap tools that work on pictures rather than objects (the colour picker does not).
inline bool isBitmapTool(WORD t) {
    return t >= 605 && t <= 625 && t != kColourPicker;
}
inline bool isPainting(WORD t) {
    return t >= 605 && t <= 703;
}
inline bool isGradient(WORD t) {
    return t >= kFirstGradient && t <= kLastGradient;
}
} // namespace tool

// What a view point hits on a record.
namespace hit {
constexpr int kNothing = 0;
constexpr int kBody = -1;
// Frame handles: the corners clockwise from the top left, each followed by the middle of the
// next edge.
constexpr int kTopLeft = -2;
constexpr int kTop = -3;
constexpr int kTopRight = -4;
constexpr int kRight = -5;
constexpr int kBottomRight = -6;
constexpr int kBottom = -7;
constexpr int kBottomLeft = -8;
constexpr int kLeft = -9;
// Rotate-tool corners: kRotateCorner - k for corner k (top left, top right, bottom right,
// bottom left of the rotated outline).
constexpr int kRotateCorner = -10;
constexpr int kTextBoxCorner = 32765;
constexpr int kMasterObject = 32766;
constexpr int kLabel = 32767;
inline bool isFrameHandle(int code) {
    return code <= kTopLeft && code >= kLeft;
}
inline bool isRotateCorner(int code) {
    return code <= kRotateCorner && code >= kRotateCorner - 3;
}
} // namespace hit

// Hit tolerance around handles, in view pixels.
constexpr int kHitTolerance = 3;

struct ViewHit {
    BYTE* record = nullptr; // inside the current page's chain, valid until it changes
    int code = hit::kNothing;
};

// The record under a view point of the current page and the part of it that is hit.
ViewHit HitTestView(POINT view);

// Click (a band at most 3 px wide and high) or rubber-band selection in view pixels; with
// `toggle` the records hit change their state instead of replacing the selection.
void SelectAt(bool toggle, const RECT& band);

// Selects the record alone: every other record loses its selection (a click on a record of a
// selection that waited in vain for a second click).
void SelectOnly(const BYTE* record);

// Marks (flagsA 0x02) every selected record of the chain and the members of every marked group,
// through nested groups; every other mark is cleared.
void MarkSelection(HGLOBAL chain);
// Every unlocked record, group members included.
void SelectAll(HGLOBAL chain);
// Clears every selection; deselected records are repainted.
void DeselectAll(HGLOBAL chain);
// Deselects all, then selects the first record after the last selected one (wrapping once to
// the start) that is neither locked nor a group member.
void SelectNext(HGLOBAL chain);

// Invalidates a record's place in the view, with room for its handles and label when selected.
void InvalidateObject(const BYTE* record);
