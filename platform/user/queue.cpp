/*
 * Collects window messages from several sources and hands them out one at a time through
 * GetMessage and PeekMessage. Input enters through queueInput and notifications through
 * deferAction, usually while pumpQt lets Qt process its events; take then runs the deferred
 * actions and looks for a message to return. One shared Queue holds the lists, the quit flag, the
 * cursor and two key states, one live and one that advances as input is removed. TranslateMessage
 * relies on the message last removed, so call it before retrieving another. Nothing here locks, so
 * the queue belongs to one thread.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/user/caret_internal.h"
#include "platform/user/clock.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/queue_internal.h"
#include "platform/user/timers.h"
#include "platform/user/vkeys.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_record.h"

namespace platform {
namespace {

// A waiting message with the data that MSG has no room for. Posted messages leave the characters
// empty, and their key state is not used on retrieval.
struct Entry {
    MSG msg;
    std::string characters; // key presses: what TranslateMessage posts
    KeyState keys;          // the key state when the input arrived
};

// Posted messages and input are kept apart because take serves all matching posted messages before
// any input. Quit is a flag, while paint and timer messages are produced on demand, so neither
// occupies a list.
struct Queue {
    std::deque<Entry> posted;
    std::deque<Entry> input;
    std::deque<std::function<void()>> actions;
    bool quitPending = false;
    int quitCode = 0;
    POINT cursor{0, 0};
    KeyState asyncKeys;
    KeyState syncKeys;
    MSG last{};                 // the last message retrieved
    std::string lastCharacters; // its characters, for TranslateMessage
    int loopDepth = 0;
    int systemSendDepth = 0;
    std::function<bool()> idleHandler;
};

Queue& queue() {
    static auto* q = new Queue; // outlives every static destructor
    return *q;
}

// A range of 0 to 0 means no filter, so every message passes.
bool inRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool isMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
bool isButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// Gives a message the current tick and cursor position. Input built elsewhere brings its own
// values through queueInput.
MSG stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, GetTickCount(), queue().cursor};
    return m;
}

void runActions() {
    Queue& q = queue();
    while (!q.actions.empty()) {
        // The action leaves the list before it runs, because it may defer further actions or pump
        // again. Actions added meanwhile are picked up by the same loop.
        auto action = std::move(q.actions.front());
        q.actions.pop_front();
        // While the action runs, InSendMessage reports TRUE, as it would for a message sent by the
        // system.
        ++q.systemSendDepth;
        action();
        --q.systemSendDepth;
    }
}

// The classic system makes the window under a click active and sets the cursor as mouse input
// is taken from the queue.
bool beforeMouseDelivery(const MSG& msg) {
    // With the mouse captured, the message is delivered without any activation or cursor handling.
    if (GetCapture() != 0) return true;
    WindowRecord* w = findWindow(msg.hwnd);
    if (!w) return false;
    bool client = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    // Non-client mouse messages carry their hit code in wParam; client messages carry key flags
    // there, so HTCLIENT is used instead.
    int hit = client ? HTCLIENT : static_cast<int>(msg.wParam);
    bool press = isButtonDown(msg.message) || msg.message == WM_NCLBUTTONDOWN ||
                 msg.message == WM_NCLBUTTONDBLCLK || msg.message == WM_NCRBUTTONDOWN ||
                 msg.message == WM_NCRBUTTONDBLCLK || msg.message == WM_NCMBUTTONDOWN ||
                 msg.message == WM_NCMBUTTONDBLCLK;
    if (press) {
        WindowRecord* top = topLevelOf(msg.hwnd);
        // The question is asked just for a press on an enabled top-level window that is not yet
        // active. The answer decides two things separately: whether to activate, and whether the
        // click is eaten. MA_NOACTIVATEANDEAT, for example, skips SetActiveWindow and still drops
        // the click.
        if (top && top->handle != GetActiveWindow() && !(top->style & WS_DISABLED)) {
            LRESULT r =
                SendMessage(msg.hwnd, WM_MOUSEACTIVATE, top->handle,
                            MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg.message)));
            if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) SetActiveWindow(top->handle);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
        }
    }
    // The activation messages ran program code that may have destroyed the window, so the handle
    // is checked again here and once more after WM_SETCURSOR.
    if (IsWindow(msg.hwnd))
        SendMessage(msg.hwnd, WM_SETCURSOR, msg.hwnd,
                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg.message)));
    return IsWindow(msg.hwnd) != 0;
}

// Returns the first entry that passes both filters. Without remove, the entry stays and neither
// the key state, the activation nor the last message is touched, so peeking at a click does not
// activate its window.
bool takeFrom(std::deque<Entry>& list, HWND filter, UINT first, UINT last, bool remove, MSG* out,
              bool isInput) {
    Queue& q = queue();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!inRange(it->msg.message, first, last)) continue;
        if (!windowMatches(filter, it->msg.hwnd)) continue;
        // Copied before the erase, which would leave a reference into the list dangling.
        Entry entry = *it;
        if (remove) list.erase(it);
        if (isInput && remove) {
            // GetKeyState must describe the moment this input arrived, not the moment it is read.
            // If Shift went down and up before the program got to the key press, the press still
            // sees Shift down.
            q.syncKeys = entry.keys;
            // The entry is already out of the list here, since the messages sent by
            // beforeMouseDelivery can re-enter the queue and change it. For the same reason the
            // search restarts from the beginning and does not continue with the old iterator.
            if (isMouseMessage(entry.msg.message) && !beforeMouseDelivery(entry.msg)) {
                // Eaten by WM_MOUSEACTIVATE or the window went away: look again.
                return takeFrom(list, filter, first, last, remove, out, isInput);
            }
        }
        *out = entry.msg;
        // Remembered for TranslateMessage, GetMessagePos and GetMessageTime.
        if (remove) {
            q.last = entry.msg;
            q.lastCharacters = entry.characters;
        }
        return true;
    }
    return false;
}

// The message range applies to WM_QUIT, but the window filter does not, so a loop filtered to one
// window still sees the quit.
bool takeQuit(UINT first, UINT last, bool remove, MSG* out) {
    Queue& q = queue();
    if (!q.quitPending || !inRange(WM_QUIT, first, last)) return false;
    *out = stamp(0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quitPending = false;
    return true;
}

bool takePaint(HWND filter, UINT first, UINT last, MSG* out) {
    if (!inRange(WM_PAINT, first, last)) return false;
    // Frame painting is sent directly and never appears as a queued message, so it is done before
    // a window is chosen for WM_PAINT.
    sendPendingNcPaints(filter);
    HWND h = findWindowToPaint(filter);
    if (!h) return false;
    *out = stamp(h, WM_PAINT, 0, 0);
    return true;
}

// One look at everything, in the classic order.
bool take(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    Queue& q = queue();
    // Actions come first because they may post messages or destroy windows, which changes what the
    // searches below find.
    runActions();
    caretBlinkIfDue();
    // Posted messages precede input, so the characters TranslateMessage posts arrive before the
    // next key press. Paint and timers come last and wait until nothing more urgent matches.
    if (takeFrom(q.posted, filter, first, last, remove, msg, false)) return true;
    if (takeQuit(first, last, remove, msg)) return true;
    if (takeFrom(q.input, filter, first, last, remove, msg, true)) return true;
    if (takePaint(filter, first, last, msg)) {
        if (remove) q.last = *msg;
        return true;
    }
    if (inRange(WM_TIMER, first, last) && takeDueTimer(filter, remove, msg)) {
        if (remove) q.last = *msg;
        return true;
    }
    return false;
}

// Without wait, handles what Qt has ready and returns. With wait, blocks until Qt has an event or
// the wake timer fires, so timers and the caret still run while no input comes.
void pumpQt(bool wait) {
    if (!QCoreApplication::instance()) return;
    if (!wait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Sleep until Qt has something or the next timer is due.
    static QTimer* wake = nullptr;
    if (!wake) {
        wake = new QTimer(QCoreApplication::instance());
        wake->setSingleShot(true);
    }
    bool any = false;
    DWORD due = nextTimerDue(&any);
    DWORD blink = caretNextBlink(&any);
    // The signed difference keeps the comparison right when the tick count wraps. With due
    // 0xFFFFFFF0 and blink 5 the difference is 21, so blink is the later one; with due 1000 and
    // blink 980 it is -20, and blink wins. A zero tick stands for none.
    if (blink && (!due || static_cast<LONG>(blink - due) < 0)) due = blink;
    if (any) {
        LONG delay = static_cast<LONG>(due - GetTickCount());
        // A time already past gives a negative delay, which becomes 0 so that the wait ends at
        // once.
        wake->start(delay < 0 ? 0 : delay);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    wake->stop();
}

// Counts the GetMessage and PeekMessage calls in progress. The destructor keeps the count balanced
// on every return path.
struct LoopDepth {
    LoopDepth() { ++queue().loopDepth; }
    ~LoopDepth() { --queue().loopDepth; }
};

} // namespace

KeyState& asyncKeyState() {
    return queue().asyncKeys;
}

void queueInput(const MSG& msg, std::string characters) {
    Queue& q = queue();
    // Merges a move into the last entry alone. Two moves, a click and a third move leave three
    // entries, so the click keeps its place between the positions before and after it.
    if (msg.message == WM_MOUSEMOVE && !q.input.empty()) {
        Entry& back = q.input.back();
        if (back.msg.message == WM_MOUSEMOVE && back.msg.hwnd == msg.hwnd) {
            back.msg = msg;
            back.keys = q.asyncKeys;
            return;
        }
    }
    // Stores a snapshot of the live keys, so the caller must update asyncKeyState before queueing
    // a key message that should reflect the change.
    q.input.push_back(Entry{msg, std::move(characters), q.asyncKeys});
}

void deferAction(std::function<void()> action) {
    queue().actions.push_back(std::move(action));
}

void forgetWindowMessages(HWND hwnd) {
    Queue& q = queue();
    auto drop = [hwnd](std::deque<Entry>& list) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        for (auto it = list.begin(); it != list.end();)
            it = it->msg.hwnd == hwnd ? list.erase(it) : it + 1;
    };
    drop(q.posted);
    drop(q.input);
    forgetTimers(hwnd);
}

// Returns 0 when the window is gone or has no procedure.
LRESULT callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

POINT cursorPosition() {
    return queue().cursor;
}
void setCursorPosition(POINT screen) {
    queue().cursor = screen;
}
void setIdleHandler(std::function<bool()> handler) {
    queue().idleHandler = std::move(handler);
}

// A filter of 0 accepts everything; otherwise the window itself and its descendants pass.
bool windowMatches(HWND filter, HWND hwnd) {
    if (filter == 0) return true;
    if (hwnd == filter) return true;
    return IsChild(filter, hwnd) != 0;
}

// Qt goes first because its event handlers defer actions, which then run in the same call. Queued
// messages stay where they are.
void pumpEvents() {
    pumpQt(false);
    runActions();
}

int messageLoopDepth() {
    return queue().loopDepth;
}

// Leaves out a pending quit, painting and timers, which are not held in the lists.
int queuedMessageCount() {
    return static_cast<int>(queue().posted.size() + queue().input.size());
}

// The cursor position, the idle handler and the loop depth keep their values; the depth belongs to
// the LoopDepth objects still alive.
void resetQueue() {
    Queue& q = queue();
    q.posted.clear();
    q.input.clear();
    q.actions.clear();
    q.quitPending = false;
    q.quitCode = 0;
    q.asyncKeys = KeyState{};
    q.syncKeys = KeyState{};
    q.last = MSG{};
    q.lastCharacters.clear();
    q.systemSendDepth = 0;
    forgetAllTimers();
}

} // namespace platform

using platform::queue;

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    platform::LoopDepth depth;
    for (;;) {
        platform::pumpQt(false);
        // WM_QUIT is the message that ends the usual loop, hence FALSE for it and TRUE for the
        // others.
        if (platform::take(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
        if (!platform::realClock()) {
            // With a manual clock, sleeping would never make a timer due. The idle handler may
            // advance the clock or add work, and returning true makes the loop look again.
            auto& idle = queue().idleHandler;
            if (idle && idle()) continue;
            // Nothing can ever arrive: end the loop as if the program were told to quit.
            *msg = platform::stamp(0, WM_QUIT, 0, 0);
            return FALSE;
        }
        platform::pumpQt(true);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    platform::LoopDepth depth;
    platform::pumpQt(false);
    return platform::take(msg, hwnd, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Returns as soon as something is queued or one wait has ended, so the caller must still check
// whether a message is there.
void WaitMessage() {
    platform::pumpQt(false);
    platform::runActions();
    auto& q = queue();
    if (!q.posted.empty() || !q.input.empty() || q.quitPending) return;
    if (platform::realClock()) platform::pumpQt(true);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& q = queue();
    if (hwnd == HWND_BROADCAST) {
        // One entry goes to each top-level window, each with its own handle, so HWND_BROADCAST
        // itself is never queued.
        for (HWND h : platform::desktopRecord().children)
            q.posted.push_back(platform::Entry{platform::stamp(h, msg, wParam, lParam), {}, {}});
        return TRUE;
    }
    // Handle 0 is accepted and queues a message without a window, which the program's loop must
    // handle itself because DispatchMessage drops it.
    if (hwnd != 0 && !platform::findWindow(hwnd)) return FALSE;
    q.posted.push_back(platform::Entry{platform::stamp(hwnd, msg, wParam, lParam), {}, {}});
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Works on a copy, since a procedure may create or destroy top-level windows during the
        // round. Each handle is looked up again before its turn.
        std::vector<HWND> tops = platform::desktopRecord().children;
        for (HWND h : tops)
            if (platform::findWindow(h)) platform::callWindowProc(h, msg, wParam, lParam);
        return 0;
    }
    if (!platform::findWindow(hwnd)) return 0;
    return platform::callWindowProc(hwnd, msg, wParam, lParam);
}

// Sets a flag instead of queueing, so matching posted messages are still delivered first, while
// waiting input is not. A second call before the quit is taken replaces the exit code.
void PostQuitMessage(int exitCode) {
    queue().quitPending = true;
    queue().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool key = keyDown || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    if (!key) return FALSE;
    auto& q = queue();
    // The characters belong to the key press last taken from the queue; the program may have
    // changed the target window before translating (menu re-routing), so the window is not
    // compared.
    if (!keyDown || q.last.message != msg->message || q.last.wParam != msg->wParam ||
        q.last.lParam != msg->lParam || q.last.time != msg->time)
        return TRUE;
    // The cast to BYTE keeps characters above 0x7F positive: where char is signed, 0xE9 would
    // otherwise become a huge wParam. Characters go to the window in msg, which may differ from
    // the one the key was queued for.
    UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char c : q.lastCharacters)
        q.posted.push_back(platform::Entry{
            MSG{msg->hwnd, charMessage, static_cast<BYTE>(c), msg->lParam, msg->time, msg->pt},
            {},
            q.syncKeys});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer message with a callback in lParam calls it directly and bypasses the window
    // procedure, so it needs no window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    if (!platform::findWindow(msg->hwnd)) return 0;
    return platform::callWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessage(const char* name) {
    static auto* registered = new std::vector<std::string>;
    auto& names = *registered;
    if (!name || !*name) return 0;
    // The id is the position in the list plus 0xC000: the first name gets 0xC000, the second
    // 0xC001. Names are never removed, so ids stay fixed, and the limit of 0x4000 names keeps the
    // highest at 0xFFFF.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (platform::sameName(names[i], name)) return static_cast<UINT>(0xC000 + i);
    if (names.size() >= 0x4000) return 0;
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

BOOL InSendMessage() {
    return queue().systemSendDepth > 0 ? TRUE : FALSE;
}

// Packs x into the low word and y into the high one: (10, 20) gives 0x0014000A. Negative
// coordinates need sign extension when unpacked.
DWORD GetMessagePos() {
    const MSG& m = queue().last;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() {
    return static_cast<LONG>(queue().last.time);
}

// Counts mouse and key input but not posted messages. Pumping first lets input that has just
// arrived be seen.
BOOL GetInputState() {
    platform::pumpQt(false);
    return queue().input.empty() ? FALSE : TRUE;
}

namespace {
int keyStateValue(const platform::KeyState& s, int vk, bool withToggle) {
    if (vk < 0 || vk > 255) return 0;
    int v = 0;
    // The 16-bit cast makes the value negative, so callers can test for below zero. Down alone
    // gives -32768, down and toggled -32767.
    if (s.down[static_cast<std::size_t>(vk)])
        v |= static_cast<int>(static_cast<std::int16_t>(0x8000));
    if (withToggle && s.toggled[static_cast<std::size_t>(vk)]) v |= 1;
    return v;
}
} // namespace

// Reads the state as of the last input removed from the queue, so it does not change while a
// message is being handled unless more input is retrieved.
int GetKeyState(int vk) {
    return keyStateValue(queue().syncKeys, vk, true);
}
// Only whether the key is down now; the toggle belongs to the queue's state.
int GetAsyncKeyState(int vk) {
    return keyStateValue(queue().asyncKeys, vk, false);
}
