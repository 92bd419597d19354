/*
 * Maps help commands to WinHelp calls, with the document's frame window as owner. The about
 * command instead calls the handler stored by SetAboutWindowHandler and then renews the file type
 * entry in the Windows profile.
 */
#include "foundation/help.h"

#include <string>

#include "document/document.h"
#include "platform/kernel/paths.h"
#include "platform/user/help_window.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"

namespace {

// Returns a reference to the stored function pointer, so the setter can assign through the call.
void (*&aboutHandler())() {
    static void (*handler)() = nullptr;
    return handler;
}

constexpr const char* kHelpFile = "QUILLSET.HLP";
constexpr const char* kHelpOnHelpFile = "WINHELP.HLP";

} // namespace

void SetAboutWindowHandler(void (*show)()) {
    aboutHandler() = show;
}

void RegisterDocumentExtension() {
    std::string value = kernel::programFile() + " ^.DTP";
    WriteProfileString("Extensions", "DTP", value.c_str());
    // The broadcast follows the write, so programs that reread the section on this message find
    // the new value.
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Extensions"));
}

void ShowHelp(UINT commandId) {
    HWND owner = Doc().frameWindow;
    switch (commandId) {
    case help_command::kHelpOnHelp:
        WinHelp(owner, kHelpOnHelpFile, HELP_HELPONHELP, 0);
        return;
    case help_command::kQuitHelp:
        WinHelp(owner, kHelpFile, HELP_QUIT, 0);
        return;
    case help_command::kAbout:
        // Without a handler no window appears, but the registration below still runs.
        if (aboutHandler()) aboutHandler()();
        RegisterDocumentExtension();
        return;
    default:
        WinHelp(owner, kHelpFile, HELP_CONTEXT, commandId);
        return;
    }
}
