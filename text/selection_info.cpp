// Reading the format of a text selection and merging changes into it.
#include "text/selection_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/user/messages.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {

namespace {

constexpr UINT kTextOverflowMessage = 1326;

// A CR's attribute word caches its paragraph's height; the paragraph mark's style is that of
// the LF after it.
LONG styledPosition(LONG p) {
    const TextState& t = ActiveText();
    while (p < t.length && t.charPtr[p] == kCR)
        ++p;
    return std::min(p, t.length);
}

LONG paragraphStart(LONG p) {
    const TextState& t = ActiveText();
    while (p > 0 && t.charPtr[p - 1] != kLF)
        --p;
    return p;
}

// One past the LF of the paragraph holding p, or the text end for the last paragraph.
LONG paragraphEnd(LONG p) {
    const TextState& t = ActiveText();
    p = paragraphStart(p);
    while (p < t.length && t.charPtr[p] != kCR)
        ++p;
    return std::min(p + 2, t.length);
}

// The style text typed at an empty selection at p takes: the pending one, else that of the
// character before (after a CR, the one after it; at the start, the first).
CharStyle styleAtCaret(LONG p) {
    const TextState& t = ActiveText();
    if (PendingStyleValid(t.pendingStyle)) return t.pendingStyle;
    LONG at = p > 0 ? p - 1 : 0;
    if (p > 0 && t.charPtr[at] == kCR) at = p;
    return StyleAt(StyleIndexAt(styledPosition(at)));
}

WORD decorationValue(const CharStyle& s) {
    return static_cast<WORD>(s.decoration | (s.effects << 8));
}

void compareStyles(const CharStyle& a, const CharStyle& b, MixedFlags& m) {
    m.styles = true;
    m.face = m.face || std::strncmp(a.font.lfFaceName, b.font.lfFaceName, LF_FACESIZE) != 0;
    m.size = m.size || a.font.lfHeight != b.font.lfHeight;
    m.weight = m.weight || a.font.lfWeight != b.font.lfWeight;
    m.italic = m.italic || a.font.lfItalic != b.font.lfItalic;
    m.decoration = m.decoration || decorationValue(a) != decorationValue(b);
    m.colour = m.colour || a.red != b.red || a.green != b.green || a.blue != b.blue;
}

// Compares every character of [first, last) with the first one's style. Style runs make the
// whole selection cheap: only a change of index unpacks a style.
void findMixedAttributes(LONG first, LONG last, const CharStyle& firstStyle, MixedFlags& m) {
    const TextState& t = ActiveText();
    int previous = -1;
    for (LONG p = first; p < last; ++p) {
        if (t.charPtr[p] == kCR) continue;
        const int index = StyleIndexAt(p);
        if (previous >= 0 && index != previous) compareStyles(firstStyle, StyleAt(index), m);
        previous = index;
    }
}

void redisplayAll(HGLOBAL state) {
    TextState& t = ActiveText();
    ClearParagraphHeights();
    TextHeight(state, (t.box.options & kBoxHeightFollows) ? kHeightAdopt : kHeightToBottom);
    if (t.window) RedisplayFrom(0, 1);
}

void finishChange(HGLOBAL state, LONG first) {
    CompactStyles(state);
    ActivateText(state);
    TextState& t = ActiveText();
    ForgetLayout();
    if (!t.window) return;
    ParagraphOfPosition(first);
    LayoutParagraph();
    RedisplayFrom(first, 1);
    // As after typing: the box hears when its text may no longer fit.
    if (t.overflowY != 0) {
        TextHeight(state, (t.box.options & kBoxHeightFollows) ? kHeightAdopt : kHeightToBottom);
        PostMessage(t.window, kTextOverflowMessage, state, 0);
    }
    if (EditedText() == state) UpdateCaretGeometry();
}

// Gives [first, last) the merged styles; CRs get their cached heights cleared.
void mergeRange(LONG first, LONG last, const SelectionInfo& info) {
    TextState& t = ActiveText();
    std::vector<int> merged(static_cast<std::size_t>(StyleCount()), -1);
    auto mergedIndex = [&](int old) {
        if (old < 0 || static_cast<std::size_t>(old) >= merged.size()) return old;
        int& slot = merged[static_cast<std::size_t>(old)];
        if (slot < 0) {
            CharStyle s = StyleAt(old);
            MergeStyle(s, info.style, info.apply);
            slot = FindOrAddStyle(s);
            if (slot < 0) slot = old; // no memory: the character keeps its style
        }
        return slot;
    };
    for (LONG p = first; p < last; ++p) {
        if (t.charPtr[p] == kCR) {
            t.attrPtr[p] = 0;
            continue;
        }
        t.attrPtr[p] = static_cast<WORD>(mergedIndex(StyleIndexAt(p)));
    }
    LockTextBuffers();
}

} // namespace

void MergeStyle(CharStyle& into, const CharStyle& from, const ApplyFlags& apply) {
    if (apply.face) {
        std::memcpy(into.font.lfFaceName, from.font.lfFaceName, LF_FACESIZE);
        into.font.lfCharSet = from.font.lfCharSet;
        into.font.lfPitchAndFamily = from.font.lfPitchAndFamily;
        into.font.lfOrientation = from.font.lfOrientation;
    }
    if (apply.size) {
        into.font.lfHeight = from.font.lfHeight;
        into.font.lfWidth = from.font.lfWidth;
    }
    if (apply.weight) into.font.lfWeight = from.font.lfWeight;
    if (apply.italic) into.font.lfItalic = from.font.lfItalic;
    if (apply.decoration) {
        into.decoration = from.decoration;
        into.effects = from.effects;
    }
    if (apply.colour) {
        into.red = from.red;
        into.green = from.green;
        into.blue = from.blue;
    }
    if (apply.paragraph) into.paragraph = from.paragraph;
    if (apply.spacing) into.spacing = from.spacing;
}

int GetSelectionInfo(HGLOBAL state, SelectionInfo& info, int depth) {
    info = SelectionInfo{};
    ActivateText(state);
    if (!state || ActiveHandle() != state || !ActiveText().charPtr) return 0;
    TextState& t = ActiveText();
    info.charsHandle = t.chars;
    info.length = t.length;
    info.first = std::clamp<LONG>(std::min(t.selStart, t.selEnd), 0, t.length);
    info.last = std::clamp<LONG>(std::max(t.selStart, t.selEnd), 0, t.length);
    info.lastEdit = t.lastEdit;
    if (depth <= kInfoPositions) return 1;
    info.box = &t.screenBox;
    info.firstIndent = &t.firstIndent;
    info.tabs = t.tabs;
    info.angle = t.angle;
    if (depth <= kInfoRulers) return 1;
    info.showAll = (t.box.options & kBoxShowAll) != 0;
    info.style = info.first == info.last ? styleAtCaret(info.first)
                                         : StyleAt(StyleIndexAt(styledPosition(info.first)));
    const CharStyle para = StyleAt(StyleIndexAt(styledPosition(paragraphStart(info.first))));
    const CharStyle firstStyle = info.style;
    info.style.paragraph = para.paragraph;
    info.style.spacing = para.spacing;
    findMixedAttributes(info.first, info.last, firstStyle, info.mixed);
    return 1;
}

int ApplyFormatChange(HGLOBAL state, const SelectionInfo& info) {
    ActivateText(state);
    if (!state || ActiveHandle() != state || !ActiveText().charPtr) return 1;
    TextState& t = ActiveText();
    if (info.showAll != ((t.box.options & kBoxShowAll) != 0)) {
        t.box.options ^= kBoxShowAll;
        redisplayAll(state);
        return 1;
    }
    if (info.apply.relayout) {
        redisplayAll(state);
        return 1;
    }
    LONG first = std::clamp<LONG>(std::min(info.first, info.last), 0, t.length);
    LONG last = std::clamp<LONG>(std::max(info.first, info.last), 0, t.length);
    const bool paragraphs = info.apply.paragraph || info.apply.spacing;
    if (paragraphs) {
        const LONG lastChar = last > first ? last - 1 : last;
        first = paragraphStart(first);
        last = paragraphEnd(lastChar);
    }
    // An empty selection (or the empty last paragraph) changes what typing takes.
    if (first == last) {
        CharStyle s = styleAtCaret(first);
        MergeStyle(s, info.style, info.apply);
        t.pendingStyle = s;
        return 1;
    }
    mergeRange(first, last, info);
    // The paragraph holding the selection's end changed too (and for a paragraph change the
    // CR after it).
    ClearParagraphHeightAt(last > 0 ? last - 1 : 0);
    if (paragraphs) ClearParagraphHeightAt(last);
    finishChange(state, first);
    return 1;
}

} // namespace text
