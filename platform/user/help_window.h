// Help: WinHelp opens the program's own German help pages (HTML) in a help window. The pages
// live in the "help" folder of the program's data folder: "index.html" is the contents,
// "<context>.html" the page of a context number (the program uses its command ids), and
// "hilfe.html" explains the help window itself. A context without a page shows the contents.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;

// Shows the page for the request (HELP_QUIT closes the window). Every call is also reported to
// the observers (platform/user/observers.h). FALSE when no page can be found.
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, DWORD data);

namespace platform {
// The folder of the help pages (empty when there is none), and the page a request shows.
std::string helpFolder();
std::string helpPageFor(UINT command, DWORD data);
// What the help window shows now: the page's path, empty when it is closed.
std::string shownHelpPage();
} // namespace platform
