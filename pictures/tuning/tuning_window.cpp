/*
 * Runs the single popup window in which the tone curves of a 24-bit picture are adjusted. Opening
 * it takes a private copy of the target picture and a reduced one for the preview; sliders and
 * mouse strokes change the tables in the shared state, from which the preview is computed. Apply
 * and OK send the full-size copy through the tables and put the result into the document; Cancel
 * puts the copy back if something was applied. The state is created before the window and freed in
 * its WM_DESTROY, and the handlers reach it through one global pointer.
 */
#include "pictures/tuning/tuning_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/target_picture.h"
#include "pictures/tuning/tone_table.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"

namespace {

using namespace tuningcmd;
using tuning::ToneParameters;
using tuning::ToneTable;

constexpr int kChannels = 4; // master, red, green, blue
// Half of 256: one pixel of the graph stands for two table entries across and two output levels
// upwards.
constexpr int kGraphSize = 128;
constexpr RECT kGraph{8, 8, 8 + kGraphSize, 8 + kGraphSize};
constexpr RECT kPreview{152, 8, 152 + kGraphSize, 8 + kGraphSize};
constexpr int kWidth = 288;
constexpr int kRowsTop = 148;
constexpr int kRowHeight = 18;
// A gauge reports its value (-100 .. 100) while it moves and value + 0x10000 when let go.
constexpr LPARAM kFinal = 0x10000;
// Holds for negative values too: -50 let go arrives as 65536 - 50 = 65486, far above 100, while
// -50 in motion stays below it.
bool isFinal(LPARAM lParam) {
    return lParam > 100;
}

// Index 0 of channel and table is the master, 1 to 3 are red, green and blue. Pictures are
// computed from tables 1 to 3 only, so a change to the master has to be carried into them.
struct TuningState {
    LONG ownerId = 0; // the bitmap object's id
    // The full-size copy made at opening. Every result is computed from it, so applying twice does
    // not tune pixels that are already tuned.
    HGLOBAL source = 0;
    // The reduced copy; preview holds this picture after the tables and the saturation.
    HGLOBAL previewSource = 0;
    HGLOBAL preview = 0;
    ToneParameters channel[kChannels];
    int saturation = 0;
    ToneTable table[kChannels];
    int active = 0;
    bool changed = false;
    // Set once a result has gone into the document, so that Cancel knows there is something to put
    // back.
    bool applied = false;
    bool drawing = false;
    // The previous mouse point in table values, not pixels; the next piece of the stroke starts
    // there.
    int lastX = 0, lastY = 0;
};

HWND window = 0;
TuningState* state = nullptr;

// ---- the layout -------------------------------------------------------------------------------

// Labels are in the ANSI code page, as everything the program draws.
struct Row {
    WORD command;
    WORD kind;
    const char* label;
};
// drawPicture places the labels and makeLayout the gauges by the index in this list, so both move
// together when it changes, and the buttons and the window height follow its length.
constexpr Row kRows[] = {
    {kMidMaster, element::kSignedGauge, "Mittelt\xF6ne"},
    {kMidRed, element::kSignedGauge, "Mitte Rot"},
    {kMidGreen, element::kSignedGauge, "Mitte Gr\xFCn"},
    {kMidBlue, element::kSignedGauge, "Mitte Blau"},
    {kContrast, element::kSignedGauge, "Kontrast"},
    {kPivot, element::kSignedGauge, "Drehpunkt"},
    {kX0, element::kGauge, "Schwarz ein"},
    {kX1, element::kGauge, "Wei\xDF ein"},
    {kY1, element::kGauge, "Schwarz aus"},
    {kY0, element::kGauge, "Wei\xDF aus"},
    {kSaturation, element::kSignedGauge, "S\xE4ttigung"},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);
struct Button {
    WORD command;
    const char* label;
};
constexpr Button kChannelButtons[] = {
    {kMaster, "Gesamt"}, {kRed, "Rot"}, {kGreen, "Gr\xFCn"}, {kBlue, "Blau"}};
// The literal is split after \xFC because the c that follows is a hex digit and would be read as
// part of the escape.
constexpr Button kActionButtons[] = {
    {kApply, "Anwenden"}, {kReset, "Zur\xFC" "ck"}, {kCancel, "Abbruch"}, {kOk, "OK"}};

// With 11 rows this is 148 + 11 * 18 + 4 = 350, which puts the action buttons at 374 and makes the
// window 400 high.
int channelButtonsTop() {
    return kRowsTop + kRowCount * kRowHeight + 4;
}
int actionButtonsTop() {
    return channelButtonsTop() + 24;
}
int windowHeight() {
    return actionButtonsTop() + 26;
}
// Four buttons with gaps of 6 between margins of 8: (288 - 16 - 18) / 4 = 63 wide, starting at 8,
// 77, 146 and 215.
RECT buttonArea(int index, int top) {
    const int w = (kWidth - 16 - 3 * 6) / 4;
    const int left = 8 + index * (w + 6);
    return RECT{left, top, left + w, top + 20};
}

void raisedButton(HDC dc, const RECT& r, const char* label) {
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &r, face);
    DeleteObject(face);
    HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, light);
    // Each LineTo goes on from where the last one ended: light up the left side and along the top,
    // then dark down the right side and back along the bottom, which makes the face look raised.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // The pens have to be out of the DC before they are deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
    RECT text = r;
    DrawText(dc, label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The window's picture: labels, button faces and the frames of graph and preview.
HBITMAP drawPicture() {
    const int h = windowHeight();
    HDC dc = CreateCompatibleDC(0);
    HBITMAP picture = dc ? CreateBitmap(kWidth, h, 1, 32, nullptr) : 0;
    // The DC may exist without the bitmap and is then released here.
    if (!picture) {
        if (dc) DeleteDC(dc);
        return 0;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, picture);
    RECT all{0, 0, kWidth, h};
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (const RECT& r : {kGraph, kPreview}) {
        // One pixel outside the areas, so that drawGraph and drawPreview can fill them again and
        // again without wiping the frame.
        RECT frame{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    for (int i = 0; i < kRowCount; ++i)
        TextOut(dc, 8, kRowsTop + i * kRowHeight + 1, kRows[i].label,
                static_cast<int>(std::strlen(kRows[i].label)));
    for (int i = 0; i < 4; ++i) {
        raisedButton(dc, buttonArea(i, channelButtonsTop()), kChannelButtons[i].label);
        raisedButton(dc, buttonArea(i, actionButtonsTop()), kActionButtons[i].label);
    }
    SelectObject(dc, oldFont);
    // The bitmap is handed to the caller, and it must not stay selected in this DC.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return picture;
}

ButtonBarLayout makeLayout() {
    ButtonBarLayout layout;
    layout.title = "Feinabstimmung";
    for (int i = 0; i < kRowCount; ++i) {
        LayoutElement e;
        e.elementKind = kRows[i].kind;
        e.command = kRows[i].command;
        const int top = kRowsTop + i * kRowHeight;
        e.area = RECT{92, top, kWidth - 8, top + kRowHeight - 3};
        e.value[0] = 128; // a light blue bar under the black percentage
        e.value[1] = 160;
        e.value[2] = 224;
        layout.elements.push_back(e);
    }
    for (int i = 0; i < 4; ++i)
        for (const auto& [button, top] : {std::pair{kChannelButtons[i], channelButtonsTop()},
                                          std::pair{kActionButtons[i], actionButtonsTop()}}) {
            LayoutElement e;
            e.elementKind = element::kButton;
            e.command = button.command;
            e.area = buttonArea(i, top);
            layout.elements.push_back(e);
        }
    return layout;
}

// ---- the state --------------------------------------------------------------------------------

void rebuild(int channel) {
    TuningState& s = *state;
    tuning::BuildToneTable(s.channel[channel], s.table[channel]);
    if (channel == 0)
        for (int k = 1; k < kChannels; ++k)
            std::memcpy(s.table[k], s.table[0], sizeof(ToneTable));
}

// The added 127 rounds to the nearest percent: 255 gives 100 and 128 gives 12927 / 255 = 50.
int percentOfEnd(int v) {
    return (v * 100 + 127) / 255;
}
// A percentage survives the way there and back, 50 to 128 to 50, but an end point may not: 1 shows
// as 0 percent, which stands for 0.
int endOfPercent(int p) {
    return (p * 255 + 50) / 100;
}

// Element states are 16-bit words, so a negative value travels as two's complement: -30 becomes
// 0xFFE2.
void setGauge(WORD command, int value) {
    SetElementState(window, command, static_cast<WORD>(static_cast<std::int16_t>(value)));
}

// The sliders of the active channel, and the midtones as the rules show them.
void showValues() {
    const TuningState& s = *state;
    const ToneParameters& p = s.channel[s.active];
    setGauge(kContrast, p.contrast);
    setGauge(kPivot, p.pivot);
    setGauge(kX0, percentOfEnd(p.x0));
    setGauge(kX1, percentOfEnd(p.x1));
    setGauge(kY0, percentOfEnd(p.y0));
    setGauge(kY1, percentOfEnd(p.y1));
    // The midtone gauges and the channel buttons are reached by adding to the first id, so kMidRed
    // to kMidBlue and kMaster to kBlue must stay consecutive and in channel order.
    for (int k = 1; k < kChannels; ++k)
        setGauge(static_cast<WORD>(kMidRed + k - 1), s.channel[k].midtone);
    setGauge(kMidMaster, s.channel[0].midtone);
    setGauge(kSaturation, s.saturation);
    for (int k = 0; k < kChannels; ++k)
        SetElementState(window, static_cast<WORD>(kMaster + k), s.active == k ? 1 : 0);
}

void drawGraph(HDC dc) {
    const TuningState& s = *state;
    RECT area = kGraph;
    HBRUSH grey = CreateSolidBrush(RGB(160, 160, 160));
    FillRect(dc, &area, grey);
    DeleteObject(grey);
    const COLORREF colours[kChannels] = {RGB(0, 0, 0), RGB(192, 0, 0), RGB(0, 192, 0),
                                         RGB(0, 0, 192)};
    // Counts down so that the master is drawn last and lies on top where curves meet. Entry 128
    // with value 200 lands in column 8 + 64 = 72, row 135 - 100 = 35.
    for (int k = kChannels - 1; k >= 0; --k)
        for (int x = 0; x < 256; x += 2)
            SetPixel(dc, kGraph.left + x / 2, kGraph.bottom - 1 - s.table[k][x] / 2, colours[k]);
}

void drawPreview(HDC dc) {
    const TuningState& s = *state;
    RECT area = kPreview;
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &area, grey);
    DeleteObject(grey);
    dib::Layout l;
    // Without a usable preview the square just stays grey.
    if (!DibLayout(s.preview, &l)) return;
    const auto* block = static_cast<const BYTE*>(GlobalLock(s.preview));
    if (!block) return;
    // The picture is centred in the square: one of 128 by 64 starts at 8 + (128 - 64) / 2 = 40
    // from the top.
    SetDIBitsToDevice(dc, kPreview.left + (kGraphSize - l.width) / 2,
                      kPreview.top + (kGraphSize - l.height) / 2, static_cast<DWORD>(l.width),
                      static_cast<DWORD>(l.height), 0, 0, 0, static_cast<UINT>(l.height),
                      block + l.bitsOffset, reinterpret_cast<const BITMAPINFO*>(block),
                      DIB_RGB_COLORS);
    GlobalUnlock(s.preview);
}

// Draws straight into the window without waiting for WM_PAINT, so the curve follows a slider or
// the mouse at once. The preview is left out while a change is still going on.
void repaintAreas(bool preview) {
    HDC dc = GetDC(window);
    drawGraph(dc);
    if (preview) drawPreview(dc);
    ReleaseDC(window, dc);
}

void recomputePreview() {
    TuningState& s = *state;
    HGLOBAL fresh =
        tuning::ApplyTuning(s.previewSource, s.table[1], s.table[2], s.table[3], s.saturation);
    // The old preview is given up only when a new one exists; if the computation fails, the last
    // picture stays visible.
    if (fresh) {
        if (s.preview) GlobalFree(s.preview);
        s.preview = fresh;
    }
    repaintAreas(true);
}

// Works on the window only: a result already applied stays in the document until the next Apply,
// OK or Cancel. OpenTuningWindow also uses it to build the first tables and the first preview.
void reset() {
    TuningState& s = *state;
    for (ToneParameters& p : s.channel)
        p = ToneParameters{};
    s.saturation = 0;
    for (int k = 0; k < kChannels; ++k)
        rebuild(k);
    showValues();
    recomputePreview();
}

// The target picture of the owner, if it is still on the current page.
TargetPicture ownerTarget() {
    // Searched by id at each use, because the object may be gone or another page current by then.
    // Callers take a null record as a reason to leave the document alone.
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::type(r) == obj::kBitmap && obj::id(r) == state->ownerId)
            return TargetPicture{r, obj::dataHandle(r)};
    return {};
}

// A crop to the full size serves as the copy; 0 if the size cannot be read.
HGLOBAL copyOf(HGLOBAL picture) {
    int w = 0, h = 0;
    if (!DibSize(picture, &w, &h)) return 0;
    return DibCrop(picture, 0, 0, w, h, RGB(255, 255, 255), 0);
}

void applyToTarget() {
    TuningState& s = *state;
    const TargetPicture target = ownerTarget();
    if (target.record == nullptr) return;
    HGLOBAL result =
        tuning::ApplyTuning(s.source, s.table[1], s.table[2], s.table[3], s.saturation);
    if (result == 0) return; // the target stays as it was
    ReplaceTargetPicture(target, result);
    // Reached only after a replacement, so a failed Apply does not make Cancel restore anything.
    s.applied = true;
}

void restoreSource() {
    const TargetPicture target = ownerTarget();
    if (target.record == nullptr) return;
    // The document gets a copy of its own, since freeState will free state->source.
    if (HGLOBAL original = copyOf(state->source)) ReplaceTargetPicture(target, original);
}

// May be called twice: when createWindow destroys a half-built window, WM_DESTROY has already
// freed the state before OpenTuningWindow calls this again, and the null pointer ends it.
void freeState() {
    if (!state) return;
    for (HGLOBAL h : {state->source, state->previewSource, state->preview})
        if (h) GlobalFree(h);
    delete state;
    state = nullptr;
}

// ---- the controls ----------------------------------------------------------------------------

void sliderChanged(WORD id, LPARAM lParam) {
    TuningState& s = *state;
    // The low word carries the signed value whether or not kFinal was added: 65486 gives -50
    // again.
    const int value = static_cast<std::int16_t>(LOWORD(lParam));
    const bool final = isFinal(lParam);
    if (id == kSaturation) {
        // Saturation is not part of the curves, so the graph would have nothing to show during the
        // movement.
        if (!final) return; // taken at the end of the change only
        s.saturation = value;
        s.changed = true;
        recomputePreview();
        return;
    }
    if (id >= kMidRed && id <= kMidBlue) {
        const int k = id - kMidRed + 1;
        s.channel[k].midtone = value;
        rebuild(k);
        setGauge(kMidMaster,
                 (s.channel[1].midtone + s.channel[2].midtone + s.channel[3].midtone) / 3);
    } else if (id == kMidMaster) {
        s.channel[0].midtone = value;
        rebuild(0);
        for (WORD c = kMidRed; c <= kMidBlue; ++c)
            setGauge(c, value);
    } else {
        // The end point gauges deliver percentages, which are stored as 0 .. 255; contrast and
        // pivot stay in percent. The default branch takes kY1, so a new slider needs a case of its
        // own.
        auto store = [&](ToneParameters& p) {
            switch (id) {
            case kContrast: p.contrast = value; break;
            case kPivot: p.pivot = value; break;
            case kX0: p.x0 = endOfPercent(value); break;
            case kX1: p.x1 = endOfPercent(value); break;
            case kY0: p.y0 = endOfPercent(value); break;
            default: p.y1 = endOfPercent(value); break;
            }
        };
        // With the master active the value goes into all four channels, so switching to a single
        // colour afterwards shows the same setting there.
        if (s.active == 0) {
            for (ToneParameters& p : s.channel)
                store(p);
            rebuild(0);
        } else {
            store(s.channel[s.active]);
            rebuild(s.active);
        }
    }
    s.changed = true;
    // While the gauge moves only the curves are redrawn; the preview picture is computed once,
    // when it is let go.
    if (final)
        recomputePreview();
    else
        repaintAreas(false);
}

// The restoring must come before DestroyWindow, whose WM_DESTROY frees the copy it needs. After
// this call state is null and references to it are dead, so callers have to return at once.
void close(bool keepResult) {
    if (!keepResult && state && state->applied) restoreSource();
    if (window && IsWindow(window)) DestroyWindow(window);
}

void command(WORD id, LPARAM lParam) {
    TuningState& s = *state;
    switch (id) {
    case kMaster:
    case kRed:
    case kGreen:
    case kBlue:
        // Relies on the channel ids following kMaster in the order of the table index.
        s.active = id - kMaster;
        showValues();
        return;
    case kReset:
        reset();
        return;
    case kApply:
        applyToTarget();
        return;
    case kOk:
        // The window disappears before the full-size computation starts, and the state stays alive
        // until close.
        ShowWindow(window, SW_HIDE);
        applyToTarget();
        close(true);
        return;
    case kCancel:
        close(false);
        return;
    default:
        break;
    }
    // The range tests rely on the numeric order of the ids: the midtones run from kMidRed up to
    // kMidMaster, the end points from kY0 up to kX1.
    const bool slider = (id >= kMidRed && id <= kMidMaster) || id == kContrast || id == kPivot ||
                        id == kSaturation || (id >= kY0 && id <= kX1);
    if (slider) sliderChanged(id, lParam);
}

// ---- drawing with the mouse -------------------------------------------------------------------

bool inGraph(POINT p) {
    return p.x >= kGraph.left && p.x < kGraph.right && p.y >= kGraph.top && p.y < kGraph.bottom;
}

// Coordinates are signed because a captured mouse can leave the window to the left or above. The
// result is in table values with y upwards: the top row 8 gives 255, limited to 254, the bottom
// row 135 gives 1, and anything lower gives 0.
void graphPoint(LPARAM lParam, int* x, int* y) {
    const int mx = static_cast<std::int16_t>(LOWORD(lParam));
    const int my = static_cast<std::int16_t>(HIWORD(lParam));
    *x = std::clamp(2 * (mx - kGraph.left), 0, 254);
    *y = std::clamp(2 * (kGraph.top - my) + 255, 0, 254);
}

// Changes the tables directly and leaves the slider values as they are. With the master active the
// line goes into all four tables, because the picture is computed from the colour tables.
void drawTo(LPARAM lParam) {
    TuningState& s = *state;
    int x = 0, y = 0;
    graphPoint(lParam, &x, &y);
    if (s.active == 0) {
        for (ToneTable& t : s.table)
            tuning::DrawToneLine(t, s.lastX, s.lastY, x, y);
    } else {
        tuning::DrawToneLine(s.table[s.active], s.lastX, s.lastY, x, y);
    }
    s.lastX = x;
    s.lastY = y;
    s.changed = true;
    repaintAreas(false);
}

LRESULT CALLBACK tuningProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (state) {
        switch (msg) {
        case WM_LBUTTONDOWN: {
            const POINT p{static_cast<std::int16_t>(LOWORD(lParam)),
                          static_cast<std::int16_t>(HIWORD(lParam))};
            if (!inGraph(p)) break;
            SetCapture(hwnd);
            state->drawing = true;
            // The start is set to the click itself, so the first drawTo marks a single point and
            // does not join it to the end of an earlier stroke.
            graphPoint(lParam, &state->lastX, &state->lastY);
            drawTo(lParam);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!state->drawing) break;
            drawTo(lParam);
            return 0;
        case WM_LBUTTONUP:
            if (!state->drawing) break;
            // The last stretch is drawn first, so that the preview computed below includes it.
            drawTo(lParam);
            state->drawing = false;
            ReleaseCapture();
            recomputePreview();
            return 0;
        default:
            break;
        }
    }
    // From here on state is null, which is why it is tested again further down before it is used.
    if (msg == WM_DESTROY) {
        freeState();
        window = 0;
    }
    LRESULT result = 0;
    if (ButtonBarProc(hwnd, msg, wParam, lParam, result)) {
        // The bar paints its background picture first; graph and preview are not part of that
        // picture and have to be drawn over it.
        if (msg == WM_PAINT && state) repaintAreas(true);
        return result;
    }
    if (msg == WM_COMMAND && state) {
        command(LOWORD(static_cast<LPARAM>(wParam)), lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND createWindow(HWND owner) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = tuningProc;
    wc.hInstance = platform::programInstance();
    wc.lpszClassName = kTuningWindowClass;
    RegisterClass(&wc); // a second registration fails harmlessly
    HWND hwnd = CreateWindowEx(0, kTuningWindowClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, -1,
                               -1, -1, -1, owner, 0, platform::programInstance(), nullptr);
    if (!hwnd) return 0;
    HBITMAP picture = drawPicture();
    // The bitmap is deleted here only if the bar did not accept it. Destroying the window also
    // frees the state through WM_DESTROY.
    if (!picture || !SetButtonBar(hwnd, picture, makeLayout(), barflag::kCentred)) {
        if (picture) DeleteObject(picture);
        DestroyWindow(hwnd);
        return 0;
    }
    return hwnd;
}

// The target scaled into the preview square, keeping its proportions.
HGLOBAL previewOf(HGLOBAL picture) {
    int w = 0, h = 0;
    if (!DibSize(picture, &w, &h)) return 0;
    // The limit of 1.0 keeps small pictures at their own size. 640 by 480 gets the scale 0.2 and
    // becomes 128 by 96.
    const double scale = std::min(1.0, std::min(static_cast<double>(kGraphSize) / w,
                                                static_cast<double>(kGraphSize) / h));
    // A very flat picture would otherwise lose a side: 2000 by 4 scales to a height of 0.256,
    // which is raised to 1.
    return DibScale(picture, std::max(1, static_cast<int>(w * scale)),
                    std::max(1, static_cast<int>(h * scale)));
}

} // namespace

bool OpenTuningWindow(HWND owner) {
    const TargetPicture target = FindTargetPicture();
    // ApplyTuning takes 24-bit pictures only, so other depths are refused before anything is
    // created.
    if (target.picture == 0 || DibDepth(target.picture) != 24) return false;
    if (window && IsWindow(window)) DestroyWindow(window); // one window: it takes the new target
    // Must follow the destruction of the old window, whose WM_DESTROY frees whatever state points
    // to at that moment. That way of closing does not restore, so a result applied earlier stays.
    state = new (std::nothrow) TuningState;
    if (!state) return false;
    state->ownerId = obj::id(target.record);
    state->source = copyOf(target.picture);
    state->previewSource = state->source ? previewOf(state->source) : 0;
    if (!state->previewSource) {
        freeState();
        return false;
    }
    window = createWindow(owner);
    if (!window) {
        freeState();
        return false;
    }
    // Needs window to be set, as it writes to the gauges, and comes before the window is shown, so
    // that it appears with its values in place.
    reset();
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return true;
}

// Without an open window no object is owned, whatever its id.
bool TuningWindowOwns(LONG objectId) {
    return state && window && IsWindow(window) && state->ownerId == objectId;
}

RECT TuningGraphArea() {
    return kGraph;
}
