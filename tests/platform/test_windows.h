// Small windows for the layer's tests: a class whose procedure records every message and lets
// a test take over single messages.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/caret.h"
#include "platform/user/clock.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/timers.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"

namespace testwin {

// The arguments as they arrived. An lParam that was a pointer may be dead by the time a test reads
// the log, so compare it only where it holds a number.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// A static inside an inline function gives one log for all test files of the program.
inline std::vector<Seen>& log() {
    static std::vector<Seen> l;
    return l;
}
// Keyed by window; a window without an entry, or with an empty one, gets the default handling.
inline std::map<HWND, Handler>& handlers() {
    static std::map<HWND, Handler> h;
    return h;
}

// Logs first and handles afterwards, so a message sent from within a handler appears behind the
// one that caused it.
inline LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().push_back(Seen{h, m, w, l});
    auto it = handlers().find(h);
    if (it != handlers().end() && it->second) {
        // The copy keeps the running handler alive if it replaces or removes its own entry in the
        // map.
        Handler copy = it->second;
        // An optional that holds 0 still counts as an answer; only nullopt goes on to
        // DefWindowProc.
        if (auto r = copy(h, m, w, l)) return *r;
    }
    // Painting validates, so that a test window never asks for WM_PAINT twice.
    return DefWindowProc(h, m, w, l);
}

// Registers the test classes: "Plain" (no brush), "White" (white background, CS_HREDRAW),
// "Dbl" (CS_DBLCLKS), each with 8 extra window bytes.
inline void registerClasses() {
    struct C {
        const char* name;
        UINT style;
        HBRUSH brush;
    } classes[] = {{"Plain", 0, 0},
                   {"White", CS_HREDRAW | CS_VREDRAW, static_cast<HBRUSH>(COLOR_WINDOW + 1)},
                   {"Dbl", CS_DBLCLKS, 0}};
    for (const C& c : classes) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = recordingProc;
        // The WindowData tests rely on exactly 8 bytes when they check the limits.
        wc.cbWndExtra = 8;
        wc.hbrBackground = c.brush;
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

// Visible by default, so creating a frame also activates it; tests that need a quiet start pass a
// style without WS_VISIBLE.
inline HWND frame(const char* title = "Frame", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  int x = 10, int y = 10, int w = 300, int h = 200, const char* cls = "Plain",
                  DWORD ex = 0, HWND owner = 0) {
    return CreateWindowEx(ex, cls, title, style, x, y, w, h, owner, 0, platform::programInstance(),
                          nullptr);
}

inline HWND child(HWND parent, int x, int y, int w, int h, const char* cls = "Plain", WORD id = 1,
                  DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindow(cls, "", style, x, y, w, h, parent, id, platform::programInstance(),
                        nullptr);
}

inline std::vector<UINT> messagesTo(HWND h) {
    std::vector<UINT> out;
    for (const Seen& s : log())
        if (s.hwnd == h) out.push_back(s.msg);
    return out;
}

inline int count(HWND h, UINT msg) {
    int n = 0;
    for (const Seen& s : log())
        n += s.hwnd == h && s.msg == msg;
    return n;
}

// Every test starts with an empty log, no handlers and the three classes registered after the base
// set-up.
class Fixture : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        log().clear();
        handlers().clear();
        registerClasses();
    }
    void TearDown() override {
        // Handlers hold references to locals of the finished test, so they go before the base
        // class tears down and could send them messages. The log is emptied last to drop whatever
        // was recorded meanwhile.
        handlers().clear();
        harness::LayerTest::TearDown();
        log().clear();
    }
};

} // namespace testwin
