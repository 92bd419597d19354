// The printing commands of the view: printing (107), printer setup (108) and page setup (257).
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
// Printing: the print dialog with the program's choices, the page-size question, the job with
// its abort dialog.
void PrintDocumentCommand(HWND view);
// Printer setup: the chosen printer becomes the default ([windows] device of WIN.INI) with its
// paper, orientation and quality kept in our own profile, and the document is adapted to it.
void PrinterSetupCommand(HWND view);
