/*
 * Supplies tick counts, wall time, the double-click time and a repeatable random sequence. A
 * source installed by the caller takes precedence over the system clocks, separately for ticks and
 * wall time, and all settings live in one shared Clock object.
 */
#include "platform/user/clock.h"

#include <chrono>

namespace platform {
namespace {

struct Clock {
    std::function<DWORD()> ticks;
    std::function<std::time_t()> wall;
    // Taken when clock() is first called; real ticks count from here.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    UINT doubleClickMs = 500;
};

Clock& clock() {
    static auto* c = new Clock; // outlives every static destructor
    return *c;
}

} // namespace

void setTickSource(std::function<DWORD()> source) {
    clock().ticks = std::move(source);
}
void setTimeSource(std::function<std::time_t()> source) {
    clock().wall = std::move(source);
}
bool realClock() {
    // Only the tick source decides; a replaced wall clock alone still counts as real.
    return !clock().ticks;
}

std::time_t currentTime() {
    if (clock().wall) return clock().wall();
    return std::time(nullptr);
}

} // namespace platform

DWORD GetTickCount() {
    auto& c = platform::clock();
    if (c.ticks) return c.ticks();
    auto elapsed = std::chrono::steady_clock::now() - c.start;
    // Start above zero so that "time 0" never looks like a real moment.
    return static_cast<DWORD>(
        1000 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

DWORD GetCurrentTime() {
    return GetTickCount();
}

UINT GetDoubleClickTime() {
    return platform::clock().doubleClickMs;
}

BOOL SetDoubleClickTime(UINT ms) {
    // 0 restores the default of 500 ms.
    platform::clock().doubleClickMs = ms == 0 ? 500 : ms;
    return TRUE;
}

namespace crt {
namespace {
std::uint32_t& seed() {
    static std::uint32_t s = 1;
    return s;
}
} // namespace

void srand(unsigned s) {
    seed() = s;
}

int rand() {
    // The product wraps at 32 bits, which is part of the sequence. From seed 1 the state becomes
    // 2745024, and its bits 16 to 30 give 41.
    seed() = seed() * 214013u + 2531011u;
    return static_cast<int>((seed() >> 16) & 0x7FFF);
}
} // namespace crt
