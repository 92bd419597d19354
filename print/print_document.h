// Printing pages of the current document through a printer DC: every page of the order, its
// band pages that hold something, each copy and plate on a sheet of its own, painted band by
// band with the view's painter at the printer's resolution. The dialogs around it live above.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "print/print_job.h"

struct PrintJobRequest {
    HDC printer = 0;
    std::vector<LONG> pages; // in print order
    WORD flags = 0;          // printflag bits (separation and its plates)
    int copies = 1;
    std::string name;   // the job's name
    std::string output; // a file to print into (needed by the PDF printer)
    // Progress for the abort dialog: the page, then each band page (1-based) and whether the
    // page has more than one band page.
    std::function<void(LONG page)> onPage;
    std::function<void(int column, int row, bool banded)> onBandPage;
};

struct PrintJobResult {
    bool started = false;
    bool aborted = false;
    int sheets = 0;
};

// Runs the job from STARTDOC to ENDDOC (ABORTDOC when nothing could start). The document is
// flagged as being printed meanwhile; its view state and current page are left as they were.
PrintJobResult RunPrintJob(const PrintJobRequest& request);

// The abort request, set by the abort dialog or a failing band and checked before every band.
void RequestPrintAbort();
bool PrintAbortRequested();
// The plate being printed (plate::kNone outside separation), for the painters' colours.
int CurrentPlate();

// The ordinary pages of the current document: those its file stores, at least page 1.
std::vector<LONG> OrdinaryPageNumbers();

// `quillset --export-pdf`: prints pages of the current document through the PDF printer into
// `path`, on the document's paper. Pages 0..0 mean every ordinary page. False with a message.
struct PdfExport {
    std::string path;
    LONG firstPage = 0;
    LONG lastPage = 0;
    bool separations = false; // the four plates, with the settings' defaults when unset
    int dpi = 300;
};
bool ExportPagesAsPdf(const PdfExport& request, std::string& error);

// `quillset --print-to`: prints pages of the current document onto a CUPS queue, on the
// document's paper, as the print job does without its dialogs. Pages 0..0 mean every ordinary
// page. False with a message.
struct QueuePrint {
    std::string queue;
    LONG firstPage = 0;
    LONG lastPage = 0;
    bool separations = false;
};
bool PrintPagesToQueue(const QueuePrint& request, std::string& error);
