// A running program with one document and one text box in it, the text tool current, and
// helpers to type, press keys, click at character positions and read the text back.
#pragma once

#include <string>
#include <utility>

#include "platform/kernel/wintypes.h"
#include "tests/shell/shell_fixture.h"

class EditingTest : public ShellTest {
protected:
    // A new document with a box of `bounds` (document units) holding `text` (ANSI); the text
    // tool is current and nothing is edited yet.
    void openWithBox(const std::string& text, RECT bounds = RECT{2000, 2000, 14000, 8000});
    // Another document with a box, for exchanges between documents; returns its view.
    HWND openSecondDocument(const std::string& text);

    BYTE* box(); // the only text box of the current document
    HGLOBAL state();
    std::string text();
    std::pair<LONG, LONG> selection(); // anchor, moving end

    // The view point of a character position (the caret's middle) and its screen point.
    POINT pointOf(LONG position);
    POINT screenOf(POINT viewPoint);
    void clickAt(LONG position);
    void press(WORD vk, bool shift = false, bool control = false);
    void type(const std::string& utf8);
    void pumpKeys();
    void command(UINT id);

    HWND view_ = 0;
};

inline std::pair<LONG, LONG> sel(LONG anchor, LONG end) {
    return {anchor, end};
}

// The text as ANSI bytes from UTF-8.
std::string ansi(const std::string& utf8);
