// Places where the program tells the layer what it showed the user, so that tests can see it:
// the status text in a caption and help requests. Without an observer they do nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/wintypes.h"

namespace platform {

// The program calls these when it shows a status text or asks for help.
void noteStatusText(const char* ansiText);
void noteHelpCall(const char* file, UINT command, DWORD data);

struct Observers {
    std::function<void(const std::string& utf8)> statusText;
    std::function<void(const std::string& file, UINT command, DWORD data)> helpCall;
};
void setObservers(Observers observers);

} // namespace platform
