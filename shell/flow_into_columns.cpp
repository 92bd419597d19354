#include "shell/flow_into_columns.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "document/pages.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/controls.h"
#include "platform/user/cursors.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/insert_text_command.h"
#include "shell/page_commands.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "text/chains.h"
#include "text/flow_boxes.h"
#include "text/storage.h"
#include "text/text_state.h"
#include "ui/tool_windows.h"
#include "view/busy_cursor.h"
#include "view/status.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kTooSmall = 761; // "Der Satzspiegel ist zu klein für diese Spaltenzahl!"
constexpr UINT kNoLine = 762;   // "Eine Spalte kann keine einzige Zeile aufnehmen! ..."
constexpr int kColumnsField = 407;
constexpr int kChainedCheck = 409;

BYTE* recordWithId(LONG id) {
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::id(item) == id) return item;
    return nullptr;
}

BYTE* lastTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) found = item;
    return found;
}

// Makes page n current without showing it: a pour fills many pages that need not be painted.
void enterQuietly(HWND view, LONG n) {
    ReleaseUndoCopies();
    LeavePage(PartnerOffset(Doc().currentPage.number));
    EnterPage(n, PartnerOffset(LeftPageOf(n)));
    RecountSelection();
    SelectDocument(view);
}

// An empty fixed-height box for column `c`; its id, 0 when it could not be made.
LONG makeColumnBox(int c, LONG width, LONG height) {
    const RECT bounds{c * width, 0, (c + 1) * width - columnflow::kColumnGap, height};
    TextBoxDefaults& defaults = CurrentTextBoxDefaults();
    const int mode = defaults.mode;
    defaults.mode = text::kFlowBoxMode;
    const LONG before = Doc().nextObjectId;
    const LONG answer = CreateObject(obj::kTextBox, bounds, 0, 0);
    defaults.mode = mode;
    if (answer == 1 || Doc().nextObjectId == before) return 0;
    BYTE* record = lastTextBox();
    if (!record || obj::dataHandle(record) == 0) return 0;
    return obj::id(record);
}

// The overflow messages the flow has posted to the view.
void handlePendingFlow(HWND view) {
    MSG msg{};
    while (PeekMessage(&msg, view, text::kFlowMessage, text::kFlowMessage, PM_REMOVE))
        DispatchMessage(&msg);
    SelectDocument(view);
}

// Esc among the keys pressed since the last look.
bool escapePressed(HWND view) {
    MSG msg{};
    bool escape = false;
    while (PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        escape = escape || msg.wParam == VK_ESCAPE;
    SelectDocument(view);
    return escape;
}

HGLOBAL stateOf(LONG id) {
    BYTE* record = recordWithId(id);
    return record ? obj::dataHandle(record) : 0;
}

bool overflows(LONG id) {
    const HGLOBAL state = stateOf(id);
    return state && (text::GetOptions(state) & text::kBoxOverflows);
}

// The text to pour, handed out in pieces that end at a paragraph break. Giving the boxes the
// text a piece at a time keeps what each link moves on to the next box short, so the pour costs
// as much as the text, not the text once for every box.
class Feeder {
public:
    explicit Feeder(HGLOBAL block) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text_ = p;
            GlobalUnlock(block);
        }
    }
    LONG total() const { return static_cast<LONG>(text_.size()); }
    LONG left() const { return static_cast<LONG>(text_.size() - fed_); }
    bool done() const { return fed_ >= text_.size(); }
    // Pieces about twice what a column takes keep most boxes at one piece.
    void columnTook(LONG characters) {
        piece_ = std::max<std::size_t>(kMinPiece,
                                       2 * static_cast<std::size_t>(std::max<LONG>(characters, 0)));
    }
    std::string next() {
        std::size_t end = fed_ + piece_;
        if (end >= text_.size()) {
            end = text_.size();
        } else {
            const std::size_t lf = text_.find('\n', end);
            end = lf == std::string::npos ? text_.size() : lf + 1;
        }
        std::string piece = text_.substr(fed_, end - fed_);
        fed_ = end;
        return piece;
    }

private:
    static constexpr std::size_t kMinPiece = 2048;
    std::size_t piece_ = 4 * kMinPiece;
    std::string text_;
    std::size_t fed_ = 0;
};

void append(HGLOBAL state, const std::string& piece) {
    if (!state || piece.empty()) return;
    const LONG end = text::TextLength(state);
    text::SetSelection(state, end, end);
    text::ReplaceSelection(state, piece.c_str(), 0, text::kReplaceQuiet);
}

// Gives the new box more text while it has room and text is left, and lets it flow.
void feedWhileRoom(HWND view, LONG id, Feeder& feeder) {
    while (!overflows(id) && !feeder.done()) {
        append(stateOf(id), feeder.next());
        text::HandleFlowMessage(stateOf(id));
        handlePendingFlow(view);
    }
}

} // namespace

bool& ColumnsStayChained() {
    static bool chained = true;
    return chained;
}

int ColumnCountOf(const char* entry) {
    char* end = nullptr;
    const long n = std::strtol(entry ? entry : "", &end, 10);
    if (end == entry || n < 1 || n > columnflow::kMaxColumns) return 1;
    return static_cast<int>(n);
}

PourResult PourIntoColumns(HWND view, HGLOBAL text, int columns) {
    SelectDocument(view);
    PourResult result;
    const RECT area = Doc().marginRect;
    const LONG width = (area.right - area.left + columnflow::kColumnGap) / columns;
    const LONG height = area.bottom - area.top;
    if (width - columnflow::kColumnGap < columnflow::kMinColumnSize ||
        height < columnflow::kMinColumnSize) {
        result.end = PourEnd::NoRoom;
        return result;
    }
    Feeder feeder(text);
    const LONG total = feeder.total();
    result.firstPage = result.lastPage = Doc().currentPage.number;
    LONG previous = 0;
    LONG restBefore = 0; // the text the previous box held when it was made
    int emptyInRow = 0;
    for (int c = 0;; ++c) {
        if (c == columns) {
            enterQuietly(view, Doc().currentPage.number + 1);
            result.lastPage = Doc().currentPage.number;
            c = 0;
        }
        BusyCursor();
        const LONG id = makeColumnBox(c, width, height);
        if (id == 0) {
            result.end = PourEnd::NoMemory;
            break;
        }
        ++result.boxes;
        if (previous) {
            text::LinkBoxes(previous, id);
            handlePendingFlow(view);
            text::HandleFlowMessage(stateOf(id));
            // The box before is finished now: it kept what did not move on into this one.
            const LONG moved = text::TextLength(stateOf(id));
            emptyInRow = moved >= restBefore ? emptyInRow + 1 : 0;
            feeder.columnTook(restBefore - moved);
        }
        feedWhileRoom(view, id, feeder);
        const bool firstOnPage = c == 0 && previous != 0;
        if (!ColumnsStayChained() || firstOnPage) {
            if (BYTE* record = recordWithId(id)) text::UnlinkBox(record);
        }
        const LONG rest = text::TextLength(stateOf(id));
        previous = id;
        restBefore = rest;
        if (!overflows(id)) break; // everything is placed
        ReportProgress(total - rest - feeder.left(), total);
        if (emptyInRow >= columnflow::kMaxEmptyBoxes) {
            result.end = PourEnd::NoLine;
            break;
        }
        if (escapePressed(view)) {
            result.end = PourEnd::Cancelled;
            break;
        }
    }
    // Whatever was not poured yet goes into the last box's overflow, so no text is lost.
    if (previous) {
        while (!feeder.done())
            append(stateOf(previous), feeder.next());
        text::HandleFlowMessage(stateOf(previous));
        handlePendingFlow(view);
    }
    ReportProgress(total, total);
    // The pages in between were filled unseen; the view moves from the first page to the last
    // as a page command moves it.
    if (result.lastPage != result.firstPage) {
        enterQuietly(view, result.firstPage);
        GoToPage(view, result.lastPage);
        SelectDocument(view);
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
    InvalidateRect(view, nullptr, TRUE);
    return result;
}

namespace {

BOOL CALLBACK flowDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, kColumnsField, "1");
        CheckDlgButton(dialog, kChainedCheck, ColumnsStayChained() ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kChainedCheck:
            // The choice holds at once, whatever button ends the dialog.
            ColumnsStayChained() = !ColumnsStayChained();
            CheckDlgButton(dialog, kChainedCheck,
                           ColumnsStayChained() ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        case IDOK: {
            char entry[16] = {};
            GetDlgItemText(dialog, kColumnsField, entry, sizeof entry);
            EndDialog(dialog, ColumnCountOf(entry));
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

void FlowIntoColumnsCommand() {
    HWND view = Doc().viewWindow;
    std::string path;
    bool oem = false;
    if (!ChooseTextFile(path, oem)) return;
    SelectDocument(view);
    DWORD replaced = 0;
    HGLOBAL text = ReadChosenTextFile(path, oem, replaced);
    if (!text) return;
    const int columns =
        DialogBox(platform::programInstance(), "EINFORM", Doc().frameWindow, flowDialogProc);
    SelectDocument(view);
    if (columns <= 0) {
        FreeBlock(text);
        return;
    }
    TellReplacedCharacters(replaced, path);
    if (!ToolboxWindow()) ToggleToolWindow(toolcmd::kToolbox, Doc().frameWindow, 0);
    SelectTool(view, doc::kTextTool);
    SendMessage(view, WM_COMMAND, pagecmd::kSinglePages, 0);
    SelectDocument(view);
    const PourResult result = PourIntoColumns(view, text, columns);
    FreeBlock(text);
    if (result.end == PourEnd::NoRoom)
        ShowMessage(kTooSmall, kCaption, MB_OK | MB_ICONEXCLAMATION);
    else if (result.end == PourEnd::NoLine)
        ShowMessage(kNoLine, kCaption, MB_OK | MB_ICONEXCLAMATION);
}
