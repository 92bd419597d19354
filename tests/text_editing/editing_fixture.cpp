/*
 * Drives the running program for the text editing tests through window messages and simulated
 * input, and reads the results back from the document. Opening a document creates a text box,
 * fills it and picks the text tool; clicks and keys then follow the program's own input path. The
 * box helpers look at whatever document is current, while clicks and commands go to view_, so the
 * two have to agree. For that reason the input helpers run the messages until idle and then select
 * the document of view_ again.
 */
#include "tests/text_editing/editing_fixture.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/harness/harness.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {
constexpr UINT kToolCommand = 3005;
constexpr WORD kTextTool = 400;
} // namespace

std::string ansi(const std::string& utf8) {
    return codepage::ansiFromUtf8(utf8);
}

// The assertions leave only this method, so a test goes on even when the setup has failed.
void EditingTest::openWithBox(const std::string& content, RECT bounds) {
    ASSERT_TRUE(startProgram());
    HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
    ASSERT_NE(frame, 0);
    runUntilIdle();
    view_ = ViewOfFrame(frame);
    // CreateObject and box() act on the current document, so the new one is selected before the
    // box is made.
    SelectDocument(view_);
    CreateObject(obj::kTextBox, bounds, 0, 0);
    ASSERT_NE(box(), nullptr);
    text::ReplaceSelection(state(), content.c_str(), 0, text::kReplaceQuiet);
    // Puts the stored selection at the start, wherever the insertion left it.
    text::SetSelection(state(), 0, 0);
    SendMessage(view_, WM_COMMAND, kToolCommand, kTextTool);
    InvalidateRect(view_, nullptr, FALSE);
    runUntilIdle();
    SelectDocument(view_);
}

// The program must already be running. Returns 0 when no frame opens. On success the new document
// is current but view_ is unchanged, so the caller has to switch it.
HWND EditingTest::openSecondDocument(const std::string& content) {
    HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
    if (!frame) return 0;
    runUntilIdle();
    HWND view = ViewOfFrame(frame);
    SelectDocument(view);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 8000}, 0, 0);
    text::ReplaceSelection(state(), content.c_str(), 0, text::kReplaceQuiet);
    text::SetSelection(state(), 0, 0);
    SendMessage(view, WM_COMMAND, kToolCommand, kTextTool);
    runUntilIdle();
    SelectDocument(view);
    return view;
}

// With several text boxes the last one in the chain wins, which is how tests reach a box that was
// just added. Without any, the result is null and state() gives 0.
BYTE* EditingTest::box() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) found = item;
    return found;
}

HGLOBAL EditingTest::state() {
    BYTE* b = box();
    return b ? obj::dataHandle(b) : 0;
}

// The extraction hands over two blocks, characters and runs, and both are freed here. The string
// is copied before the unlock and ends at the first zero byte.
std::string EditingTest::text() {
    HGLOBAL chars = 0, runs = 0;
    text::ExtractText(state(), &chars, &runs);
    std::string s(static_cast<const char*>(GlobalLock(chars)));
    GlobalUnlock(chars);
    FreeBlock(chars);
    FreeBlock(runs);
    return s;
}

std::pair<LONG, LONG> EditingTest::selection() {
    LONG a = 0, e = 0;
    text::GetSelection(state(), &a, &e);
    return {a, e};
}

// The caret geometry is relative to the box, so the box's corner is added. Half the caret height
// puts the point in the middle of the line, away from the border to its neighbours.
POINT EditingTest::pointOf(LONG position) {
    SelectDocument(view_);
    // Brings the box rectangle up to date before screenBox is read, as zooming or scrolling may
    // have moved it.
    text::SyncTextGeometry(state());
    text::ActivateText(state());
    const text::CaretPoint c = text::CaretGeometry(position);
    const RECT b = text::ActiveText().screenBox;
    return POINT{b.left + c.x, b.top + c.y + c.height / 2};
}

POINT EditingTest::screenOf(POINT p) {
    return harness::clientToScreen(view_, p.x, p.y);
}

void EditingTest::clickAt(LONG position) {
    harness::click(harness::Button::Left, screenOf(pointOf(position)));
    runUntilIdle();
    SelectDocument(view_);
}

// The program's own loop: keys that are accelerators become commands.
void EditingTest::pumpKeys() {
    MSG msg{};
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // A key taken as an accelerator must not be dispatched as well, or it would act twice.
        if (Shell().accelerators && TranslateAccelerator(Shell().strip, Shell().accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    runUntilIdle();
    SelectDocument(view_);
}

void EditingTest::press(WORD vk, bool shift, bool control) {
    if (shift) harness::keyDown(VK_SHIFT);
    if (control) harness::keyDown(VK_CONTROL);
    // The characters the keyboard gives with these keys, as Qt reports them.
    std::string characters;
    if (vk == VK_BACK) characters = "\b";
    if (vk == VK_RETURN) characters = "\r";
    if (vk == VK_TAB) characters = "\t";
    if (vk == VK_ESCAPE) characters = "\x1b";
    // With Control held the key carries no character, so Ctrl with Return, for example, does not
    // deliver a "\r".
    harness::typeKey(vk, control ? std::string() : characters);
    if (control) harness::keyUp(VK_CONTROL);
    if (shift) harness::keyUp(VK_SHIFT);
    pumpKeys();
}

// Cuts the string into whole characters by the lead byte, since typeChar takes one at a time: "ü"
// starts with 0xC3 and takes 2 bytes, "€" with 0xE2 and takes 3. The input has to be valid UTF-8.
void EditingTest::type(const std::string& utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        harness::typeChar(utf8.substr(i, n));
        i += n;
    }
    pumpKeys();
}

void EditingTest::command(UINT id) {
    SendMessage(view_, WM_COMMAND, id, 0);
    runUntilIdle();
    SelectDocument(view_);
}
