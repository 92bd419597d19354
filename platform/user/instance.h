// One running program per user and configuration folder: a later start hands its request to the
// running one over a local socket and ends.
//
// The socket lives in the user's runtime folder (kernel::runtimeFolder, private to the user),
// is itself open only to the same user, and is named after the canonical path of the
// configuration folder, so that programs with folders of their own (tests) stay apart.
//
// Only two requests exist on the socket: open a file given by its absolute path, and open a new
// document. Anything else that arrives is refused and dropped; nothing from the socket is acted
// on except through takeHandOver.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/wintypes.h"

namespace platform {

enum class HandOverKind : unsigned char {
    OpenFile = 'F', // `path` is absolute
    OpenNew = 'N',  // a start without a file
};

struct HandOver {
    HandOverKind kind = HandOverKind::OpenNew;
    std::string path; // native bytes, never converted
};

// The request a start with this command-line file (empty: none) hands over; a relative path is
// made absolute against the current folder of this start.
HandOver handOverFor(const std::string& commandLineFile);

enum class InstanceClaim {
    First,      // no program runs for this folder: this start is the first (and now listens)
    HandedOver, // a running program accepted the request: this start should end with status 0
    Failed,     // a running program was found but did not accept the request
};

// Decides whether this start is the first for the configuration folder. When it is not, the
// request is handed over to the running program. When no socket can be made (no private
// runtime folder), the start counts as the first and later starts cannot reach it.
// Needs the Qt application (platform::initialise).
InstanceClaim claimFirstInstance(const std::string& configFolder, const HandOver& request);

// The socket's path for a configuration folder (empty when there is no runtime folder).
std::string instanceSocketPath(const std::string& configFolder);

// Sends a request to the program listening for the folder, as a later start does; true when it
// was accepted. For tests and claimFirstInstance.
bool sendHandOver(const std::string& configFolder, const HandOver& request);
// Sends raw bytes to the listening program and returns its one-byte answer ('A' accepted,
// 'R' refused, 0 when there was none). For tests of what the listener refuses.
char sendRawHandOverBytes(const std::string& configFolder, const std::string& bytes);
// The bytes sendHandOver writes for a request.
std::string encodeHandOver(const HandOver& request);

// In the first program: takes the next request that a later start handed over, in arrival
// order. Requests are collected while Qt's events are pumped (inside GetMessage and friends);
// the program's main loop takes them and delivers them as commands.
bool takeHandOver(HandOver& out);
// The window that is posted WM_NULL when a request arrives, so that a loop waiting in
// GetMessage wakes up and collects it.
void setHandOverWakeWindow(HWND hwnd);
// True while this program listens for later starts.
bool listeningForHandOvers();
// Connections from later starts that are open now. A connection that has not sent its whole
// request within the idle limit (5 seconds unless set otherwise, for tests) is dropped, and at
// most 32 are open at once: a new one makes the oldest give way.
std::size_t openHandOverConnections();
void setHandOverIdleLimit(int milliseconds);
// Stops listening and removes the socket; pending requests are dropped. Called at shut-down,
// before the Qt application goes.
void releaseInstance();

} // namespace platform
