/*
 * Answers the messages sent to a text box record, drawing its frame and outline, keeping its size
 * rules and running its popup menu. TextBoxObjectMessage is the entry and hands each message to a
 * small function; work on the text itself goes through the installed table g_engine, and a step
 * whose entry is null is skipped. A record carries two handles: the data handle leads to the
 * engine's text state, where the option bits live, and the extra handle to a path. Once a box has
 * a path, its frame, bounds and rotation are left to the engine's pathMessage. The state handle
 * has to be in the record before options are set, and flow and editing have to be settled before
 * the state is freed.
 */
#include "document/text_box_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"

namespace {

// Starts with null entries, so each call through it is preceded by a null test; keep that habit
// when adding one.
TextBoxEngine g_engine;

constexpr COLORREF kFieldFrame = 0x000080;
constexpr COLORREF kFrameGrey = 0x808080;
// Side in pixels of the corner square that holds the overflow mark; a box that is not larger than
// this in both directions goes without it.
constexpr int kOverflowMark = 16;

HGLOBAL stateOf(const BYTE* r) {
    return obj::dataHandle(r);
}
bool isField(const BYTE* r) {
    return (obj::flagsA(r) & obj::kField) != 0;
}
// The path handle decides, not the option bit kOnPath: a box whose path could not be created keeps
// the bit but is treated as an ordinary box.
bool onPath(const BYTE* r) {
    return obj::extraHandle(r) != 0;
}

// Gives 0 without an engine or a state, so option tests then read as "not set".
WORD optionsOf(const BYTE* r) {
    return g_engine.options && stateOf(r) ? g_engine.options(stateOf(r)) : 0;
}
void setOptions(BYTE* r, WORD options) {
    if (g_engine.setOptions && stateOf(r)) g_engine.setOptions(stateOf(r), options);
}
void layout(BYTE* r) {
    if (g_engine.layout) g_engine.layout(r);
}
LONG refreshField(BYTE* r, WORD arg = 0) {
    return g_engine.refreshFieldText ? g_engine.refreshFieldText(r, arg) : 0;
}
LONG pathMessage(BYTE* r, WORD message, WORD arg, void* data) {
    return g_engine.pathMessage ? g_engine.pathMessage(r, message, arg, data) : 0;
}

// No zoom enters here, so the text state keeps the same size whatever the view's zoom is.
LONG pixelWidth(const RECT& b) {
    return UnitsToPixels100(b.right - b.left);
}
LONG pixelHeight(const RECT& b) {
    return UnitsToPixels100(b.bottom - b.top);
}

// Every other pixel of a horizontal or vertical run, counted from the run's start; only the
// part inside the clip box is set (the frame of a box many pages long is painted often).
void dottedRun(HDC dc, int x, int y, int length, bool horizontal, COLORREF color) {
    // Without a usable clip box the whole run from 0 to length is painted.
    int first = 0;
    int end = length;
    RECT clip{};
    const int kind = GetClipBox(dc, &clip);
    if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
        const LONG from = horizontal ? clip.left - x : clip.top - y;
        const LONG to = horizontal ? clip.right - x : clip.bottom - y;
        // The start is rounded up to an even offset so that a partial repaint hits the same pixels
        // as a full one. A clip edge 5 pixels into the run gives (5 + 1) / 2 * 2 = 6, and an edge
        // 4 pixels in stays at 4. An odd start would fill the gaps and turn the dotted line solid.
        if (from > 0) first = static_cast<int>(std::min<LONG>(length, (from + 1) / 2 * 2));
        // A clip box that ends before the run gives a negative value, which becomes 0 and leaves
        // the loop empty.
        if (to < end) end = static_cast<int>(std::max<LONG>(0, to));
    }
    for (int i = first; i < end; i += 2)
        SetPixel(dc, horizontal ? x + i : x, horizontal ? y : y + i, color);
}

// Right and bottom are exclusive, hence the - 1 for the far edges; an empty or inverted rectangle
// draws nothing.
void dottedRect(HDC dc, const RECT& r, COLORREF color) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    dottedRun(dc, r.left, r.top, w, true, color);
    dottedRun(dc, r.left, r.bottom - 1, w, true, color);
    dottedRun(dc, r.left, r.top, h, false, color);
    dottedRun(dc, r.right - 1, r.top, h, false, color);
}

// Draws two parallel diagonals across the bottom right corner and a plus sign over them. For a box
// with right 100 and bottom 50 the first runs from (84, 49) towards (99, 34), the second from (88,
// 49) towards (99, 38). Pen, background mode and text colour are put back, because the caller's DC
// goes on being used.
void overflowMark(HDC dc, const RECT& box) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const int x = box.right - kOverflowMark;
    const int y = box.bottom - kOverflowMark;
    MoveTo(dc, x, box.bottom - 1);
    LineTo(dc, box.right - 1, y);
    MoveTo(dc, x + 4, box.bottom - 1);
    LineTo(dc, box.right - 1, y + 4);
    SelectObject(dc, oldPen);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, 0x000000);
    TextOut(dc, box.right - 8, box.bottom - 14, "+", 1);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

// The look of the frame tells the height rule: a closed rectangle for a fixed height, an open
// bottom for a height that follows the text, and two short stubs at the bottom for a plain box.
void paintFrame(BYTE* r, WORD arg, void* data) {
    if (onPath(r)) {
        pathMessage(r, objmsg::Paint, arg, data);
        return;
    }
    HDC dc = PageDC();
    if (!dc) return;
    const RECT box = WidenScreenRect(DocRectToScreen(obj::bounds(r)));
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    if (w <= 0 || h <= 0) return;
    const WORD options = optionsOf(r);
    if (options & textbox::kFixedHeight) {
        // Drawn one pixel inside the box, with a colour of its own for fields.
        dottedRect(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                   isField(r) ? kFieldFrame : kFrameGrey);
        if ((options & textbox::kOverflows) && w > kOverflowMark && h > kOverflowMark)
            overflowMark(dc, box);
        return;
    }
    dottedRun(dc, box.left, box.top, w, true, kFrameGrey);
    dottedRun(dc, box.left, box.top, h, false, kFrameGrey);
    dottedRun(dc, box.right - 1, box.top, h, false, kFrameGrey);
    if (!(options & textbox::kHeightFollowsText)) {
        // Each stub is a sixth of the width: a box 120 pixels wide gets 20 pixels at either end of
        // its bottom edge. Below 6 pixels the stub is 0 long and nothing is drawn.
        const int stub = w / 6;
        dottedRun(dc, box.left, box.bottom - 1, stub, true, kFrameGrey);
        dottedRun(dc, box.right - stub, box.bottom - 1, stub, true, kFrameGrey);
    }
}

// The frame comes first so that the text lies over it. A zero arg, a rotation or a lock suppresses
// only the frame; the text is painted regardless.
LONG paint(BYTE* r, WORD arg, void* data) {
    const bool rotated = obj::rotation(r) != 0;
    const bool locked = (obj::flagsA(r) & obj::kLocked) != 0;
    if (arg != 0 && !rotated && !locked) paintFrame(r, arg, data);
    if (g_engine.paintText) g_engine.paintText(r);
    return 1;
}

// Returns the state handle as the answer, or 0 when no state could be made; the flags set at the
// top stay set in that case.
LONG created(BYTE* r, WORD textBlock) {
    obj::setFlagsA(r, obj::flagsA(r) | obj::kFrameHandles);
    obj::setFlagsB(r, obj::flagsB(r) | 0x50);
    const RECT b = obj::bounds(r);
    HGLOBAL state = g_engine.createState ? g_engine.createState(pixelWidth(b), pixelHeight(b)) : 0;
    // Has to come before the option calls below, which find the state through this handle and
    // would otherwise do nothing.
    obj::setDataHandle(r, state);
    if (!state) return 0;
    if (textBlock && g_engine.insertText) g_engine.insertText(state, textBlock);
    const TextBoxDefaults& defaults = CurrentTextBoxDefaults();
    // A field returns from this branch, so the default mode (fixed height, path) is never applied
    // to it. Its text is refreshed before the layout, which thus works on the new text.
    if (isField(r)) {
        obj::setStyle(r, defaults.fieldKind);
        setOptions(r, optionsOf(r) | textbox::kWriteProtected | textbox::kHeightFollowsText);
        refreshField(r);
        layout(r);
        return state;
    }
    switch (defaults.mode) {
    case 1:
        setOptions(r, optionsOf(r) | textbox::kHeightFollowsText);
        break;
    case 2:
        setOptions(r, optionsOf(r) | textbox::kFixedHeight);
        break;
    case 3:
        setOptions(r, optionsOf(r) | textbox::kFixedHeight | textbox::kFixedLineCount |
                          textbox::kOnPath);
        // Without this service, or when it returns 0, the box keeps the three options but has no
        // path, and later messages treat it as an ordinary box.
        if (g_engine.createPath) obj::setExtraHandle(r, g_engine.createPath(r));
        break;
    default:
        break;
    }
    return state;
}

// Keeps the box at least kMinWidth wide; the height is not limited here.
LONG setBounds(BYTE* r, WORD arg, void* data) {
    if (onPath(r)) return pathMessage(r, objmsg::SetBounds, arg, data);
    if (!data) return 0;
    RECT b;
    // Copied rather than read through a RECT pointer, so the caller's data need not be aligned.
    std::memcpy(&b, data, sizeof b);
    // The difference is taken in 64 bits, so far apart edges cannot wrap. With left 500 and right
    // 900 the width of 400 is too small and right becomes 1500; an inverted rectangle is widened
    // the same way. The corrected rectangle is written back, so the caller sees the bounds that
    // were really stored.
    if (static_cast<long long>(b.right) - b.left < textbox::kMinWidth) {
        b.right = b.left + textbox::kMinWidth;
        std::memcpy(data, &b, sizeof b);
    }
    obj::setBounds(r, b);
    if (g_engine.resizeState && stateOf(r))
        g_engine.resizeState(stateOf(r), pixelWidth(b), pixelHeight(b));
    // These two field kinds get their text anew after a change of bounds, and only once the record
    // and the state hold the new size.
    if (isField(r) && (obj::style(r) == 1 || obj::style(r) == 2)) refreshField(r);
    return 0;
}

// The four corners of the box on screen, rotated about their centre (counter-clockwise for
// positive angles), closed by a copy of the first.
void cornerPolygon(const BYTE* r, POINT out[5]) {
    const RECT v = DocRectToView(obj::bounds(r));
    const double cx = (static_cast<double>(v.left) + v.right) / 2;
    const double cy = (static_cast<double>(v.top) + v.bottom) / 2;
    // The rotation is kept in tenths of a degree: 900 is 90.0 degrees, or pi / 2.
    const double angle = obj::rotation(r) / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const POINT corners[4] = {
        {v.left, v.top}, {v.right, v.top}, {v.right, v.bottom}, {v.left, v.bottom}};
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].x - cx, dy = corners[i].y - cy;
        // Screen y grows downwards, hence the signs. At 90 degrees (c = 0, s = 1) a corner 10
        // pixels to the right of the centre, dx = 10 and dy = 0, lands at (cx, cy - 10), straight
        // above it. An unrotated box takes its corners as they are.
        out[i] = obj::rotation(r) == 0
                     ? corners[i]
                     : POINT{RoundToInt(cx + dx * c + dy * s), RoundToInt(cy - dx * s + dy * c)};
    }
    out[4] = out[0];
}

// A null offset draws the outline where the box stands; otherwise its two values move it by
// pixels.
LONG drawOutline(const BYTE* r, HDC dc, const LONG* offset) {
    if (!dc) return 0;
    POINT points[5];
    cornerPolygon(r, points);
    for (POINT& p : points) {
        p.x = ClampToScreen(static_cast<LONG>(p.x + (offset ? offset[0] : 0LL)));
        p.y = ClampToScreen(static_cast<LONG>(p.y + (offset ? offset[1] : 0LL)));
    }
    // R2_NOT inverts the pixels below, so drawing the same outline a second time removes it. The
    // old mode is restored for later drawing.
    const int oldRop = SetROP2(dc, R2_NOT);
    Polyline(dc, points, 5);
    SetROP2(dc, oldRop);
    return 1;
}

LONG freeBox(BYTE* r, WORD reason) {
    // Only a deletion by the user touches the text flow and ends editing; for other reasons just
    // the memory is released. These calls take the record, so they run while its handles are still
    // in place.
    if (reason == objmsg::kFreeByUser) {
        if (g_engine.removeFromFlow)
            g_engine.removeFromFlow(r);
        else if (g_engine.unlinkFromFlow)
            g_engine.unlinkFromFlow(r);
        if (g_engine.isEditing && g_engine.isEditing(r) && g_engine.endEditing)
            g_engine.endEditing();
    }
    HGLOBAL state = obj::dataHandle(r);
    if (state && g_engine.freeState) {
        g_engine.freeState(state);
        // Zeroed so that FreeBlock below does not free the same state again. When the engine has
        // no freeState, the handle is still set and FreeBlock releases the block itself.
        state = 0;
    }
    FreeBlock(state);
    obj::setDataHandle(r, 0);
    HGLOBAL path = obj::extraHandle(r);
    FreeBlock(path);
    // FreeBlock cleared only the local copy, so the handle in the record is cleared separately; a
    // leftover would make onPath true for a freed path.
    obj::setExtraHandle(r, 0);
    return 0;
}

// Gives 0 without data or engine, which the callers' switches treat as a miss.
int locate(BYTE* r, const void* data) {
    if (!data || !g_engine.locate) return 0;
    const ScreenPoint* p = static_cast<const ScreenPoint*>(data);
    return g_engine.locate(r, p->x, p->y);
}

void startEditing(BYTE* r, const void* data, WORD mode) {
    if (!data || !g_engine.startEditing) return;
    const ScreenPoint* p = static_cast<const ScreenPoint*>(data);
    g_engine.startEditing(r, p->x, p->y, mode);
}

// A hit in the text passes the press message on as the edit mode, while a hit on the mark uses a
// mode of its own. The edge counts as not handled and returns 0, although queryCursor has an
// answer for it.
LONG clickText(BYTE* r, WORD pressMessage, void* data) {
    switch (locate(r, data)) {
    case textbox::kInText:
    case textbox::kInTextEnd:
        startEditing(r, data, pressMessage);
        return 1;
    case textbox::kOnMark:
        startEditing(r, data, textbox::kEditAtMark);
        return 1;
    default:
        return 0;
    }
}

LONG queryCursor(BYTE* r, void* data) {
    switch (locate(r, data)) {
    case textbox::kInText:
    case textbox::kInTextEnd:
        return 1;
    case textbox::kOnEdge:
        return 2;
    case textbox::kOnMark:
        return 21;
    default:
        return 0;
    }
}

LONG doubleClick(BYTE* r, WORD message, void* data) {
    if (Doc().tool == textbox::kTextTool) {
        // A box that may not be selected refuses the double click, but only while the text tool is
        // active; with another tool the switch below still takes place.
        if (optionsOf(r) & textbox::kNotSelectable) return 0;
        startEditing(r, data, textbox::kEditByDoubleClick);
        return 1;
    }
    // Switch to the text tool and let the click come round again.
    const HWND view = Doc().viewWindow;
    // Copied out before the message is sent, as the tool change runs other code before it returns.
    // Null data stands for the point (0, 0).
    const ScreenPoint p = data ? *static_cast<const ScreenPoint*>(data) : ScreenPoint{};
    // Sent, so that the tool has been changed when the call returns; the click is then posted and
    // arrives later as a fresh double click, which takes the text tool branch above.
    SendMessage(view, WM_COMMAND, textbox::kToolCommand, textbox::kTextTool);
    const UINT click = message == objmsg::RightDoubleClick ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    PostMessage(view, click, 0, MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    return 1;
}

// Rotation goes with a height that follows the text, so that option is switched on first and the
// box laid out while the record still holds its old angle. Turning back to 0 does not clear the
// option again.
LONG setRotation(BYTE* r, WORD arg, void* data) {
    if (onPath(r)) return pathMessage(r, objmsg::SetRotation, arg, data);
    if (!(optionsOf(r) & textbox::kHeightFollowsText)) {
        setOptions(r, optionsOf(r) | textbox::kHeightFollowsText);
        layout(r);
    }
    // The message word is unsigned, the angle signed: 0xFF9C becomes -100, that is -10.0 degrees.
    const auto angle = static_cast<std::int16_t>(arg);
    obj::setRotation(r, angle);
    if (g_engine.setRotation && stateOf(r)) g_engine.setRotation(stateOf(r), angle);
    return 1;
}

// The caller's buffer must hold 32 bytes, since both branches may fill that many including the
// final zero. The result is the length of the label.
LONG getLabel(const BYTE* r, void* data) {
    if (!data) return 0;
    char* out = static_cast<char*>(data);
    out[0] = 0;
    if (isField(r)) {
        HMENU menu = LoadMenu(0, "PO");
        char entry[64] = {};
        // The style of a field is also the command id of its menu entry. If the entry is not
        // found, the zeroed buffer yields an empty label of length 0.
        GetMenuString(GetSubMenu(menu, textbox::kFieldSubmenu), obj::style(r), entry, sizeof entry,
                      MF_BYCOMMAND);
        DestroyMenu(menu);
        // The first word of the entry, without its mnemonic marks.
        int n = 0;
        // An entry such as "&Date long" gives "Date". The limit of 31 counts the characters kept,
        // so marks that are dropped do not use it up.
        for (const char* c = entry; *c && *c != ' ' && *c != '\t' && n < 31; ++c)
            if (*c != '&') out[n++] = *c;
        out[n] = 0;
        return n;
    }
    return LoadString(0, textbox::kLabelString, out, 32);
}

UINT checkedIf(bool on) {
    return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED);
}

LONG getPopup(const BYTE* r, void* data) {
    HMENU menu = LoadMenu(0, "PO");
    if (!menu) return 0;
    const bool field = isField(r);
    // A page number field shares the submenu of ordinary boxes, because the command that turns it
    // on and off is handled there; other fields get the list of kinds.
    const int position = field && obj::style(r) != textbox::kFieldKindPage ? textbox::kFieldSubmenu
                                                                           : textbox::kBoxSubmenu;
    HMENU sub = GetSubMenu(menu, position);
    const WORD options = optionsOf(r);
    // Commands 1 to 7 are the field kinds themselves. An id that the chosen submenu lacks does no
    // harm, as CheckMenuItem merely reports it.
    for (UINT kind = 1; kind <= 7; ++kind)
        CheckMenuItem(sub, kind, checkedIf(field && obj::style(r) == kind));
    CheckMenuItem(sub, textbox::kCmdFixedLineCount, checkedIf(options & textbox::kFixedLineCount));
    CheckMenuItem(sub, textbox::kCmdWriteProtect, checkedIf(options & textbox::kWriteProtected));
    CheckMenuItem(sub, textbox::kCmdNotSelectable, checkedIf(options & textbox::kNotSelectable));
    CheckMenuItem(sub, textbox::kCmdPageField,
                  checkedIf(field && obj::style(r) == textbox::kFieldKindPage));
    EnableMenuItem(sub, textbox::kCmdPageField,
                   MF_BYCOMMAND | (Doc().currentPage.number >= 0 ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(sub, textbox::kCmdFixedHeight, checkedIf(options & textbox::kFixedHeight));
    CheckMenuItem(sub, textbox::kCmdOption10, checkedIf(options & textbox::kOption10));
    EnableMenuItem(sub, textbox::kCmdGrayed, MF_BYCOMMAND | MF_GRAYED);
    // The caller receives the whole menu and has to destroy it; the returned position tells which
    // submenu to show. Without a place to put the handle the menu is destroyed here.
    if (data)
        *static_cast<HMENU*>(data) = menu;
    else
        DestroyMenu(menu);
    return position;
}

void toggle(BYTE* r, WORD bit) {
    setOptions(r, optionsOf(r) ^ bit);
}

// Looks on the current page only and gives null when no record has the id.
BYTE* recordWithId(LONG id) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) return r;
    return nullptr;
}

// Changes the box, then lays it out, recounts the selection and repaints without erasing. The tail
// also runs for a command that matched no case.
LONG popupCommand(BYTE* r, WORD command) {
    if (g_engine.storeUndo) {
        // The snapshot copies the page and may move its chain: the box is found again.
        const LONG id = obj::id(r);
        g_engine.storeUndo();
        r = recordWithId(id);
        if (!r) return 0;
    }
    MarkChanged();
    if (isField(r) && command >= 1 && command <= 7) {
        // The selected bit changes here and in the page field case, which is why the selection is
        // recounted at the end.
        obj::setFlagsA(r, obj::flagsA(r) & ~obj::kSelected);
        obj::setStyle(r, static_cast<BYTE>(command));
        refreshField(r);
    } else {
        switch (command) {
        case textbox::kCmdFixedLineCount:
            toggle(r, textbox::kFixedLineCount);
            break;
        case textbox::kCmdPageField:
            // The OR sets the selected bit and the XOR then flips the field bit alone. The next
            // line reads the flipped bit: a box that has become a field gets the page kind, one
            // that has ceased to be a field gets style 0.
            obj::setFlagsA(r, (obj::flagsA(r) | obj::kSelected) ^ obj::kField);
            obj::setStyle(r, isField(r) ? textbox::kFieldKindPage : 0);
            break;
        case textbox::kCmdWriteProtect:
            toggle(r, textbox::kWriteProtected);
            // Together with the next case this keeps one rule: a box that is not selectable is
            // also write protected. Options 0x0081 toggled here become 0x0080 and are then cleared
            // to 0.
            if (!(optionsOf(r) & textbox::kWriteProtected))
                setOptions(r, optionsOf(r) & ~textbox::kNotSelectable);
            break;
        case textbox::kCmdNotSelectable:
            toggle(r, textbox::kNotSelectable);
            if (optionsOf(r) & textbox::kNotSelectable)
                setOptions(r, optionsOf(r) | textbox::kWriteProtected);
            break;
        case textbox::kCmdFixedHeight:
            toggle(r, textbox::kFixedHeight);
            // The box leaves its text flow whichever way the height option was toggled.
            if (g_engine.unlinkFromFlow) g_engine.unlinkFromFlow(r);
            break;
        case textbox::kCmdOption10:
            toggle(r, textbox::kOption10);
            break;
        default:
            break;
        }
    }
    layout(r);
    RecountSelection();
    if (Doc().viewWindow) InvalidateRect(Doc().viewWindow, nullptr, FALSE);
    return 0;
}

// Only kinds 3, 4 and 7 are refreshed by this message. A box being edited is left alone, so its
// text is not replaced under the user's hands.
LONG refreshClock(BYTE* r, WORD arg) {
    if (!isField(r)) return 0;
    const BYTE kind = obj::style(r);
    if (kind != 3 && kind != 4 && kind != 7) return 0;
    if (g_engine.isEditing && g_engine.isEditing(r)) return 0;
    return refreshField(r, arg);
}

} // namespace

// The whole table is replaced, so an entry left null switches off a service installed earlier.
void SetTextBoxEngine(const TextBoxEngine& engine) {
    g_engine = engine;
}

// Returns the one shared instance by reference; a change through it applies to boxes created
// afterwards.
TextBoxDefaults& CurrentTextBoxDefaults() {
    static TextBoxDefaults defaults;
    return defaults;
}

// Unknown messages get 0. The meaning of arg and data depends on the message: for Created arg is a
// text block, for DrawOutline a device context, for Free the reason.
LONG TextBoxObjectMessage(BYTE* r, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        return paint(r, arg, data);
    case objmsg::GetHandlePoints:
        return onPath(r) ? pathMessage(r, message, arg, data) : 0;
    case objmsg::Created:
        return created(r, arg);
    case objmsg::SetBounds:
        return setBounds(r, arg, data);
    case objmsg::HitTest:
        return 1;
    case objmsg::GetBounds:
        // The 16 bytes are the four 32-bit edges as they lie in the record.
        if (data) std::memcpy(data, r + obj::kBounds, 16);
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(r, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::Free:
        return freeBox(r, arg);
    case objmsg::EditHandle:
        return pathMessage(r, message, arg, data);
    case objmsg::ClickText:
        return clickText(r, arg, data);
    case objmsg::QueryCursor:
        return queryCursor(r, data);
    case objmsg::DoubleClick:
    case objmsg::RightDoubleClick:
        return doubleClick(r, message, data);
    case objmsg::GetOutlinePolygon: {
        ObjectHandler rectangle = HandlerForType(obj::kRectangle);
        // The comparison prevents endless recursion should this handler itself be registered for
        // rectangles.
        return rectangle && rectangle != TextBoxObjectMessage ? rectangle(r, message, arg, data)
                                                              : 0;
    }
    case objmsg::SetRotation:
        return setRotation(r, arg, data);
    case objmsg::GetLabel:
        return getLabel(r, data);
    case objmsg::GetPopup:
        return getPopup(r, data);
    case objmsg::PopupCommand:
        return popupCommand(r, arg);
    case objmsg::RefreshFields:
        return isField(r) ? refreshField(r, arg) : 0;
    case objmsg::RefreshClock:
        return refreshClock(r, arg);
    default:
        return 0;
    }
}
