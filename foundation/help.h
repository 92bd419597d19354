// The help menu and F1: every command id is a help context, with three exceptions.
#pragma once

#include "platform/kernel/wintypes.h"

namespace help_command {
constexpr UINT kContents = 800;
constexpr UINT kHelpOnHelp = 803;
constexpr UINT kAbout = 804;
constexpr UINT kQuitHelp = 805;
constexpr UINT kMenuReference = 809;
constexpr UINT kIconReference = 810;
} // namespace help_command

// 803 opens help on help, 805 closes the help window, 804 shows the information window and
// registers the document type again; every other id opens the page of that id (the contents
// when it has none).
void ShowHelp(UINT commandId);

// What "Über &Quill ..." shows (the information window comes with the tool windows).
void SetAboutWindowHandler(void (*show)());

// [Extensions] "DTP" of the Windows profile: the program's path, " ^." and "DTP", followed by
// a WM_WININICHANGE broadcast with "Extensions".
void RegisterDocumentExtension();
