/*
 * Runs one modal dialog on the current document. OpenSettingsDialog puts the view, the flags and
 * the brightness into a single static Session, and PGDLG then handles messages until OK or Cancel.
 * Check boxes flip bits in the document itself, whereas title and brightness stay in the controls
 * and the Session until acceptDialog stores them. Doc() means whichever document is selected at
 * that moment, so the recorded view is selected again before each message is handled.
 */
#include "foundation/settings_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "document/document.h"
#include "foundation/date_time.h"
#include "foundation/settings.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/codepage.h"
#include "platform/user/menu.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

namespace {

using namespace settings_dialog;

// A check box and the flag bit it shows; `whenSet` tells whether a tick means the bit is set.
struct FlagBox {
    int id;
    WORD bit;
    bool whenSet;
};
constexpr FlagBox kFlagBoxes[] = {
    {kBackup, doc::kBackupOnSave, true}, {kPacked, doc::kStoreUnpacked, false},
    {kUndo, doc::kUndoOff, false},       {kInfoInTitle, doc::kNoStatusInTitle, false},
    {kHScroll, doc::kNoHScroll, false},  {kVScroll, doc::kNoVScroll, false},
    {kFixedSize, doc::kFixedSize, true}, {kAutoSave, doc::kAutoSave, true},
};

constexpr const char* kSampleClass = "PapS";
constexpr DWORD kSizingStyles = WS_THICKFRAME | WS_MAXIMIZEBOX;

// One instance serves the dialog and the sample window. A view of 0 means that no dialog is
// running and turns selectOwnDocument into a no-op. `brightness` is the live value that the sample
// paints.
struct Session {
    HWND view = 0;
    WORD flagsAtOpen = 0;
    int brightness = 192;
    int brightnessAtOpen = 192;
};
Session& session() {
    static Session s;
    return s;
}
SettingsDialogHooks& hooks() {
    static SettingsDialogHooks h;
    return h;
}

void selectOwnDocument() {
    if (session().view && CurrentDocumentView() != session().view) SelectDocument(session().view);
}

// With `whenSet` false the box shows the opposite of its bit: kUndo is ticked while kUndoOff is
// clear.
bool ticked(const FlagBox& box, WORD flags) {
    return ((flags & box.bit) != 0) == box.whenSet;
}

void showFlags(HWND dlg) {
    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(dlg, box.id, ticked(box, Doc().fileFlags) ? 1 : 0);
}

// The sample shows the brightness as the nearest screen colour of that grey.
LRESULT CALLBACK SampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        int g = session().brightness;
        HBRUSH brush =
            CreateSolidBrush(RGB(static_cast<BYTE>(g), static_cast<BYTE>(g), static_cast<BYTE>(g)));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area, so erasing is reported as done; a background erase
    // would only flicker while scrolling.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Called before DialogBox, so that the class exists when the dialog creates its controls. The
// lookup lets the dialog be opened repeatedly without registering the class twice.
void registerSampleClass() {
    WNDCLASS existing{};
    if (GetClassInfo(0, kSampleClass, &existing)) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = SampleProc;
    wc.lpszClassName = kSampleClass;
    RegisterClass(&wc);
}

void showFileFacts(HWND dlg) {
    // strnlen bounds the read by the array, so a path that fills it without a terminator is still
    // handled. With no path the three fields stay as they are; if stat fails, only the name is
    // shown.
    std::string path(Doc().path.data(), strnlen(Doc().path.data(), Doc().path.size()));
    if (path.empty()) return;
    SetDlgItemText(dlg, kFileName, codepage::ansiFromUtf8(path).c_str());
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0) return;
    char text[40];
    std::snprintf(text, sizeof text, "%ld Byte", static_cast<long>(facts.st_size));
    SetDlgItemText(dlg, kFileSize, text);
    SetDlgItemText(dlg, kFileDate, FormatFileDate(facts.st_mtime).c_str());
}

void initDialog(HWND dlg) {
    for (int id : kRemoved)
        if (HWND h = GetDlgItem(dlg, id)) DestroyWindow(h);
    showFileFacts(dlg);
    // The same limit sizes the buffer in acceptDialog: 24 characters and a terminator.
    SendDlgItemMessage(dlg, kTitle, EM_LIMITTEXT, kTitleLength, 0);
    std::string title(Doc().title.data(), strnlen(Doc().title.data(), Doc().title.size()));
    SetDlgItemText(dlg, kTitle, title.c_str());
    showFlags(dlg);
    HWND bar = GetDlgItem(dlg, kBrightness);
    // The range has to come before the position, because SetScrollPos limits the position to the
    // current range. Only the second call redraws.
    SetScrollRange(bar, SB_CTL, kBrightnessMin, kBrightnessMax, FALSE);
    SetScrollPos(bar, SB_CTL, session().brightness, TRUE);
}

void scrollBrightness(HWND dlg, WPARAM code, int thumb) {
    int g = session().brightness;
    switch (code) {
    case SB_LINEUP:
        g -= 1;
        break;
    case SB_LINEDOWN:
        g += 1;
        break;
    case SB_PAGEUP:
        g -= 10;
        break;
    case SB_PAGEDOWN:
        g += 10;
        break;
    // These two codes are the ones for which the message carries a thumb position.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        g = thumb;
        break;
    case SB_TOP:
        g = kBrightnessMin;
        break;
    case SB_BOTTOM:
        g = kBrightnessMax;
        break;
    default:
        return;
    }
    // The ends are limits, not wrap-around: a page up from 70 gives 60, which becomes 65.
    g = std::clamp(g, kBrightnessMin, kBrightnessMax);
    if (g == session().brightness) return;
    session().brightness = g;
    // A scroll bar does not keep its new thumb position by itself; the program has to set it.
    SetScrollPos(GetDlgItem(dlg, kBrightness), SB_CTL, g, TRUE);
    HWND sample = GetDlgItem(dlg, kSample);
    InvalidateRect(sample, nullptr, FALSE);
    // Painting at once instead of waiting for the message queue lets the sample follow the thumb
    // during a drag.
    UpdateWindow(sample);
}

// The tick is derived from the flag after the flip, not read from the control, so box and document
// cannot drift apart.
void toggleFlag(HWND dlg, const FlagBox& box) {
    Doc().fileFlags ^= box.bit;
    CheckDlgButton(dlg, box.id, ticked(box, Doc().fileFlags) ? 1 : 0);
}

// SetWindowLong only changes the style bits. Minimising the frame and showing it again makes its
// border be laid out with them; SW_SHOWNORMAL also brings a maximised frame back at its normal
// size.
void applyFixedSize(HWND frame, bool fixed) {
    if (!IsWindow(frame)) return;
    ShowWindow(frame, SW_MINIMIZE);
    DWORD style = static_cast<DWORD>(GetWindowLong(frame, GWL_STYLE));
    style = fixed ? style & ~kSizingStyles : style | kSizingStyles;
    SetWindowLong(frame, GWL_STYLE, static_cast<LONG>(style));
    ShowWindow(frame, SW_SHOWNORMAL);
}

void acceptDialog(HWND dlg) {
    DocumentRecord& d = Doc();
    char title[kTitleLength + 1] = {};
    GetDlgItemText(dlg, kTitle, title, sizeof title);
    // Clearing first removes the tail of a longer old title.
    std::fill(d.title.begin(), d.title.end(), '\0');
    std::copy(title, title + strnlen(title, kTitleLength), d.title.begin());

    int g = session().brightness;
    // The dialog's grey comes from the red component alone, so the other two are compared as well.
    // Paper of 200, 180, 160 opens as 200, and OK makes it an even 200 even if the bar was not
    // moved. When nothing differs, neither the document nor the settings file is written.
    if (g != session().brightnessAtOpen || d.paperColor[0] != g || d.paperColor[1] != g ||
        d.paperColor[2] != g) {
        d.paperColor = {static_cast<BYTE>(g), static_cast<BYTE>(g), static_cast<BYTE>(g)};
        WriteSettingInt(setting::kDefs, setting::kPaperRed, g);
        WriteSettingInt(setting::kDefs, setting::kPaperGreen, g);
        WriteSettingInt(setting::kDefs, setting::kPaperBlue, g);
    }
    // Comparing with the flags at opening keeps the frame from being minimised and shown again
    // when the fixed-size option ends up unchanged.
    WORD before = session().flagsAtOpen;
    if ((before ^ d.fileFlags) & doc::kFixedSize)
        applyFixedSize(d.frameWindow, (d.fileFlags & doc::kFixedSize) != 0);
    // ShowWindow sends messages to the frame before it returns. Should a handler select another
    // document, Doc() would mean that one, so the dialog's own document is selected again and
    // Doc() is called afresh below.
    selectOwnDocument();
    // Only the step from undo allowed to undo off releases the copies; a document that already had
    // it off is left alone.
    if (!(before & doc::kUndoOff) && (Doc().fileFlags & doc::kUndoOff) && hooks().releaseUndo)
        hooks().releaseUndo();
    MarkChanged();
    if (hooks().refreshTitle) hooks().refreshTitle(Doc().frameWindow);
    if (Doc().viewWindow) InvalidateRect(Doc().viewWindow, nullptr, TRUE);
}

BOOL CALLBACK PGDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    selectOwnDocument();
    switch (msg) {
    case WM_INITDIALOG:
        initDialog(dlg);
        return TRUE;
    case WM_HSCROLL:
        // The message parameters are packed: the control's handle is in the high word of lParam,
        // the thumb position in the low word, and the scroll code in wParam.
        if (static_cast<HWND>(HIWORD(lParam)) == GetDlgItem(dlg, kBrightness))
            scrollBrightness(dlg, wParam, static_cast<std::int16_t>(LOWORD(lParam)));
        return TRUE;
    case WM_COMMAND: {
        int id = static_cast<int>(LOWORD(static_cast<LPARAM>(wParam)));
        if (id == IDOK) {
            acceptDialog(dlg);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            // The wood-design bit keeps its present value while the other bits go back.
            // flagsAtOpen was stored without kModalOpen, so this also clears that bit before the
            // suspension ends; clearing it again there does no harm.
            WORD wood = Doc().fileFlags & doc::kWoodDesign;
            Doc().fileFlags = static_cast<WORD>((session().flagsAtOpen & ~doc::kWoodDesign) | wood);
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (HIWORD(lParam) != BN_CLICKED) return FALSE;
        for (const FlagBox& box : kFlagBoxes) {
            if (box.id == id) {
                toggleFlag(dlg, box);
                return TRUE;
            }
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// While the dialog is open the document's menus are suspended.
struct MenuSuspension {
    HWND frame;
    HMENU menu;
    // SetMenu with 0 detaches the menu without destroying it, so the stored handle can be attached
    // again later.
    explicit MenuSuspension(HWND f) : frame(f), menu(IsWindow(f) ? GetMenu(f) : 0) {
        Doc().fileFlags |= doc::kModalOpen;
        if (menu) SetMenu(frame, 0);
    }
    ~MenuSuspension() {
        selectOwnDocument();
        Doc().fileFlags &= static_cast<WORD>(~doc::kModalOpen);
        // Frame and menu are checked again because either may have been destroyed while the dialog
        // ran.
        if (menu && IsWindow(frame) && IsMenu(menu)) SetMenu(frame, menu);
    }
};

} // namespace

void SetSettingsDialogHooks(const SettingsDialogHooks& h) {
    hooks() = h;
}

int OpenSettingsDialog() {
    HWND view = CurrentDocumentView();
    if (!view) return 0;
    Session& s = session();
    s.view = view;
    registerSampleClass();
    int red = Doc().paperColor[0];
    // Red values below 65 start at 65. brightnessAtOpen takes the limited value, so the limiting
    // alone does not count as a move of the bar.
    s.brightness = std::clamp(red, kBrightnessMin, kBrightnessMax);
    s.brightnessAtOpen = s.brightness;
    HWND frame = Doc().frameWindow;
    int result = 0;
    {
        MenuSuspension suspended(frame);
        // The flags as they were, without the suspension's own bit.
        s.flagsAtOpen = Doc().fileFlags & static_cast<WORD>(~doc::kModalOpen);
        result = DialogBox(0, "PGDLG", frame, PGDLG);
    }
    // Cleared only after the inner block, because the suspension's destructor still needs the view
    // to find its document.
    s.view = 0;
    return result;
}
