/*
 * Keeps one process-wide pair of callbacks and passes status texts, converted from ANSI to UTF-8,
 * and help requests to them.
 */
#include "platform/user/observers.h"

#include "platform/kernel/codepage.h"

namespace platform {
namespace {
Observers& observers() {
    static auto* o = new Observers; // outlives every static destructor
    return *o;
}
} // namespace

void noteStatusText(const char* ansiText) {
    // A null text reaches the observer as an empty string.
    if (observers().statusText)
        observers().statusText(codepage::utf8FromAnsi(ansiText ? ansiText : ""));
}

void noteHelpCall(const char* file, UINT command, DWORD data) {
    if (observers().helpCall) observers().helpCall(file ? file : "", command, data);
}

void setObservers(Observers o) {
    observers() = std::move(o);
}

} // namespace platform
