/*
 * Runs the platform layer under test control: hooks replace its clocks, message boxes, beeps and
 * idle waiting, and read from or log into one shared State. start comes first; it sets up the
 * application, installs the hooks and calls reset, which brings layer and State back to the same
 * beginning for each test. Input enters through the layer's input translation or as Qt events sent
 * to a widget, and runUntilIdle and runFor dispatch the queued messages. Tick time stands still
 * until advanceClock moves it. Tests then read the logs or copies of the window buffers, and
 * trouble in the harness itself goes to fail.
 */
#include "platform/harness/harness.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/messagebox.h"
#include "platform/dialogs/messagebox_internal.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/codepage.h"
#include "platform/user/application.h"
#include "platform/user/caret_internal.h"
#include "platform/user/clock.h"
#include "platform/user/input_translation.h"
#include "platform/user/messages.h"
#include "platform/user/observers.h"
#include "platform/user/paint_internal.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/vkeys.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_record.h"

namespace platform {
void resetActivation();
void resetCursors();
} // namespace platform

namespace harness {
namespace {

// What the hooks and the test functions share. reset restores everything here except `started` and
// `failure`, which outlast a single test.
struct State {
    bool started = false;
    DWORD ticks = 1000;
    std::time_t wall = 0;
    // Scripted message box answers, used from the front; each box shown takes one and is logged in
    // `boxes`.
    std::deque<int> answers;
    std::vector<ShownBox> boxes;
    std::vector<UINT> beeps;
    std::vector<HelpCall> help;
    std::vector<std::string> status;
    std::function<void(const std::string&)> failure;
    std::function<bool()> idle;
};

State& state() {
    static auto* s = new State; // outlives every static destructor
    return *s;
}

std::time_t startOfWallClock() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    // Lets mktime decide about daylight saving, so the result is noon local time on 1 January 2024
    // in whatever zone the machine uses.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Stands in for the real message box: logs what would have been shown and returns the next
// scripted answer at once.
int answerBox(const platform::dialogs::MessageBoxRequest& r) {
    State& s = state();
    ShownBox shown{r.text, r.caption, r.type, {}, 0};
    for (const auto& b : r.buttons)
        shown.buttons.push_back(b.first);
    // Without a script the default button is taken, or IDOK when the request lists no buttons, so
    // the program can go on if the failure handler returns.
    if (s.answers.empty()) {
        shown.answer =
            r.buttons.empty() ? IDOK : r.buttons[static_cast<std::size_t>(r.defaultButton)].second;
        // Logged before fail is called, because fail may abort and a handler may want to look at
        // the box.
        s.boxes.push_back(shown);
        fail("a message box appeared without a scripted answer: \"" + r.text + "\"");
        return shown.answer;
    }
    shown.answer = s.answers.front();
    s.answers.pop_front();
    s.boxes.push_back(shown);
    return shown.answer;
}

// GetMessage found nothing and the manual clock will not move by itself: only Qt can still
// bring something (a real dialog's keys, a posted Qt event). Wait for it, but not for ever.
bool waitForQt() {
    // A handler set by the test replaces the whole wait, and its result is passed on.
    if (state().idle) return state().idle();
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&expired] { expired = true; });
    // Five seconds of real time, not of the manual clock. The timer's event also wakes the
    // blocking processEvents call below, so the loop gets to see `expired`.
    guard.start(5000);
    while (!expired && platform::queuedMessageCount() == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        platform::pumpEvents();
        // A timer due on the manual clock or a window waiting for paint counts as much as a queued
        // message. This is tested before `expired`, so something that arrives together with the
        // timeout still wins.
        if (platform::queuedMessageCount() > 0 || platform::anyTimerDue(0, GetTickCount()) ||
            platform::findWindowToPaint(0))
            return true;
    }
    if (expired) {
        fail("GetMessage waited for input that never came (add input or advance the clock)");
        return false;
    }
    return true;
}

// The lambdas look up State when they are called, so later changes to the clocks take effect
// without installing them again. Blinking is off so that captured images do not depend on the
// caret's phase.
void installHooks() {
    platform::setTickSource([] { return state().ticks; });
    platform::setTimeSource([] { return state().wall; });
    platform::setCaretBlinking(false);
    platform::dialogs::setMessageBoxHook(answerBox);
    platform::dialogs::setBeepHook([](UINT t) { logBeep(t); });
    platform::setIdleHandler(waitForQt);
    platform::Observers o;
    o.statusText = [](const std::string& t) { logStatusText(t); };
    o.helpCall = [](const std::string& f, UINT c, DWORD d) { logHelpCall(f, c, d); };
    platform::setObservers(o);
}

// What a keyboard produces in the program's code page; a character it does not have beeps and
// is left out, as it is from a real keyboard.
std::string ansi(const std::string& utf8) {
    std::string out;
    // The whole string is tried first; the character-by-character pass below is needed when
    // something in it has no equivalent. That pass beeps once, however many characters are
    // dropped.
    if (codepage::ansiFromUtf8Exact(utf8, out)) return out;
    MessageBeep(static_cast<UINT>(-1));
    std::string kept;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        // The lead byte tells how many bytes form the character: 0xE2 gives 3, so the euro sign's
        // three bytes are converted as one unit. A sequence cut off at the end is shortened by
        // substr.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        std::string one;
        if (codepage::ansiFromUtf8Exact(utf8.substr(i, n), one)) kept += one;
        i += n;
    }
    return kept;
}

platform::input::MouseButton toButton(Button b) {
    switch (b) {
    case Button::Left:
        return platform::input::MouseButton::Left;
    case Button::Right:
        return platform::input::MouseButton::Right;
    default:
        return platform::input::MouseButton::Middle;
    }
}

// Copies a rectangle given in window coordinates, right and bottom excluded. The copy has its own
// pixels, so later painting does not change it.
QImage part(HWND hwnd, const RECT& r) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w) return QImage();
    return w->buffer.copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

} // namespace

// May be called repeatedly. The application is set up once, and not at all when the process
// already has one; the screen size, the hooks and the reset are applied on each call.
void start(const Options& options) {
    State& s = state();
    if (!s.started) {
        s.started = true;
        if (!QCoreApplication::instance()) {
            // A fixed offscreen screen, the same on every machine.
            QString config = QDir::temp().filePath(
                QStringLiteral("quillset-screen-%1.json").arg(QCoreApplication::applicationPid()));
            // The process id in the name keeps test programs that run side by side from sharing a
            // file.
            QFile f(config);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(
                    QStringLiteral("{\"synchronousWindowSystemEvents\": false, "
                                   "\"windowFrameMargins\": false, \"screens\": [{\"name\": "
                                   "\"Screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": "
                                   "%2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                        .arg(options.screenWidth)
                        .arg(options.screenHeight)
                        .toUtf8());
                f.close();
                // Qt reads this variable while the application object is constructed, so it must
                // be set before initialise.
                qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
            } else {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            // QApplication keeps referring to argc and argv for its whole life, so they are
            // static.
            static int argc = 1;
            static char name[] = "quillset-tests";
            static char* argv[] = {name, nullptr};
            platform::initialise(argc, argv);
            QFile::remove(config);
            // The application lives until the process ends: Qt's own statics go first at exit,
            // so it is not destroyed from an exit handler.
        }
    }
    platform::setScreenSizeOverride(QSize(options.screenWidth, options.screenHeight));
    installHooks();
    reset();
}

// Returns the layer and the logs to a fixed beginning so that one test cannot affect the next. The
// failure handler stays in place.
void reset() {
    State& s = state();
    platform::dialogs::setMessageBoxObserver(nullptr);
    // Puts the scripted boxes back if a test had switched to real ones. The check keeps a reset
    // outside start and stop from installing the hook.
    if (s.started) useRealMessageBoxes(false);
    resetDialogScripts();
    // Windows go first: what their destruction posts is removed with the queue, and their classes
    // are forgotten once no window uses them. The logs are cleared further down, after window
    // procedures have had their last chance to write to them.
    platform::destroyAllWindows();
    platform::resetQueue();
    platform::resetCaret();
    platform::resetActivation();
    platform::resetCursors();
    platform::input::resetInput();
    platform::forgetAllClasses();
    s.ticks = 1000;
    s.wall = startOfWallClock();
    s.answers.clear();
    s.boxes.clear();
    s.beeps.clear();
    s.help.clear();
    s.status.clear();
    // Brings back the built-in wait of waitForQt.
    s.idle = nullptr;
    // The same seed gives each test the same random sequence.
    crt::srand(1);
    SetDoubleClickTime(500);
    platform::setCursorPosition(POINT{0, 0});
}

void stop() {
    if (!state().started) return;
    // reset runs first because it installs the scripted message box hook again; the hooks are
    // taken off afterwards.
    reset();
    platform::dialogs::setMessageBoxHook(nullptr);
    platform::dialogs::setBeepHook(nullptr);
    platform::setIdleHandler(nullptr);
    platform::setObservers({});
    platform::shutdown();
    state().started = false;
}

DWORD now() {
    return state().ticks;
}
// Moves the tick clock without dispatching anything; timers that became due are handled by the
// next message loop. The wall clock does not move with it.
void advanceClock(DWORD ms) {
    state().ticks += ms;
}
void setWallClock(std::time_t t) {
    state().wall = t;
}

// An empty handler restores the default of printing the reason and aborting.
void setFailureHandler(std::function<void(const std::string&)> handler) {
    state().failure = std::move(handler);
}

void fail(const std::string& reason) {
    if (state().failure) {
        // With a handler set, fail returns, so its callers must still end with a usable result.
        state().failure(reason);
        return;
    }
    std::fprintf(stderr, "harness failure: %s\n", reason.c_str());
    std::abort();
}

// Adds to the answers still waiting; boxes use them in the order given.
void answerMessageBoxes(std::initializer_list<int> answers) {
    for (int a : answers)
        state().answers.push_back(a);
}
void useRealMessageBoxes(bool real) {
    // Without the hook a real dialog runs and the scripted answers stay queued.
    platform::dialogs::setMessageBoxHook(real ? nullptr : answerBox);
}

void answerMessageBox(int answer) {
    state().answers.push_back(answer);
}
// A number above zero at the end of a test means that an expected box did not appear.
int pendingMessageBoxAnswers() {
    return static_cast<int>(state().answers.size());
}
// Returns the live log, not a copy: it grows with later boxes, and reset empties it.
const std::vector<ShownBox>& shownMessageBoxes() {
    return state().boxes;
}

const std::vector<UINT>& beeps() {
    return state().beeps;
}
void logBeep(UINT type) {
    state().beeps.push_back(type);
}
const std::vector<HelpCall>& helpCalls() {
    return state().help;
}
void logHelpCall(const std::string& file, UINT command, DWORD data) {
    state().help.push_back(HelpCall{file, command, data});
}
const std::vector<std::string>& statusTexts() {
    return state().status;
}
void logStatusText(const std::string& text) {
    state().status.push_back(text);
}

// Dispatches until the queue is empty and returns the number of messages handled. A quit message
// ends the loop and is not counted.
int runUntilIdle(int limit) {
    int count = 0;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // Paint messages keep coming while a window stays invalid, so without a limit this loop
        // might not end.
        if (++count >= limit) {
            fail("the message loop did not become idle (a window that never validates?)");
            break;
        }
    }
    return count;
}

void runFor(DWORD ms, DWORD stepMs) {
    // A step of zero would leave the loop below without progress.
    if (stepMs == 0) stepMs = 1;
    // Messages already waiting are handled at the old time, before the clock moves.
    runUntilIdle();
    for (DWORD done = 0; done < ms;) {
        // The last step is cut to what remains: 250 ms in steps of 100 run as 100, 100 and 50.
        // Dispatching after each step lets timers fire at the times in between rather than once at
        // the end.
        DWORD step = std::min(stepMs, ms - done);
        advanceClock(step);
        done += step;
        runUntilIdle();
    }
}

void setIdleHandler(std::function<bool()> handler) {
    state().idle = std::move(handler);
}

void mouseMoveTo(POINT screen) {
    platform::input::mouse(0, screen, platform::input::MouseAction::Move,
                           platform::input::MouseButton::None);
}
void mouseDown(Button button, POINT screen) {
    platform::input::mouse(0, screen, platform::input::MouseAction::Down, toButton(button));
}
void mouseUp(Button button, POINT screen) {
    platform::input::mouse(0, screen, platform::input::MouseAction::Up, toButton(button));
}
void click(Button button, POINT screen) {
    mouseDown(button, screen);
    mouseUp(button, screen);
}

// Positive and negative notches turn the wheel in opposite directions; WHEEL_DELTA is 120, so two
// notches send 240.
void wheel(POINT screen, int notches, bool sideways) {
    platform::input::wheel(0, screen, notches * WHEEL_DELTA, sideways);
}

POINT clientToScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// The text is UTF-8 and is converted to the program's code page here. A character missing there
// beeps, and the key then arrives without it.
void keyDown(WORD vk, const std::string& text) {
    platform::input::key(vk, true, false, ansi(text));
}
void keyUp(WORD vk) {
    platform::input::key(vk, false, false, {});
}
void typeKey(WORD vk, const std::string& text) {
    keyDown(vk, text);
    keyUp(vk);
}

// Types one character as a keyboard would, choosing the key from its code page byte. A character
// the code page lacks has already beeped in ansi and presses no key.
void typeChar(const std::string& character) {
    std::string a = ansi(character);
    if (a.empty()) return;
    BYTE c = static_cast<BYTE>(a[0]);
    // Characters without a key of their own below, such as '!', go as VK_PACKET and are carried by
    // their text alone.
    WORD vk = VK_PACKET;
    bool shift = false;
    if (c >= 'a' && c <= 'z')
        vk = static_cast<WORD>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') {
        vk = c;
        shift = true;
    } else if (c >= '0' && c <= '9')
        vk = c;
    else if (c == ' ')
        vk = VK_SPACE;
    else if (c == 0xE4 || c == 0xC4) {
        // Umlauts sit on OEM keys as on a German keyboard: 0xE4 goes without Shift, its capital
        // 0xC4 with it.
        vk = VK_OEM_7;
        shift = c == 0xC4;
    } else if (c == 0xF6 || c == 0xD6) {
        vk = VK_OEM_3;
        shift = c == 0xD6;
    } else if (c == 0xFC || c == 0xDC) {
        vk = VK_OEM_1;
        shift = c == 0xDC;
    } else if (c == 0xDF)
        vk = VK_OEM_4;
    if (shift) keyDown(VK_SHIFT);
    // Passes on the original UTF-8 text, since keyDown converts it itself. Shift goes down before
    // and up after, so it is held while the key is handled.
    typeKey(vk, character);
    if (shift) keyUp(VK_SHIFT);
}

void qtMouseEvent(HWND hwnd, int type, int clientX, int clientY, Button button, int qtModifiers) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !w->widget) return;
    // The widget covers the whole window including its frame, so the client area's offset is added
    // to get widget coordinates.
    RECT c = platform::clientRectInWindow(*w);
    QPointF local(c.left + clientX, c.top + clientY);
    POINT g = clientToScreen(hwnd, clientX, clientY);
    Qt::MouseButton b = button == Button::Left    ? Qt::LeftButton
                        : button == Button::Right ? Qt::RightButton
                                                  : Qt::MiddleButton;
    auto t = static_cast<QEvent::Type>(type);
    // Qt names the button that changed separately from those held afterwards. A press reports its
    // button in both, a release holds none, and a move sent from here has neither.
    Qt::MouseButton changed = t == QEvent::MouseMove ? Qt::NoButton : b;
    Qt::MouseButtons held = t == QEvent::MouseButtonRelease || t == QEvent::MouseMove
                                ? Qt::NoButton
                                : Qt::MouseButtons(b);
    QMouseEvent ev(t, local, local, QPointF(g.x, g.y), changed, held,
                   Qt::KeyboardModifiers(qtModifiers));
    // sendEvent delivers at once, so the event can live on the stack and has been handled on
    // return.
    QCoreApplication::sendEvent(w->widget, &ev);
}

void qtWheelEvent(HWND hwnd, int clientX, int clientY, int angleY, int qtModifiers) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !w->widget) return;
    RECT c = platform::clientRectInWindow(*w);
    QPointF local(c.left + clientX, c.top + clientY);
    POINT g = clientToScreen(hwnd, clientX, clientY);
    // angleY is in Qt's unit of eighths of a degree, where a usual notch is 120. No pixel delta is
    // given.
    QWheelEvent ev(local, QPointF(g.x, g.y), QPoint(), QPoint(0, angleY), Qt::NoButton,
                   Qt::KeyboardModifiers(qtModifiers), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w->widget, &ev);
}

void qtKeyEvent(HWND hwnd, int type, int qtKey, int qtModifiers, const std::string& text) {
    // Keys go to the widget of the top-level window, even when hwnd is a child.
    platform::WindowRecord* top = platform::topLevelOf(hwnd);
    if (!top || !top->widget) return;
    QKeyEvent ev(static_cast<QEvent::Type>(type), qtKey, Qt::KeyboardModifiers(qtModifiers),
                 QString::fromStdString(text));
    QCoreApplication::sendEvent(top->widget, &ev);
}

void qtClose(HWND hwnd) {
    platform::WindowRecord* top = platform::topLevelOf(hwnd);
    if (!top || !top->widget) return;
    QCloseEvent ev;
    // Asks for closing as the window system would, so the program can still refuse.
    QCoreApplication::sendEvent(top->widget, &ev);
}

void qtResize(HWND hwnd, int width, int height) {
    platform::WindowRecord* top = platform::topLevelOf(hwnd);
    if (!top || !top->widget) return;
    top->widget->resize(width, height);
}

// Copies what the buffer holds now; paints still waiting have to be run first to show up.
QImage clientImage(HWND hwnd) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w) return QImage();
    return part(hwnd, platform::clientRectInWindow(*w));
}

QImage captionImage(HWND hwnd) {
    RECT r = platform::captionStripRect(hwnd);
    // A window without a caption strip gives a null image.
    if (r.right <= r.left || r.bottom <= r.top) return QImage();
    return part(hwnd, r);
}

QImage windowImage(HWND hwnd) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    return w ? w->buffer.copy() : QImage();
}

COLORREF clientPixel(HWND hwnd, int x, int y) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w) return CLR_INVALID;
    RECT c = platform::clientRectInWindow(*w);
    QPoint p(c.left + x, c.top + y);
    // Tested against the whole window buffer, because the point has already been moved from client
    // to window coordinates.
    if (!w->buffer.rect().contains(p)) return CLR_INVALID;
    QRgb v = w->buffer.pixel(p);
    // QRgb keeps red in the high colour byte and COLORREF in the low one, so the value is rebuilt
    // by channel: pure red 0xFFFF0000 becomes 0x000000FF.
    return RGB(static_cast<BYTE>(qRed(v)), static_cast<BYTE>(qGreen(v)),
               static_cast<BYTE>(qBlue(v)));
}

} // namespace harness
