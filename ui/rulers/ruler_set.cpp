// The ruler set of a view: stored form, creating and toggling the windows, their layout, and the
// corner box that receives the view's ruler messages.
#include <algorithm>
#include <cstring>

#include "foundation/window_services.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/rulers/ruler_internal.h"
#include "ui/rulers/rulers.h"

namespace {

// Keeps one ruler set per view as a packed block of window data under this name, and creates,
// places and destroys the child windows listed in it. ToggleRulers is the entry for switching
// rulers on and off; afterwards the view talks to the corner box, whose SKMPROC turns messages
// into changes of the set. Each change follows the same path: read the set, alter the copy, store
// it, and invalidate the windows concerned. Painting reads the stored set again, so a change that
// isn't stored is lost.
constexpr const char* kProperty = "ls";
// DrawCornerBox and HandleCornerMouse use the same 16 as a plain number, so they must change
// together.
constexpr int kCornerSize = 16;

void registerClasses() {
    struct {
        const char* name;
        WNDPROC proc;
    } classes[] = {{kHorizontalRulerClass, SKHPROC},
                   {kVerticalRulerClass, SKVPROC},
                   {kCornerClass, SKMPROC}};
    for (const auto& c : classes) {
        WNDCLASS wc;
        // A class that is already registered is left alone, so this may run for every new view.
        if (GetClassInfo(platform::programInstance(), c.name, &wc)) continue;
        wc = WNDCLASS{};
        // Makes Windows send double click messages, which PressOfClick turns back into presses.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = c.proc;
        wc.hInstance = platform::programInstance();
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

// Without WS_VISIBLE the window starts hidden, one pixel in size; LayoutRulers gives it its place
// and showRulers makes it visible.
HWND createChild(HWND view, const char* className) {
    return CreateWindow(className, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1, 1, view, 0,
                        platform::programInstance(), nullptr);
}

// Clears the caller's handle as well, so the set doesn't keep a dead window. IsWindow covers one
// that has already gone.
void destroy(HWND& window) {
    if (window && IsWindow(window)) DestroyWindow(window);
    window = 0;
}

} // namespace

// out must hold kRulerSetSize bytes. The layout is eleven words (22 bytes), 8 bytes of unit text,
// two doubles at 30 and 38, and the paragraph data from 46. UnpackRulerSet reads the same order,
// so both must change together.
void PackRulerSet(const RulerSet& s, BYTE* out) {
    std::memset(out, 0, kRulerSetSize);
    const WORD words[] = {s.owner,
                          static_cast<WORD>(s.markX),
                          static_cast<WORD>(s.markY),
                          s.horzRuler,
                          s.vertRuler,
                          s.corner,
                          s.paragraphShown,
                          static_cast<WORD>(s.zeroX),
                          static_cast<WORD>(s.zeroY),
                          static_cast<WORD>(s.vertX),
                          static_cast<WORD>(s.horzY)};
    BYTE* p = out;
    for (WORD w : words) {
        bytes::putU16(p, w);
        p += 2;
    }
    std::memcpy(p, s.unitText.data(), 8);
    p += 8;
    // The doubles lie at offsets that aren't multiples of 8, so they are copied as bytes instead
    // of through a pointer.
    std::memcpy(p, &s.tenthX, 8);
    std::memcpy(p + 8, &s.tenthY, 8);
    p += 16;
    std::memcpy(p, &s.paragraph, sizeof s.paragraph);
}

RulerSet UnpackRulerSet(const BYTE* in) {
    RulerSet s;
    WORD words[11];
    for (int i = 0; i < 11; ++i) words[i] = bytes::getU16(in + 2 * i);
    s.owner = words[0];
    // The cast brings back the sign of values that were stored as unsigned words.
    s.markX = static_cast<std::int16_t>(words[1]);
    s.markY = static_cast<std::int16_t>(words[2]);
    s.horzRuler = words[3];
    s.vertRuler = words[4];
    s.corner = words[5];
    s.paragraphShown = words[6];
    s.zeroX = static_cast<std::int16_t>(words[7]);
    s.zeroY = static_cast<std::int16_t>(words[8]);
    s.vertX = static_cast<std::int16_t>(words[9]);
    s.horzY = static_cast<std::int16_t>(words[10]);
    const BYTE* p = in + 22;
    std::memcpy(s.unitText.data(), p, 8);
    // Ends the text whatever the stored bytes were, since it is later used as a C string.
    s.unitText[7] = 0;
    std::memcpy(&s.tenthX, p + 8, 8);
    std::memcpy(&s.tenthY, p + 16, 8);
    std::memcpy(&s.paragraph, p + 24, sizeof s.paragraph);
    return s;
}

// Also serves as the test for whether a view has rulers. On failure *set is left untouched.
bool ReadRulerSet(HWND view, RulerSet* set) {
    BYTE stored[kRulerSetSize];
    if (!view || GetWindowData(view, kProperty, stored, kRulerSetSize) != kRulerSetSize)
        return false;
    *set = UnpackRulerSet(stored);
    return true;
}

// Replaces the whole set, so storing an older copy undoes changes made since it was read. The
// owner field decides which view gets it.
void StoreRulerSet(const RulerSet& set) {
    BYTE stored[kRulerSetSize];
    PackRulerSet(set, stored);
    SetWindowData(set.owner, kProperty, stored, kRulerSetSize);
}

bool RulerSetOf(HWND rulerWindow, RulerSet* set) {
    return ReadRulerSet(GetParent(rulerWindow), set);
}

// Each flag switches its part to the opposite state. Returns the corner box, or 0 when no ruler is
// left.
HWND ToggleRulers(HWND view, int flags) {
    RulerSet s;
    if (!ReadRulerSet(view, &s)) {
        s = RulerSet{};
        s.owner = view;
        registerClasses();
    }
    // The paragraph ruler lives in the horizontal ruler's window, so switching it on creates that
    // window if needed; switching it off keeps the window. With this flag set, the horizontal flag
    // is ignored.
    if (flags & rulerflag::kParagraph) {
        s.paragraphShown = !s.paragraphShown;
        if (s.paragraphShown && !s.horzRuler) s.horzRuler = createChild(view, kHorizontalRulerClass);
    } else if (flags & rulerflag::kHorizontal) {
        if (s.horzRuler) {
            destroy(s.horzRuler);
            // The paragraph ruler goes with its window; otherwise the next horizontal ruler would
            // open with it.
            s.paragraphShown = 0;
        } else {
            s.horzRuler = createChild(view, kHorizontalRulerClass);
        }
    }
    if (flags & rulerflag::kVertical) {
        if (s.vertRuler)
            destroy(s.vertRuler);
        else
            s.vertRuler = createChild(view, kVerticalRulerClass);
    }
    if (!s.horzRuler && !s.vertRuler) {
        // The corner box takes the set with it.
        StoreRulerSet(s);
        destroy(s.corner);
        // Destroying the corner box already frees the set through its WM_DESTROY; this also covers
        // a view that has no corner box.
        FreeWindowData(view, kProperty);
        return 0;
    }
    if (!s.corner) s.corner = createChild(view, kCornerClass);
    // The order puts the horizontal ruler above the vertical one and the corner box above both,
    // where they cross.
    if (s.horzRuler) BringWindowToTop(s.horzRuler);
    BringWindowToTop(s.corner);
    // LayoutRulers reads the stored set, so the new handles must be in it by now.
    StoreRulerSet(s);
    LayoutRulers(view, false);
    return s.corner;
}

int HorizontalRulerHeight(const RulerSet& s) {
    return s.paragraphShown ? 2 * kRulerThickness : kRulerThickness;
}

// Clamps the position of the rulers to the view's present size, then moves the windows. With
// repaint false the windows are moved without being painted.
void LayoutRulers(HWND view, bool repaint) {
    RulerSet s;
    if (!ReadRulerSet(view, &s)) return;
    RECT client{};
    GetClientRect(view, &client);
    const int w = client.right;
    const int h = client.bottom;
    const int hHigh = HorizontalRulerHeight(s);
    // At least 14 pixels of the ruler stay within reach: a view 200 wide allows vertX up to 186.
    // The inner max keeps the upper limit from going below 0 in a tiny view, which std::clamp
    // requires.
    s.vertX = static_cast<std::int16_t>(std::clamp(static_cast<int>(s.vertX), 0, std::max(0, w - 14)));
    s.horzY = static_cast<std::int16_t>(
        std::clamp(static_cast<int>(s.horzY), 0, std::max(0, h - (s.paragraphShown ? 30 : 14))));
    // Stores the clamped place, so the next drag starts from where the ruler really is.
    StoreRulerSet(s);
    // The rulers reach across the whole view, however wide the screen is.
    if (s.corner) MoveWindow(s.corner, s.vertX, s.horzY, kCornerSize, kCornerSize, FALSE);
    // Starting kRulerOffset to the left makes a ruler coordinate equal the view coordinate plus
    // kRulerOffset, which the marks and the zero point count on.
    if (s.horzRuler) MoveWindow(s.horzRuler, -kRulerOffset, s.horzY, w + kRulerOffset, hHigh, FALSE);
    if (s.vertRuler)
        MoveWindow(s.vertRuler, s.vertX, -kRulerOffset, kRulerThickness, h + kRulerOffset, FALSE);
    if (!repaint) return;
    for (HWND child : {s.corner, s.vertRuler, s.horzRuler})
        if (child) {
            InvalidateRect(child, nullptr, TRUE);
            UpdateWindow(child);
        }
    UpdateWindow(view);
}

// ---- the corner box: the ruler window ----------------------------------------------------------

namespace {

void invalidateRulers(const RulerSet& s) {
    for (HWND w : {s.horzRuler, s.vertRuler, s.corner})
        if (w) InvalidateRect(w, nullptr, TRUE);
}

void updateRulers(const RulerSet& s) {
    for (HWND w : {s.horzRuler, s.vertRuler, s.corner})
        if (w) UpdateWindow(w);
}

void setZeroPoint(HWND corner, int viewX, int viewY) {
    RulerSet s;
    if (!RulerSetOf(corner, &s)) return;
    // The marks are removed while the screen still matches their stored places; the ruler may be
    // repainted later.
    HideRulerMarks(s);
    const int zx = viewX + kRulerOffset;
    const int zy = viewY + kRulerOffset;
    // Only a ruler whose zero point moved is marked for painting. The painting itself comes later,
    // after the new values are stored.
    if (zx != s.zeroX && s.horzRuler) InvalidateRect(s.horzRuler, nullptr, TRUE);
    if (zy != s.zeroY && s.vertRuler) InvalidateRect(s.vertRuler, nullptr, TRUE);
    s.zeroX = static_cast<std::int16_t>(zx);
    s.zeroY = static_cast<std::int16_t>(zy);
    StoreRulerSet(s);
}

void setScale(HWND corner, bool alongX, const double* pixelsPerUnit) {
    RulerSet s;
    if (!pixelsPerUnit || !RulerSetOf(corner, &s)) return;
    // The sender gives pixels per whole unit and the set keeps pixels per tenth: 378 becomes 37.8.
    const double tenth = *pixelsPerUnit / 10.0;
    double& field = alongX ? s.tenthX : s.tenthY;
    if (field == tenth) return;
    field = tenth;
    StoreRulerSet(s);
    HWND ruler = alongX ? s.horzRuler : s.vertRuler;
    if (ruler) InvalidateRect(ruler, nullptr, TRUE);
}

void setUnitText(HWND corner, const char* text) {
    RulerSet s;
    if (!text || !RulerSetOf(corner, &s)) return;
    // Compares just as many characters as can be stored, so a longer text that was cut before
    // isn't seen as a change.
    if (std::strncmp(s.unitText.data(), text, s.unitText.size() - 1) == 0) return;
    // Clearing first guarantees the closing zero, which strncpy leaves out when the text fills its
    // limit.
    s.unitText.fill(0);
    std::strncpy(s.unitText.data(), text, s.unitText.size() - 1);
    StoreRulerSet(s);
    if (s.horzRuler) InvalidateRect(s.horzRuler, nullptr, TRUE);
}

// Leaves the set as it is, so hidden rulers still count in shownRulers. SW_SHOWNA shows them
// without taking the activation from the current window.
void showRulers(HWND corner, bool show) {
    RulerSet s;
    if (!RulerSetOf(corner, &s)) return;
    for (HWND w : {s.horzRuler, s.vertRuler, s.corner})
        if (w) ShowWindow(w, show ? SW_SHOWNA : SW_HIDE);
}

LRESULT shownRulers(HWND corner) {
    RulerSet s;
    if (!RulerSetOf(corner, &s)) return 0;
    // The parts add up as bits: a horizontal ruler with its paragraph ruler gives 1 + 4 = 5.
    return (s.horzRuler ? 1 : 0) + (s.vertRuler ? 2 : 0) + (s.paragraphShown ? 4 : 0);
}

void takeParagraphData(HWND corner, const ParagraphRulerData* data) {
    RulerSet s;
    if (!data || !RulerSetOf(corner, &s)) return;
    // Equal data ends here and causes no repaint.
    if (std::memcmp(&s.paragraph, data, sizeof *data) == 0) return;
    s.paragraph = *data;
    StoreRulerSet(s);
    if (s.horzRuler && s.paragraphShown) {
        // Limits the update to the lower band, so PaintRuler skips the scale. The right edge is
        // simply beyond any window width, as Windows clips it to the client area.
        RECT lower{0, kRulerThickness + 1, 32767, 2 * kRulerThickness};
        InvalidateRect(s.horzRuler, &lower, TRUE);
    }
}

} // namespace

LRESULT CALLBACK SKMPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    msg = PressOfClick(msg);
    switch (msg) {
    case rulermsg::kSetUnitText:
        setUnitText(hwnd, reinterpret_cast<const char*>(lParam));
        return 0;
    case rulermsg::kSetZeroPoint:
        // Signed halves are needed because the zero point may lie left of or above the view.
        setZeroPoint(hwnd, static_cast<std::int16_t>(LOWORD(lParam)),
                     static_cast<std::int16_t>(HIWORD(lParam)));
        return 0;
    case rulermsg::kSetScaleX:
    case rulermsg::kSetScaleY:
        setScale(hwnd, msg == rulermsg::kSetScaleX, reinterpret_cast<const double*>(lParam));
        return 0;
    case rulermsg::kShow:
        showRulers(hwnd, wParam != 0);
        return 0;
    case rulermsg::kMoveMarks: {
        RulerSet s;
        if (RulerSetOf(hwnd, &s))
            MoveRulerMarks(s, static_cast<std::int16_t>(LOWORD(lParam)) + kRulerOffset,
                           static_cast<std::int16_t>(HIWORD(lParam)) + kRulerOffset);
        return 0;
    }
    case rulermsg::kShownRulers:
        return shownRulers(hwnd);
    case rulermsg::kParagraphData:
        takeParagraphData(hwnd, reinterpret_cast<const ParagraphRulerData*>(lParam));
        return 0;
    case rulermsg::kGetZeroPoint: {
        RulerSet s;
        auto* out = reinterpret_cast<POINT*>(lParam);
        // Answers in view coordinates, with the ruler offset taken off again; 0 means there was
        // nothing to report.
        if (!out || !RulerSetOf(hwnd, &s)) return 0;
        *out = POINT{s.zeroX - kRulerOffset, s.zeroY - kRulerOffset};
        return 1;
    }
    case rulermsg::kScrolled: {
        RulerSet s;
        if (!RulerSetOf(hwnd, &s)) return 0;
        HideRulerMarks(s);
        // Moves the zero point by the signed scroll distance. The offset is taken off because
        // setZeroPoint adds it again.
        setZeroPoint(hwnd, s.zeroX - kRulerOffset + static_cast<std::int16_t>(LOWORD(lParam)),
                     s.zeroY - kRulerOffset + static_cast<std::int16_t>(HIWORD(lParam)));
        return 0;
    }
    case WM_COMMAND: {
        RulerSet s;
        if (!RulerSetOf(hwnd, &s)) return 0;
        // 1 marks all the windows for painting, 2 carries out the waiting painting at once.
        if (wParam == 1) invalidateRulers(s);
        if (wParam == 2) updateRulers(s);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        DrawCornerBox(hdc, false);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        if (HandleCornerMouse(hwnd, msg, lParam)) return 0;
        break;
    case WM_DESTROY:
        // The set goes with the corner box, and from then on RulerSetOf fails for the rulers. The
        // name must match kProperty.
        FreeWindowData(GetParent(hwnd), "ls");
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
