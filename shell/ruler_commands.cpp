/*
 * Ties a document's rulers to its record: it opens and toggles them, passes them the unit and zero
 * point, and answers the messages they send to the view. The corner window kept in rulerWindow is
 * the address for later messages, so it is stored before anything is aligned. The ruler flags in
 * the record decide what is opened, and afterwards are rewritten from what the rulers report as
 * shown.
 */
#include "shell/ruler_commands.h"

#include "document/document.h"
#include "document/view_units.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/subsystem_calls.h"
#include "ui/rulers/rulers.h"
#include "view/guide_lines.h"

namespace {

constexpr int kMeasurePopup = 0;

void showAndAlign(HWND corner) {
    DocumentRecord& d = Doc();
    // A null corner is stored too, so that later calls find no rulers and send nothing.
    d.rulerWindow = corner;
    if (!corner) return;
    SetUnit(d.unit);
    SendMessage(corner, rulermsg::kShow, 1, 0);
}

// The answer is a bit mask: 5 sets the horizontal and tab ruler flags and clears the vertical one.
// Without a corner window all three are cleared.
void followShownRulers(HWND corner) {
    DocumentRecord& d = Doc();
    const LRESULT shown = corner ? SendMessage(corner, rulermsg::kShownRulers, 0, 0) : 0;
    d.viewFlags = static_cast<BYTE>((d.viewFlags & ~(doc::kHRuler | doc::kVRuler)) |
                                    ((shown & 1) ? doc::kHRuler : 0) |
                                    ((shown & 2) ? doc::kVRuler : 0));
    d.docFlags = static_cast<BYTE>((d.docFlags & ~doc::kTabRuler) | ((shown & 4) ? doc::kTabRuler : 0));
}

void sendOrigin(HWND corner) {
    if (!corner) return;
    // The zero point is the document's origin in view coordinates. It may be negative, and -20
    // then travels as the word 0xFFEC.
    const RECT origin = DocRectToView(RECT{0, 0, 0, 0});
    SendMessage(corner, rulermsg::kSetZeroPoint, 0,
                MAKELPARAM(static_cast<WORD>(origin.left), static_cast<WORD>(origin.top)));
}

void showMeasurePopup(HWND view, LPARAM screenTopLeft) {
    HMENU menu = LoadMenu(platform::programInstance(), "MASS");
    HMENU popup = menu ? GetSubMenu(menu, kMeasurePopup) : 0;
    if (!popup) {
        if (menu) DestroyMenu(menu);
        return;
    }
    const DocumentRecord& d = Doc();
    auto mark = [popup](UINT id, bool on) {
        CheckMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    for (UINT id = kFirstUnit; id <= kLastUnit; ++id) mark(id, d.unit == id);
    mark(505, (d.viewFlags & doc::kHRuler) != 0);
    mark(506, (d.viewFlags & doc::kVRuler) != 0);
    mark(502, (d.docFlags & doc::kTabRuler) != 0);
    mark(507, (d.fileFlags & doc::kCrosshair) != 0);
    // The casts keep the sign of screen coordinates: 0xFFF6 is -10, not 65526.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, static_cast<std::int16_t>(LOWORD(screenTopLeft)),
                   static_cast<std::int16_t>(HIWORD(screenTopLeft)), 0, view, nullptr);
    DestroyMenu(menu);
}

} // namespace

void AlignRulersWithDocument() {
    sendOrigin(Doc().rulerWindow);
}

void OpenDocumentRulers(HWND view) {
    DocumentRecord& d = Doc();
    int flags = 0;
    if (d.viewFlags & doc::kHRuler) flags |= rulerflag::kHorizontal;
    if (d.viewFlags & doc::kVRuler) flags |= rulerflag::kVertical;
    HWND corner = flags ? ToggleRulers(view, flags) : 0;
    // The tab flag has to be read before followShownRulers rewrites it. The corner returned here
    // replaces the one from the call above.
    if (d.docFlags & doc::kTabRuler) corner = ToggleRulers(view, rulerflag::kParagraph);
    showAndAlign(corner);
    followShownRulers(corner);
}

void ToggleRulerCommand(HWND view, UINT id) {
    const int flag = id == 505 ? rulerflag::kHorizontal : id == 506 ? rulerflag::kVertical
                                                                     : rulerflag::kParagraph;
    // Read before showAndAlign overwrites rulerWindow. Rulers that have just come into being have
    // not been told the zero point yet, so it is sent below.
    const bool hadRulers = Doc().rulerWindow != 0;
    HWND corner = ToggleRulers(view, flag);
    showAndAlign(corner);
    followShownRulers(corner);
    if (!hadRulers) sendOrigin(corner);
    RelayoutView(view);
    InvalidateRect(view, nullptr, TRUE);
    EditedParagraph box;
    // Null tells the paragraph ruler that no paragraph is being edited.
    UpdateParagraphRuler(view, EditedParagraphOfView(view, &box) ? &box : nullptr);
}

void TellRulerScales() {
    if (Doc().rulerWindow) SetUnit(Doc().unit);
}

// True means the message was a ruler message, even when its data pointer was null and nothing was
// applied.
bool HandleRulerMessage(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case rulermsg::kParagraphData:
        if (auto* data = reinterpret_cast<const ParagraphRulerData*>(lParam))
            ApplyParagraphRuler(view, *data);
        return true;
    case rulermsg::kPopup:
        showMeasurePopup(view, lParam);
        return true;
    case rulermsg::kAddGuide:
        AddGuideFromRuler(view, wParam != 0,
                          POINT{static_cast<std::int16_t>(LOWORD(lParam)),
                                static_cast<std::int16_t>(HIWORD(lParam))});
        return true;
    default:
        return false;
    }
}

void FollowMouseOnRulers(LPARAM viewPoint) {
    // IsWindow guards against a stored handle whose window has already been destroyed.
    if (HWND ruler = Doc().rulerWindow; ruler && IsWindow(ruler))
        SendMessage(ruler, rulermsg::kMoveMarks, 0, viewPoint);
}
