// The headless test harness: a fixed offscreen screen, a clock advanced by hand, scripted
// answers for message boxes, logs of what the program showed, input injection and screenshots.
//
// A test starts the harness once (harness::start, idempotent) and calls harness::reset between
// cases; a GoogleTest fixture is in harness/gtest_fixture.h.
#pragma once

#include <QImage>
#include <ctime>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace harness {

// ---- Set-up -------------------------------------------------------------------------------------
struct Options {
    int screenWidth = 1024;
    int screenHeight = 768;
};
// Starts Qt on the offscreen platform with a screen of the given size and the manual clock.
void start(const Options& options = {});
// Destroys every window, timer and queued message, clears scripts and logs, sets the clock to
// its start (tick 1000, 1 January 2024 12:00 local time) and reseeds the random numbers with 1.
void reset();
void stop();

// ---- Clock -------------------------------------------------------------------------------------
DWORD now();
void advanceClock(DWORD ms);
void setWallClock(std::time_t secondsSince1970);

// ---- Failures ----------------------------------------------------------------------------------
// What happens on a harness failure (a message box with no scripted answer, a loop that would
// wait forever): the default prints the reason to stderr and aborts; the GoogleTest fixture
// turns it into a test failure.
void setFailureHandler(std::function<void(const std::string&)> handler);
void fail(const std::string& reason);

// ---- Message boxes -----------------------------------------------------------------------------
struct ShownBox {
    std::string text;    // UTF-8, line breaks as "\n"
    std::string caption; // UTF-8
    UINT type;
    std::vector<std::string> buttons; // the button texts as shown, mnemonics with '&'
    int answer;
};
// Queues answers (IDOK, IDYES ...) for the next message boxes, in order.
void answerMessageBoxes(std::initializer_list<int> answers);
// Shows real (Qt) message boxes instead of answering from the script, until called with false.
void useRealMessageBoxes(bool real);
void answerMessageBox(int answer);
int pendingMessageBoxAnswers();
const std::vector<ShownBox>& shownMessageBoxes();

// ---- Dialogs -----------------------------------------------------------------------------------
// Runs `script` when the next dialog made from the template `name` (any case) has been
// initialised and shown, before its loop starts; scripts of a name run in the order queued.
// The script drives the dialog with the dialog functions and clickDialogItem and normally ends
// it. A modal dialog that appears with no script left is a failure and ends with IDCANCEL,
// unless real dialogs were asked for.
void onDialog(const std::string& name, std::function<void(HWND dialog)> script);
void useRealDialogs(bool real);
int pendingDialogScripts();
const std::vector<std::string>& shownDialogs(); // template names in the order shown
// Does what a click on the control does (buttons: BM_CLICK; the parent is told at once).
void clickDialogItem(HWND dialog, int id);
// Called by reset.
void resetDialogScripts();

// ---- Logs
// ----------------------------------------------------------------------------------------
const std::vector<UINT>& beeps(); // MessageBeep arguments in order
void logBeep(UINT type);
struct HelpCall {
    std::string file;
    UINT command;
    DWORD data;
};
const std::vector<HelpCall>& helpCalls();
void logHelpCall(const std::string& file, UINT command, DWORD data);
const std::vector<std::string>& statusTexts(); // in the order shown
void logStatusText(const std::string& text);

// ---- Running
// ------------------------------------------------------------------------------------- Dispatches
// messages (with TranslateMessage) until the queue, paint and due timers are empty. Returns the
// number of messages dispatched; stops after `limit` to catch endless loops (and reports a failure
// then).
int runUntilIdle(int limit = 100000);
// Advances the clock in steps of at most `stepMs`, running until idle after each step, so that
// due timers fire in order.
void runFor(DWORD ms, DWORD stepMs = 10);
// Called by GetMessage when nothing is queued and the manual clock cannot advance by itself:
// returns true to let GetMessage look again (the handler queued something), false to fail.
void setIdleHandler(std::function<bool()> handler);

// ---- Input at the layer's level (through the same translation as Qt events) ------------------
enum class Button { Left, Right, Middle };
// Screen coordinates; the window is found from the point (or the capture).
void mouseMoveTo(POINT screen);
void mouseDown(Button button, POINT screen);
void mouseUp(Button button, POINT screen);
void click(Button button, POINT screen);
// Turns the wheel by `notches` (positive: away from the user, or to the right when sideways).
void wheel(POINT screen, int notches, bool sideways = false);
// Client coordinates of a window.
POINT clientToScreen(HWND hwnd, int x, int y);
// Keys by virtual key; `text` is the character the keyboard produced (UTF-8, may be empty).
// Modifier keys are pressed and released with keyDown / keyUp of VK_SHIFT, VK_CONTROL, VK_MENU.
void keyDown(WORD vk, const std::string& text = {});
void keyUp(WORD vk);
void typeKey(WORD vk, const std::string& text = {});
// Types a character (UTF-8, one character) as a key press of the key that produces it.
void typeChar(const std::string& character);

// ---- Input through real Qt events (covers the Qt-to-message translation) ----------------------
void qtMouseEvent(HWND hwnd, int type /* QEvent::Type */, int clientX, int clientY, Button button,
                  int qtModifiers = 0);
void qtKeyEvent(HWND hwnd, int type /* QEvent::KeyPress or KeyRelease */, int qtKey,
                int qtModifiers, const std::string& text);
// A wheel event with Qt's angle (120 a notch) at a client point of the window.
void qtWheelEvent(HWND hwnd, int clientX, int clientY, int angleY, int qtModifiers = 0);
// The desktop's close button.
void qtClose(HWND hwnd);
void qtResize(HWND hwnd, int width, int height);

// ---- Screenshots -----------------------------------------------------------------------------
QImage clientImage(HWND hwnd);  // the client area of the window's buffer
QImage captionImage(HWND hwnd); // its caption strip (empty for windows without one)
QImage windowImage(HWND hwnd);  // the whole buffer
// The colour of one client pixel as a COLORREF.
COLORREF clientPixel(HWND hwnd, int x, int y);

} // namespace harness
