/*
 * Runs the print and printer-setup dialogs on one dialog procedure and keeps a PRINTDLG and the
 * controls in step. PrintDlg settles on a printer, publishes the running request through g_run and
 * starts DialogBox; initialise copies the request into the controls, and accept copies the choices
 * back on OK. An OK that accept rejects leaves the dialog open. With PD_RETURNDEFAULT no dialog
 * runs: the printer comes from the [windows] device entry, and fillDevMode lays the values that
 * storePrinterSettings wrote to the profile over the printer's own.
 */
#include "platform/dialogs/print_dialog.h"

#include <QPrinterInfo>
#include <QStringList>
#include <strings.h>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/gdi/printer_context.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"

namespace {

using namespace printdlg;

// One row of the quality list; its position in kQualities is also its row in the combo box.
struct Quality {
    const char* name;
    std::int16_t dpi;
};
// accept indexes this table with the selected row, so reordering it also changes which quality
// initialise falls back to.
constexpr Quality kQualities[] = {{"Hoch", 600}, {"Mittel", 300}, {"Niedrig", 150}};

// Printer setup: the papers offered and the orientation (ids of the common setup dialog).
constexpr int kPaper = 1137;
constexpr int kPortrait = 1056;
// Same number as kSelection: 1057 is the landscape button in printer setup and the selection
// button in the print dialog, so PD_PRINTSETUP must be checked before using it.
constexpr int kLandscape = 1057;
// In list order. Row 0, A4, is shown when the device mode holds a paper that is not listed.
constexpr std::int16_t kPapers[] = {DMPAPER_A4,      DMPAPER_A3,     DMPAPER_A5,
                                    DMPAPER_B5,      DMPAPER_LETTER, DMPAPER_LEGAL,
                                    DMPAPER_TABLOID, DMPAPER_LEDGER, DMPAPER_EXECUTIVE,
                                    DMPAPER_ENV_DL,  DMPAPER_ENV_C5};

// State of one running dialog. pd belongs to the caller of PrintDlg; the printers are listed once
// per run, so a row keeps meaning the same printer while the dialog is open.
struct DialogRun {
    PRINTDLG* pd = nullptr;
    std::vector<platform::dialogs::PrinterChoice> printers;
};
// How the dialog procedure reaches its request; it must point to a live DialogRun for as long as
// DialogBox runs.
DialogRun* g_run = nullptr;

// Strips spaces only, not tabs; a string of nothing but spaces gives an empty one.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// "name,driver,port" of the [windows] device entry.
platform::dialogs::PrinterChoice defaultPrinter() {
    // In "Laser, CUPS ,CUPS:" the commas are at 5 and 12, so the driver is the six characters
    // between them, trimmed to "CUPS".
    const std::string entry = platform::profileString("windows", "device", "");
    platform::dialogs::PrinterChoice c;
    const size_t first = entry.find(',');
    const size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
    c.device = trimmed(entry.substr(0, first));
    if (first != std::string::npos)
        c.driver = trimmed(
            entry.substr(first + 1, second == std::string::npos ? second : second - first - 1));
    if (second != std::string::npos) c.port = trimmed(entry.substr(second + 1));
    // An entry without a comma leaves the driver empty and so falls back to the PDF printer, as a
    // missing entry does. A missing port alone is accepted.
    if (c.device.empty() || c.driver.empty()) c = {platform::kPdfPrinterName, "PDF", "FILE:"};
    return c;
}

// Goes by the driver, not the device name, and ignores case, so "pdf" in the device entry counts
// too.
bool isPdfPrinter(const std::string& driver) {
    return ::strcasecmp(driver.c_str(), "PDF") == 0;
}

// The printer's own settings in a device mode: paper, orientation and resolution.
void fillDevMode(PRINTDLG& pd) {
    platform::gdi::PrinterSetup setup;
    // A printer that yields no setup leaves the device mode exactly as it was.
    if (!platform::gdi::printerSetupFor(pd.driver, pd.device, nullptr, setup)) return;
    DEVMODE& dm = pd.devMode;
    dm = DEVMODE{};
    // copy adds no terminator; the zeroed structure and the limit of CCHDEVICENAME - 1 guarantee
    // one, and longer names are cut.
    pd.device.copy(dm.dmDeviceName, CCHDEVICENAME - 1);
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY | DM_COPIES;
    dm.dmPaperSize = platform::gdi::paperCodeOf(setup.paper);
    if (dm.dmPaperSize == DMPAPER_USER) {
        const QSizeF mm = setup.paper.size(QPageSize::Millimeter);
        dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // Tenths of a millimetre: a sheet 100 mm wide is stored as 1000.
        dm.dmPaperWidth = static_cast<std::int16_t>(mm.width() * 10);
        dm.dmPaperLength = static_cast<std::int16_t>(mm.height() * 10);
    }
    dm.dmOrientation = setup.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmPrintQuality = static_cast<std::int16_t>(setup.dpi);
    dm.dmCopies = 1;
    // What printer setup stored for this printer in our own profile overrides its defaults.
    const char* section = pd.device.c_str();
    const UINT paper = GetProfileInt(section, "PaperSize", 0);
    if (paper != 0 && platform::gdi::pageSizeOfCode(static_cast<std::int16_t>(paper)).isValid()) {
        // A stored paper code replaces a custom size, so the flags for width and length must go
        // with it.
        dm.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
        dm.dmPaperSize = static_cast<std::int16_t>(paper);
    }
    const UINT orientation = GetProfileInt(section, "Orientation", 0);
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)
        dm.dmOrientation = static_cast<std::int16_t>(orientation);
    const UINT quality = GetProfileInt(section, "PrintQuality", 0);
    // A missing entry reads as 0, fails the lower limit and leaves the printer's own resolution in
    // place.
    if (quality >= 72 && quality <= 2400) dm.dmPrintQuality = static_cast<std::int16_t>(quality);
}

// The selected row doubles as an index into g_run->printers, which holds only while the combo box
// keeps the order of insertion. Negative when nothing is selected.
int chosenPrinter(HWND dialog) {
    return static_cast<int>(SendDlgItemMessage(dialog, kPrinter, CB_GETCURSEL, 0, 0));
}

void initialise(HWND dialog, PRINTDLG& pd) {
    // Row 0 stays selected when the requested printer is not in the list.
    int selected = 0;
    for (size_t i = 0; i < g_run->printers.size(); ++i) {
        const auto& p = g_run->printers[i];
        SendDlgItemMessage(dialog, kPrinter, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(p.device.c_str()));
        if (::strcasecmp(p.device.c_str(), pd.device.c_str()) == 0) selected = static_cast<int>(i);
    }
    SendDlgItemMessage(dialog, kPrinter, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Row 1, "Mittel", stands in for a resolution without a row: 600 selects row 0, while 1200
    // matches nothing and shows as "Mittel".
    int quality = 1;
    for (size_t i = 0; i < std::size(kQualities); ++i) {
        SendDlgItemMessage(dialog, kQuality, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(kQualities[i].name));
        if (kQualities[i].dpi == pd.devMode.dmPrintQuality) quality = static_cast<int>(i);
    }
    SendDlgItemMessage(dialog, kQuality, CB_SETCURSEL, static_cast<WPARAM>(quality), 0);
    if (pd.Flags & PD_PRINTSETUP) {
        int paper = 0;
        for (size_t i = 0; i < std::size(kPapers); ++i) {
            const std::string name = platform::gdi::pageSizeOfCode(kPapers[i]).name().toStdString();
            SendDlgItemMessage(dialog, kPaper, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(name.c_str()));
            if (kPapers[i] == pd.devMode.dmPaperSize) paper = static_cast<int>(i);
        }
        SendDlgItemMessage(dialog, kPaper, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);
        const bool landscape = pd.devMode.dmOrientation == DMORIENT_LANDSCAPE;
        CheckDlgButton(dialog, kPortrait, landscape ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(dialog, kLandscape, landscape ? BST_CHECKED : BST_UNCHECKED);
        // The fields below belong to the print dialog only; going on would write the selection
        // state into the landscape button, which has the same id.
        return;
    }
    SetDlgItemInt(dialog, kFrom, pd.nFromPage, FALSE);
    SetDlgItemInt(dialog, kTo, pd.nToPage, FALSE);
    SetDlgItemInt(dialog, kCopies, pd.nCopies, FALSE);
    CheckDlgButton(dialog, kPages, (pd.Flags & PD_PAGENUMS) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kSelection, (pd.Flags & PD_SELECTION) ? BST_CHECKED : BST_UNCHECKED);
    if (pd.Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dialog, kSelection), FALSE);
    CheckDlgButton(dialog, kToFile, (pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
}

// The file a PDF goes into; false when the user cancels.
bool askOutputFile(HWND dialog, std::string& path) {
    // Serves both as the name shown at first and as the buffer that receives the chosen path.
    char file[1024] = "*.pdf";
    OPENFILENAME ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = "PDF-Dateien (*.pdf)\0*.pdf\0"; // ends with two zeros
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Drucken in Datei";
    ofn.lpstrDefExt = "pdf";
    if (!GetSaveFileName(&ofn)) return false;
    path = file;
    return true;
}

// Copies the controls into pd on OK. Returns false, which keeps the dialog open, when the output
// file is cancelled or the DC cannot be created.
bool accept(HWND dialog, PRINTDLG& pd) {
    const int row = chosenPrinter(dialog);
    if (row >= 0 && static_cast<size_t>(row) < g_run->printers.size()) {
        const auto& p = g_run->printers[static_cast<size_t>(row)];
        // Only a change of printer rebuilds the device mode; otherwise fields the dialog does not
        // show keep the caller's values.
        if (p.device != pd.device) {
            pd.device = p.device;
            pd.driver = p.driver;
            pd.port = p.port;
            // Saved first because fillDevMode clears the whole structure.
            const DEVMODE previous = pd.devMode;
            fillDevMode(pd);
            // The document's paper and orientation go to the new printer as well.
            pd.devMode.dmFields |= previous.dmFields &
                                   (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION);
            pd.devMode.dmPaperSize = previous.dmPaperSize;
            pd.devMode.dmPaperLength = previous.dmPaperLength;
            pd.devMode.dmPaperWidth = previous.dmPaperWidth;
            pd.devMode.dmOrientation = previous.dmOrientation;
        }
    }
    const int quality = static_cast<int>(SendDlgItemMessage(dialog, kQuality, CB_GETCURSEL, 0, 0));
    if (quality >= 0 && static_cast<size_t>(quality) < std::size(kQualities)) {
        pd.devMode.dmFields |= DM_PRINTQUALITY;
        pd.devMode.dmPrintQuality = kQualities[quality].dpi;
    }
    if (pd.Flags & PD_PRINTSETUP) {
        const int paper = static_cast<int>(SendDlgItemMessage(dialog, kPaper, CB_GETCURSEL, 0, 0));
        if (paper >= 0 && static_cast<size_t>(paper) < std::size(kPapers)) {
            // The code alone names a listed paper, so a custom width and length no longer apply.
            pd.devMode.dmFields =
                (pd.devMode.dmFields | DM_PAPERSIZE) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
            pd.devMode.dmPaperSize = kPapers[paper];
        }
        pd.devMode.dmFields |= DM_ORIENTATION;
        pd.devMode.dmOrientation = IsDlgButtonChecked(dialog, kLandscape) == BST_CHECKED
                                       ? DMORIENT_LANDSCAPE
                                       : DMORIENT_PORTRAIT;
    } else {
        BOOL ok = FALSE;
        const UINT from = GetDlgItemInt(dialog, kFrom, &ok, FALSE);
        // A field that does not hold a number leaves the caller's page as it was.
        if (ok) pd.nFromPage = static_cast<WORD>(from);
        const UINT to = GetDlgItemInt(dialog, kTo, &ok, FALSE);
        if (ok) pd.nToPage = static_cast<WORD>(to);
        const UINT copies = GetDlgItemInt(dialog, kCopies, &ok, FALSE);
        // An unreadable field or 0 gives one copy.
        pd.nCopies = static_cast<WORD>(ok && copies >= 1 ? copies : 1);
        // Cleared first, so that an unchecked button also removes a flag the caller passed in.
        pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
        if (IsDlgButtonChecked(dialog, kPages) == BST_CHECKED) pd.Flags |= PD_PAGENUMS;
        if (IsDlgButtonChecked(dialog, kSelection) == BST_CHECKED) pd.Flags |= PD_SELECTION;
        if (IsDlgButtonChecked(dialog, kToFile) == BST_CHECKED) pd.Flags |= PD_PRINTTOFILE;
        pd.outputFile.clear();
        if ((isPdfPrinter(pd.driver) || (pd.Flags & PD_PRINTTOFILE)) &&
            !askOutputFile(dialog, pd.outputFile))
            return false;
    }
    if (pd.Flags & PD_RETURNDC) {
        // Made last, from the final printer and device mode, when nothing else can still reject
        // the OK.
        pd.hDC = CreateDC(pd.driver.c_str(), pd.device.c_str(), pd.port.c_str(), &pd.devMode);
        if (!pd.hDC) return false;
    }
    return true;
}

BOOL CALLBACK printDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    PRINTDLG& pd = *g_run->pd;
    const bool hooked = (pd.Flags & PD_ENABLEPRINTHOOK) && pd.lpfnPrintHook;
    if (msg == WM_INITDIALOG) {
        initialise(dialog, pd);
        // The hook runs after the controls are filled, so it can adjust them; its result is
        // ignored for this message.
        if (hooked) pd.lpfnPrintHook(dialog, msg, wParam, reinterpret_cast<LPARAM>(&pd));
        return TRUE;
    }
    // From here on the hook goes first, and a nonzero result ends the message: a hook that takes
    // IDOK keeps accept from running.
    if (hooked && pd.lpfnPrintHook(dialog, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        if (accept(dialog, pd)) EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

namespace platform::dialogs {

// Writes only fields flagged in dmFields, so an unset one does not overwrite an earlier stored
// value. Section and key names must match those fillDevMode reads.
void storePrinterSettings(const PRINTDLG& pd) {
    const char* section = pd.device.c_str();
    const DEVMODE& dm = pd.devMode;
    if (dm.dmFields & DM_PAPERSIZE)
        WriteProfileString(section, "PaperSize", std::to_string(dm.dmPaperSize).c_str());
    if (dm.dmFields & DM_ORIENTATION)
        WriteProfileString(section, "Orientation", std::to_string(dm.dmOrientation).c_str());
    if (dm.dmFields & DM_PRINTQUALITY)
        WriteProfileString(section, "PrintQuality", std::to_string(dm.dmPrintQuality).c_str());
}

std::vector<PrinterChoice> availablePrinters() {
    std::vector<PrinterChoice> list;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        const std::string n = name.toStdString();
        // A comma in the name would split a "name,driver,port" entry in the wrong place, so such
        // queues are left out.
        if (n.find(',') == std::string::npos) list.push_back({n, "CUPS", "CUPS:"});
    }
    // Added unconditionally, so the list is never empty and row 0 exists.
    list.push_back({kPdfPrinterName, "PDF", "FILE:"});
    return list;
}

} // namespace platform::dialogs

BOOL PrintDlg(PRINTDLG* pd) {
    if (!pd) return FALSE;
    if (pd->Flags & PD_RETURNDEFAULT) {
        const platform::dialogs::PrinterChoice c = defaultPrinter();
        pd->device = c.device;
        pd->driver = c.driver;
        pd->port = c.port;
        fillDevMode(*pd);
        return TRUE;
    }
    if (pd->device.empty()) {
        const platform::dialogs::PrinterChoice c = defaultPrinter();
        pd->device = c.device;
        pd->driver = c.driver;
        pd->port = c.port;
        // A device mode the caller has already filled is kept.
        if (!(pd->devMode.dmFields)) fillDevMode(*pd);
    }
    DialogRun run{pd, platform::dialogs::availablePrinters()};
    // Put back afterwards, so that a PrintDlg opened from within another one returns the state to
    // the outer dialog.
    DialogRun* outer = g_run;
    g_run = &run;
    // The caller's template wins over both built-in ones, but only when the flag and the name are
    // both set.
    const char* name = (pd->Flags & PD_ENABLEPRINTTEMPLATE) && pd->lpPrintTemplateName
                           ? pd->lpPrintTemplateName
                       : (pd->Flags & PD_PRINTSETUP) ? "PRINTSETUP"
                                                     : "MYPRINTDL";
    const int result = DialogBox(platform::programInstance(), name, pd->hwndOwner, printDialogProc);
    g_run = outer;
    // Anything but IDOK, including a dialog that could not be started, gives FALSE.
    return result == IDOK ? TRUE : FALSE;
}
