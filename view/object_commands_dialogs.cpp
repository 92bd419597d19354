// The frame every object command runs in, and the position and rotate dialogs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "view/busy_cursor.h"
#include "view/clipboard.h"
#include "view/object_commands.h"
#include "view/selection.h"
#include "view/undo.h"

namespace {

constexpr int kHorizontalField = 430;
constexpr int kVerticalField = 431;
constexpr int kAngleField = 171;
constexpr UINT kCaptionString = 1;
constexpr UINT kPositionRangeString = 63;

struct PositionEntry {
    LONG left = 0;
    LONG top = 0;
};

// What the modal dialogs fill in on OK.
PositionEntry* positionAnswer = nullptr;
std::int16_t* angleAnswer = nullptr;

// Takes the first selected record in chain order, the one PositionFirstSelected is going to move,
// so the dialog shows the place of the record it will act on. Null when nothing is selected.
const BYTE* firstSelected() {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && (obj::flagsA(r) & obj::kSelected)) return r;
    return nullptr;
}

void setNumber(HWND dialog, int field, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", value);
    SetDlgItemText(dialog, field, text);
}

std::string loadString(UINT id) {
    char text[512] = {};
    LoadString(0, id, text, sizeof text);
    return text;
}

void refuseRange(HWND dialog, int field) {
    MessageBox(dialog, loadString(kPositionRangeString).c_str(), loadString(kCaptionString).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, field));
}

// Ends with 1 for OK and 0 for Cancel, and positionCommand acts on 1 alone. A field that does not
// parse keeps the dialog open with the focus on it: a number out of range brings a message, other
// text just a beep.
BOOL CALLBACK positionProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        if (const BYTE* r = firstSelected()) {
            const RECT b = obj::bounds(r);
            setNumber(dialog, kHorizontalField, b.left / 100.0);
            setNumber(dialog, kVerticalField, b.top / 100.0);
        }
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK) return FALSE;
    PositionEntry* entry = positionAnswer;
    const int fields[2] = {kHorizontalField, kVerticalField};
    // Both fields are parsed into this array first, so a bad second field leaves the caller's
    // entry as it was.
    LONG values[2] = {};
    for (int i = 0; i < 2; ++i) {
        char text[64] = {};
        GetDlgItemText(dialog, fields[i], text, sizeof text);
        const PositionInput input = ParsePositionField(text, &values[i]);
        if (input == PositionInput::OutOfRange) {
            refuseRange(dialog, fields[i]);
            return TRUE;
        }
        if (input == PositionInput::NotANumber) {
            MessageBeep(MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, fields[i]));
            return TRUE;
        }
    }
    if (entry) *entry = PositionEntry{values[0], values[1]};
    EndDialog(dialog, 1);
    return TRUE;
}

// Uses ParseAngleField as the test and drops the angle, so the button follows the same rule as the
// check on OK. An empty field or a lone minus sign disables it.
void enableRotateOk(HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, kAngleField, text, sizeof text);
    std::int16_t angle = 0;
    EnableWindow(GetDlgItem(dialog, IDOK), ParseAngleField(text, &angle));
}

BOOL CALLBACK rotateProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        const DocumentRecord& d = Doc();
        // With exactly one record selected its present angle is offered, 455 tenths as 45.5; with
        // several there is no single angle to show and the field starts at 0.0.
        const bool one = d.selectedCount == 1 && d.lastSelected;
        setNumber(dialog, kAngleField, one ? obj::rotation(d.lastSelected) / 10.0 : 0.0);
        enableRotateOk(dialog);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    // Controls tell their notification in the high word of lParam.
    if (LOWORD(wParam) == kAngleField && HIWORD(lParam) == EN_CHANGE) {
        enableRotateOk(dialog);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK) return FALSE;
    char text[64] = {};
    GetDlgItemText(dialog, kAngleField, text, sizeof text);
    if (!ParseAngleField(text, angleAnswer)) return TRUE;
    EndDialog(dialog, 1);
    return TRUE;
}

void positionCommand(HWND view) {
    PositionEntry entry;
    positionAnswer = &entry;
    const int answer = DialogBox(0, "POSDLG", Doc().frameWindow, positionProc);
    positionAnswer = nullptr;
    // A modal dialog runs its own message loop, in which other windows get messages too, so the
    // view's document is made current again before anything is changed through Doc().
    if (view && IsWindow(view)) SelectDocument(view);
    if (answer != 1) return;
    BusyCursor();
    // Taken after the dialog, so Cancel leaves no undo step, and before the move, so the old place
    // is what gets stored.
    StoreUndo(true);
    PositionFirstSelected(entry.left, entry.top);
}

void rotateCommand(HWND view) {
    std::int16_t angle = 0;
    angleAnswer = &angle;
    const int answer = DialogBox(0, "ROTDLG", Doc().frameWindow, rotateProc);
    angleAnswer = nullptr;
    if (view && IsWindow(view)) SelectDocument(view);
    if (answer != 1) return;
    BusyCursor();
    StoreUndo(true);
    RotateSelection(angle);
}

bool isClipboardCommand(UINT id) {
    return id == clipcmd::kCut || id == clipcmd::kCopy || id == clipcmd::kPaste ||
           id == objcmd::kDelete;
}

bool isObjectCommand(UINT id) {
    // The ranges take in 208 to 214, 249 to 253 and 1570 to 1580; 255 and 256 are tested singly,
    // so 254 stays outside and is reported as not handled.
    return id == kUndoCommand || isClipboardCommand(id) ||
           (id >= objcmd::kGroup && id <= objcmd::kUnlock) ||
           (id >= objcmd::kRotate && id <= objcmd::kNeutral) || id == objcmd::kRunAroundVariant ||
           id == objcmd::kPosition || (id >= objcmd::kAlignLeft && id <= objcmd::kSameHeight);
}

// Whether the command has what it works on; the menu disables it otherwise, but keys and
// "Wiederholen" reach it all the same.
bool applicable(UINT id) {
    const DocumentRecord& d = Doc();
    const WORD n = d.selectedCount;
    switch (id) {
    case objcmd::kGroup:
        return n >= 2;
    case objcmd::kUngroup:
        return d.selectedGroups > 0;
    case objcmd::kForward:
    case objcmd::kBackward:
        return n >= 1 && d.topLevelCount > 1;
    case objcmd::kUnlock:
        return true;
    default:
        return n >= 1;
    }
}

void runPass(UINT id) {
    switch (id) {
    case objcmd::kDelete:
        DeleteMarkedRecords();
        break;
    case objcmd::kGroup:
        GroupSelection();
        break;
    case objcmd::kUngroup:
        UngroupSelection();
        break;
    case objcmd::kForward:
        BringSelectionForward();
        break;
    case objcmd::kBackward:
        SendSelectionBackward();
        break;
    case objcmd::kDuplicate:
        DuplicateSelection();
        break;
    case objcmd::kLock:
        LockSelection();
        break;
    case objcmd::kUnlock:
        UnlockAll();
        break;
    case objcmd::kInvisible:
        SetSelectionInvisible(true);
        break;
    case objcmd::kVisible:
        SetSelectionInvisible(false);
        break;
    case objcmd::kRunAround:
    case objcmd::kNeutral:
    case objcmd::kRunAroundVariant:
        SetRunAround(id);
        break;
    // 1570 to 1580 arrive here: undo, cut, copy, paste, position and rotate are taken out earlier
    // by HandleObjectCommand. A new id admitted by isObjectCommand needs its own case, or it would
    // run as an alignment.
    default:
        AlignSelection(id);
        break;
    }
}

// The passes change flags and records, so the selection counts are rebuilt before anything else
// reads them; the arrow then replaces the busy cursor.
void finish() {
    RecountSelection();
    SetCursor(LoadCursor(0, IDC_ARROW));
}

} // namespace

// True means the command was taken, even where it had nothing to work on; false leaves it to the
// caller. Undo is handled before the tool test and so works under the text and bitmap tools as
// well.
bool HandleObjectCommand(HWND view, UINT id) {
    if (!isObjectCommand(id)) return false;
    if (view && IsWindow(view)) SelectDocument(view);
    DocumentRecord& d = Doc();
    if (id == kUndoCommand) {
        Undo();
        return true;
    }
    // Under the text tool and the bitmap tools the commands belong to the text engine and to
    // the bitmap region (clipboard, delete, rotate) or do nothing.
    if (d.tool == tool::kText || tool::isBitmapTool(d.tool)) return false;
    RecountSelection();
    if (id == clipcmd::kCopy) {
        CopyCommand();
        return true;
    }
    // Paste comes before the test for an empty page, since it needs neither records nor a
    // selection there.
    if (id == clipcmd::kPaste) {
        BusyCursor();
        PasteCommand();
        finish();
        return true;
    }
    if (ChainCount(d.currentPage.objects) == 0 || !applicable(id)) return true;
    if (id == objcmd::kPosition) {
        positionCommand(view);
    } else if (id == objcmd::kRotate) {
        rotateCommand(view);
    } else if (id == clipcmd::kCut) {
        BusyCursor();
        CutCommand();
    } else {
        BusyCursor();
        StoreUndo(true);
        runPass(id);
    }
    finish();
    return true;
}

// Reads character by character: spaces are skipped wherever they stand, and a second separator
// makes the text invalid. "12,34" gives 1234 and "5-" gives -500. A text without a digit is
// NotANumber, and the output is written only for Valid.
PositionInput ParsePositionField(const char* text, LONG* hundredths) {
    bool negative = false, digits = false, fraction = false;
    double value = 0, scale = 1;
    for (const char* p = text; p && *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            digits = true;
            if (fraction) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
                // Stops a long run of digits before the value outgrows what llround can return;
                // ten nines already end here.
                if (value > 1e9) return PositionInput::OutOfRange;
            }
        } else if ((c == '.' || c == ',') && !fraction) {
            fraction = true;
        } else if (c == '-') {
            negative = true;
        } else if (c != ' ') {
            return PositionInput::NotANumber;
        }
    }
    if (!digits) return PositionInput::NotANumber;
    // Rounded before the range test, so the limits apply to the stored number: "-327,68" gives
    // -32768 and passes, "327,68" gives 32768 and is refused.
    const long long v = std::llround((negative ? -value : value) * 100);
    if (v < kMinPosition || v > kMaxPosition) return PositionInput::OutOfRange;
    if (hundredths) *hundredths = static_cast<LONG>(v);
    return PositionInput::Valid;
}

// Unlike the position field it leaves the number to strtod, so a sign must come first and an
// exponent is accepted: "-90" gives -900 and "1e2" gives 1000. Spaces around the number are
// allowed, other text after it is not.
bool ParseAngleField(const char* text, std::int16_t* tenths) {
    if (!text) return false;
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    const char* start = s.c_str();
    while (*start == ' ')
        ++start;
    char* end = nullptr;
    const double degrees = std::strtod(start, &end);
    // If end equals start, no number was found; the finite test turns away "inf", "nan" and values
    // too large for a double, such as "1e999".
    if (end == start || !std::isfinite(degrees)) return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0') return false;
    const long long v = std::llround(degrees * 10);
    if (v < -32768 || v > 32767) return false;
    if (tenths) *tenths = static_cast<std::int16_t>(v);
    return true;
}
