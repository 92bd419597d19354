/*
 * Lets tests drive a running program through queued mouse, key and menu input, with two simple
 * object types standing on the page. SetUp starts the program, finds its document window,
 * registers both message handlers and fixes grid and zoom; from then on document points turn into
 * view pixels through `at`, and gestures go through `play`, `drag` or `click`. The knob handler
 * answers a few messages itself, notes what it was asked in lists the tests read, and leaves the
 * rest to the box handler. Helpers that touch `Doc()` select the view's document first, since
 * `Doc()` refers to the selected one.
 */
#include "selection_fixture.h"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "view/view_layout.h"

namespace {

LONG boxMessage(BYTE* r, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint: {
        HDC dc = PageDC();
        if (!dc) return 0;
        RECT v = DocRectToView(obj::bounds(r));
        HBRUSH brush = CreateSolidBrush(obj::color(r));
        FillRect(dc, &v, brush);
        DeleteObject(brush);
        return 0;
    }
    case objmsg::Created:
        obj::setFlagsA(r, obj::flagsA(r) | obj::kFrameHandles);
        obj::setFlagsB(r, obj::flagsB(r) | obj::kRotatable);
        return 0;
    // `data` holds a RECT here and in GetBounds: four 32-bit values, hence the 16 bytes copied in
    // one or the other direction.
    case objmsg::SetBounds:
        std::memcpy(r + obj::kBounds, data, 16);
        return 0;
    case objmsg::GetBounds:
        std::memcpy(data, r + obj::kBounds, 16);
        return 0;
    // Every point counts as a hit, whatever `arg` and `data` say.
    case objmsg::HitTest:
        return 1;
    case objmsg::DrawOutline:
        DrawInvertedBoundsOutline(r, static_cast<HDC>(arg), static_cast<const LONG*>(data));
        return 1;
    // The angle travels in an unsigned WORD; the cast restores its sign, so 65526 is stored as
    // -10.
    case objmsg::SetRotation:
        obj::setRotation(r, static_cast<std::int16_t>(arg));
        return 1;
    default:
        return 0;
    }
}

// Answers the messages that make a knob differ from a box; whatever falls through all the tests
// below is handled by boxMessage, so a knob paints, moves and rotates like a box.
LONG knobMessage(BYTE* r, WORD message, WORD arg, void* data) {
    if (message == objmsg::GetHandlePoints) {
        // `data` may be null when the caller wants just the number of handles, which is 1; the
        // point is written only when there is room for it.
        if (data) {
            RECT v = DocRectToView(obj::bounds(r));
            auto* p = static_cast<ScreenPoint*>(data);
            p[0] = ScreenPoint{ClampToScreen((v.left + v.right) / 2),
                               ClampToScreen((v.top + v.bottom) / 2)};
        }
        return 1;
    }
    if (message == objmsg::EditHandle) {
        KnobDrags().push_back(arg);
        // A handle drag changes the record, as corner radii and pie angles do.
        obj::setColor(r, kKnobDraggedColour);
        return 0;
    }
    if (message == objmsg::GetLabel) {
        std::strcpy(static_cast<char*>(data), "Knopf");
        // The length of "Knopf" without its terminating zero.
        return 5;
    }
    if (message == objmsg::GetPopup) {
        HMENU menu = CreatePopupMenu();
        // An empty submenu that takes position 0, so that the knob's own one lands at position 1.
        HMENU unused = CreatePopupMenu();
        HMENU own = CreatePopupMenu();
        AppendMenu(own, MF_STRING, kKnobCommand, "Drehen");
        AppendMenu(menu, MF_POPUP, static_cast<UINT>(unused), "Andere");
        AppendMenu(menu, MF_POPUP, static_cast<UINT>(own), "Knopf");
        *static_cast<HMENU*>(data) = menu;
        return 1;
    }
    if (message == objmsg::PopupCommand) {
        KnobCommands().push_back(arg);
        return 0;
    }
    if (message == objmsg::DoubleClick) {
        KnobDoubleClicks().push_back(arg);
        return 1;
    }
    return boxMessage(r, message, arg, data);
}

} // namespace

// This list and the two below are function statics that outlive a single test, which is why SetUp
// empties them.
std::vector<int>& KnobDrags() {
    static std::vector<int> drags;
    return drags;
}

std::vector<UINT>& KnobCommands() {
    static std::vector<UINT> commands;
    return commands;
}

std::vector<int>& KnobDoubleClicks() {
    static std::vector<int> clicks;
    return clicks;
}

// The order matters: the program must run before a document window can be found, and `view` must
// be set before `command` and `setZoom` use it.
void SelectionTest::SetUp() {
    ShellTest::SetUp();
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    frame = TopmostDocumentWindow();
    view = ViewOfFrame(frame);
    ASSERT_TRUE(view);
    SelectDocument(view);
    RegisterObjectHandler(kBoxType, boxMessage);
    RegisterObjectHandler(kKnobType, knobMessage);
    KnobDrags().clear();
    KnobDoubleClicks().clear();
    KnobCommands().clear();
    Doc().tool = 401;
    command(601); // no grid unless a test asks for one
    setZoom(300);
}

void SelectionTest::TearDown() {
    UnregisterObjectHandler(kBoxType);
    UnregisterObjectHandler(kKnobType);
    ShellTest::TearDown();
}

void SelectionTest::setZoom(WORD zoom) {
    SelectDocument(view);
    Doc().zoomX = Doc().zoomY = zoom;
    Doc().scrollX = Doc().scrollY = 0;
    LayoutView(layoutmode::kRepaint);
    runUntilIdle();
    SelectDocument(view);
}

// Writes the record straight into the page's chain instead of going through a creation gesture.
// The selection count and the picture therefore have to be brought up to date by hand, and the
// painting waits until the program next runs.
LONG SelectionTest::add(const RECT& b, BYTE flagsA, std::int16_t type) {
    SelectDocument(view);
    BYTE r[obj::kSize] = {};
    const LONG id = ++Doc().nextObjectId;
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, b);
    obj::setFlagsA(r, flagsA);
    obj::setFlagsB(r, obj::kRotatable);
    obj::setColor(r, RGB(0, 0, 255));
    EXPECT_TRUE(ChainAppend(Doc().currentPage.objects, r, obj::kSize));
    RecountSelection();
    InvalidateRect(view, nullptr, FALSE);
    return id;
}

// The pointer leads into the page's chain, so fetch it again by id after a gesture or command that
// may change the chain.
BYTE* SelectionTest::record(LONG id) {
    SelectDocument(view);
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) return r;
    return nullptr;
}

// An unknown id gives an all-zero rectangle, so `centreOf` then yields the view point of (0, 0)
// without failing the test.
RECT SelectionTest::bounds(LONG id) {
    BYTE* r = record(id);
    return r ? obj::bounds(r) : RECT{};
}

bool SelectionTest::isSelected(LONG id) {
    BYTE* r = record(id);
    return r && (obj::flagsA(r) & obj::kSelected);
}

std::vector<LONG> SelectionTest::selectedIds() {
    std::vector<LONG> ids;
    SelectDocument(view);
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && (obj::flagsA(r) & obj::kSelected)) ids.push_back(obj::id(r));
    return ids;
}

// Converts a rectangle without extent and takes its top left corner. At 100 % (zoom 300), 300
// units are 9 pixels.
POINT SelectionTest::at(LONG x, LONG y) {
    SelectDocument(view);
    RECT v = DocRectToView(RECT{x, y, x, y});
    return POINT{v.left, v.top};
}

POINT SelectionTest::centreOf(LONG id) {
    RECT b = bounds(id);
    return at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

void SelectionTest::play(std::vector<std::function<void()>> events) {
    // Each event is queued when the program waits for input, so that every mouse move arrives
    // on its own, as it does from a hand on a mouse.
    auto script = std::make_shared<std::deque<std::function<void()>>>(events.begin(), events.end());
    // Plays one event and tells whether there was one. The event leaves the queue before it runs,
    // so a nested call cannot play it twice; the shared pointer makes the handler's copy and the
    // loop below use the same queue.
    auto next = [script] {
        if (script->empty()) return false;
        auto event = script->front();
        script->pop_front();
        event();
        return true;
    };
    harness::setIdleHandler(next);
    // The loop starts the script and picks up whatever the idle handler has not yet taken when
    // runUntilIdle returns.
    while (next())
        runUntilIdle();
    harness::setIdleHandler(nullptr);
    harness::runFor(300); // a click waiting for a second one has its answer
    SelectDocument(view);
}

void SelectionTest::drag(POINT from, POINT to, int steps, harness::Button button) {
    harness::advanceClock(1000); // never a double click with the gesture before
    std::vector<std::function<void()>> events;
    const HWND v = view;
    events.push_back(
        [=] { harness::mouseDown(button, harness::clientToScreen(v, from.x, from.y)); });
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on `to`: 45 pixels up in 6
        // steps gives -7, -15, -22, -30, -37, -45.
        const LONG x = from.x + (to.x - from.x) * i / steps;
        const LONG y = from.y + (to.y - from.y) * i / steps;
        events.push_back([=] { harness::mouseMoveTo(harness::clientToScreen(v, x, y)); });
    }
    events.push_back([=] { harness::mouseUp(button, harness::clientToScreen(v, to.x, to.y)); });
    play(events);
}

// Advancing the clock first keeps two successive calls from forming a double click; tests that
// want one queue both presses through `play`.
void SelectionTest::click(POINT p, harness::Button button) {
    harness::advanceClock(1000);
    harness::click(button, harness::clientToScreen(view, p.x, p.y));
    runUntilIdle();
    harness::runFor(300);
    SelectDocument(view);
}

// SendMessage returns after the command was handled; the idle run then lets its follow-up work
// finish before the caller looks at the document.
void SelectionTest::command(UINT id, LPARAM lParam) {
    SendMessage(view, WM_COMMAND, id, lParam);
    runUntilIdle();
    SelectDocument(view);
}

void SelectionTest::selectTool(WORD tool) {
    command(3005, tool);
}

// Only presses the key and does not run the program, so the key is still down when the next
// gesture plays. It stays down until `releaseKey`.
void SelectionTest::holdKey(WORD vk) {
    harness::keyDown(vk);
}

void SelectionTest::releaseKey(WORD vk) {
    harness::keyUp(vk);
    runUntilIdle();
}
