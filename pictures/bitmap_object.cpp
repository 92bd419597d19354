// The bitmap object handler and the placing of new pictures.
#include "pictures/bitmap_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/file_format.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/view_units.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "platform/user/wsprintf.h"

namespace {

// Shared by every bitmap object. While it is set, paint() hands DrawDibBanded a null cache pointer
// and leaves the cache handle in the record as it is.
bool noCacheMode = false;

constexpr int kLargePicturePixels = 307200;
constexpr UINT kLargePictureMessage = 48;
constexpr UINT kCaption = 1;
constexpr UINT kLabelMono = 1010;
constexpr UINT kLabelTrueColour = 1011;
constexpr UINT kLabelColours = 1012;

// Returns an empty string when the resource is missing or empty. Text longer than 1023 characters
// is cut by the buffer.
std::string loadString(UINT id) {
    char buffer[1024];
    if (LoadString(platform::programInstance(), id, buffer, sizeof buffer) <= 0) return {};
    return buffer;
}

// The string resource is the format, so its conversions must take two ints and then two longs, in
// that order. The result is the button's ID, to be compared with IDYES.
int askYesNo(UINT textId, int a, int b, int c, int d) {
    std::string format = loadString(textId);
    std::string text =
        FormatWsprintf(format.c_str(), a, b, static_cast<long>(c), static_cast<long>(d));
    std::string caption = loadString(kCaption);
    return MessageBox(Doc().frameWindow, text.c_str(), caption.c_str(),
                      MB_YESNO | MB_ICONINFORMATION);
}

// The corners are put in order first, because bounds may be mirrored, and the area then grows by
// one pixel on each side. Nothing happens without a view window.
void invalidateObject(const BYTE* record) {
    HWND view = Doc().viewWindow;
    if (view == 0) return;
    RECT r = DocRectToView(obj::bounds(record));
    RECT widened{std::min(r.left, r.right) - 1, std::min(r.top, r.bottom) - 1,
                 std::max(r.left, r.right) + 1, std::max(r.top, r.bottom) + 1};
    InvalidateRect(view, &widened, FALSE);
}

// FreeDisplayCache also deletes the device bitmap that the cache block refers to, which a plain
// GlobalFree would leave behind. It clears only the local copy of the handle, so the record's
// field has to be zeroed separately.
void freeCache(BYTE* record) {
    HGLOBAL cache = obj::extraHandle(record);
    FreeDisplayCache(cache);
    obj::setExtraHandle(record, 0);
}

// With no second picture, the data handle is itself the unrotated picture. Otherwise the data
// handle holds the rendering and must not be overwritten here.
void setUnrotated(BYTE* record, HGLOBAL picture) {
    if (RotationState(record) == 0)
        obj::setDataHandle(record, picture);
    else
        obj::setSecondPicture(record, picture);
}

// Replaces the unrotated picture by `fresh`, freeing the old one.
void replaceUnrotated(BYTE* record, HGLOBAL fresh) {
    // The old handle has to be read before setUnrotated overwrites its slot. A rendering of a
    // rotated object is not refreshed here; that takes RerenderRotation.
    HGLOBAL old = UnrotatedPicture(record);
    setUnrotated(record, fresh);
    if (old != fresh) GlobalFree(old);
}

// Borrows the rectangle handler's behaviour. The comparison with BitmapObjectMessage prevents
// endless recursion should this handler be the one registered for rectangles.
LONG defaultHandler(BYTE* record, WORD message, WORD arg, void* data) {
    ObjectHandler rectangle = HandlerForType(obj::kRectangle);
    return rectangle && rectangle != BitmapObjectMessage ? rectangle(record, message, arg, data)
                                                         : 0;
}

LONG created(BYTE* record, HGLOBAL payload) {
    // An 8-bit picture is widened to 24 bits on arrival. If the conversion fails, the object keeps
    // the 8-bit block; the payload is freed only once its replacement exists.
    if (payload != 0 && DibDepth(payload) == 8) {
        HGLOBAL wide = ConvertDepth(payload, 24);
        if (wide != 0) {
            GlobalFree(payload);
            payload = wide;
        }
    }
    obj::setDataHandle(record, payload);
    obj::setFlagsA(record, obj::flagsA(record) | obj::kFrameHandles);
    obj::setFlagsB(record, obj::flagsB(record) | obj::kRotatable | obj::kLabelled);
    obj::setColor(record, 0);
    obj::setSecondPicture(record, 0);
    return 0;
}

LONG setBounds(BYTE* record, const void* data) {
    if (!data) return 0;
    RECT old = obj::bounds(record);
    RECT fresh;
    const auto* v = static_cast<const LONG*>(data);
    fresh = RECT{v[0], v[1], v[2], v[3]};
    obj::setBounds(record, fresh);
    // The cache stores its area relative to the destination's top left, so a pure move can keep
    // it. A change of width or height makes the stretched bitmap useless.
    if (fresh.right - fresh.left != old.right - old.left ||
        fresh.bottom - fresh.top != old.bottom - old.top)
        freeCache(record);
    return 0;
}

// The bounds as a closed five-point polyline in the DC's pen and mode, moved by the offset.
LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    RECT v = DocRectToView(obj::bounds(record));
    const LONG dx = offset ? offset[0] : 0, dy = offset ? offset[1] : 0;
    // The offset is added before clamping, so it is the moved corner that gets limited.
    auto at = [&](LONG x, LONG y) { return POINT{ClampToScreen(x + dx), ClampToScreen(y + dy)}; };
    POINT corners[5] = {at(v.left, v.top), at(v.right, v.top), at(v.right, v.bottom),
                        at(v.left, v.bottom), at(v.left, v.top)};
    Polyline(dc, corners, 5);
    return 1;
}

LONG freeAll(BYTE* record) {
    freeCache(record);
    HGLOBAL data = obj::dataHandle(record);
    HGLOBAL unrotated = obj::secondPicture(record);
    // Both fields may name the same block, which must be freed only once.
    if (unrotated != 0 && unrotated != data) GlobalFree(unrotated);
    if (data != 0) GlobalFree(data);
    obj::setSecondPicture(record, 0);
    obj::setDataHandle(record, 0);
    return 0;
}

void paint(BYTE* record, WORD arg) {
    HDC dc = PageDC();
    HGLOBAL picture = obj::dataHandle(record);
    if (!dc || !ValidateDibBlock(picture)) return;
    RECT b = obj::bounds(record);
    RECT view = DocRectToView(b);
    // Mirrored bounds are put in order here, so the picture is drawn upright in the normalised
    // rectangle. An empty rectangle draws nothing.
    RECT r{std::min(view.left, view.right), std::min(view.top, view.bottom),
           std::max(view.left, view.right), std::max(view.top, view.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    const bool white = obj::flagsB(record) & obj::kWhiteTransparent;
    // Printer output goes straight from the picture and neither uses nor creates a screen cache.
    if ((Doc().docFlags & doc::kPrinting) || GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER) {
        PrintBitmap(dc, picture, r, white);
        return;
    }
    // The grey frame appears only when the caller passes a nonzero arg, and only for a
    // white-transparent picture that is neither rotated nor locked.
    if (arg != 0 && white && RotationState(record) == 0 && !(obj::flagsA(record) & obj::kLocked)) {
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FrameRect(dc, &r, grey);
        DeleteObject(grey);
    }
    SelectProgramPalette(dc);
    RECT update;
    // If the clip box can't be read, the whole picture counts as needing an update.
    if (GetClipBox(dc, &update) == ERROR) update = r;
    // DrawDib may free this cache and put another, or zero, in its place, so the handle is passed
    // by address and written back afterwards. Without that the record could keep a freed handle. A
    // null pointer also allows large pictures to be drawn in bands.
    HGLOBAL cache = obj::extraHandle(record);
    DrawDibBanded(dc, picture, r, update, white ? kDrawWhiteTransparent : 0,
                  noCacheMode ? nullptr : &cache);
    if (!noCacheMode) obj::setExtraHandle(record, cache);
}

// Scales the view point to a picture pixel: 30 units into a view 200 wide, over a picture 50
// pixels wide, gives 7.5 and so column 7. Mirrored bounds work too, since both differences are
// then negative. The colour stays 0 when the picture or the view size is unusable.
LONG colourAt(const BYTE* record, void* data) {
    auto* q = static_cast<BitmapColourQuery*>(data);
    if (!q) return 1;
    q->colour = 0;
    HGLOBAL picture = obj::dataHandle(record);
    int w = 0, h = 0;
    if (!ValidateDibBlock(picture) || !DibSize(picture, &w, &h)) return 1;
    RECT view = DocRectToView(obj::bounds(record));
    double bw = view.right - view.left, bh = view.bottom - view.top;
    if (bw == 0 || bh == 0) return 1;
    int x = static_cast<int>((q->point.x - view.left) / bw * w);
    int y = static_cast<int>((q->point.y - view.top) / bh * h);
    // A point on the far edge scales to w or h, one past the last pixel, and points outside the
    // picture go further still.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    q->colour = DibPixelColour(picture, x, y);
    return 1;
}

LONG label(const BYTE* record, void* data) {
    if (!data) return 0;
    int w = 0, h = 0;
    DibSize(obj::dataHandle(record), &w, &h);
    // The depth comes from the unrotated picture, because rotation widens indexed pictures to 24
    // bits; the size is that of the picture shown.
    int depth = DibDepth(UnrotatedPicture(record));
    std::string text;
    if (depth == 1)
        text = FormatWsprintf(loadString(kLabelMono).c_str(), w, h);
    else if (depth == 24)
        text = FormatWsprintf(loadString(kLabelTrueColour).c_str(), w, h);
    else
        text = FormatWsprintf(loadString(kLabelColours).c_str(), w, h, depth == 4 ? 16 : depth);
    // No buffer length is passed in, so the caller's buffer must hold the whole text and its
    // terminator. The returned length leaves the terminator out.
    std::memcpy(data, text.c_str(), text.size() + 1);
    return static_cast<LONG>(text.size());
}

// Submenu 0 of "PO" on its own: the caller shows it and destroys it.
HMENU loadBitmapPopup() {
    HMENU menu = LoadMenu(platform::programInstance(), "PO");
    HMENU sub = menu ? GetSubMenu(menu, 0) : 0;
    // Detaching the submenu first keeps DestroyMenu from destroying it together with its parent.
    if (sub) RemoveMenu(menu, 0, MF_BYPOSITION);
    if (menu) DestroyMenu(menu);
    return sub;
}

LONG popup(const BYTE* record, void* data) {
    HMENU sub = loadBitmapPopup();
    if (data) *static_cast<HMENU*>(data) = sub;
    if (sub == 0) return 0;
    int w = 0, h = 0;
    HGLOBAL shown = obj::dataHandle(record);
    DibSize(shown, &w, &h);
    int depth = DibDepth(shown);
    auto check = [&](UINT id, bool on) {
        CheckMenuItem(sub, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    check(bitmapcmd::kMonochrome, depth == 1);
    check(bitmapcmd::kSixteenColours, depth == 4);
    check(bitmapcmd::kTrueColour, depth == 24);
    RECT b = obj::bounds(record);
    // A preset is ticked when the object's width equals exactly what PresetExtent gives for it.
    // The height is not compared, so a picture stretched only vertically still shows a tick.
    for (WORD id : {bitmapcmd::kNormal, bitmapcmd::kHalf, bitmapcmd::kQuarter,
                    bitmapcmd::kFourTimes, bitmapcmd::kTwice})
        check(id, PresetExtent(w, PresetDivisor(id)) == b.right - b.left);
    check(bitmapcmd::kWhiteTransparent, obj::flagsB(record) & obj::kWhiteTransparent);
    EnableMenuItem(sub, bitmapcmd::kDither, MF_BYCOMMAND | (depth < 5 ? MF_GRAYED : MF_ENABLED));
    return 0;
}

LONG popupCommand(BYTE* record, WORD command) {
    if (Doc().viewWindow) UpdateWindow(Doc().viewWindow);
    ReportPictureProgress(0, 1);
    int targetDepth = 0;
    switch (command) {
    case bitmapcmd::kWhiteTransparent:
        obj::setFlagsB(record, obj::flagsB(record) ^ obj::kWhiteTransparent);
        break;
    case bitmapcmd::kMonochrome:
        targetDepth = 1;
        break;
    case bitmapcmd::kSixteenColours:
        targetDepth = 4;
        break;
    case bitmapcmd::kTrueColour:
        targetDepth = 24;
        break;
    case bitmapcmd::kDither: {
        invalidateObject(record);
        HGLOBAL dithered = Dither16(UnrotatedPicture(record));
        if (dithered) replaceUnrotated(record, dithered);
        invalidateObject(record);
        freeCache(record);
        return 0;
    }
    default: {
        // Commands without a case of their own are tried as size presets; a divisor of 0 means the
        // command is unknown and is ignored.
        int n = PresetDivisor(command);
        if (n == 0) return 0;
        int w = 0, h = 0;
        if (!DibSize(obj::dataHandle(record), &w, &h)) return 0;
        RECT b = obj::bounds(record);
        RECT fresh{b.left, b.top, b.left + PresetExtent(w, n), b.top + PresetExtent(h, n)};
        if (std::memcmp(&fresh, &b, sizeof b) != 0) {
            // Invalidated before and after the change, so that both the old and the new area are
            // repainted. The top left corner stays where it is.
            invalidateObject(record);
            DispatchObjectMessage(record, objmsg::SetBounds, 0, &fresh);
            invalidateObject(record);
        }
        return 0;
    }
    }
    // A picture already at the chosen depth is left alone. The unrotated picture decides, since a
    // rendering may have another depth.
    if (targetDepth != 0 && DibDepth(UnrotatedPicture(record)) == targetDepth) return 0;
    invalidateObject(record);
    if (targetDepth != 0) {
        // Converting the unrotated picture, not the rendering, keeps the rotation repeatable;
        // RerenderRotation below then builds a new rendering from it. A failed conversion leaves
        // the old picture in place.
        HGLOBAL converted = ConvertDepth(UnrotatedPicture(record), targetDepth);
        if (converted) replaceUnrotated(record, converted);
    }
    invalidateObject(record);
    RerenderRotation(record);
    return 0;
}

// Only a monochrome picture takes on the object's colour, as entry 0 of its colour table. The
// entry is set in the unrotated picture, so a rotated object has to be rendered again to show it.
LONG colourChanged(BYTE* record, WORD arg) {
    HGLOBAL unrotated = UnrotatedPicture(record);
    if (arg != 0 || DibDepth(unrotated) != 1) return 0;
    DibSetColourEntry(unrotated, 0, obj::color(record));
    RerenderRotation(record);
    return 0;
}

LONG setRotation(BYTE* record, WORD arg, void* data) {
    // The angle travels in an unsigned WORD and is read back as signed: 0xFFFF becomes -1.
    auto angle = static_cast<std::int16_t>(arg);
    if (angle == obj::rotation(record))
        return defaultHandler(record, objmsg::SetRotation, arg, data);
    obj::setRotation(record, angle);
    RerenderRotation(record);
    return 0;
}

// Rotated objects carry their unrotated picture as a second block after the payload.
bool writeBitmapObject(const BYTE* record, HGLOBAL& section, HGLOBAL&) {
    // Appends a two-byte tag and then the block's whole allocated size. An empty or unlockable
    // block, or one whose size does not fit a LONG, makes the write fail.
    auto appendTagged = [&](WORD tag, HGLOBAL block) {
        BYTE word[2];
        bytes::putU16(word, tag);
        DWORD size = GlobalSize(block);
        const void* p = GlobalLock(block);
        bool ok = p && size > 0 && size <= 0x7FFFFFFF && ChainAppend(section, word, 2) &&
                  ChainAppend(section, p, static_cast<LONG>(size));
        if (p) GlobalUnlock(block);
        return ok;
    };
    HGLOBAL data = obj::dataHandle(record);
    HGLOBAL second = obj::secondPicture(record);
    if (data != 0 && !appendTagged(fileformat::kTagPayload, data)) return false;
    return second == 0 || appendTagged(fileformat::kTagSecondPicture, second);
}

} // namespace

// The record still owns the returned block. The handle goes stale once replaceUnrotated or freeAll
// has run.
HGLOBAL UnrotatedPicture(const BYTE* record) {
    HGLOBAL second = obj::secondPicture(record);
    return second != 0 ? second : obj::dataHandle(record);
}

// State 2 is passing: setRotation stores angle 0 while the second picture is still there, and
// RerenderRotation then folds the two back into one.
int RotationState(const BYTE* record) {
    if (obj::secondPicture(record) == 0) return 0;
    return obj::rotation(record) != 0 ? 1 : 2;
}

void RerenderRotation(BYTE* record) {
    HGLOBAL second = obj::secondPicture(record);
    // First returns to the single-picture state: the old rendering is freed and the unrotated
    // picture moves back to the data handle. Each rendering thus starts from the original, and
    // repeated turns do not add up their losses.
    if (second != 0) {
        HGLOBAL rendering = obj::dataHandle(record);
        if (rendering != second) GlobalFree(rendering);
        obj::setDataHandle(record, second);
        obj::setSecondPicture(record, 0);
    }
    HGLOBAL unrotated = obj::dataHandle(record);
    int angle = obj::rotation(record);
    if (angle != 0 && unrotated != 0) {
        // Indexed pictures are rotated through a temporary 24-bit copy, which is freed afterwards;
        // a 24-bit picture is used directly and must not be freed here.
        HGLOBAL wide = DibDepth(unrotated) < 24 ? ConvertDepth(unrotated, 24) : unrotated;
        HGLOBAL rotated = wide ? RotateSmooth(wide, angle, 0xFFFFFF) : 0;
        if (wide && wide != unrotated) GlobalFree(wide);
        // If the conversion or rotation fails, the object goes on showing its unrotated picture
        // although the record keeps the angle.
        if (rotated) {
            // The rotation is given white as its background colour, so white is made transparent
            // to hide the corners. Returning to angle 0 does not clear the flag.
            obj::setFlagsB(record, obj::flagsB(record) | obj::kWhiteTransparent);
            obj::setDataHandle(record, rotated);
            obj::setSecondPicture(record, unrotated);
        }
    }
    freeCache(record);
}

// Only the cache blocks are freed, not the records, so walking on to the next item stays valid.
void DropBitmapCaches(HGLOBAL chain) {
    for (BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kBitmap) freeCache(item);
}

void SetBitmapPaintNoCache(bool noCache) {
    noCacheMode = noCache;
}

// 640 pixels give 640 x 3200 / 96 = 21333 at n = 96, and 2540 x (640 / 300) = 5418 at n = 300. The
// integer product fits 32 bits for pictures up to 65535 pixels a side. A divisor of zero or less
// yields 0.
LONG PresetExtent(int pixels, int n) {
    if (n <= 0) return 0;
    if (n <= 96) return static_cast<LONG>(static_cast<std::int32_t>(pixels) * 3200 / n);
    return static_cast<LONG>(2540.0 * (static_cast<double>(pixels) / n));
}

// The smaller the divisor, the larger the object: 48 doubles the normal size set by 96.
int PresetDivisor(WORD command) {
    switch (command) {
    case bitmapcmd::kNormal:
        return 96;
    case bitmapcmd::kHalf:
        return 150;
    case bitmapcmd::kQuarter:
        return 300;
    case bitmapcmd::kFourTimes:
        return 24;
    case bitmapcmd::kTwice:
        return 48;
    default:
        return 0;
    }
}

bool LargePictureProposal(int width, int height, int depth, int* newWidth, int* newHeight) {
    if (width < 1 || height < 1) return false;
    if (static_cast<long long>(width) * height < kLargePicturePixels || depth < 9) return false;
    int w = static_cast<int>(std::sqrt(static_cast<double>(width) / height * kLargePicturePixels));
    w = std::clamp(w, 1, dib::kMaxSide);
    int h = std::clamp(kLargePicturePixels / w, 1, dib::kMaxSide);
    if (newWidth) *newWidth = w;
    if (newHeight) *newHeight = h;
    return true;
}

// The meaning of arg depends on the message: the picture handle for Created, the device context
// for DrawOutline, the angle for SetRotation and the command for PopupCommand. Unknown messages
// and a null record answer 0.
LONG BitmapObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    if (!record) return 0;
    switch (message) {
    case objmsg::Paint:
        paint(record, arg);
        return 0;
    case objmsg::Created:
        return created(record, arg);
    case objmsg::SetBounds:
        return setBounds(record, data);
    // No point is examined here: any object whose bounds have both width and height answers 1.
    case objmsg::HitTest: {
        RECT b = obj::bounds(record);
        return b.right != b.left && b.bottom != b.top ? 1 : 0;
    }
    case objmsg::GetBounds:
        if (data) {
            RECT b = obj::bounds(record);
            LONG v[4] = {b.left, b.top, b.right, b.bottom};
            std::memcpy(data, v, sizeof v);
        }
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(record, arg, static_cast<const LONG*>(data));
    case objmsg::Free:
        return freeAll(record);
    case objmsg::GetOutlinePolygon:
        return defaultHandler(record, message, arg, data);
    case objmsg::SetRotation:
        return setRotation(record, arg, data);
    case objmsg::ColorAt:
        return colourAt(record, data);
    case objmsg::GetLabel:
        return label(record, data);
    case objmsg::GetPopup:
        return popup(record, data);
    case objmsg::PopupCommand:
        return popupCommand(record, arg);
    case objmsg::ColorChanged:
        return colourChanged(record, arg);
    default:
        return 0;
    }
}

void RegisterBitmapObjects() {
    RegisterObjectHandler(obj::kBitmap, BitmapObjectMessage);
    SetObjectFormat(obj::kBitmap, writeBitmapObject, nullptr);
}

LONG PlacePicture(HGLOBAL picture, POINT insertion) {
    dib::Layout l;
    // This function owns the picture from the start, so even a block that fails validation is
    // freed.
    if (!DibLayout(picture, &l)) {
        if (picture) GlobalFree(picture);
        return 0;
    }
    int w = l.width, h = l.height;
    int nw = 0, nh = 0;
    if (LargePictureProposal(w, h, l.depth, &nw, &nh) &&
        askYesNo(kLargePictureMessage, w, h, nw, nh) == IDYES) {
        // The original is freed whether or not scaling worked; after a failure there is nothing
        // left to place.
        HGLOBAL scaled = DibScale(picture, nw, nh);
        GlobalFree(picture);
        if (scaled == 0) return 0;
        picture = scaled;
        w = nw;
        h = nh;
    }
    // Divisor 96 is the normal preset, so a new 640 x 480 picture measures 21333 x 16000 units.
    RECT bounds{insertion.x, insertion.y, insertion.x + PresetExtent(w, 96),
                insertion.y + PresetExtent(h, 96)};
    // The counter is noted beforehand to tell whether CreateObject made an object. If it has not
    // moved, no object holds the picture and it is freed here.
    LONG before = Doc().nextObjectId;
    LONG answer = CreateObject(obj::kBitmap, bounds, picture, 0x2001);
    if (Doc().nextObjectId == before || answer == 1) {
        if (Doc().nextObjectId == before) GlobalFree(picture);
        return 0;
    }
    return Doc().nextObjectId;
}
