/*
 * Draws status text and a progress bar into the frame window's caption strip, directly through a
 * window DC and not in answer to a paint message. ShowStatus turns a string resource into text and
 * hands it to ShowStatusText, which draws only when the text differs from the last one.
 * ReportProgress limits how often ShowProgress draws and posts a message to the frame when the
 * work is done. The last text and the progress timing share one state, which ResetStatus puts back
 * to its defaults.
 */
#include "view/status.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/user/clock.h"
#include "platform/user/messages.h"
#include "platform/user/observers.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "platform/user/wsprintf.h"

namespace {

constexpr DWORD kProgressIntervalMs = 100;
constexpr int kStatusGap = 4;
constexpr int kStatusWidth = 260;

struct StatusState {
    std::string last;
    DWORD lastProgress = 0;
    // Kept apart from the time, since 0 is a valid tick count; while it is false the next report
    // draws at once.
    bool progressStarted = false;
};

StatusState& status() {
    static StatusState s;
    return s;
}

HWND statusFrame() {
    HWND frame = Doc().frameWindow;
    return (frame && IsWindow(frame)) ? frame : 0;
}

// The part of the caption strip right of the system menu box, in window coordinates.
RECT statusBox(HWND frame, int width) {
    RECT strip = platform::captionStripRect(frame);
    LONG height = strip.bottom - strip.top;
    // The strip's height stands in for the width of the menu box. With a strip from 4 to 400 and
    // 18 high, the box starts at 4 + 18 + 4 = 26 and a status text ends at 286.
    LONG left = strip.left + height + kStatusGap;
    return RECT{left, strip.top, std::min(strip.right, left + width), strip.bottom};
}

// In a narrow window the left edge of the box can pass the right one, and callers then draw
// nothing.
bool hasArea(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

void centredText(HDC hdc, const RECT& box, const std::string& text, UINT align) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int y = static_cast<int>(box.top + (box.bottom - box.top - tm.tmHeight) / 2);
    int x = static_cast<int>(align == TA_CENTER ? (box.left + box.right) / 2 : box.left);
    SetTextAlign(hdc, align | TA_TOP);
    TextOut(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void drawStatus(HWND frame, const std::string& text) {
    RECT box = statusBox(frame, kStatusWidth);
    if (!hasArea(box)) return;
    HDC hdc = GetWindowDC(frame);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
    // Fills the whole box first, so a shorter or empty text leaves nothing of the previous one.
    FillRect(hdc, &box, back);
    DeleteObject(back);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    centredText(hdc, box, text, TA_LEFT);
    SelectObject(hdc, oldFont);
    ReleaseDC(frame, hdc);
}

} // namespace

// An id of 0 clears the status, while a string that can't be loaded leaves the old text standing.
// The arguments must match the format in the resource.
void ShowStatus(UINT id, ...) {
    if (Doc().fileFlags & doc::kNoStatusInTitle) return;
    std::string text;
    if (id != 0) {
        char format[256];
        if (LoadString(platform::programInstance(), id, format, sizeof format) <= 0) return;
        std::va_list args;
        va_start(args, id);
        text = FormatWsprintfV(format, args);
        va_end(args);
    }
    ShowStatusText(text.c_str());
}

void ShowStatusText(const char* formatted) {
    if (Doc().fileFlags & doc::kNoStatusInTitle) return;
    std::string text = formatted ? formatted : "";
    // Cut before the comparison, so two texts that differ only beyond the limit count as the same
    // and are not drawn again.
    if (text.size() > static_cast<size_t>(kStatusLength)) text.resize(kStatusLength);
    StatusState& s = status();
    if (text == s.last) return;
    // Remembered even when there is no frame window to draw in.
    s.last = text;
    if (HWND frame = statusFrame()) drawStatus(frame, text);
    platform::noteStatusText(text.c_str());
}

const char* LastStatusText() {
    return status().last.c_str();
}

void ShowProgress(int percent) {
    HWND frame = statusFrame();
    if (!frame) return;
    percent = std::clamp(percent, 0, 100);
    RECT strip = statusBox(frame, kProgressWidth);
    if (!hasArea(strip)) return;
    RECT bar{strip.left, strip.top + 2, strip.left + kProgressWidth, strip.bottom - 2};
    if (bar.bottom - bar.top < 3) bar = strip;
    HDC hdc = GetWindowDC(frame);
    const LONG inner = bar.right - bar.left - 2;
    const LONG done = inner * percent / 100;
    // The two areas meet without overlapping and leave one pixel all round for the frame. With 98
    // pixels inside, 33 percent fills 98 * 33 / 100 = 32.
    RECT doneArea{bar.left + 1, bar.top + 1, bar.left + 1 + done, bar.bottom - 1};
    RECT restArea{doneArea.right, bar.top + 1, bar.right - 1, bar.bottom - 1};
    FillRect(hdc, &doneArea, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    FillRect(hdc, &restArea, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    FrameRect(hdc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(hdc, TRANSPARENT);
    // The figures sit in the middle: white once the dark part reaches them.
    SetTextColor(hdc, percent >= 50 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    centredText(hdc, bar, FormatWsprintf("%i%%", percent), TA_CENTER);
    SelectObject(hdc, oldFont);
    ReleaseDC(frame, hdc);
}

int ProgressPercent(LONG done, LONG total) {
    if (total == 0) return 0;
    // Multiplied in 64 bits: 50,000,000 done would already give 5,000,000,000, too much for a
    // LONG.
    std::int64_t p = std::int64_t{done} * 100 / total;
    return static_cast<int>(std::clamp<std::int64_t>(p, 0, 100));
}

void ReportProgress(LONG done, LONG total) {
    if (total == 0) return;
    StatusState& s = status();
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60 it is
    // 112 ms, enough to draw again.
    if (!s.progressStarted || now - s.lastProgress > kProgressIntervalMs) {
        s.progressStarted = true;
        s.lastProgress = now;
        ShowProgress(ProgressPercent(done, total));
    }
    // Outside the time limit, so the message goes out even if the last step was not drawn. It
    // needs `done` to equal `total` exactly, and a total of 0 has already returned without
    // posting.
    if (done == total) {
        s.progressStarted = false;
        if (HWND frame = statusFrame()) PostMessage(frame, kProgressDone, 0, 0);
    }
}

// Also forgets the last text, so showing the same text again draws it; the caption itself is not
// touched here.
void ResetStatus() {
    status() = StatusState{};
}
