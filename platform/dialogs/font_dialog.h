// The common font dialog, built from our own template on the layer's dialog manager with the
// classic control ids: the installed scalable faces, their styles and sizes, colour,
// underline and strike-out, and a sample. The 50-byte LOGFONT goes in and comes out; its
// height is in pixels of the 96 dpi screen.
#pragma once

#include <functional>

#include "platform/gdi/dc.h"
#include "platform/kernel/wintypes.h"

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;

// Called with the dialog's messages before the dialog's own handling; a non-zero answer
// means the message was handled (WM_INITDIALOG: the hook may add controls).
using LPCFHOOKPROC = UINT (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct CHOOSEFONT {
    HWND hwndOwner = 0;
    LOGFONT* lpLogFont = nullptr; // in with CF_INITTOLOGFONTSTRUCT, out on OK
    int iPointSize = 0;           // out: tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0; // in and out with CF_EFFECTS
    LPARAM lCustData = 0;   // the hook's WM_INITDIALOG lParam is the CHOOSEFONT
    LPCFHOOKPROC lpfnHook = nullptr;
};

// Control ids of the dialog.
namespace fontdlg {
constexpr int kFace = 1136;      // cmb1
constexpr int kStyle = 1137;     // cmb2
constexpr int kSize = 1138;      // cmb3
constexpr int kColour = 1139;    // cmb4
constexpr int kStrikeOut = 1040; // chx1
constexpr int kUnderline = 1041; // chx2
constexpr int kSample = 1092;    // stc5
constexpr int kEffects = 1072;   // grp1
} // namespace fontdlg

// The name the dialog observer sees.
constexpr const char* kFontDialogName = "FONTDLG";

// TRUE with the chosen font on OK; FALSE when cancelled.
BOOL ChooseFont(CHOOSEFONT* cf);

namespace platform::dialogs {

// The sixteen colours of the colour list, in order.
COLORREF FontDialogColour(int index);
constexpr int kFontDialogColours = 16;

// When set, answers font dialogs instead of showing them (scripts of tests).
void setFontDialogHook(std::function<BOOL(CHOOSEFONT&)> hook);

} // namespace platform::dialogs
