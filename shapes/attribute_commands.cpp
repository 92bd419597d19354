#include "shapes/attribute_commands.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "shapes/pens_brushes.h"
#include "shapes/shape_common.h"
#include "view/undo.h"

namespace {

constexpr WORD kArgWidth = 0;
constexpr WORD kArgLineKind = 1;

bool isPaintingTool(WORD tool) {
    return tool >= 605 && tool <= 703;
}

// Width, line kind and colour leave the records alone under the text tool, the painting tools
// and on an empty page.
bool recordsTakeAttributes() {
    const DocumentRecord& d = Doc();
    if (d.tool == doc::kTextTool || isPaintingTool(d.tool)) return false;
    return ChainFirst(d.currentPage.objects) != nullptr;
}

// Selected, unlocked records that are not text boxes, in chain order. The visitor may change
// the record but not the chain.
template <typename Visit> bool forEachTarget(Visit visit) {
    bool changed = false;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r)) continue;
        const BYTE flags = obj::flagsA(r);
        if (!(flags & obj::kSelected) || (flags & obj::kLocked)) continue;
        if (obj::type(r) == obj::kTextBox) continue;
        // The visit stands left of the || so that it runs for every target; the other way round,
        // the first change would short-circuit the rest.
        changed = visit(r) || changed;
    }
    return changed;
}

bool applyWidth(BYTE width) {
    return forEachTarget([width](BYTE* r) {
        if (obj::type(r) == obj::kBitmap || obj::lineWidth(r) == width) return false;
        // Repainting both before and after the change covers the area of the old width as well as
        // that of the new one.
        shape::RepaintRecord(r);
        obj::setLineWidth(r, width);
        DispatchObjectMessage(r, objmsg::ApplyAttribute, kArgWidth, nullptr);
        shape::RepaintRecord(r);
        return true;
    });
}

bool applyLineKind() {
    return forEachTarget([](BYTE* r) {
        // The handler makes the change itself and only then reports it, so a copy of the old
        // record is needed to repaint where it was.
        BYTE before[obj::kSize];
        for (int i = 0; i < obj::kSize; ++i)
            before[i] = r[i];
        if (!DispatchObjectMessage(r, objmsg::ApplyAttribute, kArgLineKind, nullptr)) return false;
        shape::RepaintRecord(before);
        shape::RepaintRecord(r);
        return true;
    });
}

bool applyColour(COLORREF colour) {
    return forEachTarget([colour](BYTE* r) {
        if (obj::color(r) == colour) return false;
        shape::RepaintRecord(r);
        obj::setColor(r, colour);
        DispatchObjectMessage(r, objmsg::ColorChanged, 0, nullptr);
        shape::RepaintRecord(r);
        return true;
    });
}

// The fill reaches every selected record that takes fill styles, locked ones included, under
// any tool.
bool applyFill(BYTE style) {
    bool changed = false;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !(obj::flagsA(r) & obj::kSelected)) continue;
        if (!TakesFillStyle(obj::type(r))) continue;
        obj::setStyle(r, style);
        shape::RepaintRecord(r);
        changed = true;
    }
    return changed;
}

BYTE fillStyleAfter(UINT id, BYTE current) {
    using namespace shape;
    // The first fill id clears pattern and pen bits together. Later pattern ids keep the pen bits,
    // so kFirstFill + 3 puts 3 in place of the old pattern; the outline ids do the reverse and
    // keep the pattern.
    if (id == attrcmd::kFirstFill) return 0;
    if (id <= attrcmd::kLastPattern)
        return static_cast<BYTE>((current & kPenKindMask) | (id - attrcmd::kFirstFill));
    const BYTE pen = id == attrcmd::kColourOutline ? kColourOutline : kBlackOutline;
    return static_cast<BYTE>((current & kPatternMask) | pen);
}

} // namespace

bool TakesFillStyle(std::int16_t type) {
    return type >= obj::kRectangle && type != obj::kLine && type != obj::kRuledArea &&
           type != obj::kBitmap;
}

bool DrawingAttributeCommand(UINT id) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    bool changed = false;
    // The page as it was is kept for undo before any record changes: fill patterns always,
    // width, kind and colour as a step that a running multi-step operation keeps its own for.
    auto undoable = [] {
        StoreUndo(true);
        return true;
    };
    auto undoableStep = [] {
        StoreUndo(false);
        return true;
    };
    if (id >= attrcmd::kFirstWidth && id <= attrcmd::kLastWidth) {
        a.lineWidth = attrcmd::kWidths[id - attrcmd::kFirstWidth];
        changed = recordsTakeAttributes() && undoableStep() && applyWidth(a.lineWidth);
    } else if (id >= attrcmd::kFirstKind && id <= attrcmd::kLastKind) {
        a.style = static_cast<BYTE>(id - attrcmd::kFirstKind);
        changed = recordsTakeAttributes() && undoableStep() && applyLineKind();
    } else if (id >= attrcmd::kFirstFill && id <= attrcmd::kBlackOutline) {
        a.fillStyle = fillStyleAfter(id, a.fillStyle);
        changed = undoable() && applyFill(a.fillStyle);
    } else if (id == attrcmd::kApplyColour) {
        changed = recordsTakeAttributes() && undoableStep() && applyColour(a.firstColor);
    } else {
        return false;
    }
    if (changed) MarkChanged();
    RecountSelection();
    return true;
}
