// What the harness and tests see of message boxes (inside the layer).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/wintypes.h"

class QDialog;

namespace platform::dialogs {

struct MessageBoxRequest {
    std::string text;    // UTF-8, one "\n" per line break
    std::string caption; // UTF-8
    UINT type = 0;
    std::vector<std::pair<std::string, int>> buttons; // text with '&' mnemonics, result id
    int defaultButton = 0;                            // index into buttons
};

// The buttons of a box type, in order, with their German texts.
std::vector<std::pair<std::string, int>> buttonsFor(UINT type);
// ANSI text with "\n\r", "\r\n" or "\r" line breaks as UTF-8 with "\n".
std::string boxText(const char* ansi);

// When set, answers message boxes instead of showing them (the harness's script).
void setMessageBoxHook(std::function<int(const MessageBoxRequest&)> hook);
// When set, sees each real dialog once it is shown (tests press its keys).
void setMessageBoxObserver(std::function<void(QDialog*)> observer);
// When set, receives every MessageBeep instead of the speaker.
void setBeepHook(std::function<void(UINT)> hook);

} // namespace platform::dialogs
