// The font dialog: a template of our own with the classic ids, run by the dialog manager.
#include "platform/dialogs/font_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

namespace platform::dialogs {
namespace {

// Lets the user pick a face, style, size, effects and colour and writes the choice into the
// caller's CHOOSEFONT. ChooseFont puts a DialogData on its stack, points g_data at it and runs the
// dialog modally, unless an installed hook answers instead. WM_INITDIALOG fills the controls from
// the CHOOSEFONT. After that the controls themselves hold the state: each change rebuilds the
// sample font from them, and OK reads them once more. The CHOOSEFONT's result fields are written
// just on a confirmed OK, so cancelling leaves them as they were.
constexpr int kScreenDpi = 96;
// Suggestions for the size box, which also accepts typed values such as 10.5.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The index carries meaning: bit 0 is italic and bit 1 is bold. fillControls and chosenFont both
// rely on it, so the order must stay and the combo box must not sort.
constexpr const char* kStyles[] = {"Standard", "Kursiv", "Fett", "Fett Kursiv"};

struct NamedColour {
    const char* name;
    COLORREF colour;
};
// The position here is also the index in the colour combo box, which is therefore unsorted. Entry
// 0, black, is the fallback for an unknown colour.
constexpr NamedColour kColours[kFontDialogColours] = {
    {"Schwarz", RGB(0, 0, 0)},        {"Dunkelrot", RGB(128, 0, 0)},
    {"Dunkelgrün", RGB(0, 128, 0)},   {"Oliv", RGB(128, 128, 0)},
    {"Dunkelblau", RGB(0, 0, 128)},   {"Violett", RGB(128, 0, 128)},
    {"Blaugrün", RGB(0, 128, 128)},   {"Grau", RGB(128, 128, 128)},
    {"Hellgrau", RGB(192, 192, 192)}, {"Rot", RGB(255, 0, 0)},
    {"Grün", RGB(0, 255, 0)},         {"Gelb", RGB(255, 255, 0)},
    {"Blau", RGB(0, 0, 255)},         {"Magenta", RGB(255, 0, 255)},
    {"Cyan", RGB(0, 255, 255)},       {"Weiß", RGB(255, 255, 255)},
};

// A function-local static is constructed on first use, so the hook can be set at any point of
// program start-up.
std::function<BOOL(CHOOSEFONT&)>& answerHook() {
    static std::function<BOOL(CHOOSEFONT&)> hook;
    return hook;
}

// The texts of the template are ANSI; the colour names above are UTF-8 in the source.
std::string ansi(const char* utf8) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        // UTF-8 writes U+00C0 to U+00FF as 0xC3 and a second byte 0x40 below the ANSI code: "ö" is
        // C3 B6, and B6 + 40 gives F6. Other bytes pass through unchanged, so names may use just
        // ASCII and this range.
        if (*p == 0xC3 && p[1]) {
            out.push_back(static_cast<char>(p[1] + 0x40));
            ++p;
        } else {
            out.push_back(static_cast<char>(*p));
        }
    }
    return out;
}

DialogItemTemplate item(DWORD style, int x, int y, int cx, int cy, int id, const char* cls,
                        const std::string& text) {
    DialogItemTemplate i;
    i.style = style | WS_CHILD | WS_VISIBLE;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    // Labels pass -1, which becomes 0xFFFF here; they are never looked up by id.
    i.id = static_cast<WORD>(id);
    i.className = cls;
    i.text = text;
    return i;
}

// The sample shows its text in the chosen font (window word 0), which the standard static
// control cannot take.
constexpr const char* kSampleClass = "QuillFontSample";
constexpr const char* kSampleText = "AaBbYyZz";

// Paints from the window's extra bytes alone, so showSample has just to store new values and
// invalidate.
LRESULT CALLBACK sampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    HGDIOBJ old = 0;
    // The word is 0 until showSample has stored a font; the text is then drawn in the font the DC
    // already has.
    if (HFONT font = GetWindowWord(hwnd, 0)) old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(GetWindowLong(hwnd, 2)));
    DrawText(dc, kSampleText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the DC before painting ends, because showSample deletes it later, and an
    // object still selected must not be deleted.
    if (old) SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

void registerSampleClass() {
    WNDCLASS wc;
    wc.lpfnWndProc = sampleProc;
    // Two bytes at offset 0 for the font handle and four at offset 2 for the colour; sampleProc
    // and showSample use the same offsets.
    wc.cbWndExtra = 6; // the font, the text colour
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kSampleClass;
    RegisterClass(&wc); // a second registration fails harmlessly
}

// The lower right corner stays free for a hook's own controls.
DialogTemplate fontTemplate() {
    using namespace fontdlg;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.x = 20;
    t.y = 20;
    t.cx = 264;
    t.cy = 136;
    t.caption = "Schriftart";
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The layer's combo boxes are as high as their item; their lists open as Qt's popups.
    constexpr int kComboHeight = 12;
    // The item order is the Tab order, and each label stands directly before the control it names.
    // Only the face list is sorted; style and colour are read back by index and need their
    // insertion order.
    t.items = {
        item(SS_LEFT, 6, 4, 96, 9, -1, "static", "&Schriftart:"),
        item(kList | CBS_SORT, 6, 14, 96, kComboHeight, kFace, "combobox", ""),
        item(SS_LEFT, 108, 4, 60, 9, -1, "static", "Schrift&schnitt:"),
        item(kList, 108, 14, 60, kComboHeight, kStyle, "combobox", ""),
        item(SS_LEFT, 174, 4, 36, 9, -1, "static", ansi("&Größe:")),
        item(CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 174, 14, 36, kComboHeight, kSize, "combobox",
             ""),
        item(BS_DEFPUSHBUTTON | WS_TABSTOP, 216, 6, 42, 14, IDOK, "button", "OK"),
        item(BS_PUSHBUTTON | WS_TABSTOP, 216, 24, 42, 14, IDCANCEL, "button", "&Abbruch"),
        item(BS_GROUPBOX, 6, 34, 96, 74, kEffects, "button", "Darstellung"),
        item(BS_AUTOCHECKBOX | WS_TABSTOP, 12, 46, 84, 10, kStrikeOut, "button",
             "&Durchgestrichen"),
        item(BS_AUTOCHECKBOX | WS_TABSTOP, 12, 58, 84, 10, kUnderline, "button", "&Unterstrichen"),
        item(SS_LEFT, 12, 72, 84, 9, -1, "static", "&Farbe:"),
        item(kList, 12, 82, 84, kComboHeight, kColour, "combobox", ""),
        item(BS_GROUPBOX, 108, 34, 102, 74, -1, "button", "Muster"),
        item(WS_BORDER, 114, 46, 90, 56, kSample, kSampleClass, ""),
    };
    return t;
}

// Lives on ChooseFont's stack for one run of the dialog. It owns sampleFont but not cf.
struct DialogData {
    CHOOSEFONT* cf = nullptr;
    std::vector<LOGFONT> faces; // in the order EnumFonts gives them
    HFONT sampleFont = 0;
};
DialogData* g_data = nullptr;

// Copies the LOGFONT, since the enumerator's pointer need not outlive the call. Returning 1
// continues the enumeration.
int collectFace(const LOGFONT* font, const TEXTMETRIC*, int, LPARAM data) {
    reinterpret_cast<std::vector<LOGFONT>*>(data)->push_back(*font);
    return 1;
}

// Reads list entry `index`, or the control's own text when the index is negative. CB_GETLBTEXT
// carries no buffer size, so entries must be shorter than LF_FACESIZE + 8 bytes.
std::string itemText(HWND dialog, int id, int index) {
    char text[LF_FACESIZE + 8] = {};
    if (index < 0) {
        GetDlgItemText(dialog, id, text, sizeof text);
    } else {
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(text));
    }
    return text;
}

// Compares whole entries without regard to case and returns the index of the first match, or -1.
int findExact(HWND dialog, int id, const std::string& text) {
    const int n = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (strcasecmp(itemText(dialog, id, i).c_str(), text.c_str()) == 0) return i;
    return -1;
}

// Looks the face up by name because the sorted combo box and g_data->faces differ in order. The
// result points into that vector, so it is valid just while the vector is unchanged; null means
// that nothing is selected or no name matches.
const LOGFONT* chosenFace(HWND dialog) {
    const int sel =
        static_cast<int>(SendDlgItemMessage(dialog, fontdlg::kFace, CB_GETCURSEL, 0, 0));
    if (sel < 0) return nullptr;
    const std::string face = itemText(dialog, fontdlg::kFace, sel);
    for (const LOGFONT& lf : g_data->faces)
        if (face == lf.lfFaceName) return &lf;
    return nullptr;
}

// Tenths of a point from the size box; 0 when it holds no usable size.
int chosenTenths(HWND dialog) {
    const std::string text = itemText(dialog, fontdlg::kSize, -1);
    char* end = nullptr;
    const double points = std::strtod(text.c_str(), &end);
    // If strtod consumed nothing, there was no number. Text behind a number is ignored: "10.5 pt"
    // gives 105.
    if (end == text.c_str() || points < 1 || points > 999) return 0;
    return static_cast<int>(std::lround(points * 10));
}

// The font the controls describe, with its height in screen pixels.
LOGFONT chosenFont(HWND dialog, int tenths) {
    LOGFONT lf{};
    if (const LOGFONT* face = chosenFace(dialog)) {
        std::memcpy(lf.lfFaceName, face->lfFaceName, LF_FACESIZE);
        lf.lfCharSet = face->lfCharSet;
        lf.lfPitchAndFamily = face->lfPitchAndFamily;
    }
    const int style =
        static_cast<int>(SendDlgItemMessage(dialog, fontdlg::kStyle, CB_GETCURSEL, 0, 0));
    // Reverses the index made in fillControls: 2 and 3 are bold, 1 and 3 italic. No selection (-1)
    // gives the plain style.
    lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style == 1 || style == 3) ? 1 : 0;
    // Tenths of a point times 96 / 720 are pixels: 120 gives 16, stored as -16. The negative sign
    // asks for character height rather than cell height.
    lf.lfHeight = static_cast<std::int16_t>(-std::lround(tenths * kScreenDpi / 720.0));
    lf.lfUnderline = IsDlgButtonChecked(dialog, fontdlg::kUnderline) ? 1 : 0;
    lf.lfStrikeOut = IsDlgButtonChecked(dialog, fontdlg::kStrikeOut) ? 1 : 0;
    return lf;
}

COLORREF chosenColour(HWND dialog) {
    const int i =
        static_cast<int>(SendDlgItemMessage(dialog, fontdlg::kColour, CB_GETCURSEL, 0, 0));
    return kColours[i < 0 || i >= kFontDialogColours ? 0 : i].colour;
}

void showSample(HWND dialog) {
    const int tenths = chosenTenths(dialog);
    // While the size box is empty or unusable, for instance during typing, the sample falls back
    // to 12 points.
    LOGFONT lf = chosenFont(dialog, tenths > 0 ? tenths : 120);
    HFONT font = CreateFontIndirect(&lf);
    HWND sample = GetDlgItem(dialog, fontdlg::kSample);
    SetWindowWord(sample, 0, font);
    SetWindowLong(sample, 2, static_cast<LONG>(chosenColour(dialog)));
    InvalidateRect(sample, nullptr, TRUE);
    // The old font goes only after the window word holds the new one, so the sample never refers
    // to a deleted font. ChooseFont deletes the last one.
    if (g_data->sampleFont) DeleteObject(g_data->sampleFont);
    g_data->sampleFont = font;
}

void fillControls(HWND dialog, const CHOOSEFONT& cf) {
    using namespace fontdlg;
    HDC screen = GetDC(0);
    // With a null face name EnumFonts reports one font per family. The vector must be complete
    // before the names are added, as chosenFace searches it later.
    EnumFonts(screen, nullptr, collectFace, reinterpret_cast<LPARAM>(&g_data->faces));
    ReleaseDC(0, screen);
    for (const LOGFONT& lf : g_data->faces)
        SendDlgItemMessage(dialog, kFace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lf.lfFaceName));
    for (const char* s : kStyles)
        SendDlgItemMessage(dialog, kStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (int points : kSizes) {
        const std::string s = std::to_string(points);
        SendDlgItemMessage(dialog, kSize, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    for (const NamedColour& c : kColours) {
        const std::string s = ansi(c.name);
        SendDlgItemMessage(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    // Without CF_EFFECTS the three controls are disabled but still filled in below, so the
    // underline and strikeout of the initial font come back unchanged on OK.
    const bool effects = (cf.Flags & CF_EFFECTS) != 0;
    for (int id : {kStrikeOut, kUnderline, kColour})
        EnableWindow(GetDlgItem(dialog, id), effects);
    int colour = 0;
    for (int i = 0; i < kFontDialogColours; ++i)
        if (kColours[i].colour == cf.rgbColors) colour = i;
    SendDlgItemMessage(dialog, kColour, CB_SETCURSEL, static_cast<WPARAM>(colour), 0);
    // Without an initial font the zeroed structure leads to the defaults below: Times New Roman or
    // else the first face, plain style, 12 points.
    LOGFONT lf{};
    if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) lf = *cf.lpLogFont;
    int face = findExact(dialog, kFace, lf.lfFaceName);
    if (face < 0) face = findExact(dialog, kFace, "Times New Roman");
    SendDlgItemMessage(dialog, kFace, CB_SETCURSEL, static_cast<WPARAM>(face < 0 ? 0 : face), 0);
    // Weight 700 with italic gives 2 + 1 = 3, "Fett Kursiv". Weights from 600 up count as bold and
    // come back as FW_BOLD.
    const int style = (lf.lfWeight >= 600 ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    SendDlgItemMessage(dialog, kStyle, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
    // The inverse of the height formula in chosenFont, rounded to whole points: 10 points became
    // 13 pixels, and 13 * 72 / 96 = 9.75 shows 10 again. The sign of the height is dropped.
    const int points =
        lf.lfHeight != 0 ? static_cast<int>(std::lround(std::abs(lf.lfHeight) * 72.0 / kScreenDpi))
                         : 12;
    SetDlgItemInt(dialog, kSize, static_cast<UINT>(points), FALSE);
    CheckDlgButton(dialog, kUnderline, lf.lfUnderline ? 1 : 0);
    CheckDlgButton(dialog, kStrikeOut, lf.lfStrikeOut ? 1 : 0);
    // Comes last because it reads the controls set above.
    showSample(dialog);
}

// Checks size and face before writing anything, so a refused OK leaves the caller's structure
// untouched. False keeps the dialog open with the focus on the field at fault.
bool confirm(HWND dialog) {
    CHOOSEFONT& cf = *g_data->cf;
    const int tenths = chosenTenths(dialog);
    if (tenths == 0) {
        // As the system's own font dialog does: the size field is named with its range.
        MessageBox(dialog, "Die Gr\xF6\xDF" "e muss eine Zahl von 1 bis 999 Punkt sein.",
                   "Schriftart", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, fontdlg::kSize));
        return false;
    }
    if (!chosenFace(dialog)) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, fontdlg::kFace));
        return false;
    }
    if (cf.lpLogFont) *cf.lpLogFont = chosenFont(dialog, tenths);
    // In tenths of a point, so 12 points are stored as 120; this keeps fractions that the pixel
    // height loses.
    cf.iPointSize = tenths;
    if (cf.Flags & CF_EFFECTS) cf.rgbColors = chosenColour(dialog);
    return true;
}

BOOL CALLBACK fontDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    CHOOSEFONT* cf = g_data ? g_data->cf : nullptr;
    if (msg == WM_INITDIALOG) {
        fillControls(dialog, *cf);
        // The hook runs after the controls are filled, so it can change them. It gets the
        // CHOOSEFONT as lParam, and its answer is ignored for this message.
        if (cf && (cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook)
            cf->lpfnHook(dialog, msg, wParam, reinterpret_cast<LPARAM>(cf));
        return TRUE;
    }
    // For later messages a nonzero answer from the hook ends the handling here, even for OK and
    // Cancel.
    if (cf && (cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook &&
        cf->lpfnHook(dialog, msg, wParam, lParam))
        return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    // WM_COMMAND has the 16-bit layout here: the id in wParam, the notification code in the high
    // word of lParam.
    const WORD code = HIWORD(lParam);
    switch (id) {
    case IDOK:
        if (confirm(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case fontdlg::kFace:
    case fontdlg::kStyle:
    case fontdlg::kSize:
    case fontdlg::kColour:
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) showSample(dialog);
        return TRUE;
    case fontdlg::kUnderline:
    case fontdlg::kStrikeOut:
        showSample(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// An index outside the table gives 0, which is black.
COLORREF FontDialogColour(int index) {
    return index >= 0 && index < kFontDialogColours ? kColours[index].colour : 0;
}

// An empty function removes the hook, as ChooseFont tests it before calling.
void setFontDialogHook(std::function<BOOL(CHOOSEFONT&)> hook) {
    answerHook() = std::move(hook);
}

} // namespace platform::dialogs

using namespace platform::dialogs;

BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf) return FALSE;
    if (answerHook()) return answerHook()(*cf);
    registerSampleClass();
    DialogData data;
    data.cf = cf;
    // Saved and restored around the run so that a ChooseFont called from within this one, for
    // example by a hook, does not leave g_data pointing at its own finished data.
    DialogData* outer = g_data;
    g_data = &data;
    const int result = DialogBoxIndirectNamed(fontTemplate(), kFontDialogName, cf->hwndOwner,
                                              fontDialogProc, reinterpret_cast<LPARAM>(cf));
    // The dialog is already destroyed here, so no sample window uses the font any more.
    if (data.sampleFont) DeleteObject(data.sampleFont);
    g_data = outer;
    // Cancel and a dialog that could not be created (-1) both give FALSE.
    return result == IDOK;
}
