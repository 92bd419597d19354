/*
 * Turns text boxes into clipboard items and back, and makes new boxes from pasted plain text.
 * Writing stores the text block with its run list, then the box record, then the path if the box
 * runs along one; reading rebuilds a text state from the same items and hands it to the record.
 * Plain text takes another route: it is packed into a payload block and passed to CreateObject as
 * a new text box. InstallTextBoxClipboard registers the three functions as hooks, so clipboard
 * code reaches them only after it has run.
 */
#include "text/text_box_clipboard.h"

#include <cstring>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "text/storage.h"
#include "text/storage_sections.h"
#include "text/text_clipboard.h"
#include "text/text_state.h"
#include "view/clipboard.h"

namespace text {
namespace {

// Bits that only mean something while the box is on screen.
constexpr WORD kRunTimeOptions =
    kBoxContinuousCursor | kBoxIncremental | kBoxLayoutDone | kBoxPainting;
constexpr LONG kNewBoxHeight = 1000;
constexpr int kGrowingBox = 1;

bool appendWhole(HGLOBAL& block, HGLOBAL data) {
    const DWORD size = GlobalSize(data);
    const void* p = GlobalLock(data);
    const bool ok = p && size > 0 && ChainAppend(block, p, static_cast<LONG>(size));
    GlobalUnlock(data);
    return ok;
}

HGLOBAL exactCopy(const BYTE* item) {
    const DWORD length = static_cast<DWORD>(ChainItemLength(item));
    HGLOBAL block = GlobalAlloc(GHND, length);
    void* p = GlobalLock(block);
    if (!p) {
        FreeBlock(block);
        return 0;
    }
    std::memcpy(p, item, length);
    GlobalUnlock(block);
    return block;
}

} // namespace

// The items must keep this order: text, box record, path. A box without a state is written with a
// default box record.
bool WriteTextBoxClipboardItems(const BYTE* record, HGLOBAL& block) {
    const HGLOBAL state = obj::dataHandle(record);
    TextBoxRecord box;
    HGLOBAL textBlock = 0;
    if (state) {
        DWORD length = 0;
        textBlock = ExtractTextBlock(state, &length);
        GetBoxRecord(state, &box);
    }
    // A single zero byte stands for empty text; ReadTextBlock accepts it because the terminator is
    // there.
    bool ok = textBlock ? appendWhole(block, textBlock) : ChainAppend(block, "", 1);
    FreeBlock(textBlock);
    const HGLOBAL path = obj::extraHandle(record);
    const bool withPath = (box.options & kBoxOnPath) && path && GlobalSize(path) > 0;
    // The option tells the reader whether a path item follows, so it must say the truth.
    if (!withPath) box.options &= static_cast<WORD>(~kBoxOnPath);
    BYTE stored[kTextBoxRecordBytes];
    PackBoxRecord(box, stored);
    ok = ok && ChainAppend(block, stored, kTextBoxRecordBytes);
    return ok && (!withPath || appendWhole(block, path));
}

// Text without a terminating zero leaves `chars` empty and `runs` 0, and an empty box is then
// built. The record receives the state only once it is complete.
bool ReadTextBoxClipboardItems(BYTE* record, const BYTE* textItem, const BYTE* boxItem,
                               const BYTE* pathItem) {
    std::string chars;
    HGLOBAL runs = 0;
    ReadTextBlock(textItem, static_cast<DWORD>(ChainItemLength(textItem)), chars, runs);
    TextBoxRecord box = UnpackBoxRecord(boxItem);
    box.options &= static_cast<WORD>(~kRunTimeOptions);
    // The pasted box starts a flow of its own: the ids of the old chain name other boxes.
    box.prevBox = box.nextBox = 0;
    box.cutAtBreak = 0;
    HGLOBAL state =
        RebuildTextState(obj::bounds(record), box, reinterpret_cast<const BYTE*>(chars.data()),
                         static_cast<LONG>(chars.size()), runs, obj::rotation(record));
    FreeBlock(runs);
    if (!state) return false;
    if (pathItem) {
        HGLOBAL path = exactCopy(pathItem);
        // If the path cannot be copied, the box is still pasted, as ordinary text.
        // RebuildTextState has cleared kBoxOnPath, so option and record agree.
        if (path) {
            obj::setExtraHandle(record, path);
            SetOptions(state, static_cast<WORD>(GetOptions(state) | kBoxOnPath));
        }
    }
    obj::setDataHandle(record, state);
    return true;
}

bool PasteTextAsBox(const char* chars, const BYTE* attributes, DWORD attributeBytes, POINT at,
                    LONG width) {
    const std::string text = PastableText(chars, static_cast<DWORD>(std::strlen(chars)));
    // The run list is checked against the length of the text PastableText returned, because that
    // is the text its counts will be applied to.
    HGLOBAL runs =
        attributes ? PastedFormats(attributes, attributeBytes, static_cast<LONG>(text.size())) : 0;
    // The box's payload is its characters, a zero and the run list.
    const DWORD runBytes = runs ? GlobalSize(runs) : 0;
    // GHND clears the block, which supplies the zero between characters and run list. For 5
    // characters the list starts at offset 6.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size()) + 1 + runBytes);
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) {
        FreeBlock(runs);
        FreeBlock(block);
        return false;
    }
    std::memcpy(p, text.data(), text.size());
    if (runs) {
        std::memcpy(p + text.size() + 1, GlobalLock(runs), runBytes);
        GlobalUnlock(runs);
    }
    GlobalUnlock(block);
    FreeBlock(runs);
    TextBoxDefaults& defaults = CurrentTextBoxDefaults();
    const int mode = defaults.mode;
    // The default mode is switched only for the duration of CreateObject and must be put back
    // before returning, or later boxes would be created in this mode too.
    defaults.mode = kGrowingBox;
    // The next object id is compared after the call: success needs both an answer other than 1 and
    // an id that has moved on.
    const LONG before = Doc().nextObjectId;
    const LONG answer =
        CreateObject(obj::kTextBox, RECT{at.x, at.y, at.x + width, at.y + kNewBoxHeight}, block, 0);
    defaults.mode = mode;
    // The payload block still belongs to this function after CreateObject and is freed whatever
    // the answer was.
    FreeBlock(block);
    return answer != 1 && Doc().nextObjectId != before;
}

void InstallTextBoxClipboard() {
    TextBoxClipboardHooks hooks;
    hooks.write = WriteTextBoxClipboardItems;
    hooks.read = ReadTextBoxClipboardItems;
    hooks.pasteText = PasteTextAsBox;
    SetTextBoxClipboardHooks(hooks);
}

} // namespace text
