/*
 * Reports pages that were read in part and rescues intact pages from a document that cannot be
 * read. A page report becomes German sentences, which go to a message box or to standard error
 * depending on the installed reporter; the latter also sets a flag for the batch run. A rescue
 * reads the file twice: first to count the pages for the question to the user, then again once a
 * new document is current. The file's name is then kept under the new view for the save dialog.
 */
#include "shell/damaged_files.h"

#include <cstdio>
#include <map>
#include <vector>

#include "document/document.h"
#include "document/page_file.h"
#include "document/recovery.h"
#include "foundation/blocks.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/open_document.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/window_title.h"
#include "view/selection.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kPageReadInPart = 2501; // "Die Datei %s ist beschädigt: auf Seite %ld ..."
constexpr UINT kOfferRecovery = 2503;  // "... %ld Seiten lassen sich daraus retten. ..."
constexpr UINT kNotADocument = 2504;   // "Die Datei %s ist kein lesbares Quill Dokument ...!"

// Keyed by view window: OpenDamagedDocument sets an entry and ForgetProposedSaveName removes it.
std::map<HWND, std::string>& proposedNames() {
    static std::map<HWND, std::string> names;
    return names;
}

// Puts the recovered pages into the current (new, unnamed) document: page 1 becomes the
// current page, the others wait in the page cache, all of them changed.
void takeOverPages(RecoveredPages& r) {
    DocumentRecord& d = Doc();
    FreePageContents(d.currentPage);
    // Runs backwards because every page passes through d.currentPage and the one handled last
    // stays there. With three pages, the third and then the second go to the cache and the first
    // remains current.
    for (std::size_t i = r.pages.size(); i-- > 0;) {
        d.currentPage = r.pages[i];
        d.currentPage.pageFlags |= page::kChanged;
        if (i > 0) StoreCurrentPageInCache();
    }
    // The document owns the page contents and the guides from here on. Emptying r keeps the
    // caller's FreeRecoveredPages from releasing them a second time.
    r.pages.clear();
    if (r.guides != 0) {
        FreeBlock(d.guides);
        d.guides = r.guides;
        r.guides = 0;
    }
    d.docFlags |= doc::kChanged;
    RecountSelection();
}

// Joins the numbers as a German list: 4 alone gives "4", 4 and 7 give "4 und 7", and 4, 7, 9 give
// "4, 7 und 9".
std::string idList(const std::vector<LONG>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += i + 1 == ids.size() ? " und " : ", ";
        out += std::to_string(ids[i]);
    }
    return out;
}

void reportInBox(const char* path, LONG number, const PageReadReport& report) {
    ShowMessage(kPageReadInPart, kCaption, MB_OK | MB_ICONEXCLAMATION,
                {DisplayPath(path), number, DescribePageOmissions(report)});
}

// Nothing sets this back to false, so a single incomplete page marks the whole run.
bool batchReadIncomplete = false;

void reportOnStderr(const char* path, LONG number, const PageReadReport& report) {
    batchReadIncomplete = true;
    std::fprintf(stderr, "quillset: %s: Seite %ld ist beschädigt. %s\n", path,
                 static_cast<long>(number), DescribePageOmissions(report).c_str());
}

} // namespace

// Builds one sentence per kind of loss, separated by spaces; a report without losses gives an
// empty string. Dropped object 4 plus dropped guides gives "Weggelassen: das Objekt 4.
// Weggelassen: die Hilfslinien."
std::string DescribePageOmissions(const PageReadReport& report) {
    std::string out;
    auto sentence = [&out](const std::string& s) {
        if (!out.empty()) out += ' ';
        out += s;
    };
    if (!report.droppedObjects.empty())
        sentence((report.droppedObjects.size() == 1 ? "Weggelassen: das Objekt "
                                                    : "Weggelassen: die Objekte ") +
                 idList(report.droppedObjects) + ".");
    if (!report.partlyReadObjects.empty())
        sentence((report.partlyReadObjects.size() == 1 ? "Nur zum Teil gelesen: der Textkasten "
                                                       : "Nur zum Teil gelesen: die Textkästen ") +
                 idList(report.partlyReadObjects) + ".");
    if (report.droppedLinks) sentence("Weggelassen: die Zuordnung der Stammseiten.");
    if (report.droppedGuides) sentence("Weggelassen: die Hilfslinien.");
    return out;
}

void NoteBatchReadIncomplete() {
    batchReadIncomplete = true;
}

bool BatchReadWasIncomplete() {
    return batchReadIncomplete;
}

// For a recognised document the information block decides, whatever the file is called. The
// extension counts only for a file classified as text; other kinds are never reported as
// unreadable here.
bool IsUnreadableDocument(FileKind kind, bool infoRead, const std::string& file) {
    if (kind == FileKind::Document) return !infoRead;
    return kind == FileKind::Text && UpperExtension(file) == "DTP";
}

HWND OpenDamagedDocument(char* path, const std::string& file) {
    const std::string shown = DisplayPath(file.c_str());
    if (path) path[0] = '\0';
    // This first pass serves only to get the number of pages for the question, so its result is
    // released before the user is asked.
    RecoveredPages counted;
    RecoverPagesFromFile(file, counted);
    const long found = static_cast<long>(counted.pages.size());
    FreeRecoveredPages(counted);
    if (found == 0) {
        MessageBeep(MB_ICONHAND);
        ShowMessage(kNotADocument, kCaption, MB_OK | MB_ICONSTOP, {shown});
        return 0;
    }
    if (ShowMessage(kOfferRecovery, kCaption, MB_YESNO | MB_ICONQUESTION, {shown, found}) != IDYES)
        return 0;
    // The order matters from here: the window brings the new document, SelectDocument makes it the
    // one Doc() returns, and only then may takeOverPages replace the contents. Without the
    // selection the pages could land in another document.
    HWND frame = OpenDocumentWindow(nullptr, opencmd::kNewDocument);
    if (!frame) return 0;
    HWND view = static_cast<HWND>(GetWindowWord(frame, 0));
    SelectDocument(view);
    // Read again now that the new document is current: text boxes belong to its view.
    RecoveredPages pages;
    RecoverPagesFromFile(file, pages);
    takeOverPages(pages);
    FreeRecoveredPages(pages);
    proposedNames()[view] = file;
    SetDocumentTitle();
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    return frame;
}

// Returns an empty string for a view without an entry.
std::string ProposedSaveName(HWND view) {
    auto found = proposedNames().find(view);
    if (found == proposedNames().end()) return {};
    // A window handle may be reused by a later window: the name holds only while the document
    // it was given to has no path of its own.
    return found->second;
}

void ForgetProposedSaveName(HWND view) {
    proposedNames().erase(view);
}

void InstallPartlyReadReporter() {
    SetPartlyReadPageReporter(reportInBox);
}

void InstallPartlyReadReporterOnStderr() {
    SetPartlyReadPageReporter(reportOnStderr);
}
