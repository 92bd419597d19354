#include "shell/command_router.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "foundation/blocks.h"
#include "foundation/help.h"
#include "foundation/settings_dialog.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/paths.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/observers.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shapes/attribute_commands.h"
#include "shell/arrange.h"
#include "shell/bitmap_commands.h"
#include "shell/document_windows.h"
#include "shell/file_commands.h"
#include "shell/export_selection_command.h"
#include "shell/insert_metafile_command.h"
#include "shell/insert_picture_command.h"
#include "shell/insert_text_command.h"
#include "shell/menu_state.h"
#include "shell/objects_to_bitmap.h"
#include "shell/page_commands.h"
#include "shell/print_commands.h"
#include "shell/ruler_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "shell/window_title.h"
#include "text/flow_boxes.h"
#include "text/fonts_menu.h"
#include "text/format_commands.h"
#include "text/run_around.h"
#include "text/search.h"
#include "text/spell_check.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/handles.h"
#include "view/keyboard_moves.h"
#include "view/object_commands.h"
#include "view/view_layout.h"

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

// Step 2: the object whose popup menu is open takes the command, whatever its id.
void sendToPopupObject(UINT id) {
    RoutingState& r = Routing();
    const LONG position = r.popupObjectPosition - 1;
    BYTE* record = ChainAt(Doc().currentPage.objects, position);
    r.popupObjectPosition = 0;
    if (!record) return;
    // The label above the object may say something else afterwards ("16 Color" instead of
    // "True Color"): it is painted again where it was and where it is.
    RECT before{};
    const bool labelled = LabelBox(record, &before);
    DispatchObjectMessage(record, objmsg::PopupCommand, static_cast<WORD>(id), nullptr);
    HWND view = Doc().viewWindow;
    if (!view) return;
    if (labelled) InvalidateRect(view, &before, FALSE);
    RECT after{};
    if (BYTE* again = ChainAt(Doc().currentPage.objects, position); again && LabelBox(again, &after))
        InvalidateRect(view, &after, FALSE);
}

// Step 4: what the view still has to paint comes first, and the animated outline of a pixel
// selection is brought up to date.
void finishPendingRepaint(HWND view) {
    if (!IsWindow(view)) return;
    UpdateWindow(view);
    if (Routing().outlineView == view) SendMessage(view, WM_TIMER, 1, 0);
}

// What "Wieder&holen" repeats is the user's last command: not the Alt-letter keys that open a
// menu (else choosing "Wieder&holen" by keyboard would repeat opening the menu), nor the
// questions windows ask each other.
bool worthRepeating(UINT id, LPARAM lParam) {
    if (id >= routecmd::kMenuKeysFirst && id <= routecmd::kMenuKeysLast) return false;
    if (id == routecmd::kNextWindow && lParam == routecmd::kWithoutAsking) return false;
    // Opening and closing tool windows (start-up restores them so) is no edit to repeat.
    if (id == 504 || id == 519 || id == 521 || id == 16000 || id == 16004) return false;
    // The colour command follows the palette's or a colour key's own command, which is the one
    // to repeat.
    return id != routecmd::kCloseQuestion && id != routecmd::kIsShowingPath &&
           id != routecmd::kPopupClosed && id != routecmd::kApplyColour;
}

bool f1Held() {
    return (GetAsyncKeyState(VK_F1) & 0x8000) != 0;
}

void toggleAndRepaint(HWND view, BYTE& flags, BYTE bit) {
    flags ^= bit;
    if (IsWindow(view)) InvalidateRect(view, nullptr, TRUE);
}

void toggleAndRepaint(HWND view, WORD& flags, WORD bit) {
    flags ^= bit;
    if (IsWindow(view)) InvalidateRect(view, nullptr, TRUE);
}

// 530..534: red, green, blue, black, white become the first colour and are applied.
void colourKey(UINT id) {
    constexpr COLORREF kColours[] = {0x000080, 0x008000, 0x800000, 0x000000, 0xFFFFFF};
    COLORREF c = kColours[id - routecmd::kColourKeysFirst];
    CurrentDrawingAttributes().firstColor = c;
    SendMessage(Doc().frameWindow, WM_COMMAND, routecmd::kApplyColour, static_cast<LPARAM>(c));
}

// 600..606: the grid spacing in document units (600 keeps the current one).
void gridSpacing(HWND view, UINT id) {
    constexpr WORD kSpacing[] = {0, 50, 100, 200, 500, 1000};
    DocumentRecord& d = Doc();
    if (id != routecmd::kGridFirst) d.gridX = d.gridY = kSpacing[id - routecmd::kGridFirst - 1];
    if (d.gridX != 0)
        d.docFlags |= doc::kGridActive;
    else
        d.docFlags &= static_cast<BYTE>(~doc::kGridActive);
    if (IsWindow(view)) InvalidateRect(view, nullptr, TRUE);
}

void deselectAll(HWND view) {
    DocumentRecord& d = Doc();
    bool any = false;
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r)) {
        any = any || (r[obj::kFlagsA] & obj::kSelected);
        r[obj::kFlagsA] &= static_cast<BYTE>(~obj::kSelected);
    }
    RecountSelection();
    if (any && IsWindow(view)) InvalidateRect(view, nullptr, TRUE);
}

constexpr UINT kApplyNewColour = 13010;

bool isCreationTool(WORD tool) {
    return tool >= 405 && tool <= 431;
}
bool isPaintingTool(WORD tool) {
    return tool >= 605 && tool <= 703;
}
bool isBrushTool(WORD tool) {
    return tool >= 610 && tool <= 625;
}

void tellToolWindows(const char* const* classes, std::size_t count, WORD tool) {
    for (std::size_t i = 0; i < count; ++i)
        if (HWND w = FindWindow(classes[i], nullptr))
            SendMessage(w, WM_COMMAND, routecmd::kSelectTool, tool);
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
    case routecmd::kSelectTool:
        SelectTool(view, lParam);
        return 0;
    case 428: // the text-box tools in the menu, as their toolbox buttons would choose them
    case 429:
    case 430:
    case 431:
        SendMessage(view, WM_COMMAND, routecmd::kSelectTool, static_cast<LPARAM>(id));
        return 0;
    case routecmd::kPageEdges:
        toggleAndRepaint(view, Doc().viewFlags, doc::kShowPageEdges);
        return 0;
    case 502:
    case 505:
    case 506:
        ToggleRulerCommand(view, id);
        return 0;
    case sidebarcmd::kToggle:
        ToggleSidebar(Doc().frameWindow, true);
        return 0;
    case routecmd::kCrosshair:
        toggleAndRepaint(view, Doc().fileFlags, doc::kCrosshair);
        return 0;
    case routecmd::kGuidesFixed:
        toggleAndRepaint(view, Doc().fileFlags, doc::kGuidesFixed);
        return 0;
    case routecmd::kPopupClosed:
        Routing().popupObjectPosition = 0;
        return 0;
    case filecmd::kOpen:
        OpenFileCommand();
        return 0;
    case picturecmd::kInsertPicture:
        InsertPictureCommand();
        return 0;
    case insertcmd::kInsertText:
        InsertTextFileCommand();
        return 0;
    case insertcmd::kFlowIntoColumns:
        FlowIntoColumnsCommand();
        return 0;
    case picturecmd::kInsertMetafile:
        InsertMetafileCommand();
        return 0;
    case exportcmd::kExportSelection:
        ExportSelectionCommand();
        return 0;
    case savecmd::kSave:
    case savecmd::kSaveAs:
        return SaveCommand(view, id == savecmd::kSaveAs);
    case filecmd::kSettings:
        OpenSettingsDialog();
        return 0;
    default:
        break;
    }
    if (id >= keymove::kLeft && id <= keymove::kPageDown) {
        // Not editing: the keys move the selection; with nothing selected they scroll.
        if (id > keymove::kDown || !NudgeSelection(id)) {
            RecountSelection();
            if (Doc().selectedCount == 0) ScrollViewByKey(id);
        }
        return 0;
    }
    if (id == keymove::kSelectAll || id == keymove::kDeselect) {
        SelectTool(view, doc::kSelectionTool);
        Doc().lastCommand = static_cast<WORD>(id);
        if (id == keymove::kSelectAll)
            SelectAllCommand();
        else
            DeselectAllCommand();
        return 0;
    }
    if (HandleObjectCommand(view, id)) return 0;
    if (HandlePageCommand(view, id, lParam)) return 0;
    if (HandlePrintCommand(view, id)) return 0;
    if (HandleBitmapMenuCommand(id)) return 0;
    if (HandleObjectsToBitmapCommand(id)) return 0;
    if (id >= kFirstUnit && id <= kLastUnit) {
        SetUnit(static_cast<WORD>(id));
        return 0;
    }
    if (id >= filecmd::kRecentFirst && id <= filecmd::kRecentLast) {
        OpenRecentFile(id);
        return 0;
    }
    if (id >= zoomcmd::k400 && id <= zoomcmd::kNormalSize && id != zoomcmd::k25 + 1) {
        RECT client{};
        GetClientRect(view, &client);
        SetZoom(static_cast<int>(client.right / 2), static_cast<int>(client.bottom / 2),
                static_cast<WORD>(id));
        return 0;
    }
    if (id >= help_command::kContents && id <= help_command::kIconReference) {
        ShowHelp(id);
        return 0;
    }
    if (id >= routecmd::kColourKeysFirst && id <= routecmd::kColourKeysLast) {
        colourKey(id);
        return 0;
    }
    if (id >= routecmd::kGridFirst && id <= routecmd::kGridLast) {
        gridSpacing(view, id);
        return 0;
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
    if (id == kApplyNewColour) { // a tool window exchanged the colours
        if (lParam)
            SendMessage(Doc().frameWindow, WM_COMMAND, routecmd::kApplyColour,
                        static_cast<LPARAM>(CurrentDrawingAttributes().firstColor));
        return 0;
    }
    if (ToolWindowCommand(id, lParam)) return 0;
    // The format commands and the font entries work on the text being edited; the colour
    // command goes on to the selected objects when no text is edited.
    // The chain popup of a text box's corner.
    if (text::ChainCommand(id)) return 0;
    if (text::SearchCommand(id) || text::SpellCheckCommand(id)) return 0;
    if (text::FormatCommand(id) || text::ChooseFontEntry(id)) return 0;
    DrawingAttributeCommand(id);
    return 0;
}

} // namespace

RoutingState& Routing() {
    static RoutingState state;
    return state;
}

LRESULT RouteCommand(HWND view, UINT id, LPARAM lParam) {
    Shell().menuHostActivation = false;
    if (Routing().popupObjectPosition) {
        sendToPopupObject(id);
        return 0;
    }
    if (refusedWhilePrinting()) return 1;
    // While a modal dialog holds the frame, a menu command that was queued before it opened
    // (a second click on a slow dialog's item) does nothing, as the frame's menu is closed.
    if (HWND frame = Doc().frameWindow; frame && !IsWindowEnabled(frame) && Shell().mainMenu &&
                                        GetMenuState(Shell().mainMenu, id, MF_BYCOMMAND) != kNoMenuItem)
        return 0;
    finishPendingRepaint(view);
    if (f1Held()) {
        OpenHelpTopic(id);
        return 0;
    }
    if (id == routecmd::kRepeat) {
        id = Doc().lastCommand;
        if (id == 0) return 0;
    }
    // A command whose operation the program does not have (a key of a later feature) does
    // nothing, and is not repeated.
    if (!CommandAvailable(id)) return 0;
    if (worthRepeating(id, lParam)) Doc().lastCommand = static_cast<WORD>(id);
    return dispatch(view, id, lParam);
}

void SelectTool(HWND view, LPARAM lParam) {
    DocumentRecord& d = Doc();
    d.lastCommand = 0;
    WORD tool = LOWORD(lParam);
    if (view && view == Routing().paintView) tool = doc::kSelectionTool;
    const WORD old = d.tool;
    if (old == doc::kTextTool && tool != doc::kTextTool) {
        deselectAll(view);
    }
    if (tool == doc::kTextTool && old != doc::kTextTool) deselectAll(view);
    d.tool = tool;
    static const char* const kToolWindows[] = {"WC", "MC", "PA"};
    tellToolWindows(kToolWindows, std::size(kToolWindows), tool);
    if (isCreationTool(tool) || isPaintingTool(tool)) deselectAll(view);
    if (isBrushTool(tool) != isBrushTool(old) || isBrushTool(tool)) {
        static const char* const kBrushes[] = {"BR"};
        tellToolWindows(kBrushes, 1, tool);
    }
    if (tool == doc::kTextTool || tool == doc::kSelectionTool) EndPendingObjectOperation();
    if (tool == doc::kTextTool && old != doc::kTextTool) RestoreTextSelection();
    constexpr WORD kRotateTool = 402;
    if ((tool == kRotateTool) != (old == kRotateTool) && IsWindow(view))
        InvalidateRect(view, nullptr, TRUE); // the handles change their look
    Routing().toolChosenByKey = HIWORD(lParam) != 0;
}

// The one place where help is asked for: the help viewer takes the request from here.
void OpenHelpTopic(UINT command) { ShowHelp(command); }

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
