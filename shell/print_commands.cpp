/*
 * Carries out printing, page setup and printer setup for the document of a view. Printing takes
 * the default printer's settings, presets them from the document, runs the dialog, compares the
 * paper and hands the chosen range to the job. The current page is a working copy, so it is put
 * back into the store before the job reads pages or the page size changes, and entered again
 * afterwards. During a job the abort procedure, the abort dialog and the progress callbacks work
 * together through one dialog handle and the abort request. The view's document is selected again
 * after each dialog that the commands open.
 */
#include "shell/print_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/document.h"
#include "document/pages.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "print/page_setup.h"
#include "print/print_document.h"
#include "print/print_job_dialog.h"
#include "shell/document_windows.h"
#include "shell/page_commands.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "text/editing.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/busy_cursor.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kPageSizeQuestion = 42;
constexpr int kAbortName = 7;
constexpr int kAbortPage = 8;
constexpr int kAbortBand = 10;
constexpr LONG kAdaptedMargin = 2500; // 25 mm

// 0 while no job runs. The abort procedure and the progress callbacks test it, so printing also
// goes on when the dialog could not be created.
HWND g_abortDialog = 0;

// A square page counts as landscape.
bool landscapePage(const RECT& r) {
    return r.right - r.left >= r.bottom - r.top;
}

// The document's paper and orientation as a device mode asks for them.
void presetFromDocument(DEVMODE& dm) {
    const DocumentRecord& d = Doc();
    // The bits left by the default printer are cleared first, so that a paper code and a free size
    // are never both asked for.
    dm.dmFields &= ~(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    if (d.paperCode != 0 && d.paperCode != static_cast<WORD>(DMPAPER_USER)) {
        dm.dmFields |= DM_PAPERSIZE;
        dm.dmPaperSize = static_cast<std::int16_t>(d.paperCode);
    } else {
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        // The device mode gives the paper as it is fed, the orientation turns it.
        const LONG w = (d.pageRect.right - d.pageRect.left) / 10;
        const LONG h = (d.pageRect.bottom - d.pageRect.top) / 10;
        dm.dmPaperWidth = static_cast<std::int16_t>(std::min(w, h));
        dm.dmPaperLength = static_cast<std::int16_t>(std::max(w, h));
    }
    dm.dmFields |= DM_ORIENTATION; // "TrueType as graphics" is not asked for
    dm.dmOrientation = landscapePage(d.pageRect) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

// Device pixels to document units (1/100 mm) at the printer's resolution.
LONG toUnits(LONG pixels, int dpi) {
    // An inch has 2540 units, so 600 pixels at 300 dpi give 5080. The product is formed in 64 bits
    // because it could overflow a LONG, and a resolution of 0 gives 0 instead of a division by
    // zero.
    return dpi > 0 ? static_cast<LONG>(static_cast<long long>(pixels) * 2540 / dpi) : 0;
}

// The document takes the printer's paper with 25 mm margins and its printable area.
void adaptDocument(HWND view, HDC printer, std::int16_t paperCode) {
    SelectDocument(view);
    POINT sheet{}, offset{};
    // If the driver does not report its sheet size, the document stays as it is.
    if (Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &sheet) <= 0) return;
    Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset);
    const int dpiX = GetDeviceCaps(printer, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    const LONG page = Doc().currentPage.number;
    // The partner offset depends on the page layout, so the page must be left before the
    // rectangles change and entered with an offset worked out from the new ones.
    LeavePage(PartnerOffset(page));
    DocumentRecord& d = Doc();
    // Storing the printer's code lets the next size check find the same paper.
    d.paperCode = static_cast<WORD>(paperCode);
    d.pageRect = RECT{0, 0, toUnits(sheet.x, dpiX) + 100, toUnits(sheet.y, dpiY) + 100};
    d.printRect = RECT{toUnits(offset.x, dpiX), toUnits(offset.y, dpiY),
                       toUnits(GetDeviceCaps(printer, HORZRES), dpiX),
                       toUnits(GetDeviceCaps(printer, VERTRES), dpiY)};
    d.marginRect = RECT{d.pageRect.left + kAdaptedMargin, d.pageRect.top + kAdaptedMargin,
                        d.pageRect.right - kAdaptedMargin, d.pageRect.bottom - kAdaptedMargin};
    EnterPage(page, PartnerOffset(LeftPageOf(page)));
    MarkChanged();
    LayoutView(layoutmode::kRepaint);
}

// The answer of the size check. Print means that the command may go on, and printer setup uses it
// in that sense too.
enum class SizeCheck { Print, Cancel };

// The printer's paper against the document's: asks whether to adapt the document when they
// differ (a user-defined printer paper prints the document as it is). For printer setup
// (`forced`) the document is adapted when no question was needed as well.
SizeCheck checkPageSize(HWND view, const PRINTDLG& pd, bool forced) {
    if (!pd.hDC) return SizeCheck::Cancel;
    const DEVMODE& dm = pd.devMode;
    // A device mode without a paper size field is treated like user-defined paper. Both return
    // before `forced` is looked at, so the document is not adapted to them.
    const bool userPaper = !(dm.dmFields & DM_PAPERSIZE) || dm.dmPaperSize == DMPAPER_USER;
    if (userPaper) return SizeCheck::Print;
    const bool printerLandscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
    // Paper code and orientation must both agree. The same sheet turned the other way still leads
    // to the question.
    if (dm.dmPaperSize == static_cast<std::int16_t>(Doc().paperCode) &&
        printerLandscape == landscapePage(Doc().pageRect)) {
        if (forced) adaptDocument(view, pd.hDC, dm.dmPaperSize);
        return SizeCheck::Print;
    }
    switch (ShowMessage(kPageSizeQuestion, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        adaptDocument(view, pd.hDC, dm.dmPaperSize);
        return SizeCheck::Print;
    case IDNO:
        return SizeCheck::Print;
    // Anything but Yes or No stops the command.
    default:
        return SizeCheck::Cancel;
    }
}

// GDI calls this during the job. It handles waiting messages so that the Cancel button can react,
// and returning FALSE ends the printing.
BOOL abortProc(HDC, int) {
    MSG msg;
    while (!PrintAbortRequested() && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // The abort dialog is modeless, so its keys work only if its messages pass through
        // IsDialogMessage here.
        if (g_abortDialog && IsDialogMessage(g_abortDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return PrintAbortRequested() ? FALSE : TRUE;
}

BOOL CALLBACK abortDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        // FALSE keeps the focus just set on Cancel; TRUE would let the dialog manager choose a
        // control.
        return FALSE;
    case WM_COMMAND:
        // Cancel only records the request. The dialog stays until runJob destroys it, after the
        // job has returned.
        if (LOWORD(wParam) == IDCANCEL) RequestPrintAbort();
        return TRUE;
    default:
        return FALSE;
    }
}

// The document's name in the abort dialog: its title, else the file name without folder and
// extension, else the name of an untitled window.
std::string abortName() {
    const DocumentRecord& d = Doc();
    if (d.title[0]) return d.title.data();
    std::string path = d.path.data();
    if (!path.empty()) {
        const size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) path.erase(0, slash + 1);
        const size_t dot = path.find_last_of('.');
        // Only the last extension goes, so "letter.v2.dtp" becomes "letter.v2". A name whose only
        // dot is its first character is kept whole.
        if (dot != std::string::npos && dot > 0) path.erase(dot);
        return path;
    }
    char untitled[96] = {};
    LoadString(platform::programInstance(), 2, untitled, sizeof untitled);
    return untitled;
}

PrintDocumentInfo documentInfo() {
    const std::vector<LONG> pages = OrdinaryPageNumbers();
    PrintDocumentInfo info;
    info.firstPage = pages.front();
    // A spread's right-hand page is part of the working copy until it is left.
    const LONG shown =
        Doc().currentPage.number +
        (Doc().pageMode == doc::kDoublePages && Doc().currentPage.number > 0 ? 1 : 0);
    // With a spread showing 4 and 5 while the store ends at 4, the last page is 5. On a master
    // page the shown number is negative, and the inner max raises it to 1.
    info.lastPage = std::max(pages.back(), std::max<LONG>(shown, 1));
    info.currentPage = Doc().currentPage.number;
    info.facingPages = Doc().pageMode == doc::kDoublePages;
    return info;
}

void runJob(HWND view, PRINTDLG& pd, PrintRange range) {
    PrintSettings& s = PrintState();
    BusyCursor();
    // The job is named by the title or else the full path, while the abort dialog shows the
    // shorter name from abortName.
    const std::string title = Doc().title[0] ? Doc().title.data() : Doc().path.data();
    const std::string shownName = abortName();
    // The abort procedure is installed before the job starts, so that it is in place for the first
    // page.
    Escape(pd.hDC, SETABORTPROC, 0, reinterpret_cast<const void*>(&abortProc), nullptr);
    g_abortDialog =
        CreateDialog(platform::programInstance(), "ABORTDLG", Doc().frameWindow, abortDialogProc);
    if (g_abortDialog) SetDlgItemText(g_abortDialog, kAbortName, shownName.c_str());
    PrintJobRequest job;
    job.printer = pd.hDC;
    job.pages = PrintOrder(range, s.flags, s.reverseOrder);
    job.flags = s.flags;
    job.copies = pd.nCopies;
    job.name = title;
    job.output = pd.outputFile;
    // The callbacks read the dialog handle at the time of the call and do nothing without a
    // dialog.
    job.onPage = [](LONG page) {
        if (g_abortDialog) SetDlgItemInt(g_abortDialog, kAbortPage, static_cast<UINT>(page), TRUE);
    };
    job.onBandPage = [](int column, int row, bool banded) {
        if (!g_abortDialog) return;
        char text[48] = {};
        // A page that is not banded sends the empty text, which removes the band numbers of an
        // earlier page.
        if (banded) std::snprintf(text, sizeof text, "Bandseite :%i %i", column, row);
        SetDlgItemText(g_abortDialog, kAbortBand, text);
    };
    SelectDocument(view);
    // The job prints pages as they are stored: the working copy goes into the store first.
    const LONG page = Doc().currentPage.number;
    LeavePage(PartnerOffset(page));
    const PrintJobResult result = RunPrintJob(job);
    // Nothing on the chosen pages: no sheet came out, and no empty file was left.
    if (result.started && !result.aborted && result.sheets == 0) MessageBeep(1);
    EnterPage(page, PartnerOffset(LeftPageOf(page)));
    // The edited box was laid out at the printer's scale last: its screen box and caret go
    // back to the view's before the caret shows again.
    const HGLOBAL edited = text::EditedText();
    if (edited && text::RecordOfText(edited)) {
        text::SyncTextGeometry(edited);
        text::UpdateCaretGeometry();
    }
    // The handle is cleared with the window, so that a later call does not use a destroyed dialog.
    if (g_abortDialog) DestroyWindow(g_abortDialog);
    g_abortDialog = 0;
    ResetBusyCursor();
    SetActiveWindow(Doc().frameWindow);
}

} // namespace

void PrintDocumentCommand(HWND view) {
    SelectDocument(view);
    ReleaseUndoCopies();
    PRINTDLG pd;
    pd.hwndOwner = Doc().frameWindow;
    // This first call opens no dialog. It only fetches the default printer's device mode, which is
    // then changed to suit the document and shown by the second call.
    pd.Flags = PD_RETURNDEFAULT;
    PrintDlg(&pd);
    presetFromDocument(pd.devMode);
    const PrintDocumentInfo info = documentInfo();
    // Set before the dialog opens, so the page information is in place while its hook runs.
    SetPrintDocumentInfo(info);
    PrintSettings& s = PrintState();
    PrintRange range{info.firstPage, info.lastPage};
    // The last range is offered again only in the window it was used in; another document starts
    // with its full range.
    if (s.rangeWindow == Doc().frameWindow) range = s.range;
    pd.nFromPage = static_cast<WORD>(range.from);
    pd.nToPage = static_cast<WORD>(range.to);
    pd.nMinPage = 1;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = 1;
    pd.Flags =
        PD_RETURNDC | PD_ENABLEPRINTHOOK | PD_ENABLEPRINTTEMPLATE | PD_NOSELECTION | PD_PAGENUMS;
    pd.lpfnPrintHook = PrintDialogHook;
    pd.lpPrintTemplateName = "MYPRINTDL";
    if (!PrintDlg(&pd)) return;
    SelectDocument(view);
    if (checkPageSize(view, pd, false) == SizeCheck::Cancel) {
        // The check also answers Cancel when there is no device context, hence the test before
        // deleting it.
        if (pd.hDC) DeleteDC(pd.hDC);
        return;
    }
    range = PrintRange{pd.nFromPage, pd.nToPage};
    // The flag is read after the dialog has closed and overrides the page numbers from its fields.
    if (s.flags & printflag::kCurrentPage)
        range = CurrentPageRange(Doc().currentPage.number, info.facingPages);
    // A range typed backwards, such as 8 to 3, is turned round. The order of printing is settled
    // separately by PrintOrder in runJob.
    if (range.from > range.to) std::swap(range.from, range.to);
    s.range = range;
    s.rangeWindow = Doc().frameWindow;
    runJob(view, pd, range);
    DeleteDC(pd.hDC);
}

void PageSetupCommand(HWND view) {
    SelectDocument(view);
    PageSetupValues accepted;
    // A cancelled dialog ends here, before the document is touched.
    if (!RunPageSetupDialog(Doc().frameWindow, accepted)) return;
    SelectDocument(view);
    DocumentRecord& d = Doc();
    const LONG page = d.currentPage.number;
    // Left with the offset of the old layout, since ApplyPageSetup changes the values it is worked
    // out from.
    LeavePage(PartnerOffset(page));
    ApplyPageSetup(Doc(), accepted);
    // The spread's partner offset follows the new page width.
    EnterPage(page, PartnerOffset(LeftPageOf(page)));
    MarkChanged();
    LayoutView(layoutmode::kRepaint);
    if (HWND strip = Doc().sidebarWindow)
        SendMessage(strip, WM_COMMAND, sidebarcmd::kShowCurrent, 0);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
}

void PrinterSetupCommand(HWND view) {
    SelectDocument(view);
    PRINTDLG pd;
    pd.hwndOwner = Doc().frameWindow;
    pd.Flags = PD_RETURNDEFAULT;
    PrintDlg(&pd);
    presetFromDocument(pd.devMode);
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    if (!PrintDlg(&pd)) return;
    SelectDocument(view);
    // The check may adapt the document and needs the device context for that, so the context is
    // deleted only afterwards.
    const SizeCheck check = checkPageSize(view, pd, true);
    if (pd.hDC) DeleteDC(pd.hDC);
    if (check == SizeCheck::Cancel) return; // the old default printer stays
    // The default printer entry consists of device, driver and port, separated by commas in this
    // order.
    const std::string entry = pd.device + "," + pd.driver + "," + pd.port;
    WriteProfileString("windows", "device", entry.c_str());
    platform::dialogs::storePrinterSettings(pd);
    InvalidateRect(view, nullptr, TRUE);
}

// True means that the id was a print command, even if the user cancelled it.
bool HandlePrintCommand(HWND view, UINT id) {
    switch (id) {
    case printcmd::kPageSetup:
        PageSetupCommand(view);
        return true;
    case printcmd::kPrint:
        PrintDocumentCommand(view);
        return true;
    case printcmd::kPrinterSetup:
        PrinterSetupCommand(view);
        return true;
    default:
        return false;
    }
}
