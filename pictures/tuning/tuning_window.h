// The tuning window of a true-colour target picture (command 1800): tone curves per channel
// (master, red, green, blue), contrast with its pivot, midtones, end points and saturation, with
// a live preview; apply, reset, cancel and OK. There is at most one.
#pragma once

#include "platform/kernel/wintypes.h"

namespace tuningcmd {
constexpr UINT kOpen = 1800;
constexpr WORD kMidRed = 400, kMidGreen = 401, kMidBlue = 402, kMidMaster = 403;
constexpr WORD kContrast = 801, kPivot = 806, kSaturation = 807;
constexpr WORD kMaster = 802, kRed = 803, kGreen = 804, kBlue = 805;
constexpr WORD kY0 = 810, kY1 = 811, kX0 = 812, kX1 = 813;
constexpr WORD kApply = 820, kReset = 821, kCancel = 822, kOk = 823;
} // namespace tuningcmd

constexpr const char* kTuningWindowClass = "TU";

// Opens the window (once) for the target picture; false without a true-colour target.
bool OpenTuningWindow(HWND owner);
// Whether the open tuning window works on the object with this id (paint tools then ignore
// clicks on it).
bool TuningWindowOwns(LONG objectId);

// Where the graph of the four tables lies in the window (client pixels, 128 x 128).
RECT TuningGraphArea();
