// The print and printer-setup dialogs, our own on the dialog manager: the common dialog's
// control ids (printer 1088, From 1152, To 1153, copies 1154, quality 1136, print to file 1040,
// selection 1057, pages 1058), a template and a hook of the caller's, and the printers Qt finds
// (CUPS queues) plus "PDF-Datei", which prints into a PDF file whose name it asks for.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/kernel/wintypes.h"

constexpr DWORD PD_ALLPAGES = 0x0000;
constexpr DWORD PD_SELECTION = 0x0001;
constexpr DWORD PD_PAGENUMS = 0x0002;
constexpr DWORD PD_NOSELECTION = 0x0004;
constexpr DWORD PD_PRINTTOFILE = 0x0020;
constexpr DWORD PD_PRINTSETUP = 0x0040;
constexpr DWORD PD_RETURNDC = 0x0100;
constexpr DWORD PD_RETURNDEFAULT = 0x0400;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x1000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x4000;

namespace printdlg {
constexpr int kPrinter = 1088;
constexpr int kFrom = 1152;
constexpr int kTo = 1153;
constexpr int kCopies = 1154;
constexpr int kQuality = 1136;
constexpr int kToFile = 1040;
constexpr int kSelection = 1057;
constexpr int kPages = 1058;
} // namespace printdlg

using PRINTHOOKPROC = UINT (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct PRINTDLG {
    HWND hwndOwner = 0;
    // The printer as the [windows] device entry names it, and its device mode.
    std::string device;
    std::string driver;
    std::string port;
    DEVMODE devMode{};
    HDC hDC = 0; // with PD_RETURNDC: the chosen printer's DC
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    WORD nMinPage = 1;
    WORD nMaxPage = 1;
    WORD nCopies = 1;
    LPARAM lCustData = 0;
    PRINTHOOKPROC lpfnPrintHook = nullptr;     // with PD_ENABLEPRINTHOOK; gets WM_INITDIALOG with
                                               // the PRINTDLG's address, then every message first
    const char* lpPrintTemplateName = nullptr; // with PD_ENABLEPRINTTEMPLATE
    std::string outputFile; // the PDF file chosen for "PDF-Datei" or "Drucken in Datei"
};

// PD_RETURNDEFAULT fills in the default printer and its settings without showing anything.
// Otherwise the dialog runs; TRUE on OK with the choices in `pd`.
BOOL PrintDlg(PRINTDLG* pd);

namespace platform::dialogs {

struct PrinterChoice {
    std::string device;
    std::string driver;
    std::string port;
};
// Keeps the device mode's paper, orientation and quality as the printer's settings in our own
// WIN.INI (a section named after the printer); PD_RETURNDEFAULT reads them back. The system's
// CUPS defaults are never changed.
void storePrinterSettings(const PRINTDLG& pd);

// The printers the dialog offers: the CUPS queues, then the PDF printer.
std::vector<PrinterChoice> availablePrinters();

} // namespace platform::dialogs
