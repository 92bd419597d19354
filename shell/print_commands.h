// The printing commands of the view: page setup (257) for now; printing (107) and printer
// setup (108) follow with the print job.
#pragma once

#include "platform/kernel/wintypes.h"

namespace printcmd {
constexpr UINT kPrint = 107;
constexpr UINT kPrinterSetup = 108;
constexpr UINT kPageSetup = 257;
} // namespace printcmd

// True when the command was a printing command (and was carried out).
bool HandlePrintCommand(HWND view, UINT id);
// Page setup of the view's document: the dialog, and on OK the new geometry taken over with
// the current page stored and entered again.
void PageSetupCommand(HWND view);
