// The commands of "Objekte" and the object side of "Bearbeiten" on the records of the current
// page: delete, group and ungroup, forward and backward, duplicate, lock and unlock, invisible
// and visible, the text run-around settings, the position and rotate dialogs and the alignment
// commands. Each is a pass over the page's chain using the record flags; none keeps a list of
// its own. Group membership is walked with a visited set, so cycles in outside data end.
#pragma once

#include "platform/kernel/wintypes.h"

namespace objcmd {
constexpr UINT kDelete = 204;
constexpr UINT kGroup = 208;
constexpr UINT kUngroup = 209;
constexpr UINT kForward = 210;
constexpr UINT kBackward = 211;
constexpr UINT kDuplicate = 212;
constexpr UINT kLock = 213;
constexpr UINT kUnlock = 214;
constexpr UINT kRotate = 249;
constexpr UINT kInvisible = 250;
constexpr UINT kVisible = 251;
constexpr UINT kRunAround = 252;
constexpr UINT kNeutral = 253;
constexpr UINT kRunAroundVariant = 255;
constexpr UINT kPosition = 256;
constexpr UINT kAlignLeft = 1570;
constexpr UINT kCentreHorizontally = 1571;
constexpr UINT kAlignRight = 1572;
constexpr UINT kAlignTop = 1573;
constexpr UINT kCentreVertically = 1574;
constexpr UINT kAlignBottom = 1575;
constexpr UINT kStackDown = 1576;
constexpr UINT kLineUpRight = 1577;
constexpr UINT kAlignNothing = 1578;
constexpr UINT kSameWidth = 1579;
constexpr UINT kSameHeight = 1580;
// Duplicates arrive this far right and down of their originals, in window pixels.
constexpr LONG kDuplicateOffsetPixels = 32;
// The gap that stacking and lining up leave between records (1 mm).
constexpr LONG kAlignGap = 100;
} // namespace objcmd

// Carries out an object, clipboard or undo command of the current document (204, 208-214,
// 249-253, 255, 256, 1570-1580, 200-203); false when `id` is none of them.
bool HandleObjectCommand(HWND view, UINT id);

// The passes themselves, each on the current page (the common frame of busy cursor, undo and
// recount is HandleObjectCommand's).
void DeleteMarkedRecords(); // marks, then frees and removes every marked record
bool GroupSelection();      // false when nothing is selected or memory runs out
void UngroupSelection();
void BringSelectionForward(); // 210: the selection on top, order kept
void SendSelectionBackward(); // 211: the selection to the bottom
bool DuplicateSelection();
void LockSelection();
void UnlockAll();
void SetSelectionInvisible(bool invisible); // 250 / 251
void SetRunAround(UINT command);            // 252, 253, 255
void AlignSelection(UINT command);          // 1570-1580
// Moves the first selected record in chain order, with its group members, so that its bounds
// start at (left, top); false when nothing is selected.
bool PositionFirstSelected(LONG left, LONG top);
// Sends the angle (tenths of a degree) to every selected record that may rotate.
void RotateSelection(std::int16_t angle);

// Maps a rectangle proportionally from one rectangle to another (resizing a group with its
// members).
RECT MapRect(const RECT& r, const RECT& from, const RECT& to);

// Records whose place, size or run-around marks changed are laid out again by the text engine,
// which installs this; it gets the record's rectangle before and after (document units).
using ReflowHook = void (*)(const RECT& before, const RECT& after);
void SetTextReflowHook(ReflowHook hook);

// The position dialog's number: "." or "," as decimal separator, a "-" anywhere makes it
// negative; in hundredths of a millimetre.
enum class PositionInput { Valid, NotANumber, OutOfRange };
// The dialog's fields are 16-bit: -327.68 to 327.67 mm.
constexpr LONG kMinPosition = -32768;
constexpr LONG kMaxPosition = 32767;
PositionInput ParsePositionField(const char* text, LONG* hundredths);
// The rotate dialog's number in tenths of a degree; false when the text is not a number that
// fits.
bool ParseAngleField(const char* text, std::int16_t* tenths);
