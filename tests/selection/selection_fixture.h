// A running program with one document window whose page holds records of two small test types:
// a box that answers like a rectangle, and a knob that also has one handle of its own at its
// centre. Helpers place records, convert document points to view points and queue whole mouse
// gestures before the program takes them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/records.h"
#include "platform/harness/harness.h"
#include "platform/kernel/wintypes.h"
#include "shell_fixture.h"

constexpr std::int16_t kBoxType = 420;
constexpr std::int16_t kKnobType = 422;

// The handle numbers the knob was asked to drag, and the arguments of its double clicks.
std::vector<int>& KnobDrags();
std::vector<int>& KnobDoubleClicks();
// The colour a knob takes when its handle is dragged.
constexpr COLORREF kKnobDraggedColour = 0x00123456;
// The knob's label popup offers one command (in submenu 1); the commands it received.
constexpr UINT kKnobCommand = 5;
std::vector<UINT>& KnobCommands();

class SelectionTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The zoom in thirds of a percent; scrolling is reset and the view laid out again.
    void setZoom(WORD zoom);
    // Appends a record (selected when `flagsA` says so) and returns its id.
    LONG add(const RECT& bounds, BYTE flagsA = obj::kFrameHandles, std::int16_t type = kBoxType);
    // The record with the id, or null.
    BYTE* record(LONG id);
    RECT bounds(LONG id);
    bool isSelected(LONG id);
    std::vector<LONG> selectedIds();

    // A document point in view pixels.
    POINT at(LONG x, LONG y);
    POINT centreOf(LONG id);

    // Runs the events one by one: each is queued when the program has taken everything before.
    void play(std::vector<std::function<void()>> events);
    // Queues a press at `from`, `steps` moves to `to` and the release, then runs the program.
    void drag(POINT from, POINT to, int steps = 4, harness::Button button = harness::Button::Left);
    // A press and release at one point; the wait for a second click runs out afterwards.
    void click(POINT p, harness::Button button = harness::Button::Left);
    void command(UINT id, LPARAM lParam = 0);
    void selectTool(WORD tool);
    // Keys held during the next gestures.
    void holdKey(WORD vk);
    void releaseKey(WORD vk);

    HWND frame = 0;
    HWND view = 0;
};
