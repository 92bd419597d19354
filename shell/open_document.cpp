#include "shell/open_document.h"

#include <cstring>
#include <string>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/paths.h"
#include "platform/user/cursors.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/damaged_files.h"
#include "shell/document_frame.h"
#include "shell/file_classification.h"
#include "shell/file_commands.h"
#include "shell/insert_text_command.h"
#include "shell/ruler_commands.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "shell/window_title.h"
#include "view/selection.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kNextWindowText = 7; // "Nächstes...\tStrg F6"
constexpr UINT kCannotOpen = 12;    // "Die Datei %s kann nicht geöffnet werden!"
constexpr UINT kNextWindowCommand = 508;

constexpr std::int16_t kUndetermined = static_cast<std::int16_t>(0x8000);
// The two styles differ by 0x00050000, the bits of the thick frame and the maximise box. Both keep
// the caption, the system menu, the minimise box and the clipping of children.
constexpr DWORD kSizableFrame = 0x02CF0000;
constexpr DWORD kFixedFrame = 0x02CA0000;
constexpr COLORREF kLightGrey = 0xC0C0C0;

RECT insetRect(const RECT& r, LONG by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The fields of the record that a document file's information block supplies.
void copyStoredFields(const DocumentRecord& from, DocumentRecord& to) {
    to.framePlacement = from.framePlacement;
    to.nextObjectId = from.nextObjectId;
    to.title = from.title;
    to.firstPageNumber = from.firstPageNumber;
    to.sidebarMasterBoxes = from.sidebarMasterBoxes;
    to.sidebarPageBoxes = from.sidebarPageBoxes;
    to.paperColor = from.paperColor;
    to.fileFlags = from.fileFlags;
    to.zoomX = from.zoomX;
    to.zoomY = from.zoomY;
    // Only the number is taken from the page here. Its extent is copied separately in
    // OpenDocumentWindow, and only for kOpenFile.
    to.currentPage.number = from.currentPage.number;
    to.pageMode = from.pageMode;
    to.viewFlags = from.viewFlags;
    to.docFlags = from.docFlags;
    to.scrollX = from.scrollX;
    to.scrollY = from.scrollY;
    to.editBoxId = from.editBoxId;
    to.editSelStart = from.editSelStart;
    to.editSelEnd = from.editSelEnd;
    to.unit = from.unit;
    to.gridX = from.gridX;
    to.gridY = from.gridY;
    to.bandLimits = from.bandLimits;
    to.bandCounts = from.bandCounts;
    to.paperCode = from.paperCode;
    to.pageRect = from.pageRect;
    to.printRect = from.printRect;
    to.marginRect = from.marginRect;
}

// The paper brush follows the paper colour of the document opened last.
void usePaperColour(const std::array<BYTE, 3>& rgb) {
    COLORREF colour = RGB(rgb[0], rgb[1], rgb[2]);
    // A colour of 0, which a zeroed record also gives, counts as not set and becomes light grey.
    if (colour == 0) colour = kLightGrey;
    ShellState& s = Shell();
    // One brush is shared through ShellState. It is replaced only when the colour differs, and the
    // old handle is deleted first so that opening documents does not use up GDI objects.
    if (s.paperBrush && s.paperColor == colour) return;
    if (s.paperBrush) DeleteObject(s.paperBrush);
    s.paperBrush = CreateSolidBrush(colour);
    s.paperColor = colour;
}

// The message is built from the separate copy in `shown`, so emptying the caller's buffer
// afterwards does not touch the name the user sees.
bool failOpening(char* path, const std::string& shown) {
    MessageBeep(MB_ICONHAND);
    ShowMessage(kCannotOpen, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(shown.c_str())});
    if (path) path[0] = '\0';
    return false;
}

// The zero fill and the limit of one less than the array size keep the stored path terminated. A
// longer path is cut off at that limit.
void storePath(const std::string& file) {
    std::array<char, doc::kPathSize>& path = Doc().path;
    path.fill('\0');
    std::memcpy(path.data(), file.data(), std::min(file.size(), path.size() - 1));
}

void fillContent(UINT mode, const std::string& file) {
    DocumentRecord& d = Doc();
    switch (mode) {
    case opencmd::kNewDocument:
    case opencmd::kStartupNew:
        d.tool = doc::kSelectionTool;
        break;
    case opencmd::kOpenDocumentFile:
    case opencmd::kOpenFile:
        EnterStoredPage();
        break;
    case opencmd::kNewText:
        CreatePageTextBox(RECT{0, 0, d.marginRect.right - d.marginRect.left,
                               d.marginRect.bottom - d.marginRect.top});
        break;
    case opencmd::kOpenText:
        TellReplacedCharacters(ReadTextIntoPageBox(file.c_str(), OemTextChosen()), file);
        break;
    default:
        break;
    }
}

} // namespace

// Plain fields are overwritten, while the flags are only added to, so bits already set in the
// record survive.
int ApplyNewDocumentDefaults(DocumentRecord& v, UINT mode, int showState) {
    v.framePlacement = {kUndetermined, kUndetermined, 532, 200};
    v.zoomX = v.zoomY = 300;
    v.currentPage.number = 1;
    v.unit = 901;
    v.bandLimits = {1, 1000};
    v.bandCounts = {1, 1};
    // In hundredths of a millimetre this is A4 upright. The insets give a print area from 1000 to
    // 20000 across and margins from 2500 to 18500 across.
    v.pageRect = RECT{0, 0, 21000, 29700};
    v.printRect = insetRect(v.pageRect, 1000);
    v.marginRect = insetRect(v.pageRect, 2500);
    v.paperColor = NewDocumentPaperColour();
    if (Shell().shellFlags & shellflag::kWoodDesign) v.fileFlags |= doc::kWoodDesign;

    switch (mode) {
    case opencmd::kNewDocument:
    case opencmd::kStartupNew:
        v.pageMode = doc::kSinglePages;
        v.bandLimits[1] = 1;
        v.viewFlags |= doc::kHRuler | doc::kVRuler | doc::kShowPageEdges;
        v.docFlags |= doc::kSidebar;
        // New documents drop the 532 by 200 size set above and leave position and size to the
        // system. New texts keep it.
        v.framePlacement = {kUndetermined, kUndetermined, kUndetermined, kUndetermined};
        return mode == opencmd::kStartupNew ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    case opencmd::kNewText:
        v.viewFlags |= doc::kHRuler;
        v.docFlags |= doc::kTabRuler;
        return SW_SHOWNORMAL;
    default:
        return showState;
    }
}

constexpr std::int16_t kSmallestFrameExtent = 40;

// Each value is judged by itself, so x can become undetermined while y stays. On a screen 640
// wide, x = 640 is given up and x = 639 is kept; an extent of 39 is given up and 40 is kept.
void KeepPlacementOnScreen(DocumentRecord& v, int screenWidth, int screenHeight) {
    std::int16_t& x = v.framePlacement[0];
    std::int16_t& y = v.framePlacement[1];
    if (x != kUndetermined && (x >= screenWidth || x < 0)) x = kUndetermined;
    if (y != kUndetermined && (y >= screenHeight || y < 0)) y = kUndetermined;
    // A size too small to use (a damaged or zeroed block) lets the system choose instead, so
    // the document does not open as a window nobody can see or grab.
    for (std::int16_t* extent : {&v.framePlacement[2], &v.framePlacement[3]})
        if (*extent != kUndetermined && *extent < kSmallestFrameExtent) *extent = kUndetermined;
}

DWORD DocumentFrameStyle(WORD fileFlags) {
    return (fileFlags & doc::kFixedSize) ? kFixedFrame : kSizableFrame;
}

HWND OpenDocumentWindow(char* path, UINT mode) {
    std::string file = path ? path : "";
    if (!file.empty() && file[0] != '/') file = kernel::fullPath(file);

    // 1. What the file is settles the mode.
    DocumentRecord values;
    FileKind kind = ClassifyFile(file);
    const bool infoRead =
        kind == FileKind::Document && ReadDocumentInformation(file.c_str(), values);
    // A damaged document is never taken for plain text (saving would replace it with its text).
    if (mode != opencmd::kOpenText && IsUnreadableDocument(kind, infoRead, file))
        return OpenDamagedDocument(path, file);
    if (kind == FileKind::Document && !infoRead) kind = FileKind::Text;
    mode = SettleOpeningMode(kind, file, mode);
    if (mode == 0) {
        failOpening(path, file);
        return 0;
    }
    int show = Shell().showState;
    if (kind != FileKind::Document) show = ApplyNewDocumentDefaults(values, mode, show);
    KeepPlacementOnScreen(values, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    // 5. The frame, its view and the document record.
    const auto& place = values.framePlacement;
    HWND frame =
        CreateWindow(kDocumentFrameClass, nullptr, DocumentFrameStyle(values.fileFlags), place[0],
                     place[1], place[2], place[3], 0, 0, Shell().instance, nullptr);
    if (!frame) return 0;
    // The view gets its size from the layout once the frame is shown at its final size: every
    // window carries a pixel buffer as large as itself, so a large start size is not free.
    HWND view = CreateWindow(kDocumentViewClass, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                             frame, 0, Shell().instance, nullptr);
    if (!view) {
        DestroyWindow(frame);
        return 0;
    }
    ++Shell().documentWindows;
    SelectDocument(view);
    SetWindowWord(frame, 0, view);
    Doc().viewWindow = view;
    Doc().frameWindow = frame;
    CreateFrameScrollBars(frame);

    // 6, 7. Paper, path and the stored values.
    usePaperColour(values.paperColor);
    storePath(file);
    copyStoredFields(values, Doc());
    DocumentRecord& d = Doc();
    if (mode == opencmd::kOpenText)
        d.docFlags &= static_cast<BYTE>(~doc::kDocumentFormat);
    else
        d.docFlags |= doc::kDocumentFormat;
    if (mode == opencmd::kOpenFile) {
        d.currentPage.extent = values.currentPage.extent;
        d.currentPage.pageFlags |= page::kExtentValid;
    }

    // 8. Tool, flags, the parts of the window, the title.
    d.tool = doc::kTextTool;
    d.docFlags &= static_cast<BYTE>(~(doc::kOpened | doc::kChanged));
    if (d.docFlags & doc::kSidebar) ShowPageSidebar();
    if ((d.viewFlags & (doc::kHRuler | doc::kVRuler)) || (d.docFlags & doc::kTabRuler))
        CreateRulers();
    SetMeasuringUnit(d.unit);
    SetDocumentTitle();

    // 9. Show it; the window may have been activated and other documents selected meanwhile.
    ShowWindow(frame, show);
    RelayoutView(view);
    SelectDocument(view);
    AlignRulersWithDocument();
    Doc().docFlags |= doc::kOpened;

    // 10, 11. Contents by mode, then the finishing touches.
    fillContent(mode, file);
    // Records stored while selected are not selected under the text tool, so that its first
    // click goes into the text.
    if (Doc().tool == doc::kTextTool) {
        DeselectAll(Doc().currentPage.objects);
        RecountSelection();
    }
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
    if (Doc().tool == doc::kTextTool) RestoreTextSelection();
    char nextText[64];
    if (LoadString(Shell().instance, kNextWindowText, nextText, sizeof nextText) > 0)
        platform::appendSystemMenuItem(frame, kNextWindowCommand, nextText);
    if (!file.empty()) AddRecentFile(file.c_str());
    SetCursor(LoadCursor(0, IDC_ARROW));
    return frame;
}
