/*
 * Links the edit fields of the separation block with the shared settings in both directions. An
 * edit is parsed and stored at once, and a value outside its limits is replaced both in the
 * settings and on the screen. Because writing a field raises the same notice as typing in it, a
 * flag marks the block's own writes.
 */
#include "print/separation_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "print/separation.h"

namespace {

using namespace sepdlg;

bool g_rewriting = false; // the block writes a field itself: its notice is no edit

// `value` points into the shared settings; `low` and `high` count only when `limited` is true.
struct Field {
    int id;
    std::int16_t* value;
    std::int16_t low, high;
    bool limited;
};

// The pointers stay good after the defaults are taken, since that assignment overwrites the one
// static object in place.
std::vector<Field> fields() {
    SeparationSettings& s = Separation();
    return {{kAngleCyan, &s.screenAngles[0], 0, 0, false},
            {kAngleMagenta, &s.screenAngles[1], 0, 0, false},
            {kAngleYellow, &s.screenAngles[2], 0, 0, false},
            {kAngleBlack, &s.screenAngles[3], 0, 0, false},
            {kBlackGeneration, &s.blackGeneration, 0, kMaxShare, true},
            {kUnderColourRemoval, &s.underColourRemoval, 0, kMaxShare, true},
            {kTotalInk, &s.totalInk, kMinTotalInk, kMaxTotalInk, true}};
}

void showValue(HWND dialog, int id, std::int16_t tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", tenths / 10.0);
    // SetDlgItemText sends EN_CHANGE before it returns, so the flag needs to be up only around the
    // call.
    g_rewriting = true;
    SetDlgItemText(dialog, id, text);
    g_rewriting = false;
}

// Typing 450 as total ink gives 4500 tenths, above 4000: the setting becomes 4000 and the field
// shows 400.0.
void fieldChanged(HWND dialog, const Field& f) {
    char text[33] = {};
    GetDlgItemText(dialog, f.id, text, sizeof text);
    double number = 0;
    // An emptied field, or a lone minus sign, keeps the last stored value.
    if (!ParseSeparationNumber(text, number)) return;
    // Further decimals are cut off, not rounded: 12.37 becomes 123 tenths.
    const double tenths = std::trunc(number * 10);
    if (f.limited && (tenths < f.low || tenths > f.high)) {
        *f.value = tenths < f.low ? f.low : f.high;
        MessageBeep(0);
        showValue(dialog, f.id, *f.value);
        return;
    }
    *f.value = static_cast<std::int16_t>(std::clamp(tenths, -32768.0, 32767.0));
}

} // namespace

// Other characters are skipped, as is a second separator: "1-2,5.3" is read as -12.53. `value` is
// left untouched when there are no digits.
bool ParseSeparationNumber(const std::string& text, double& value) {
    std::string digits;
    bool negative = false, any = false, point = false;
    for (char c : text) {
        if (c == '-') {
            negative = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            any = true;
        } else if ((c == '.' || c == ',') && !point) {
            digits += '.';
            point = true;
        }
    }
    if (!any) return false;
    value = std::strtod(digits.c_str(), nullptr);
    if (negative) value = -value;
    return true;
}

void ShowSeparationFields(HWND dialog) {
    // Only the unset -1 is negative here, as edits of black generation are held between 0 and
    // kMaxShare; later dialogs therefore keep the user's values.
    if (Separation().blackGeneration < 0) Separation() = DefaultSeparation();
    for (const Field& f : fields())
        showValue(dialog, f.id, *f.value);
    showValue(dialog, kOverlap, 0);
}

// Returns true for the block's other notices too, so the caller does not go on to treat them as
// its own.
bool SeparationFieldCommand(HWND dialog, int id, WORD code) {
    if (id == kDefault) {
        if (code == BN_CLICKED) {
            Separation() = DefaultSeparation();
            ShowSeparationFields(dialog);
        }
        return true;
    }
    for (const Field& f : fields())
        if (f.id == id) {
            if (code == EN_CHANGE && !g_rewriting) fieldChanged(dialog, f);
            return true;
        }
    return false;
}
