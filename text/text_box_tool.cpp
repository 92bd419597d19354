/*
 * Connects text states to the text box records of a document. A record keeps its state in the data
 * handle and, for text on a path, the curve in the extra handle. InstallTextEngine collects the
 * functions here in one table and registers it; creation, layout, painting and path handling are
 * reached through that table. Layout and painting first bring the state in line with the record's
 * bounds, rotation and the current zoom. Much of the work goes through the one active state, so a
 * state must be activated before ActiveText() is used. The functions at the end create a page text
 * box and open it for editing.
 */
#include "text/text_box_tool.h"
#include "text/text_box_clipboard.h"
#include <cstring>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/update.h"
#include "shapes/curve_trace_edit.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/field_text.h"
#include "text/layout.h"
#include "text/paint.h"
#include "text/paint_internal.h"
#include "text/run_around.h"
#include "text/storage.h"
#include "text/storage_sections.h"
#include "text/text_file.h"
#include "text/text_path.h"
#include "view/paint_view.h"
#include "view/undo.h"

namespace text {
namespace {

// Text on a path gets this width in place of the box's own, so the box does not limit its line.
constexpr LONG kUnlimitedLineWidth = 0x7FFF;

// 100 document units are 3 text units. The way back is exact only for whole text units: 1 becomes
// 33, which gives 0.99 and rounds to 1 again, but 40 gives 1 and comes back as 33.
LONG textUnits(LONG documentUnits) {
    return RoundToInt(documentUnits * 0.03);
}
LONG documentUnits(LONG textUnits) {
    return RoundToInt(textUnits * (100.0 / 3.0));
}

// The division drops the remainder, so a zoom of 100 gives 33. A zoom below 3 would give 0 and is
// raised to 1.
WORD scaleOfZoom(WORD zoom) {
    return static_cast<WORD>(std::max<int>(1, zoom / 3));
}

bool onPath(const BYTE* r) {
    return obj::extraHandle(r) != 0;
}

// Brings the state's geometry, scale and angle in line with its record before it is laid out
// or painted (the view may have zoomed or scrolled, the box may have moved).
void syncGeometry(BYTE* r) {
    HGLOBAL state = obj::dataHandle(r);
    if (!state) return;
    ActivateText(state);
    TextState& t = ActiveText();
    const RECT bounds = obj::bounds(r);
    const RECT view = DocRectToView(bounds);
    const WORD sx = scaleOfZoom(Doc().zoomX), sy = scaleOfZoom(Doc().zoomY);
    // Scale, size and angle are set only when they differ, so painting an unchanged box does not
    // set them again.
    if (t.scaleX != sx || t.scaleY != sy) SetTextScale(state, sx, sy);
    const LONG width = onPath(r) ? kUnlimitedLineWidth : textUnits(bounds.right - bounds.left);
    const LONG height = textUnits(bounds.bottom - bounds.top);
    if (width != t.widthTU || height != t.heightTU) {
        ResizeText(state, view, width, height);
    } else {
        // After scrolling or moving, the size in text units is the same and only the place on the
        // screen has to follow.
        t.screenBox = view;
    }
    if (t.angle != obj::rotation(r)) SetTextAngle(state, obj::rotation(r));
}

// The conversion works on rectangles, so the point is passed as an empty one and its corner read
// back.
POINT docToView(POINT p) {
    const RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
    return POINT{v.left, v.top};
}

TextPaintContext pageContext() {
    TextPaintContext pc;
    pc.dc = PageDC();
    pc.update = PaintArea();
    const DocumentRecord& d = Doc();
    pc.paper = RGB(d.paperColor[0], d.paperColor[1], d.paperColor[2]);
    pc.zoom = d.zoomY;
    pc.printing = (d.docFlags & doc::kPrinting) != 0;
    return pc;
}

HGLOBAL createState(LONG widthPixels, LONG heightPixels) {
    // Text units are pixels at 100 %; the view geometry follows at the first layout or paint.
    const RECT box{0, 0, widthPixels, heightPixels};
    return CreateText(CurrentDocumentView(), box, widthPixels, heightPixels);
}

// Only the text size changes here. The view rectangle is handed back as it was and is corrected by
// the next syncGeometry.
void resizeState(HGLOBAL state, LONG widthPixels, LONG heightPixels) {
    ActivateText(state);
    RECT box = ActiveText().screenBox;
    ResizeText(state, box, widthPixels, heightPixels);
}

void freeState(HGLOBAL state) {
    // The edited text is forgotten before its state is destroyed, so that editing does not keep a
    // handle to a freed state.
    ForgetEditedText(state);
    DestroyText(state);
    // Character positions and symbols serve all states, so they are released only when the last
    // one has gone.
    if (LiveTextStates() == 0) {
        ReleaseCharacterPositions();
        paint::ReleaseSymbols();
    }
}

// Lays the text out again after an option change; a box whose height follows its text takes
// the text's height.
void layout(BYTE* r) {
    HGLOBAL state = obj::dataHandle(r);
    if (!state) return;
    // This also activates the state, which the ActiveText() below relies on.
    syncGeometry(r);
    ClearParagraphHeights();
    InvalidateLayoutCache();
    ActiveText().overflowY = kOverflowUnknown;
    if (GetOptions(state) & kBoxHeightFollows) {
        const LONG height = TextHeight(state, kHeightAdopt);
        RECT b = obj::bounds(r);
        // The top edge stays and the bottom moves. A text height of 30 gives 1000 document units;
        // a height of 0 is treated as 1, so the box never collapses to nothing.
        b.bottom = b.top + documentUnits(std::max<LONG>(1, height));
        obj::setBounds(r, b);
    } else {
        TextHeight(state, kHeightToBottom);
    }
}

void paintText(BYTE* r) {
    HGLOBAL state = obj::dataHandle(r);
    if (!state || !PageDC()) return;
    syncGeometry(r);
    const TextPaintContext pc = pageContext();
    if (onPath(r)) {
        PaintPathText(state, TracePath(obj::extraHandle(r), docToView), pc);
    } else {
        PaintText(state, pc);
    }
    // The edited box's selection is shown inverted over its text.
    if (state == EditedText() && !pc.printing) {
        ActivateText(state);
        if (ActiveText().selStart != ActiveText().selEnd) {
            // The caret geometry is refreshed first, as the box may have moved or zoomed since it
            // was last worked out. The inversion comes after the text because it acts on what is
            // already drawn.
            UpdateCaretGeometry();
            InvertSelection(pc.dc, &pc.update);
        }
    }
}

HGLOBAL createPath(BYTE* r) {
    const RECT b = obj::bounds(r);
    // The baseline lies one text height below the box's top.
    const LONG height = documentUnits(std::abs(CurrentCharFormat().font.lfHeight));
    return CreateTextPath(b, b.top + height);
}

// With null `data` only the number of points is returned, so a caller can ask for the count first.
// Otherwise `data` must have room for that many points, at most 1024.
LONG pathHandlePoints(BYTE* r, void* data) {
    POINT points[1024];
    const int n = curve::ReadChainPoints(obj::extraHandle(r), points, 1024);
    if (data) {
        auto* out = static_cast<ScreenPoint*>(data);
        for (int i = 0; i < n; ++i)
            out[i] = DocPointToScreen(points[i]);
    }
    return n;
}

LONG pathSetBounds(BYTE* r, void* data) {
    if (!data) return 0;
    RECT to;
    std::memcpy(&to, data, sizeof to);
    // The old bounds must be read before setBounds replaces them, since the points are mapped from
    // the old rectangle to the new one.
    const RECT from = obj::bounds(r);
    HGLOBAL path = obj::extraHandle(r);
    POINT points[1024];
    const int n = curve::ReadChainPoints(path, points, 1024);
    curve::MapProportionally(points, n, from, to);
    curve::WriteChainPoints(path, points, n);
    obj::setBounds(r, to);
    return 0;
}

// The angle arrives as a WORD but is signed: 0xFFFF means -1. The turn goes into the stored points
// of the curve; the record's own rotation is not written here.
LONG pathRotation(BYTE* r, WORD arg) {
    HGLOBAL path = obj::extraHandle(r);
    POINT points[1024];
    const int n = curve::ReadChainPoints(path, points, 1024);
    curve::RotatePoints(points, n, static_cast<std::int16_t>(arg), obj::bounds(r), DocToPixelX,
                        DocFromPixelX);
    curve::WriteChainPoints(path, points, n);
    return 1;
}

LONG pathMessage(BYTE* r, WORD message, WORD arg, void*) {
    switch (message) {
    case objmsg::Paint:
        // The curve itself is only drawn when `arg` asks for it, and never in print. The message
        // counts as handled either way.
        if (arg != 0 && !(Doc().docFlags & doc::kPrinting))
            DrawPath(PageDC(), TracePath(obj::extraHandle(r), docToView));
        return 1;
    default:
        return 0;
    }
}

LONG pathEditPoint(BYTE* r, WORD pointNumber, void* data) {
    HWND view = Doc().viewWindow;
    if (!data || !view) return 0;
    // Growing or shrinking the chain keeps its handle, so the record stays as it is.
    HGLOBAL path = obj::extraHandle(r);
    const bool changed =
        curve::EditPoint(view, path, pointNumber, *static_cast<const HandleDrag*>(data), true);
    // Text along the whole curve can shift when one point moves, so the entire view is repainted,
    // without erasing its background first.
    if (changed) {
        MarkChanged();
        InvalidateRect(view, nullptr, FALSE);
    }
    return 0;
}

// Takes the messages that edit or query the curve's points; the rest go on to pathMessage, which
// answers 0 for those it does not know.
LONG pathMessageWithData(BYTE* r, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::EditHandle:
        return pathEditPoint(r, arg, data);
    case objmsg::GetHandlePoints:
        return pathHandlePoints(r, data);
    case objmsg::SetBounds:
        return pathSetBounds(r, data);
    case objmsg::SetRotation:
        return pathRotation(r, arg);
    default:
        return pathMessage(r, message, arg, data);
    }
}

WORD options(HGLOBAL state) {
    return GetOptions(state);
}
void setOptions(HGLOBAL state, WORD value) {
    SetOptions(state, value);
}
void setRotation(HGLOBAL state, std::int16_t angle) {
    SetTextAngle(state, angle);
}

} // namespace

// The block is laid out as ExtractTextBlock makes it: characters, a zero, the run list. Its text
// replaces the state's selection, and the caller keeps the block.
void InsertTextBlock(HGLOBAL state, HGLOBAL block) {
    if (!state || !block) return;
    const DWORD size = GlobalSize(block);
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    if (!data) return;
    DWORD length = 0;
    // The size bounds the search, so a block without a zero is taken whole as text and has no run
    // list.
    while (length < size && data[length] != 0)
        ++length;
    const std::string chars(reinterpret_cast<const char*>(data), length);
    HGLOBAL runs = 0;
    if (length + 1 < size)
        runs = CheckedRunList(data + length + 1, size - length - 1, static_cast<LONG>(length));
    // The block can be unlocked already, because `chars` and `runs` are both copies.
    GlobalUnlock(block);
    ReplaceSelection(state, chars.c_str(), runs, kReplaceQuiet);
    FreeBlock(runs);
}

void InstallTextEngine() {
    InstallTextStorage();
    InstallTextBoxClipboard();
    TextBoxEngine e;
    e.createState = createState;
    e.insertText = InsertTextBlock;
    e.resizeState = resizeState;
    e.freeState = freeState;
    e.options = options;
    e.setOptions = setOptions;
    e.setRotation = setRotation;
    e.layout = layout;
    e.paintText = paintText;
    e.createPath = createPath;
    e.pathMessage = pathMessageWithData;
    e.refreshFieldText = RefreshFieldText;
    InstallFieldText();
    AddEditingServices(e);
    e.unlinkFromFlow = UnlinkBox;
    e.removeFromFlow = RemoveFromChain;
    // The lambda captures nothing, so it can serve as a plain function; it only fixes the argument
    // of StoreUndo.
    e.storeUndo = [] { StoreUndo(true); };
    // The table is handed over only after every entry above has been filled in.
    SetTextBoxEngine(e);
    InstallRunAround();
    InstallTextEditing();
}

// Releases what freeState drops with the last state, and the measuring context too, however many
// states are still alive.
void ShutDownTextEngine() {
    ReleaseCharacterPositions();
    paint::ReleaseSymbols();
    ReleaseMeasuringContext();
}

namespace {
// A plain-text document is edited in its page box from the start.
bool editPageBoxFirst(LONG before) {
    // CreateObject's result is not looked at; an object list that has not grown means that nothing
    // was created.
    if (ChainCount(Doc().currentPage.objects) <= before) return false;
    BYTE* last = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) last = item;
    if (last) {
        // Under the text tool nothing is selected; the box is edited instead.
        obj::setFlagsA(last, obj::flagsA(last) & ~obj::kSelected);
        // The flag was changed directly on the record, so the selection has to be counted again to
        // match.
        RecountSelection();
        Doc().editBoxId = obj::id(last);
        // Equal ends mean no selection: the caret stands before the first character.
        Doc().editSelStart = Doc().editSelEnd = 0;
    }
    return true;
}
} // namespace

bool CreatePageTextBox(const RECT& bounds) {
    // The count has to be taken before CreateObject, as editPageBoxFirst compares the list with
    // it.
    const LONG before = ChainCount(Doc().currentPage.objects);
    CreateObject(obj::kTextBox, bounds, 0, kPageTextFlags);
    return editPageBoxFirst(before);
}

// Returns false when the file cannot be read or no object is created. `info` may be null and is
// filled in as soon as the file has been read.
bool ReadTextIntoPageBox(const char* path, bool oem, textfile::TextFileInfo* info) {
    textfile::TextFileInfo found;
    HGLOBAL block = ReadTextFileAt(path, oem, &found);
    if (!block) return false;
    if (info) *info = found;
    Doc().textFileForm = found.form; // saving writes the file back in the form it was read in
    const LONG before = ChainCount(Doc().currentPage.objects);
    CreateObject(obj::kTextBox, RECT{0, 0, kPageTextWidth, kPageTextHeight}, block, kPageTextFlags);
    // The block still belongs to this function after CreateObject and is freed whether or not a
    // box was made.
    FreeBlock(block);
    return editPageBoxFirst(before);
}

} // namespace text
