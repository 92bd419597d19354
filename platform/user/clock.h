// The layer's clock and the C runtime's random numbers, both replaceable so that tests are
// deterministic (harness/harness.h installs a clock it advances by hand).
#pragma once

#include <ctime>
#include <functional>

#include "platform/kernel/wintypes.h"

// Milliseconds since the layer started (wraps after 49 days, as the classic counter does).
DWORD GetTickCount();
DWORD GetCurrentTime();
// How long two clicks may be apart to count as a double click.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

namespace platform {

// Milliseconds source; null restores the real clock.
void setTickSource(std::function<DWORD()> source);
// Wall-clock time in seconds since 1970; null restores the real clock. Used by the program's
// field clock and date functions through currentTime().
void setTimeSource(std::function<std::time_t()> source);
std::time_t currentTime();
// True while the real clock runs (waiting in GetMessage may then sleep until a timer is due).
bool realClock();

} // namespace platform

// The classic C runtime generator (rand() in 0..32767, the same sequence for the same seed),
// apart from the C library's own so that results repeat on every system.
namespace crt {
void srand(unsigned seed);
int rand();
constexpr int kRandMax = 0x7FFF; // the largest value rand() gives
} // namespace crt
