/*
 * Turns the marked objects of the current page into one picture object and then deletes the
 * originals. ObjectsToBitmap collects the records and their frame, may ask for depth and
 * resolution through settingsProc, and sets the document's zoom and origin so that the frame's
 * corner falls on pixel 0,0. It then paints the records in chain order onto a white picture:
 * pictures go in through pastePicture, other objects through renderObject. Both rely on the
 * changed mapping in Doc(), which is put back before the new object is created.
 */
#include "shell/objects_to_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/show_message.h"
#include "text/editing.h"
#include "view/busy_cursor.h"
#include "view/object_commands.h"
#include "view/selection.h"
#include "view/undo.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kNotEnoughMemory = 44;
constexpr int kModeCombo = 436;
constexpr int kDpiField = 452;
constexpr UINT kModeStrings[3] = {80, 81, 82}; // "Monochrom", "16 Color", "True Color"
// Indexed by the combo's selection, so the order must match kModeStrings: entry 1 shows string 81
// and gives 4 bits per pixel.
constexpr int kModeDepths[3] = {1, 4, 24};

// ---- the dialog -----------------------------------------------------------------------------

int mulDivRound(int a, int b, int c) {
    // Adding half the divisor rounds to the nearest value for numbers that are not negative, and
    // the 64-bit product cannot overflow. Zoom 310 becomes (310 * 75 + 150) / 300 = 78 dpi.
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

// The pointer from WM_INITDIALOG is kept in a static for the later messages, so only one such
// dialog can run at a time. The settings change only on OK; Cancel leaves them as they were.
BOOL CALLBACK settingsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    static ObjectsToBitmapSettings* settings = nullptr;
    switch (msg) {
    case WM_INITDIALOG: {
        settings = reinterpret_cast<ObjectsToBitmapSettings*>(lParam);
        HWND combo = GetDlgItem(dialog, kModeCombo);
        for (UINT id : kModeStrings) {
            char text[64] = {};
            LoadString(platform::programInstance(), id, text, sizeof text);
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        SendMessage(combo, CB_SETCURSEL, 2, 0);
        char dpi[16];
        std::snprintf(dpi, sizeof dpi, "%d", mulDivRound(settings->zoom, 75, 300));
        SetDlgItemText(dialog, kDpiField, dpi);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[16] = {};
            GetDlgItemText(dialog, kDpiField, text, sizeof text);
            char* end = nullptr;
            const long dpi = std::strtol(text, &end, 10);
            // Refuses an empty field, trailing characters as in "96x", and values out of range. A
            // number too big for a long is clamped by strtol and so fails the range test too.
            if (end == text || *end != '\0' || dpi < 1 || dpi > kMaxObjectsToBitmapDpi) {
                MessageBeep(MB_ICONEXCLAMATION); // a dpi the zoom field cannot hold
                SetFocus(GetDlgItem(dialog, kDpiField));
                return TRUE;
            }
            const LRESULT mode = SendMessage(GetDlgItem(dialog, kModeCombo), CB_GETCURSEL, 0, 0);
            // Without a selection the combo answers CB_ERR (-1), which falls back to entry 2, 24
            // bits.
            settings->depth = kModeDepths[mode >= 0 && mode <= 2 ? mode : 2];
            settings->zoom = mulDivRound(static_cast<int>(dpi), 300, 75);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- rendering ------------------------------------------------------------------------------

RECT normalised(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// The drawing rectangle of a record; other objects than pictures get room for their line (the
// width is in tenths of a millimetre, the units hundredths).
RECT drawingRect(BYTE* r) {
    RECT b{};
    DispatchObjectMessage(r, objmsg::GetBounds, 0, &b);
    // The sides must be in order before the line's room is added to the right and bottom. A line
    // width of 5 adds 50 units to each.
    b = normalised(b);
    if (obj::type(r) != obj::kBitmap) {
        b.right += 10 * obj::lineWidth(r);
        b.bottom += 10 * obj::lineWidth(r);
    }
    return b;
}

// The view state the rendering changes, put back afterwards.
struct SavedMapping {
    // Every Doc() field that ObjectsToBitmap overwrites for rendering belongs here and in both
    // functions below; one left out would stay changed in the document.
    WORD zoomX, zoomY;
    std::int16_t originX, originY;
    LONG scrollX, scrollY;
};
SavedMapping saveMapping() {
    const DocumentRecord& d = Doc();
    return {d.zoomX, d.zoomY, d.originX, d.originY, d.scrollX, d.scrollY};
}
void restoreMapping(const SavedMapping& s) {
    DocumentRecord& d = Doc();
    d.zoomX = s.zoomX;
    d.zoomY = s.zoomY;
    d.originX = s.originX;
    d.originY = s.originY;
    d.scrollX = s.scrollX;
    d.scrollY = s.scrollY;
}

// Paints one object into a white W x H device bitmap whose top left is the frame's corner and
// reads it back as a 24-bit picture; 0 when memory runs out.
HGLOBAL renderObject(BYTE* record, int w, int h) {
    // The size is that of the whole frame, not of the object, so the caller can paste the result
    // at 0,0. The caller owns the returned picture.
    HGLOBAL picture = DibCreate(w, h, 24);
    HDC memory = CreateCompatibleDC(0);
    HBITMAP bitmap = memory ? CreateBitmap(w, h, 1, 32, nullptr) : 0; // the screen's depth
    if (picture == 0 || bitmap == 0) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        if (picture) GlobalFree(picture);
        return 0;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, w, h};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(memory, TRANSPARENT);
    SetTextAlign(memory, TA_BASELINE);
    // The paint message carries no device context; the drawing reaches this bitmap through the
    // page DC, which is swapped in just for the call.
    HDC previous = SetPageDC(memory);
    DispatchObjectMessage(record, objmsg::Paint, 0, nullptr);
    SetPageDC(previous);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, oldBitmap);
    auto* block = static_cast<BYTE*>(GlobalLock(picture));
    int rows = 0;
    if (block) {
        rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), block + dib::kHeaderSize,
                         reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
        GlobalUnlock(picture);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    // A failed lock leaves rows at 0, so it ends here like an incomplete read.
    if (rows != h) {
        GlobalFree(picture);
        return 0;
    }
    return picture;
}

// A picture object's displayed picture at its size on the device, pasted at its place.
void pastePicture(HGLOBAL into, BYTE* record) {
    const RECT v = normalised(DocRectToView(obj::bounds(record)));
    const int w = std::max<LONG>(1, v.right - v.left), h = std::max<LONG>(1, v.bottom - v.top);
    HGLOBAL picture = obj::dataHandle(record);
    int pw = 0, ph = 0;
    DibSize(picture, &pw, &ph);
    // At equal size the record's own picture is used directly. It still belongs to the record, so
    // only a scaled copy is freed below.
    HGLOBAL scaled = pw == w && ph == h ? picture : DibScale(picture, w, h);
    if (scaled == 0) return; // this object is skipped
    const bool transparent = obj::flagsB(record) & obj::kWhiteTransparent;
    DibPaste(into, scaled, v.left, v.top, transparent ? kPasteSkipWhite : kPasteAll);
    if (scaled != picture) GlobalFree(scaled);
}

void tooLarge(long long w, long long h, int depth, std::uint64_t needed) {
    ShowMessage(kNotEnoughMemory, kCaption, MB_OK | MB_ICONSTOP,
                {static_cast<long>(w), static_cast<long>(h), depth,
                 static_cast<long>(needed / 1024), static_cast<long>(dib::kMaxBlockBytes / 1024)});
}

} // namespace

// Returns false when nothing is marked, the dialog is cancelled, or the picture or its object
// cannot be created; the originals then stay on the page.
bool ObjectsToBitmap(ObjectsToBitmapMode mode) {
    DocumentRecord& d = Doc();
    StoreUndo(true);
    text::BeginEditing(0);
    BusyCursor();
    HGLOBAL objects = d.currentPage.objects;
    MarkSelection(objects);
    std::vector<BYTE*> marked;
    RECT frame{};
    for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !(obj::flagsA(r) & obj::kMarked)) continue;
        const RECT b = drawingRect(r);
        frame = marked.empty() ? b : RECT{std::min(frame.left, b.left), std::min(frame.top, b.top),
                                          std::max(frame.right, b.right),
                                          std::max(frame.bottom, b.bottom)};
        // A group is not painted itself; only the other marked records are.
        if (obj::type(r) != obj::kGroup) marked.push_back(r);
    }
    if (marked.empty()) return false;
    ObjectsToBitmapSettings settings;
    if (mode == ObjectsToBitmapMode::Dialog &&
        DialogBoxParam(platform::programInstance(), "OBJBMP", d.frameWindow, settingsProc,
                       reinterpret_cast<LPARAM>(&settings)) != IDOK)
        return false;

    const SavedMapping saved = saveMapping();
    d.zoomX = d.zoomY = static_cast<WORD>(settings.zoom);
    // The frame is first measured from a zero origin, and its corner becomes the origin only after
    // the range check below.
    d.originX = d.originY = 0;
    d.scrollX = d.scrollY = 0;
    const long long left = DocToPixelX(frame.left), top = DocToPixelY(frame.top);
    // Both edge pixels count: left 100 and right 299 make 200 pixels.
    const long long w = DocToPixelX(frame.right) - left + 1;
    const long long h = DocToPixelY(frame.bottom) - top + 1;
    // The limit is tested against three times the pixel data. Clamping the sides to 1 keeps a
    // negative size from becoming a huge unsigned one.
    const std::uint64_t bytes =
        3 * dib::RowBytes(static_cast<std::uint64_t>(std::max(1LL, w)), settings.depth) *
        static_cast<std::uint64_t>(std::max(1LL, h));
    // The frame's corner becomes the origin, which is 16 bits wide; the picture's sides too.
    const bool fits = w >= 1 && h >= 1 && w <= dib::kMaxSide && h <= dib::kMaxSide &&
                      left >= -32768 && left <= 32767 && top >= -32768 && top <= 32767 &&
                      bytes <= dib::kMaxBlockBytes;
    HGLOBAL picture = fits ? DibCreate(static_cast<int>(w), static_cast<int>(h), settings.depth) : 0;
    if (picture == 0) {
        // Restored before the message box, whose message loop can repaint the page.
        restoreMapping(saved);
        tooLarge(w, h, settings.depth, bytes);
        return false;
    }
    DibFill(picture, RGB(255, 255, 255));
    d.originX = static_cast<std::int16_t>(left);
    d.originY = static_cast<std::int16_t>(top);
    HGLOBAL lowest = 0; // masking: the first object alone
    for (std::size_t i = 0; i < marked.size(); ++i) {
        BYTE* r = marked[i];
        BusyCursor();
        if (obj::type(r) == obj::kBitmap) {
            pastePicture(picture, r);
        } else if (HGLOBAL drawn = renderObject(r, static_cast<int>(w), static_cast<int>(h))) {
            // White is skipped so that the blank background of this frame-sized drawing does not
            // wipe out the objects painted before it.
            DibPaste(picture, drawn, 0, 0, kPasteSkipWhite);
            GlobalFree(drawn);
        }
        if (mode == ObjectsToBitmapMode::Masked && i == 0) {
            // Sets the first object aside and clears the picture, so that the remaining objects
            // build up the mask alone.
            lowest = DibCrop(picture, 0, 0, static_cast<int>(w), static_cast<int>(h),
                             RGB(255, 255, 255), 0);
            DibFill(picture, RGB(255, 255, 255));
        }
    }
    restoreMapping(saved);
    if (mode == ObjectsToBitmapMode::Masked && lowest != 0) {
        // Where the mask stayed white the first object is whitened; elsewhere its own pixels
        // remain.
        DibPaste(lowest, picture, 0, 0, kPasteOnlyWhite);
        GlobalFree(picture);
        picture = lowest;
    }
    // The new object first: the old ones go only once it exists.
    const LONG before = d.nextObjectId;
    const LONG answer = CreateObject(obj::kBitmap, frame, picture, 0x2001);
    if (d.nextObjectId == before || answer == 1) {
        // An unchanged counter means no object was made, so the picture is still ours to free.
        if (d.nextObjectId == before) GlobalFree(picture);
        return false;
    }
    // New objects come selected; the old ones go by their marks, so the new one steps aside.
    BYTE* fresh = nullptr;
    // The counter holds the id given last: if it went from 7 to 8, the new record has id 8.
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == d.nextObjectId) fresh = r;
    if (fresh) fresh[obj::kFlagsA] &= static_cast<BYTE>(~obj::kSelected);
    DeleteMarkedRecords();
    // Searched again by id, because the pointer found before the deletion may no longer be valid.
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == d.nextObjectId) r[obj::kFlagsA] |= obj::kSelected;
    // The selection bits were changed directly in the records, so the document's counts must be
    // rebuilt.
    RecountSelection();
    MarkChanged();
    if (mode != ObjectsToBitmapMode::Plain && d.viewWindow && IsWindow(d.viewWindow))
        InvalidateRect(d.viewWindow, nullptr, TRUE);
    return true;
}

// True means that the command was recognised, even if the conversion was cancelled or failed.
bool HandleObjectsToBitmapCommand(UINT id) {
    if (id == objbmp::kWithDialog) {
        ObjectsToBitmap(ObjectsToBitmapMode::Dialog);
        return true;
    }
    if (id == objbmp::kMasked) {
        ObjectsToBitmap(ObjectsToBitmapMode::Masked);
        return true;
    }
    return false;
}
