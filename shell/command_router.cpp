#include "shell/command_router.h"

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/paths.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/arrange.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "shell/window_title.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kChangedQuestion = 11; // "Die Datei %s wurde verändert! ..."
constexpr UINT kBeingPrinted = 15;    // "Das Dokument %s wird gerade gedruckt! ..."

// The name a message shows for the current document: its path, or its title while unnamed.
std::string documentName() {
    const DocumentRecord& d = Doc();
    return d.path[0] ? DisplayPath(d.path.data()) : BuildDocumentTitle();
}

bool refusedWhilePrinting() {
    if (!(Doc().docFlags & doc::kPrinting)) return false;
    MessageBeep(MB_ICONEXCLAMATION);
    ShowMessage(kBeingPrinted, kCaption, MB_OK | MB_ICONINFORMATION, {documentName()});
    return true;
}

// 4025: the frame when this document shows the file. Two paths name the same file when their
// canonical forms are equal (the file system, not the letters' case, decides).
LRESULT frameIfShowing(LPARAM lParam) {
    const char* asked = reinterpret_cast<const char*>(lParam);
    const DocumentRecord& d = Doc();
    if (!asked || !asked[0] || !d.path[0]) return 0;
    return kernel::canonicalPath(asked) == kernel::canonicalPath(d.path.data()) ? d.frameWindow : 0;
}

// 508: activate the next document window (the one at the bottom of the Z order).
LRESULT nextWindow(LPARAM lParam) {
    if (lParam == routecmd::kWithoutAsking) return Doc().frameWindow;
    auto last = static_cast<HWND>(
        ForEachDocumentWindow(WM_COMMAND, routecmd::kNextWindow, routecmd::kWithoutAsking, true));
    if (last && IsWindow(last)) SetActiveWindow(last);
    return 0;
}

LRESULT dispatch(HWND view, UINT id, LPARAM lParam) {
    HWND strip = Shell().strip;
    static char noPath[1] = "";
    switch (id) {
    case routecmd::kNewDocument:
        return SendMessage(strip, WM_COMMAND, opencmd::kNewDocument,
                           reinterpret_cast<LPARAM>(noPath));
    case routecmd::kNewText:
        return SendMessage(strip, WM_COMMAND, opencmd::kNewText, reinterpret_cast<LPARAM>(noPath));
    case routecmd::kSaveAll:
        ForEachDocumentWindow(WM_COMMAND, routecmd::kCloseQuestion, routecmd::kWithoutAsking, true);
        return 0;
    case routecmd::kSaveAllAndClose:
        ForEachDocumentWindow(WM_CLOSE, 0, 0, true);
        return 0;
    case routecmd::kClose:
        PostMessage(Doc().frameWindow, WM_CLOSE, 0, 0);
        return 0;
    case routecmd::kNextWindow:
        return nextWindow(lParam);
    case routecmd::kCloseQuestion:
        return CloseQuestion(lParam);
    case routecmd::kIsShowingPath:
        return frameIfShowing(lParam);
    default:
        break;
    }
    if (id >= routecmd::kArrangeFirst && id <= routecmd::kArrangeLast) {
        ArrangeDocumentWindows(id);
        if (IsWindow(view)) SelectDocument(view);
        return 0;
    }
    if (id >= routecmd::kMenuKeysFirst && id <= routecmd::kMenuKeysLast) {
        Shell().reroute = true;
        return 0;
    }
    return 0;
}

} // namespace

LRESULT RouteCommand(HWND view, UINT id, LPARAM lParam) {
    Shell().menuHostActivation = false;
    if (refusedWhilePrinting()) return 1;
    if (id == routecmd::kRepeat) {
        id = Doc().lastCommand;
        if (id == 0) return 0;
    }
    Doc().lastCommand = static_cast<WORD>(id);
    return dispatch(view, id, lParam);
}

LRESULT CloseQuestion(LPARAM lParam) {
    const DocumentRecord& d = Doc();
    if (!(d.docFlags & doc::kChanged)) {
        WriteViewState();
        return 0;
    }
    int answer = IDYES;
    if (lParam != routecmd::kWithoutAsking && !(d.fileFlags & doc::kAutoSave))
        answer = ShowMessage(kChangedQuestion, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION,
                             {documentName()});
    switch (answer) {
    case IDYES:
        return SaveDocument() ? 0 : 1;
    case IDNO:
        WriteViewState();
        return 0;
    default: // cancelled, or the question could not be asked
        return 1;
    }
}
