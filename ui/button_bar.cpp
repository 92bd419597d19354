/*
 * Keeps small tool windows that show one picture with clickable elements laid over it, and rolls
 * them up to their caption and open again. A map from window to BarState is the shared state:
 * SetButtonBar fills an entry, the window procedure looks it up for a message, and WM_NCDESTROY
 * removes it. Resources are decoded first into a bitmap and a layout, which then belong to the
 * entry. Mouse messages drive the rolling through three flags (moment, justRolled, captionHeld)
 * together with the mouse capture. Placement goes through KeepOnScreen, so that the caption stays
 * within reach.
 */
#include "ui/button_bar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/packed_resource.h"
#include "foundation/settings.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "ui/button_bar_internal.h"

namespace {

constexpr int kRolledUpHeight = 10; // client heights below this count as rolled up
constexpr int kTopLimitWithMenu = 18;
// One pixel above the screen, so that the window's border line may lie just outside it;
// KeepOnScreen allows the same pixel on the other sides.
constexpr int kTopLimitAlone = -1;
constexpr UINT kMoveToY = WM_USER + 10; // 1034: move to the y in the high word of lParam
// Sent as a WM_SYSCOMMAND, whose low four bits the system uses itself: 20000 is 16 * 1250, so they
// are zero and the whole wParam can be compared.
constexpr WPARAM kToggleOwnCaption = 20000;
constexpr UINT kGiveActivationBack = WM_USER + 0x2F0; // private to the engine

// Null until SetMenuInStripQuery is called, which counts as no menu in the strip.
bool (*gMenuInStrip)() = nullptr;

// Built on first use. A std::map keeps its entries in place when others come and go, so a BarState
// pointer held during a message survives the creation or end of another tool window.
std::map<HWND, BarState>& bars() {
    static std::map<HWND, BarState> all;
    return all;
}

// Reads one record of 16-bit words: kind, command, pressed state, four for the area and, for some
// kinds, three values. That makes 14 or 20 bytes; a kind of 0 ends the list and takes 2 bytes. On
// false the data ran out and the position has not moved.
bool readElement(std::span<const BYTE> data, std::size_t& at, LayoutElement& e) {
    constexpr std::size_t kFixedWords = 7;
    if (at + 2 > data.size()) return false;
    e.elementKind = bytes::getU16(data.data() + at);
    if (e.elementKind == 0) {
        at += 2;
        return true;
    }
    std::size_t words = kFixedWords + (element::hasValue(e.elementKind) ? 3 : 0);
    if (at + 2 * words > data.size()) return false;
    auto word = [&](std::size_t i) { return bytes::getU16(data.data() + at + 2 * i); };
    e.command = word(1);
    e.pressed = word(2);
    // The coordinates are signed: a stored 0xFFFF means -1, not 65535.
    e.area = RECT{static_cast<std::int16_t>(word(3)), static_cast<std::int16_t>(word(4)),
                  static_cast<std::int16_t>(word(5)), static_cast<std::int16_t>(word(6))};
    if (element::hasValue(e.elementKind))
        for (std::size_t i = 0; i < 3; ++i)
            e.value[i] = word(7 + i);
    at += 2 * words;
    return true;
}

// The interface picture: a device-independent bitmap (1, 4, 8 or 24 bits, uncompressed) turned
// into a device bitmap of 32 bits per pixel.
struct DibView {
    int width = 0, height = 0, depth = 0;
    DWORD rowBytes = 0;
    // Both pointers lead into the block given to readDib, so the view is usable only while that
    // block stays locked.
    const BYTE* colours = nullptr;
    const BYTE* bits = nullptr;
};

// Accepts only the 40-byte header and rows stored bottom up; a negative height, which marks
// top-down rows, is refused along with compressed data.
std::optional<DibView> readDib(const BYTE* data, DWORD size) {
    constexpr DWORD kHeader = 40;
    if (size < kHeader || bytes::getU32(data) != kHeader) return std::nullopt;
    DibView v;
    v.width = static_cast<std::int32_t>(bytes::getU32(data + 4));
    v.height = static_cast<std::int32_t>(bytes::getU32(data + 8));
    v.depth = bytes::getU16(data + 14);
    DWORD compression = bytes::getU32(data + 16);
    DWORD used = bytes::getU32(data + 32);
    bool depthKnown = v.depth == 1 || v.depth == 4 || v.depth == 8 || v.depth == 24;
    // The limit of 4096 also keeps the row arithmetic below within an int: 4096 * 24 is 98304
    // bits.
    if (!depthKnown || compression != 0 || v.width <= 0 || v.height <= 0 || v.width > 4096 ||
        v.height > 4096)
        return std::nullopt;
    // A count of 0 in the header stands for the full table, for example 16 colours at 4 bits;
    // pictures of 24 bits have no table to skip.
    DWORD tableEntries = v.depth == 24 ? 0 : (used ? used : 1u << v.depth);
    if (v.depth != 24 && tableEntries > (1u << v.depth)) return std::nullopt;
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 =
    // 2 and so 8 bytes.
    v.rowBytes = static_cast<DWORD>(((v.width * v.depth + 31) / 32) * 4);
    std::uint64_t needed = kHeader + 4ull * tableEntries +
                           static_cast<std::uint64_t>(v.rowBytes) * static_cast<DWORD>(v.height);
    if (needed > size) return std::nullopt;
    v.colours = data + kHeader;
    v.bits = data + kHeader + 4 * tableEntries;
    return v;
}

void pixelAt(const DibView& v, int x, int y, BYTE out[4]) {
    // The last row of the picture is stored first, so y = 0 reads the row at height - 1.
    const BYTE* row = v.bits + static_cast<std::size_t>(v.height - 1 - y) * v.rowBytes;
    if (v.depth == 24) {
        std::memcpy(out, row + 3 * x, 3);
        out[3] = 0;
        return;
    }
    unsigned index = 0;
    if (v.depth == 8) index = row[x];
    // Two pixels share a byte, the left one in the high half: x = 5 reads the low half of byte 2.
    if (v.depth == 4) index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
    if (v.depth == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
    std::memcpy(out, v.colours + 4 * index, 3);
    out[3] = 0;
}

// Writes the rows top down, as CreateBitmap expects them. At 4 bytes per pixel they need no
// padding, so the position is simply (y * width + x) * 4.
HBITMAP bitmapFromDib(const DibView& v) {
    std::vector<BYTE> pixels(static_cast<std::size_t>(v.width) * v.height * 4);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            pixelAt(v, x, y, &pixels[(static_cast<std::size_t>(y) * v.width + x) * 4]);
    return CreateBitmap(v.width, v.height, 1, 32, pixels.data());
}

// Returns 0 and leaves the size alone when the resource is absent or not a readable picture. The
// pixels are converted before the block is unlocked and freed, because the DibView points into it.
// The caller owns the bitmap.
HBITMAP loadPicture(const char* name, SIZE& size) {
    HGLOBAL block = LoadPackedResource(platform::programInstance(), name);
    if (!block) return 0;
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    std::optional<DibView> dib = data ? readDib(data, GlobalSize(block)) : std::nullopt;
    HBITMAP bitmap = dib ? bitmapFromDib(*dib) : 0;
    if (dib) size = SIZE{dib->width, dib->height};
    GlobalUnlock(block);
    GlobalFree(block);
    return bitmap;
}

// ParseLayout copies the title and the elements, so the resource can be released before the layout
// is returned. A missing resource and a malformed one both give nullopt.
std::optional<ButtonBarLayout> loadLayout(const char* name) {
    HINSTANCE module = platform::programInstance();
    HRSRC found = FindResource(module, name, "CNT");
    if (!found) return std::nullopt;
    HGLOBAL resource = LoadResource(module, found);
    if (!resource) return std::nullopt;
    const auto* data = static_cast<const BYTE*>(LockResource(resource));
    std::optional<ButtonBarLayout> layout;
    if (data) layout = ParseLayout({data, SizeofResource(module, found)});
    FreeResource(resource);
    return layout;
}

int screenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int screenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

DWORD styleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
DWORD exStyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
}

// The window size whose client area is `client` (the caption, borders and a menu added).
SIZE windowSizeFor(HWND hwnd, SIZE client) {
    RECT r{0, 0, client.cx, client.cy};
    // The rectangle grows outwards, so left and top turn negative; only the differences are the
    // size.
    AdjustWindowRectEx(&r, styleOf(hwnd), GetMenu(hwnd) != 0, exStyleOf(hwnd));
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// With an empty client area, what remains of the height is the caption, the borders and a menu if
// there is one: the height of a rolled-up window.
int captionHeight(HWND hwnd) {
    return windowSizeFor(hwnd, SIZE{0, 0}).cy;
}

void setSize(HWND hwnd, SIZE client) {
    SIZE s = windowSizeFor(hwnd, client);
    SetWindowPos(hwnd, 0, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Changes the style bit only. RollToolWindow calls it before setSize, which works out the frame
// from the current style.
void setSystemMenuBox(HWND hwnd, bool on) {
    DWORD style = styleOf(hwnd);
    style = on ? (style | WS_SYSMENU) : (style & ~WS_SYSMENU);
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
}

RECT windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// Zero means that another program is in use; a rolled-up window must not open under a pointer that
// merely passes over it then.
bool programActive() {
    return GetActiveWindow() != 0;
}

// A mouse position in client coordinates (under a capture) that lies outside the whole window.
bool outsideWindow(HWND hwnd, LPARAM clientPoint) {
    // Above the client area y is negative, so the caption still counts as inside once the point is
    // in screen coordinates.
    POINT p{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ClientToScreen(hwnd, &p);
    RECT r = windowRect(hwnd);
    return p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom;
}

// Puts the window back where it was before it opened for a moment, since KeepOnScreen may have
// shifted it to show it whole. The capture is released only if this window holds it, so as not to
// take it from another.
void endMoment(HWND hwnd, BarState& s) {
    s.moment = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    setSize(hwnd, SIZE{s.pictureSize.cx, 0});
    SetWindowPos(hwnd, 0, s.placeBeforeMoment.x, s.placeBeforeMoment.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The mouse moves under a capture that belongs to rolling (not to a pressed element).
void rollingMouseMove(HWND hwnd, BarState& s, LPARAM lParam) {
    if (!outsideWindow(hwnd, lParam)) return;
    if (s.moment) {
        endMoment(hwnd, s);
    } else if (s.justRolled) {
        // The pointer has left, so the next time it comes over the caption it may open the window
        // for a moment.
        s.justRolled = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
}

// The desktop moves a window from the first press on its caption, and would take the second
// click of a double click with it: the move starts only once the mouse is dragged.
void pressCaption(BarState& s, LPARAM screenPoint) {
    s.captionHeld = true;
    s.captionPressAt = POINT{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
}

// Takes screen coordinates, because the moves arrive both as client and as non-client messages.
// The distance is the sum of both axes: from (100, 50), the point (102, 51) gives 3 and does
// nothing, (102, 52) gives 4 and starts the move.
void dragCaption(HWND hwnd, BarState& s, POINT screen) {
    constexpr int kDragStart = 4;
    if (!(GetKeyState(VK_LBUTTON) & 0x8000)) { // released somewhere else
        s.captionHeld = false;
        return;
    }
    int distance =
        std::abs(screen.x - s.captionPressAt.x) + std::abs(screen.y - s.captionPressAt.y);
    if (distance < kDragStart) return;
    // Both must be settled before the command is sent: the system's move runs its own message loop
    // until the button is released and needs the mouse for itself.
    s.captionHeld = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
}

POINT screenOf(HWND hwnd, LPARAM clientPoint) {
    POINT p{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    ClientToScreen(hwnd, &p);
    return p;
}

// A window open for a moment counts as rolled up, so a double click on it opens it for good.
void captionDoubleClick(HWND hwnd) {
    RollToolWindow(hwnd, IsRolledUp(hwnd) ? rollmode::kOpen : rollmode::kRollUp);
}

// Brings a window back when its caption was moved out of reach at the top or bottom. During
// creation and a momentary opening the code there places the window itself. The correction causes
// another WM_MOVE, but the new place passes the test, which uses the limits of KeepOnScreen.
void moved(HWND hwnd, const BarState& s) {
    if (s.creating || s.moment) return;
    RECT r = windowRect(hwnd);
    if (r.top < ToolWindowTopLimit() || r.top > screenHeight() - captionHeight(hwnd) + 1)
        KeepOnScreen(hwnd, r.left, r.top, true);
}

// Does nothing for a window without an entry, so it may run twice: CreateToolWindow calls it on
// failure and WM_NCDESTROY follows. BarState pointers to this window are invalid afterwards.
void freeBar(HWND hwnd) {
    auto it = bars().find(hwnd);
    if (it == bars().end()) return;
    if (it->second.picture) DeleteObject(it->second.picture);
    RemoveProp(hwnd, "bmp");
    bars().erase(it);
}

// The mere presence of the property is the setting; WM_NCPAINT looks for it. The call to
// SetWindowPos changes neither place nor size and only has the frame drawn again.
void toggleOwnCaption(HWND hwnd) {
    if (GetProp(hwnd, "h"))
        RemoveProp(hwnd, "h");
    else
        SetProp(hwnd, "h", 1);
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
}

} // namespace

// Null for a window without a bar. The pointer holds until freeBar removes the entry, so look it
// up again after calls that may destroy the window.
BarState* FindBar(HWND hwnd) {
    auto it = bars().find(hwnd);
    return it == bars().end() ? nullptr : &it->second;
}

// The title runs up to a zero byte, the elements up to a kind of 0; if either end is missing the
// whole layout is refused. The bytes 'A', 0, 0, 0 give the title "A" and no elements. Anything
// after the end mark is ignored.
std::optional<ButtonBarLayout> ParseLayout(std::span<const BYTE> data) {
    ButtonBarLayout layout;
    std::size_t at = 0;
    while (at < data.size() && data[at] != 0)
        layout.title.push_back(static_cast<char>(data[at++]));
    if (at >= data.size()) return std::nullopt;
    ++at;
    for (;;) {
        LayoutElement e;
        if (!readElement(data, at, e)) return std::nullopt;
        if (e.elementKind == 0) return layout;
        layout.elements.push_back(e);
    }
}

// Loads both parts before touching the window, so a missing picture or layout leaves an existing
// bar as it was.
int LoadButtonBar(HWND hwnd, const char* picture, const char* layoutName, WORD flags) {
    SIZE size{};
    HBITMAP bitmap = loadPicture(picture, size);
    std::optional<ButtonBarLayout> layout = loadLayout(layoutName);
    if (!bitmap || !layout) {
        if (bitmap) DeleteObject(bitmap);
        return 0;
    }
    return SetButtonBar(hwnd, bitmap, std::move(*layout), flags);
}

// On success the bar owns the picture: it is deleted when a different one replaces it or the
// window goes. Calling it again exchanges picture and layout in the same entry.
int SetButtonBar(HWND hwnd, HBITMAP picture, ButtonBarLayout layout, WORD flags) {
    BITMAP info{};
    if (!IsWindow(hwnd) || !GetObject(picture, sizeof info, &info)) return 0;
    BarState& s = bars()[hwnd];
    // Setting the same picture again must not delete the handle that is about to be stored.
    if (s.picture && s.picture != picture) DeleteObject(s.picture);
    s.picture = picture;
    s.pictureSize = SIZE{info.bmWidth, info.bmHeight};
    s.layout = std::move(layout);
    // The index belonged to the old layout and could point past the end of the new one.
    s.pressedElement = -1;
    SetProp(hwnd, "bmp", picture);
    setSize(hwnd, SIZE{s.pictureSize.cx, (flags & barflag::kRolledUp) ? 0 : s.pictureSize.cy});
    if (flags & barflag::kCentred) {
        // Measured after setSize, since centring needs the final size: a window 200 wide on a
        // screen of 1024 goes to x = 412.
        RECT r = windowRect(hwnd);
        SetWindowPos(hwnd, 0, (screenWidth() - (r.right - r.left)) / 2,
                     (screenHeight() - (r.bottom - r.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowText(hwnd, s.layout.title.c_str());
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

HWND CreateToolWindow(HWND owner, const char* className, WNDPROC proc, const char* picture,
                      const char* layout, DWORD style, WORD flags, const char* section) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = platform::programInstance();
    wc.lpszClassName = className;
    RegisterClass(&wc); // a second registration fails harmlessly
    if (flags & barflag::kRolledUp) style &= ~WS_SYSMENU;
    // Windows owned by a window above all others stay above the others too: without this the
    // document windows would cover the tool windows of the strip.
    bool ownerOnTop =
        owner && (static_cast<DWORD>(GetWindowLong(owner, GWL_EXSTYLE)) & WS_EX_TOPMOST);
    DWORD exStyle = (flags & barflag::kTopmost) || ownerOnTop ? WS_EX_TOPMOST : 0;
    // Size and place are provisional; LoadButtonBar sets the size and the steps after it the
    // place, before the window is shown.
    HWND hwnd = CreateWindowEx(exStyle, className, "", style, -1, -1, -1, -1, owner, 0,
                               platform::programInstance(), nullptr);
    if (!hwnd) return 0;
    // The entry exists only from here on, so the messages sent during CreateWindowEx find no bar.
    // The creating flag keeps moved from correcting places that are still provisional.
    BarState& s = bars()[hwnd];
    s.creating = true;
    if (!LoadButtonBar(hwnd, picture, layout, flags)) {
        freeBar(hwnd);
        DestroyWindow(hwnd);
        return 0;
    }
    // A place from the settings takes precedence over centring. Without a section, a window that
    // is not centred is only brought within the screen.
    if (section) {
        using namespace setting;
        int x = ReadSettingInt(section, kX, kDefaultToolWindowX);
        bool menu = gMenuInStrip && gMenuInStrip();
        int y = ReadSettingInt(section, kY, defaultToolWindowY(menu, GetSystemMetrics(SM_CYMENU)));
        if (ReadSettingInt(section, kOwnCaption, kDefaultToolWindowOwnCaption))
            SetProp(hwnd, "h", 1);
        KeepOnScreen(hwnd, x, y, false);
    } else if (!(flags & barflag::kCentred)) {
        RECT r = windowRect(hwnd);
        KeepOnScreen(hwnd, r.left, r.top, false);
    }
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    // Showing and painting send messages that could end the window and its entry, so the bar is
    // looked up again instead of using the earlier reference.
    if (BarState* after = FindBar(hwnd)) after->creating = false;
    return hwnd;
}

// Copies at most three words and leaves the remaining values as they are; a length of 0 or less
// copies none. If several elements share a command, only the first is changed. Returns 0 when
// there is no such bar or element.
int SetElementData(HWND hwnd, WORD command, const WORD* data, int length) {
    BarState* s = FindBar(hwnd);
    if (!s) return 0;
    for (LayoutElement& e : s->layout.elements) {
        if (e.command != command) continue;
        for (int i = 0; i < std::min(length, 3); ++i)
            e.value[i] = data[i];
        InvalidateRect(hwnd, &e.area, FALSE);
        return 1;
    }
    return 0;
}

int SetElementState(HWND hwnd, WORD command, WORD state) {
    BarState* s = FindBar(hwnd);
    if (!s) return 0;
    for (LayoutElement& e : s->layout.elements) {
        if (e.command != command) continue;
        if (e.pressed != state) {
            e.pressed = state;
            // One pixel more on each side than the element, so that an edge drawn around it is
            // repainted too: an area from 10 to 30 becomes 9 to 31.
            RECT around{e.area.left - 1, e.area.top - 1, e.area.right + 1, e.area.bottom + 1};
            InvalidateRect(hwnd, &around, FALSE);
        }
        return 1;
    }
    return 0;
}

// The answer 0 may also mean that the window has no bar or the bar no such element.
WORD GetElementState(HWND hwnd, WORD command) {
    BarState* s = FindBar(hwnd);
    if (!s) return 0;
    for (const LayoutElement& e : s->layout.elements)
        if (e.command == command) return e.pressed;
    return 0;
}

// Points into the bar's own layout: writing through it changes the value without a repaint, and
// the pointer is invalid once SetButtonBar replaces the layout or the window goes.
WORD* GetElementData(HWND hwnd, WORD command) {
    BarState* s = FindBar(hwnd);
    if (!s) return nullptr;
    for (LayoutElement& e : s->layout.elements)
        if (e.command == command) return e.value;
    return nullptr;
}

bool PressedWithRightButton(HWND hwnd) {
    BarState* s = FindBar(hwnd);
    return s && s->rightButton;
}

const ButtonBarLayout* WindowLayout(HWND hwnd) {
    BarState* s = FindBar(hwnd);
    return s ? &s->layout : nullptr;
}

bool IsRolledUp(HWND hwnd) {
    // Opened for a moment, the window has its full height but is still rolled up as far as the
    // user's choice goes.
    if (BarState* s = FindBar(hwnd); s && s->moment) return true;
    RECT client{};
    GetClientRect(hwnd, &client);
    return client.bottom - client.top < kRolledUpHeight;
}

// Changes between rolled up, open and open for a moment. The flags are set before the window is
// resized or moved, because those calls send WM_MOVE straight back into ButtonBarProc, where moved
// reads them.
void RollToolWindow(HWND hwnd, int mode) {
    BarState* s = FindBar(hwnd);
    if (!s) return;
    switch (mode) {
    case rollmode::kRollUp:
        s->moment = false;
        setSystemMenuBox(hwnd, false);
        setSize(hwnd, SIZE{s->pictureSize.cx, 0});
        // Until the mouse leaves, its presence over the caption must not open the window again.
        s->justRolled = true;
        // With the capture, the moves outside the window arrive here too, which is how
        // rollingMouseMove notices that the pointer has left.
        SetCapture(hwnd);
        break;
    case rollmode::kOpen: {
        bool wasMoment = s->moment;
        s->moment = false;
        s->justRolled = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        setSystemMenuBox(hwnd, true);
        setSize(hwnd, s->pictureSize);
        // A window that was open for a moment has already been fitted to the screen and stays
        // where the user sees it; otherwise the full height may reach below the edge.
        if (!wasMoment) {
            RECT r = windowRect(hwnd);
            KeepOnScreen(hwnd, r.left, r.top, false);
        }
        break;
    }
    case rollmode::kOpenForMoment: {
        RECT r = windowRect(hwnd);
        // Taken before the window grows and shifts. With a screen 768 high, a window 200 high at y
        // = 740 moves up to 569, and endMoment returns it to 740.
        s->placeBeforeMoment = POINT{r.left, r.top};
        s->moment = true;
        BringWindowToTop(hwnd);
        setSize(hwnd, s->pictureSize);
        KeepOnScreen(hwnd, r.left, r.top, false);
        SetCapture(hwnd);
        break;
    }
    case rollmode::kEndMoment:
        if (s->moment) endMoment(hwnd, *s);
        break;
    default:
        break;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Moves the window to the nearest permitted place. With captionOnly just the caption has to fit,
// so a dragged window may hang below the bottom edge.
void KeepOnScreen(HWND hwnd, int x, int y, bool captionOnly) {
    RECT r = windowRect(hwnd);
    int width = r.right - r.left;
    int height = captionOnly ? captionHeight(hwnd) : r.bottom - r.top;
    // On a screen of 1024 a window 200 wide may stand from -1 to 825. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp forbids, when the window is
    // wider than the screen.
    x = std::clamp(x, -1, std::max(-1, screenWidth() - width + 1));
    // The upper limit is applied last and wins: a window too tall for the screen keeps its caption
    // visible.
    y = std::max(std::min(y, screenHeight() - height + 1), ToolWindowTopLimit());
    if (x != r.left || y != r.top)
        SetWindowPos(hwnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetMenuInStripQuery(bool (*menuInStrip)()) {
    gMenuInStrip = menuInStrip;
}

// Asks at every call, so the limit follows the menu as it enters or leaves the strip.
int ToolWindowTopLimit() {
    return gMenuInStrip && gMenuInStrip() ? kTopLimitWithMenu : kTopLimitAlone;
}

void SaveToolWindowPlace(HWND hwnd, const char* section) {
    using namespace setting;
    BarState* s = FindBar(hwnd);
    RECT r = windowRect(hwnd);
    POINT place{r.left, r.top};
    // The shifted place of a momentary opening is not the user's, so the one before it is saved.
    if (s && s->moment) place = s->placeBeforeMoment;
    WriteSettingInt(section, kX, place.x);
    WriteSettingInt(section, kY, place.y);
    WriteSettingInt(section, kOwnCaption, GetProp(hwnd, "h") ? 1 : 0);
}

// True means that the message is dealt with and result is its answer; false leaves it to the
// caller's default handling, even where something was done here first.
bool ButtonBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    // Null before the entry is made and after it is freed, so the cases below test it before use.
    BarState* s = FindBar(hwnd);
    switch (msg) {
    case WM_NCACTIVATE:
        result = TRUE; // the document window keeps the active caption
        return true;
    // The click still arrives, but the window does not become active.
    case WM_MOUSEACTIVATE:
        result = MA_NOACTIVATE;
        return true;
    case WM_ACTIVATE:
        // Activated all the same (by the desktop), the window gives the activation back, so
        // that the document keeps its caret and its keys.
        if (LOWORD(static_cast<LPARAM>(wParam)) != WA_INACTIVE && LOWORD(lParam) &&
            LOWORD(lParam) != hwnd)
            PostMessage(hwnd, kGiveActivationBack, LOWORD(lParam), 0);
        return true;
    // Posted rather than sent, so that the current activation finishes first; by then the other
    // window may be gone or hidden, hence the new tests.
    case kGiveActivationBack: {
        HWND other = static_cast<HWND>(wParam);
        if (GetActiveWindow() == hwnd && IsWindow(other) && IsWindowVisible(other))
            SetActiveWindow(other);
        return true;
    }
    case WM_PAINT:
        PaintButtonBar(hwnd);
        return true;
    // Reports the background as erased, so nothing is wiped before PaintButtonBar draws.
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_NCPAINT:
        if (!GetProp(hwnd, "h") || !DrawOwnCaption(hwnd))
            result = DefWindowProc(hwnd, msg, wParam, lParam);
        return true;
    case WM_SETCURSOR:
        result = SetBarCursor(hwnd);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        if (s) DropTip(hwnd, *s);
        // Under the capture of rolling, a double click on the caption arrives as a client one
        // above the client area.
        if (s && (s->moment || s->justRolled) && msg == WM_LBUTTONDBLCLK &&
            GET_Y_LPARAM(lParam) < 0) {
            RollToolWindow(hwnd, rollmode::kOpen);
            return true;
        }
        if (s) PressElement(hwnd, *s, msg, lParam);
        return true;
    // The order matters: a held caption comes first, then a pressed element, and only a capture
    // left over after these belongs to rolling. Tips are followed when none of them applies.
    case WM_MOUSEMOVE:
        if (s && s->captionHeld)
            dragCaption(hwnd, *s, screenOf(hwnd, lParam));
        else if (s && s->pressedElement >= 0)
            TrackElement(hwnd, *s, lParam);
        else if (s && GetCapture() == hwnd)
            rollingMouseMove(hwnd, *s, lParam);
        else if (s)
            FollowPointerForTip(hwnd, *s, lParam);
        return true;
    case WM_TIMER:
        return s && TipTimer(hwnd, *s, wParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (s && s->captionHeld)
            s->captionHeld = false;
        else if (s && s->pressedElement >= 0)
            ReleaseElement(hwnd, *s, lParam);
        return true;
    // Kept from the default handling, which would begin the move at once; dragCaption starts it
    // later.
    case WM_NCLBUTTONDOWN:
        if (s && wParam == static_cast<WPARAM>(HTCAPTION)) {
            pressCaption(*s, lParam);
            return true;
        }
        return false;
    case WM_NCLBUTTONUP:
        if (s) s->captionHeld = false;
        return false;
    case WM_NCLBUTTONDBLCLK:
        // A double click on the system menu box would close the window by default; here it rolls
        // like one on the caption.
        if (wParam == static_cast<WPARAM>(HTCAPTION) || wParam == static_cast<WPARAM>(HTSYSMENU)) {
            if (s) s->captionHeld = false;
            captionDoubleClick(hwnd);
            return true;
        }
        return false;
    case WM_NCMOUSEMOVE:
        if (s && s->captionHeld) {
            dragCaption(hwnd, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return true;
        }
        // These messages come only without a capture of our own. If the capture was taken away,
        // the pointer's leaving was never seen, and the flag would keep the window from opening
        // again.
        if (s && s->justRolled && GetCapture() != hwnd) s->justRolled = false; // capture lost
        if (s && !s->moment && !s->justRolled && programActive() && IsRolledUp(hwnd) &&
            wParam == static_cast<WPARAM>(HTCAPTION))
            RollToolWindow(hwnd, rollmode::kOpenForMoment);
        return false;
    case WM_MOVE:
        if (s) moved(hwnd, *s);
        return false;
    case WM_SYSCOMMAND:
        if (wParam == kToggleOwnCaption) {
            toggleOwnCaption(hwnd);
            return true;
        }
        return false;
    case WM_INITMENU:
        CheckMenuItemOfSystemMenu(hwnd, kToggleOwnCaption, GetProp(hwnd, "h") != 0);
        return true;
    case WM_CHAR:
        // Typed characters go on to the owner; without one they are dropped.
        if (HWND owner = GetWindow(hwnd, GW_OWNER))
            result = SendMessage(owner, msg, wParam, lParam);
        return true;
    case WM_CLOSE:
        ShowWindow(hwnd, SW_HIDE);
        DestroyWindow(hwnd);
        return true;
    case kMoveToY: {
        RECT r = windowRect(hwnd);
        // The high word is signed, so 0xFFFF places the window at y = -1. The resulting WM_MOVE
        // lets moved correct a place beyond the limits.
        SetWindowPos(hwnd, 0, r.left, static_cast<std::int16_t>(HIWORD(lParam)), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case WM_NCDESTROY:
        // Must come before freeBar, which destroys the state that the tip uses.
        if (s) DropTip(hwnd, *s);
        freeBar(hwnd);
        return false;
    default:
        return false;
    }
}
