/*
 * Links text boxes into chains on the user's behalf, from the corner hit test to the link itself.
 * Showing the popup stores the record's id as the chain source, and the commands that follow read
 * that id, so the source has to be set before a command can act. Linking then ends either in a
 * click on an existing box or in a newly drawn one, which a pending flag tells apart from an
 * ordinary text box. Tool changes go through the installed selector, or straight into the document
 * when there is none.
 */
#include "text/flow_boxes.h"

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/cursors.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "text/chains.h"
#include "text/storage.h"

namespace text {
namespace {

constexpr int kCornerOuter = 16;
constexpr int kCornerInner = 3;
constexpr UINT kCaptionString = 1;

LONG g_source = 0;
bool g_drawingFlowBox = false;
ToolSelector g_selectTool = nullptr;

bool isTextBox(const BYTE* r) {
    return r && obj::isRecord(r) && obj::type(r) == obj::kTextBox && obj::dataHandle(r) != 0;
}

bool isField(const BYTE* r) {
    return (obj::flagsA(r) & obj::kField) != 0;
}

void selectTool(WORD tool) {
    if (g_selectTool)
        g_selectTool(tool);
    else
        Doc().tool = tool;
}

// Looks the source up afresh by id on each call, and gives null when the box found lies on a page
// other than the current one.
BYTE* sourceRecord() {
    LinkedBox b;
    if (!FindLinkedBox(g_source, false, Doc().currentPage.number, b)) return nullptr;
    return b.page == Doc().currentPage.number ? b.record : nullptr;
}

void refuseChain() {
    MessageBeep(1);
    char text[256] = {};
    char caption[64] = {};
    LoadString(0, kChainRefusedMessage, text, sizeof text);
    LoadString(0, kCaptionString, caption, sizeof caption);
    MessageBox(Doc().viewWindow, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

bool unchained(BYTE* r) {
    TextBoxRecord box;
    GetBoxRecord(obj::dataHandle(r), &box);
    return box.prevBox == 0 && box.nextBox == 0;
}

void showPopup(BYTE* record) {
    g_source = obj::id(record);
    HMENU menu = LoadMenu(0, "POP1");
    // The submenu belongs to the loaded menu, so destroying that menu frees both.
    HMENU popup = menu ? GetSubMenu(menu, kChainSubmenu) : 0;
    if (popup) {
        POINT at{};
        GetCursorPos(&at);
        TrackPopupMenu(popup, 0, at.x, at.y, 0,
                       Doc().frameWindow ? Doc().frameWindow : Doc().viewWindow, nullptr);
    }
    if (menu) DestroyMenu(menu);
}

} // namespace

BYTE* FlowCornerAt(POINT p) {
    // Walks from the end of the object list backwards, so where corners overlap the later object
    // wins.
    for (BYTE* r = ChainLast(Doc().currentPage.objects); r; r = ChainPrev(r)) {
        if (!isTextBox(r) || obj::rotation(r) != 0) continue;
        if (!(GetOptions(obj::dataHandle(r)) & kBoxFixedHeight)) continue;
        const RECT v = DocRectToView(obj::bounds(r));
        // Both ends count: with v.right at 200, x from 184 to 197 hits.
        if (p.x >= v.right - kCornerOuter && p.x <= v.right - kCornerInner &&
            p.y >= v.bottom - kCornerOuter && p.y <= v.bottom - kCornerInner)
            return r;
    }
    return nullptr;
}

void ChainPopup(int mode, BYTE* record) {
    if (mode == kChainShow) {
        if (isTextBox(record)) showPopup(record);
        return;
    }
    // The order matters: a null record fails the first test before its id or flags are read, and
    // LinkBoxes runs only once the other tests have passed.
    const bool ok = isTextBox(record) && obj::id(record) != g_source && !isField(record) &&
                    unchained(record) && LinkBoxes(g_source, obj::id(record));
    if (!ok) refuseChain();
    if (ok && Doc().viewWindow) InvalidateRect(Doc().viewWindow, nullptr, FALSE);
    selectTool(doc::kTextTool);
}

bool ChainCommand(UINT id) {
    switch (id) {
    case kCmdDrawFlowBox:
        if (!g_source) return true;
        CurrentTextBoxDefaults().mode = kFlowBoxMode;
        g_drawingFlowBox = true;
        selectTool(kTextBoxTool);
        return true;
    case kCmdChainToText:
        if (g_source) selectTool(kChainTool);
        return true;
    case kCmdCutRest:
        if (BYTE* r = sourceRecord()) CutRest(r);
        if (Doc().viewWindow) InvalidateRect(Doc().viewWindow, nullptr, FALSE);
        return true;
    default:
        return false;
    }
}

LONG ChainSource() {
    return g_source;
}

void SetChainSource(LONG id) {
    g_source = id;
    g_drawingFlowBox = false;
}

bool LinkDrawnFlowBox(BYTE* record) {
    if (!g_drawingFlowBox || !isTextBox(record)) return false;
    // Cleared before linking, so one command covers one drawn box even if the link is refused.
    g_drawingFlowBox = false;
    const bool linked = LinkBoxes(g_source, obj::id(record));
    if (linked && Doc().viewWindow) InvalidateRect(Doc().viewWindow, nullptr, FALSE);
    return linked;
}

void SetToolSelector(ToolSelector selector) {
    g_selectTool = selector;
}

} // namespace text
