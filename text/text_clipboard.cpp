/*
 * Moves text between the edited box and the clipboard in two parallel blocks, the plain characters
 * and a run list with their attributes. Copying builds both blocks before it touches the
 * clipboard, and cutting is a copy followed by deleting the selection. Pasting converts the line
 * ends first, then checks the run list against the converted text and replaces the selection.
 * Blocks belong to this code until SetClipboardData takes them.
 */
#include "text/text_clipboard.h"

#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "text/editing.h"
#include "text/storage.h"
#include "view/status.h"

namespace text {
namespace {

constexpr UINT kStatusCopied = 116;
constexpr UINT kBeepDefault = 0xFFFFFFFF;

HGLOBAL copyOfRange(const BYTE* chars, LONG first, LONG end) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(end - first + 1));
    if (!block) return 0;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p) std::memcpy(p, chars + first, static_cast<std::size_t>(end - first));
    GlobalUnlock(block);
    return block;
}

bool containsCr(const std::string& s) {
    return s.find('\r') != std::string::npos;
}

} // namespace

UINT TextAttributesFormat() {
    static const UINT format = RegisterClipboardFormat("DcoA");
    return format;
}

HGLOBAL TextAttributesBlock(LONG first, LONG end) {
    const TextState& t = ActiveText();
    HGLOBAL list = BuildRunList(first, end);
    if (!list) return 0;
    // In a text of 10 characters, the range 0 to 10 returns here, while 2 to 5 gets the indent and
    // the tab stops appended.
    if (first == 0 && end >= t.length) return list; // the whole text carries them already
    BYTE indent[kIndentItemBytes];
    bytes::putI16(indent, t.firstIndent);
    BYTE tabs[kTabsItemBytes];
    for (int i = 0; i < kTabStops; ++i)
        bytes::putU16(tabs + 2 * i, t.tabs[i]);
    // A block with only one of the two items is not handed out; the list is freed and the caller
    // sees 0.
    if (!ChainAppend(list, indent, kIndentItemBytes) || !ChainAppend(list, tabs, kTabsItemBytes)) {
        FreeBlock(list);
        return 0;
    }
    return list;
}

// A lone CR or LF becomes a pair and existing pairs stay: "a\nb" turns into "a\r\nb", and "a\r\nb"
// is unchanged. The size is tested before looking one character ahead, so a CR at the very end
// reads nothing beyond the block.
std::string PastableText(const char* text, DWORD size) {
    std::string out;
    for (DWORD i = 0; i < size && text[i] != 0; ++i) {
        const char c = text[i];
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
        if (c == '\r' && (i + 1 >= size || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

bool CopyText() {
    HGLOBAL state = EditedText();
    if (!state) return false;
    ActivateText(state);
    const TextState& t = ActiveText();
    const LONG first = std::min(t.selStart, t.selEnd), end = std::max(t.selStart, t.selEnd);
    // An empty selection is turned away before the clipboard is opened, so its contents survive.
    if (first == end || !OpenClipboard(t.window)) return false;
    HGLOBAL chars = copyOfRange(t.charPtr, first, end);
    HGLOBAL runs = TextAttributesBlock(first, end);
    // EmptyClipboard runs only when both blocks exist; if memory runs out, the earlier contents
    // stay.
    bool ok = chars && runs && EmptyClipboard();
    if (ok) {
        SetClipboardData(CF_TEXT, chars);
        SetClipboardData(TextAttributesFormat(), runs);
    } else {
        FreeBlock(chars);
        FreeBlock(runs);
    }
    CloseClipboard();
    if (ok) ShowStatus(kStatusCopied);
    return ok;
}

bool CutText() {
    // Tested before the copy, so that cutting in a protected box does not replace the clipboard's
    // contents.
    if (!EditedBoxWritable()) return false;
    if (!CopyText()) return false;
    return ReplaceEditedSelection("", 0, kReplaceInteractive);
}

bool PasteText() {
    HGLOBAL state = EditedText();
    if (!state || !EditedBoxWritable()) return false;
    ActivateText(state);
    if (!OpenClipboard(ActiveText().window)) return false;
    std::string chars;
    HGLOBAL runs = 0;
    if (HGLOBAL text = GetClipboardData(CF_TEXT)) {
        const auto* p = static_cast<const char*>(GlobalLock(text));
        if (p) chars = PastableText(p, GlobalSize(text));
        GlobalUnlock(text);
        if (HGLOBAL attrs = GetClipboardData(TextAttributesFormat())) {
            const auto* a = static_cast<const BYTE*>(GlobalLock(attrs));
            // The length is that of the converted text, because that is what the runs will be
            // applied to.
            if (a) runs = CheckedRunList(a, GlobalSize(attrs), static_cast<LONG>(chars.size()));
            GlobalUnlock(attrs);
        }
    }
    CloseClipboard();
    if (chars.empty()) {
        FreeBlock(runs);
        return false;
    }
    ActivateText(state);
    const TextState& t = ActiveText();
    // A box with a fixed line count may neither gain nor lose a line, so both the new text and the
    // text it replaces are searched. Looking for CR is enough in the pasted text, as PastableText
    // gives every line end one.
    if (t.box.options & kBoxFixedLineCount) {
        const LONG first = std::min(t.selStart, t.selEnd), end = std::max(t.selStart, t.selEnd);
        const std::string selected(reinterpret_cast<const char*>(t.charPtr) + first,
                                   static_cast<std::size_t>(end - first));
        if (containsCr(chars) || containsCr(selected)) {
            FreeBlock(runs);
            MessageBeep(kBeepDefault);
            return false;
        }
    }
    ReplaceEditedSelection(chars.c_str(), runs, kReplaceInteractive);
    FreeBlock(runs);
    return true;
}

} // namespace text
