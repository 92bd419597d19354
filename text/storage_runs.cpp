// Run lists: the stored form of a text's formatting (also the clipboard format "DcoA").
#include <cstring>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {
namespace {

// Each run item holds the character count in bytes 0 to 3 and the packed style from byte 4 on. The
// style is stored whole, not as a table index, so the list can be applied to a text with another
// style table.
bool appendRun(HGLOBAL& list, LONG count, int style) {
    BYTE item[kRunItemBytes];
    bytes::putI32(item, count);
    PackCharStyle(StyleAt(style), item + 4);
    return ChainAppend(list, item, kRunItemBytes);
}

// The order matters: ApplyRunList and CheckedRunList know the indent item by its length and expect
// the tabs item right after it.
bool appendBoxItems(HGLOBAL& list) {
    const TextState& t = ActiveText();
    BYTE indent[kIndentItemBytes];
    bytes::putI16(indent, t.firstIndent);
    BYTE tabs[kTabsItemBytes];
    for (int i = 0; i < kTabStops; ++i)
        bytes::putU16(tabs + 2 * i, t.tabs[i]);
    return ChainAppend(list, indent, kIndentItemBytes) && ChainAppend(list, tabs, kTabsItemBytes);
}

} // namespace

// Walks the range once and closes a run wherever the style index changes. The result is 0 when the
// state has no characters; otherwise the caller owns the block.
HGLOBAL BuildRunList(LONG first, LONG end) {
    TextState& t = ActiveText();
    if (!t.charPtr) return 0;
    first = std::max<LONG>(0, std::min(first, t.length));
    // The lower bound is the clamped `first`, so a reversed range becomes an empty one and no
    // count is negative.
    end = std::max(first, std::min(end, t.length));
    HGLOBAL list = 0;
    bool ok = true;
    if (first == 0 && end == 0) {
        // An empty text keeps the style its next characters take: the pending one when there
        // is one, else the first of its table.
        if (t.length == 0 && PendingStyleValid(t.pendingStyle)) {
            BYTE item[kRunItemBytes];
            bytes::putI32(item, 0);
            PackCharStyle(t.pendingStyle, item + 4);
            ok = ChainAppend(list, item, kRunItemBytes);
        } else {
            ok = appendRun(list, 0, 0);
        }
    } else {
        // A range that starts on a CR takes its first style from the character after it, because a
        // CR's own style is ignored below.
        LONG from = first < t.length && t.charPtr[first] == kCR ? first + 1 : first;
        int current = StyleIndexAt(from);
        LONG runStart = first;
        for (LONG p = first; ok && p < end; ++p) {
            // A CR counts towards the run around it but never starts one. With "ab", CR, "cd" and
            // a new style at "c", the runs are 3 and 2.
            if (t.charPtr[p] == kCR) continue;
            int s = StyleIndexAt(p);
            if (s == current) continue;
            // A count of 0 means a pending style to ApplyRunList, so no empty run may be written
            // here.
            if (p > runStart) ok = appendRun(list, p - runStart, current);
            runStart = p;
            current = s;
        }
        if (ok && end > runStart) ok = appendRun(list, end - runStart, current);
    }
    // Indent and tabs belong to the whole box, so a partial range leaves them out.
    if (ok && first == 0 && end >= t.length) ok = appendBoxItems(list);
    if (!ok) FreeBlock(list);
    return list;
}

// Counts run over CRs just as BuildRunList wrote them. Runs reaching past `end` are cut there, and
// text beyond the last run keeps its style.
void ApplyRunList(HGLOBAL runList, LONG first, LONG end) {
    TextState& t = ActiveText();
    if (!runList || !t.attrPtr) return;
    bool whole = first == 0 && end >= t.length;
    LONG p = first;
    for (BYTE* item = ChainFirst(runList); item; item = ChainNext(item)) {
        LONG len = ChainItemLength(item);
        if (len == kIndentItemBytes) {
            BYTE* tabs = ChainNext(item);
            if (whole && tabs && ChainItemLength(tabs) == kTabsItemBytes) {
                t.firstIndent = bytes::getI16(item);
                for (int i = 0; i < kTabStops; ++i)
                    t.tabs[i] = bytes::getU16(tabs + 2 * i);
            }
            break;
        }
        if (len != kRunItemBytes) break;
        LONG count = bytes::getI32(item);
        CharStyle style = UnpackCharStyle(item + 4);
        // A run of count 0 changes no character; it only sets the style for the next typing.
        if (count == 0) t.pendingStyle = style;
        // The style table may move while it grows; the run list is another block.
        int index = FindOrAddStyle(style);
        LockTextBuffers();
        // A style that could not be added falls back to entry 0; cast to WORD, -1 would become
        // index 65535.
        if (index < 0) index = 0;
        for (LONG k = 0; k < count && p < end; ++k, ++p)
            if (t.charPtr[p] != kCR) t.attrPtr[p] = static_cast<WORD>(index);
    }
    ForgetLayout();
}

int ExtractText(HGLOBAL state, HGLOBAL* chars, HGLOBAL* runList) {
    CompactStyles(state);
    TextState& t = ActiveText();
    if (chars) *chars = t.charPtr ? BlockFromBytes(t.charPtr, static_cast<DWORD>(t.length) + 1) : 0;
    if (runList) *runList = BuildRunList(0, t.length);
    return 1;
}

// The block holds the characters, a zero, the run list and 32 spare zeroed bytes. With 5
// characters and a 60-byte list, `length` is 5 + 1 + 60 + 32 = 98. The caller frees it; on failure
// `length` stays 0.
HGLOBAL ExtractTextBlock(HGLOBAL state, DWORD* length) {
    CompactStyles(state);
    TextState& t = ActiveText();
    if (length) *length = 0;
    if (!t.charPtr) return 0;
    HGLOBAL runs = BuildRunList(0, t.length);
    if (!runs) return 0;
    DWORD runBytes = GlobalSize(runs);
    DWORD size = static_cast<DWORD>(t.length) + 1 + runBytes + 32;
    HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, size);
    if (block) {
        BYTE* p = static_cast<BYTE*>(GlobalLock(block));
        std::memcpy(p, t.charPtr, static_cast<std::size_t>(t.length));
        p[t.length] = 0;
        std::memcpy(p + t.length + 1, GlobalLock(runs), runBytes);
        GlobalUnlock(runs);
        GlobalUnlock(block);
        if (length) *length = size;
    }
    FreeBlock(runs);
    return block;
}

// Checks and corrects a copy, so `data` is never written to. The runs may cover less than the text
// but not more: for 5 characters, 3 and 2 pass, while 3 and 3 fail.
HGLOBAL CheckedRunList(const BYTE* data, DWORD size, LONG textLength) {
    if (!data || !ChainValidateBytes(data, size)) return 0;
    HGLOBAL list = BlockFromBytes(data, size);
    if (!list) return 0;
    // The sum is 64 bits wide because 10 plus a count of 2147483647 would wrap to a negative
    // 32-bit value and pass the test below.
    std::int64_t total = 0;
    bool ok = true;
    for (BYTE* item = ChainFirst(list); ok && item; item = ChainNext(item)) {
        LONG len = ChainItemLength(item);
        if (len == kIndentItemBytes) {
            BYTE* tabs = ChainNext(item);
            ok = tabs && ChainItemLength(tabs) == kTabsItemBytes;
            break;
        }
        if (len != kRunItemBytes) {
            ok = false;
            break;
        }
        LONG count = bytes::getI32(item);
        total += count;
        ok = count >= 0 && total <= textLength;
        CharStyle style = UnpackCharStyle(item + 4);
        SanitiseStyle(style);
        // The corrected style goes back into the same item, whose size does not change.
        PackCharStyle(style, item + 4);
    }
    if (!ok) FreeBlock(list);
    return list;
}

} // namespace text
