/*
 * Steps through eight cursors kept in one static state: BusyCursor loads them on its first call,
 * and later calls change the cursor only when more than 100 ms have passed since the last change.
 */
#include "view/busy_cursor.h"

#include <array>
#include <cstdio>

#include "platform/user/clock.h"
#include "platform/user/cursors.h"
#include "platform/user/window.h"

namespace {

constexpr int kFrames = 8;
constexpr DWORD kFrameMs = 100;

struct BusyState {
    std::array<HCURSOR, kFrames> cursors{};
    bool loaded = false;
    bool started = false;
    DWORD lastChange = 0;
    // Starts at 7 so that the first step, (7 + 1) % 8, shows frame 0.
    int frame = kFrames - 1;
};

BusyState& busy() {
    static BusyState s;
    return s;
}

void loadCursors(BusyState& s) {
    for (int i = 0; i < kFrames; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "r1%dcur", i);
        s.cursors[static_cast<size_t>(i)] = LoadCursor(platform::programInstance(), name);
    }
    s.loaded = true;
}

} // namespace

void BusyCursor() {
    BusyState& s = busy();
    if (!s.loaded) loadCursors(s);
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    if (s.started && now - s.lastChange <= kFrameMs) return;
    s.started = true;
    s.lastChange = now;
    s.frame = (s.frame + 1) % kFrames;
    if (HCURSOR c = s.cursors[static_cast<size_t>(s.frame)]) SetCursor(c);
}

int BusyCursorFrame() {
    return busy().frame;
}

void ResetBusyCursor() {
    busy() = BusyState{};
}
