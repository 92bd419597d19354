// The separation block of the print dialog: fields for the screen angles, black generation,
// under-colour removal and total ink, and "Default".
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace sepdlg {
constexpr int kAngleCyan = 424;
constexpr int kAngleMagenta = 425;
constexpr int kAngleYellow = 426;
constexpr int kAngleBlack = 427;
constexpr int kBlackGeneration = 432;
constexpr int kUnderColourRemoval = 433;
constexpr int kTotalInk = 434;
constexpr int kDefault = 438;
constexpr int kOverlap = 444;
} // namespace sepdlg

// A decimal number as the fields take it: digits with "." or "," as the decimal separator, a
// "-" anywhere making it negative; false for text without digits.
bool ParseSeparationNumber(const std::string& text, double& value);

// Shows the settings (taking the defaults the first time).
void ShowSeparationFields(HWND dialog);
// Handles a notification of the block's controls; true when it was one of them.
bool SeparationFieldCommand(HWND dialog, int id, WORD code);
