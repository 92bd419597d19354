// Input: keys in the ANSI code page, system keys, double clicks, capture, key state, and the
// translation of real Qt events.
#include <QEvent>

#include "tests/platform/test_windows.h"

using namespace testwin;

namespace {

// Keeps the parts of a message the tests look at, because pump() reuses one MSG for the whole
// queue.
struct Taken {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Takes every message the way the main loop does (translating keys).
std::vector<Taken> pump(HWND filter = 0) {
    std::vector<Taken> out;
    MSG m;
    while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
        // Painting and cursor messages are left out of the result, as they would clutter the exact
        // sequences the tests compare. They are still dispatched below.
        if (m.message != WM_PAINT && m.message != WM_SETCURSOR && m.message != WM_NCPAINT)
            out.push_back(Taken{m.message, m.wParam, m.lParam});
        // Translating a key press queues its character message, which a later turn of this loop
        // takes. That is why WM_CHAR shows up in the result straight after its WM_KEYDOWN.
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return out;
}

// Reduces the messages to their numbers, so that a test can check a whole sequence, with its order
// and length, in one comparison.
std::vector<UINT> kinds(const std::vector<Taken>& t) {
    std::vector<UINT> out;
    for (const Taken& x : t)
        out.push_back(x.msg);
    return out;
}

} // namespace

using Keys = Fixture;

TEST_F(Keys, AnUmlautArrivesAsItsAnsiCode) {
    HWND h = frame();
    harness::runUntilIdle();
    harness::typeChar("ä");
    auto got = pump();
    // An ASSERT, because the lines below index into got and must not run when the sequence is
    // shorter.
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(got[0].wParam, VK_OEM_7);
    EXPECT_EQ(got[1].wParam, 0xE4u);
    // pump() records what was taken from the queue; this checks that the character was also
    // delivered to the window.
    EXPECT_EQ(count(h, WM_CHAR), 1);

    // The same through a real Qt key event.
    harness::qtKeyEvent(h, QEvent::KeyPress, Qt::Key_Adiaeresis, 0, "ä");
    harness::qtKeyEvent(h, QEvent::KeyRelease, Qt::Key_Adiaeresis, 0, "ä");
    got = pump();
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(got[0].wParam, VK_OEM_7);
    EXPECT_EQ(got[1].wParam, 0xE4u);
    EXPECT_TRUE(got[2].lParam & (LPARAM(1) << 30)) << "a release says the key was down";
}

// Feeds one Qt key press for each row and checks which messages, virtual key and character come
// out of it.
TEST_F(Keys, TableOfQtKeysAndTheirMessages) {
    HWND h = frame();
    harness::runUntilIdle();
    struct Case {
        int key;
        int modifiers;
        // The text Qt reports does not decide alone whether a character follows: Delete brings
        // "\x7f" and yields none, while Ctrl+O brings no text and yields 15, the control code of
        // the fifteenth letter.
        const char* text;
        // A key Qt cannot name but which has text arrives as VK_PACKET.
        WORD vk;
        // Only the messages of the press. F10 counts as a system key even without Alt. Ctrl and
        // Alt together act as AltGr, so the euro sign comes through ordinary messages, while Alt
        // alone with F gives the system pair.
        std::vector<UINT> messages;
        // The code in the ANSI code page, not Unicode: the euro sign is 0x80 here.
        int character; // -1: none
    } cases[] = {
        {Qt::Key_A, 0, "a", 'A', {WM_KEYDOWN, WM_CHAR}, 'a'},
        {Qt::Key_Return, 0, "\r", VK_RETURN, {WM_KEYDOWN, WM_CHAR}, 13},
        {Qt::Key_Backspace, 0, "\b", VK_BACK, {WM_KEYDOWN, WM_CHAR}, 8},
        {Qt::Key_Tab, 0, "\t", VK_TAB, {WM_KEYDOWN, WM_CHAR}, 9},
        {Qt::Key_Delete, 0, "\x7f", VK_DELETE, {WM_KEYDOWN}, -1},
        {Qt::Key_Left, 0, "", VK_LEFT, {WM_KEYDOWN}, -1},
        {Qt::Key_F1, 0, "", VK_F1, {WM_KEYDOWN}, -1},
        {Qt::Key_F10, 0, "", VK_F10, {WM_SYSKEYDOWN}, -1},
        {Qt::Key_ssharp, 0, "ß", VK_OEM_4, {WM_KEYDOWN, WM_CHAR}, 0xDF},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "€", 'E', {WM_KEYDOWN, WM_CHAR}, 0x80},
        {Qt::Key_unknown, 0, "\xc2\xa7", VK_PACKET, {WM_KEYDOWN, WM_CHAR}, 0xA7},
        {Qt::Key_O, Qt::ControlModifier, "", 'O', {WM_KEYDOWN, WM_CHAR}, 15},
        {Qt::Key_F, Qt::AltModifier, "f", 'F', {WM_SYSKEYDOWN, WM_SYSCHAR}, 'f'},
    };
    for (const Case& c : cases) {
        harness::qtKeyEvent(h, QEvent::KeyPress, c.key, c.modifiers, c.text);
        auto got = pump();
        ASSERT_EQ(kinds(got), c.messages) << "key " << std::hex << c.key;
        EXPECT_EQ(got[0].wParam, c.vk) << "key " << std::hex << c.key;
        // Rows with a character list two messages, so after the ASSERT above got[1] is sure to
        // exist.
        if (c.character >= 0) {
            EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(c.character));
        }
        // The release is sent and taken within the same turn, so that neither a held key nor a
        // leftover message reaches the next row.
        harness::qtKeyEvent(h, QEvent::KeyRelease, c.key, c.modifiers, c.text);
        pump();
    }
}

// Alt is held around the whole keystroke, so both keys go down and up as system messages, and the
// character comes as WM_SYSCHAR between the press and release of F.
TEST_F(Keys, AltLetterIsASystemKeyAndASystemCharacter) {
    HWND h = frame();
    harness::runUntilIdle();
    harness::keyDown(VK_MENU);
    harness::typeKey('F', "f");
    harness::keyUp(VK_MENU);
    auto got = pump();
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP,
                                             WM_SYSKEYUP}));
    EXPECT_EQ(got[0].wParam, VK_MENU);
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('F'));
    EXPECT_TRUE(got[1].lParam & (LPARAM(1) << 29)) << "the Alt context bit";
    // The key messages carry the virtual key, a capital F, while the character message carries the
    // typed text, a small f.
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>('f'));
    EXPECT_EQ(count(h, WM_SYSCHAR), 1);
}

// The character message goes to the window named in the MSG given to TranslateMessage, so changing
// hwnd first redirects it away from the focus window.
TEST_F(Keys, TheSameKeystrokeCanBeTranslatedAgainForAnotherWindow) {
    HWND a = frame("A");
    HWND menuHolder = frame("M", WS_OVERLAPPEDWINDOW);
    harness::runUntilIdle();
    SetFocus(a);
    harness::keyDown(VK_MENU);
    harness::keyDown('D', "d");
    MSG m;
    // The messages are taken by hand because pump() would translate the key for window A before
    // the test could change the target.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE)); // Alt
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE)); // D
    ASSERT_EQ(m.message, WM_SYSKEYDOWN);
    m.hwnd = menuHolder;
    TranslateMessage(&m);
    // The equal lower and upper limits let only WM_SYSCHAR through, whatever else is in the queue.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE));
    EXPECT_EQ(m.hwnd, menuHolder);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('d'));
}

// GetAsyncKeyState follows the input itself, where Shift is already up again. GetKeyState moves on
// only as key messages are taken from the queue.
TEST_F(Keys, KeyStateFollowsTheMessagesTaken) {
    frame();
    harness::runUntilIdle();
    harness::keyDown(VK_SHIFT);
    harness::keyDown('A', "A");
    harness::keyUp(VK_SHIFT);
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) == 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "nothing taken yet";
    MSG m;
    // The three calls take Shift down, A down and Shift up in that order. Nothing is translated,
    // so no WM_CHAR comes between them.
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0) << "Shift was down with this key";
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

using Mouse = Fixture;

// Only the window class differs between the two frames, and the same clicks have to give a
// different second press.
TEST_F(Mouse, DoubleClicksOnlyForClassesThatAskForThem) {
    HWND plain = frame("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, "Plain");
    HWND dbl = frame("D", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200, "Dbl");
    harness::runUntilIdle();
    // Clicks three times at one point with the given gap between clicks. The messages are taken
    // only afterwards, so the result has to depend on when the presses were made and not on when
    // they were read.
    auto clicks = [](HWND h, DWORD gap) {
        POINT p = harness::clientToScreen(h, 50, 50);
        harness::click(harness::Button::Left, p);
        harness::advanceClock(gap);
        harness::click(harness::Button::Left, p);
        harness::advanceClock(gap);
        harness::click(harness::Button::Left, p);
        std::vector<UINT> got;
        for (const Taken& t : pump(h))
            if (t.msg != WM_MOUSEMOVE) got.push_back(t.msg);
        // A pause longer than the double-click time, so that the first click of the next call
        // cannot pair with the last one of this call.
        harness::advanceClock(1000);
        return got;
    };
    EXPECT_EQ(clicks(plain, 100), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                                     WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The third press starts again: a double click is two clicks, not three.
    EXPECT_EQ(clicks(dbl, 100), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                   WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(clicks(dbl, 600), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                                   WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << "too slow for a double click";
    // The right button has its own double click; moving away between clicks breaks it.
    POINT p = harness::clientToScreen(dbl, 10, 10);
    harness::click(harness::Button::Right, p);
    harness::click(harness::Button::Right, p);
    // This left press follows right clicks, so it cannot complete a pair. The next one comes at
    // once but 20 pixels away, and so is a first click again.
    harness::click(harness::Button::Left, POINT{p.x + 20, p.y});
    harness::click(harness::Button::Left, p);
    std::vector<UINT> got;
    for (const Taken& t : pump(dbl))
        if (t.msg != WM_MOUSEMOVE) got.push_back(t.msg);
    EXPECT_EQ(got, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP,
                                      WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// The position is relative to the child under the pointer, not to the frame, and the flags tell
// which buttons and keys are down at the press.
TEST_F(Mouse, ClientCoordinatesAndKeyFlags) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND view = child(f, 10, 10, 200, 100);
    harness::runUntilIdle();
    harness::keyDown(VK_CONTROL);
    harness::mouseDown(harness::Button::Left, harness::clientToScreen(view, 7, 9));
    auto got = pump();
    ASSERT_FALSE(got.empty());
    // The Ctrl key message comes earlier in the list, so the press is looked up at the end.
    const Taken& down = got.back();
    EXPECT_EQ(down.msg, WM_LBUTTONDOWN);
    // The button being pressed already counts as down in its own message.
    EXPECT_EQ(down.wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 7);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 9);
    EXPECT_EQ(count(view, WM_LBUTTONDOWN), 1);
    EXPECT_GE(count(view, WM_SETCURSOR), 1) << "the cursor is set as the input is taken";
}

// While one window holds the capture, mouse messages go to it even when the pointer is over
// another window or over none.
TEST_F(Mouse, CaptureTakesEveryMouseMessage) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND a = child(f, 0, 0, 100, 100, "Plain", 1);
    HWND b = child(f, 150, 0, 100, 100, "Plain", 2);
    harness::runUntilIdle();
    SetCapture(a);
    POINT overB = harness::clientToScreen(b, 5, 5);
    // This move is still waiting in the queue when the next one comes, and the two merge. The
    // single WM_MOUSEMOVE therefore carries the later position, 20, 30.
    harness::mouseMoveTo(overB);
    harness::mouseMoveTo(POINT{20, 30}); // outside every window
    harness::mouseUp(harness::Button::Left, POINT{20, 30});
    auto got = pump();
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP})) << "moves coalesce";
    EXPECT_EQ(count(b, WM_MOUSEMOVE), 0);
    POINT origin = harness::clientToScreen(a, 0, 0);
    // The frame starts at 100, 100, so the point lies left of and above the child. The coordinates
    // have to be read as signed 16-bit values; LOWORD would turn them into large positive numbers.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 20 - origin.x) << "negative client coordinates";
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 30 - origin.y);
    EXPECT_LT(GET_X_LPARAM(got[0].lParam), 0);
    ReleaseCapture();
    // With the capture released, the same move reaches the window under the pointer, and b gets
    // its first one.
    harness::mouseMoveTo(overB);
    pump();
    EXPECT_EQ(count(b, WM_MOUSEMOVE), 1);
}

TEST_F(Mouse, DisabledWindowsAndTheCaptionStrip) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HWND v = child(f, 0, 0, 100, 100);
    harness::runUntilIdle();
    // Keep the default handling (moving, the system menu) out of this test.
    handlers()[f] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // A returned value settles the message with that result, while an empty optional leaves it
        // to the usual handling.
        if (m == WM_NCLBUTTONDOWN) return 0;
        return std::nullopt;
    };
    // Only the frame is disabled. The child under the pointer is itself still enabled, yet gets
    // nothing either.
    EnableWindow(f, FALSE);
    harness::click(harness::Button::Left, harness::clientToScreen(v, 5, 5));
    EXPECT_TRUE(pump().empty()) << "a disabled window and its children get no mouse input";
    EnableWindow(f, TRUE);
    // A press on the caption strip is non-client input in screen coordinates.
    harness::mouseDown(harness::Button::Left, POINT{200, 105});
    auto got = pump();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().msg, WM_NCLBUTTONDOWN);
    EXPECT_EQ(got.back().wParam, static_cast<WPARAM>(HTCAPTION));
    // The x value comes back unchanged as 200. In client coordinates it would be smaller by the
    // position of the frame.
    EXPECT_EQ(GET_X_LPARAM(got.back().lParam), 200);
    harness::mouseUp(harness::Button::Left, POINT{200, 105});
    // Only three pixels from the left edge of the frame, where the caption holds the system menu
    // box. The button was released first, so this is a new press.
    harness::mouseDown(harness::Button::Left, POINT{103, 105});
    got = pump();
    EXPECT_EQ(got.back().wParam, static_cast<WPARAM>(HTSYSMENU));
}

// The window is of the class that takes double clicks, and the clock is not moved between the
// presses, so the second one falls within the double-click time.
TEST_F(Mouse, RealQtEventsBecomeTheSameMessages) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, "Dbl");
    harness::runUntilIdle();
    using harness::Button;
    harness::qtMouseEvent(f, QEvent::MouseButtonPress, 30, 40, Button::Left, Qt::ShiftModifier);
    harness::qtMouseEvent(f, QEvent::MouseButtonRelease, 30, 40, Button::Left);
    // Qt adds a double-click event to the second press; the layer decides itself.
    harness::qtMouseEvent(f, QEvent::MouseButtonPress, 30, 40, Button::Left);
    // Two Qt events stand for the second press, but the sequence below allows just one message for
    // it, WM_LBUTTONDBLCLK.
    harness::qtMouseEvent(f, QEvent::MouseButtonDblClick, 30, 40, Button::Left);
    harness::qtMouseEvent(f, QEvent::MouseButtonRelease, 30, 40, Button::Left);
    harness::qtMouseEvent(f, QEvent::MouseMove, 31, 41, Button::Left);
    auto got = pump();
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                             WM_LBUTTONUP, WM_MOUSEMOVE}));
    EXPECT_EQ(got[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 40);
    // The move event names the left button, but the button was released before it, so no flag may
    // be set.
    EXPECT_EQ(got[4].wParam, 0u);
}

using Accelerators = Fixture;

// An accelerator matches only with exactly its own modifiers: Ctrl+O gives 101 and Alt+O 14008,
// while O alone or with Ctrl and Shift gives nothing.
TEST_F(Accelerators, KeysWithTheirExactModifiersBecomeCommands) {
    HACCEL table = LoadAccelerators(platform::programInstance(), "MainAcc");
    ASSERT_NE(table, 0) << "the program's accelerator table";
    HWND strip = frame("Strip");
    HWND view = child(strip, 0, 0, 10, 10);
    harness::runUntilIdle();
    // The focus sits in the child, which makes it visible that the command goes to the window
    // passed to TranslateAccelerator.
    SetFocus(view);
    struct Case {
        std::vector<WORD> held;
        WORD key;
        int command; // 0: no accelerator
    } cases[] = {{{VK_CONTROL}, 'O', 101},
                 {{}, 'O', 0},
                 {{VK_CONTROL, VK_SHIFT}, 'O', 0},
                 {{VK_MENU}, 'O', 14008},
                 {{}, VK_F1, 800}};
    for (const Case& c : cases) {
        // Cleared for each row, so that only the commands of this keystroke are counted.
        log().clear();
        for (WORD m : c.held)
            harness::keyDown(m);
        harness::keyDown(c.key);
        int translated = 0;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // With Alt held the key arrives as WM_SYSKEYDOWN, so both kinds are offered to the
            // table. The modifier keys fail the first test and are simply dropped.
            if (msg.wParam == c.key && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN))
                translated = TranslateAccelerator(strip, table, &msg);
        }
        harness::keyUp(c.key);
        for (WORD m : c.held)
            harness::keyUp(m);
        // Takes the releases out of the queue, so that the next row starts with no key held.
        harness::runUntilIdle();
        EXPECT_EQ(translated, c.command ? 1 : 0) << "key " << c.key;
        int commands = 0;
        for (const Seen& s : log()) {
            if (s.msg != WM_COMMAND) continue;
            ++commands;
            EXPECT_EQ(s.hwnd, strip) << "the command goes to the given window, not the focus";
            EXPECT_EQ(s.wParam, static_cast<WPARAM>(c.command));
            // The command number fills wParam, and the high word of lParam tells where the command
            // came from.
            EXPECT_EQ(HIWORD(s.lParam), 1) << "marked as coming from an accelerator";
        }
        // Rows with command 0 have to produce no WM_COMMAND at all, which the checks inside the
        // loop could not notice.
        EXPECT_EQ(commands, c.command ? 1 : 0) << "key " << c.key;
    }
}

// Before a press activates a window, the window is asked with WM_MOUSEACTIVATE. Its answer decides
// separately about the activation and about the press itself.
TEST_F(Mouse, APressActivatesUnlessTheWindowSaysNo) {
    HWND a = frame("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND desk = frame("Desk", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200);
    HWND b = frame("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 0, 200, 200);
    harness::runUntilIdle();
    // The frame created last is the active one, so the click on a below brings a real change.
    ASSERT_EQ(GetActiveWindow(), b);
    harness::mouseMoveTo(harness::clientToScreen(a, 5, 5));
    harness::runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), b) << "moving over a window does not activate it";
    harness::click(harness::Button::Left, harness::clientToScreen(a, 5, 5));
    harness::runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(count(a, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(count(a, WM_LBUTTONDOWN), 1);

    handlers()[desk] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Refuses the activation only; the press is still delivered, as the count of 1 below
        // shows.
        if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return std::nullopt;
    };
    harness::click(harness::Button::Left, harness::clientToScreen(desk, 5, 5));
    harness::runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a) << "the desk stays in the background";
    EXPECT_EQ(count(desk, WM_LBUTTONDOWN), 1);
    handlers()[desk] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Refuses the activation and also discards the press, so the count stays at the 1 left by
        // the earlier click.
        if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
        return std::nullopt;
    };
    harness::mouseDown(harness::Button::Left, harness::clientToScreen(desk, 6, 6));
    harness::runUntilIdle();
    EXPECT_EQ(count(desk, WM_LBUTTONDOWN), 1) << "the press was eaten";
}
