// Messages to the user: a message box built from a string-table text and caption, formatted
// with the classic wsprintf rules. Every message of the program goes through ShowMessage.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/kernel/wintypes.h"

// One format argument: a number (%i, %d, %u, %x, %c and their long forms) or an ANSI text (%s).
struct MessageArg {
    long number = 0;
    const char* text = nullptr;
    MessageArg(int n) : number(n) {}
    MessageArg(long n) : number(n) {}
    MessageArg(unsigned n) : number(static_cast<long>(n)) {}
    MessageArg(const char* s) : text(s ? s : "") {}
    MessageArg(const std::string& s) : text(s.c_str()) {}
};

// The wsprintf rules: %[-][0][width][.precision][l]type with the types c, d, i, u, x, X, s and
// %% for a percent sign. Missing arguments read as 0 or the empty text. The result is at most
// 1024 characters long, as wsprintf's.
std::string FormatMessageText(const char* format, std::initializer_list<MessageArg> args);

// Loads text `textId` and caption `captionId` (0: no caption), formats the text and shows it in
// a message box owned by the current document's frame. Afterwards every top-level window is
// updated and the document that was current before is current again. Returns the box's answer,
// 0 when the text does not exist (nothing is shown).
int ShowMessage(UINT textId, UINT captionId, UINT style,
                std::initializer_list<MessageArg> args = {});

// Updates every top-level window in Z order (paints what is waiting).
void UpdateAllWindows();

// A path as it is shown to the user: file names are native bytes (UTF-8), messages are ANSI.
std::string DisplayPath(const char* path);
