/*
 * Keeps one process-wide list of timers that is only polled: nothing here fires by itself.
 * SetTimer adds or restarts an entry, the queue side asks for the earliest due time or for a due
 * entry, and takeDueTimer turns that entry into a WM_TIMER message. Taking it with remove set
 * moves its due time on; without remove the same timer stays due.
 */
#include "platform/user/timers.h"

#include <vector>

#include "platform/user/clock.h"
#include "platform/user/messages.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_record.h"

namespace platform {
namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;
    DWORD due;
    TIMERPROC proc;
};

std::vector<Timer>& timers() {
    static auto* list = new std::vector<Timer>; // outlives every static destructor
    return *list;
}

// The unsigned difference read as signed keeps the order right when the tick count wraps, while
// both times are less than 2^31 ms apart. With now 0xFFFFFFF0 and due 0x10 the difference is -32,
// so the timer is not yet due.
bool reached(DWORD now, DWORD due) {
    return static_cast<LONG>(now - due) >= 0;
}

} // namespace

// The flag is only ever set to true, so the caller has to clear it first. A result of 0 alone does
// not tell an empty list from a due time of 0.
DWORD nextTimerDue(bool* any) {
    DWORD best = 0;
    bool found = false;
    for (const Timer& t : timers()) {
        if (!found || static_cast<LONG>(t.due - best) < 0) best = t.due;
        found = true;
    }
    if (found && any) *any = true;
    return best;
}

bool anyTimerDue(HWND filter, DWORD now) {
    for (const Timer& t : timers())
        if (reached(now, t.due) && windowMatches(filter, t.hwnd)) return true;
    return false;
}

bool takeDueTimer(HWND filter, bool remove, MSG* out) {
    DWORD now = GetTickCount();
    Timer* best = nullptr;
    for (Timer& t : timers()) {
        if (!reached(now, t.due) || !windowMatches(filter, t.hwnd)) continue;
        // The longest overdue timer wins; on a tie the one earlier in the list stays.
        if (!best || static_cast<LONG>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    *out = MSG{best->hwnd, WM_TIMER,        best->id, reinterpret_cast<LPARAM>(best->proc),
               now,        cursorPosition()};
    // One WM_TIMER stands for every period that passed: the next one is a full interval away.
    if (remove) best->due = now + best->interval;
    return true;
}

void forgetTimers(HWND hwnd) {
    auto& list = timers();
    // erase returns the following entry, so the iterator stays valid. A zero hwnd removes nothing,
    // which keeps the timers without a window.
    for (auto it = list.begin(); it != list.end();)
        it = it->hwnd == hwnd && hwnd != 0 ? list.erase(it) : it + 1;
}

void forgetAllTimers() {
    timers().clear();
}

} // namespace platform

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd != 0 && !platform::findWindow(hwnd)) return 0;
    auto& list = platform::timers();
    // With an interval of 0 the timer would be due again the moment it was taken.
    if (elapseMs == 0) elapseMs = 1;
    if (hwnd == 0) {
        // The program gets an id of its own for timers without a window.
        UINT fresh = 1;
        // The scan restarts after each clash because the raised number may match an entry already
        // passed: with ids 2 and 1 in that order, 1 becomes 2, the next pass makes it 3, and the
        // third finds it free.
        for (bool clash = true; clash;) {
            clash = false;
            for (const auto& t : list)
                if (t.hwnd == 0 && t.id == fresh) {
                    ++fresh;
                    clash = true;
                }
        }
        id = fresh;
    }
    DWORD due = GetTickCount() + elapseMs;
    for (auto& t : list) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapseMs;
            t.due = due;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    }
    list.push_back(platform::Timer{hwnd, id, elapseMs, due, proc});
    // A window timer with id 0 still succeeds: the answer must not look like a failure.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& list = platform::timers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            list.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
