// Text boxes in page sections and in shared blocks: writing them out and rebuilding them from
// checked input.
#include <algorithm>
#include <cstring>
#include <string>

#include "document/document.h"
#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "text/storage.h"
#include "text/storage_internal.h"
#include "text/storage_sections.h"

namespace text {
namespace {

// The start and end of the text in the pool, 4 bytes each.
constexpr LONG kPoolItemBytes = 8;

bool appendTag(HGLOBAL& section, WORD tag) {
    BYTE word[2];
    bytes::putU16(word, tag);
    return ChainAppend(section, word, 2);
}

// The item takes GlobalSize bytes, which can be more than was asked for at allocation, so padding
// may follow the data. An empty block counts as a failure.
bool appendWholeBlock(HGLOBAL& section, HGLOBAL block) {
    DWORD size = GlobalSize(block);
    const void* data = GlobalLock(block);
    bool ok = data && size > 0 && ChainAppend(section, data, static_cast<LONG>(size));
    GlobalUnlock(block);
    return ok;
}

// Appends the characters to the section's text pool, which always ends with one zero byte;
// returns the range they take.
bool appendToPool(HGLOBAL& pool, const BYTE* chars, LONG length, LONG& start, LONG& end) {
    DWORD used = pool ? GlobalSize(pool) : 0;
    // The new text overwrites the old final zero. With a pool of "abc" and its zero (4 bytes), 2
    // more characters give textBytes 3, size 6 and the range 3 to 5.
    DWORD textBytes = used > 0 ? used - 1 : 0;
    DWORD size = textBytes + static_cast<DWORD>(length) + 1;
    if (!pool) {
        pool = GlobalAlloc(GHND, size);
        if (!pool) return false;
    } else if (!GlobalReAlloc(pool, size, GMEM_MOVEABLE)) {
        return false;
    }
    BYTE* p = static_cast<BYTE*>(GlobalLock(pool));
    // WriteTextBoxItems passes null characters with length 0, so nothing is copied then.
    if (length > 0) std::memcpy(p + textBytes, chars, static_cast<std::size_t>(length));
    p[size - 1] = 0;
    GlobalUnlock(pool);
    start = static_cast<LONG>(textBytes);
    end = start + length;
    return true;
}

// The extent between two stored coordinates, which may lie anywhere in the 32-bit range.
LONG toTextUnits(LONG from, LONG to) {
    // The difference is taken in 64 bits, since two coordinates at opposite ends of the range lie
    // further apart than a LONG can hold. An extent of 1000 document units gives 30 text units.
    const double documentUnits = static_cast<double>(std::int64_t{to} - from);
    return RoundToInt(std::clamp(documentUnits * 0.03, -1e9, 1e9));
}

// Returns null at the end of the chain or when the length differs; a negative `length` accepts
// any. A null `item` gives null again, so several calls can follow each other and be tested once.
const BYTE* nextItem(const BYTE* item, LONG length) {
    const BYTE* next = item ? ChainNext(item) : nullptr;
    if (!next) return nullptr;
    if (length >= 0 && ChainItemLength(next) != length) return nullptr;
    return next;
}

// A block exactly as large as its item, so payloads come back byte for byte however often the
// page is saved and loaded.
HGLOBAL exactBlock(const BYTE* item) {
    DWORD length = static_cast<DWORD>(ChainItemLength(item));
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

bool isTag(const BYTE* item, WORD tag) {
    return item && ChainItemLength(item) == 2 && bytes::getU16(item) == tag;
}

} // namespace

// Appends the items in the fixed order ReadTextBoxItems expects. The characters go into the pool
// and only their range into the section.
bool WriteTextBoxItems(const BYTE* record, HGLOBAL& section, HGLOBAL& pool) {
    HGLOBAL state = obj::dataHandle(record);
    TextBoxRecord box;
    HGLOBAL runs = 0;
    LONG start = 0;
    LONG end = 0;
    bool ok = true;
    if (state) {
        CompactStyles(state);
        TextState& t = ActiveText();
        if (ActiveHandle() == state && t.charPtr) {
            ok = appendToPool(pool, t.charPtr, t.length, start, end);
            box = t.box;
            runs = ok ? BuildRunList(0, t.length) : 0;
        }
    }
    // A box without a state still gets an empty range and makes sure that the pool exists with its
    // zero byte.
    if (!state) ok = appendToPool(pool, nullptr, 0, start, end);
    BYTE range[kPoolItemBytes];
    bytes::putI32(range, start);
    bytes::putI32(range + 4, end);
    BYTE boxBytes[kTextBoxRecordBytes];
    PackBoxRecord(box, boxBytes);
    ok = ok && ChainAppend(section, range, kPoolItemBytes) &&
         ChainAppend(section, boxBytes, kTextBoxRecordBytes);
    if (ok && runs) {
        ok = appendTag(section, fileformat::kTagPayload) && appendWholeBlock(section, runs);
    } else if (ok) {
        // The reader requires an item after either tag, so a single zero byte fills the place of
        // the missing run list.
        BYTE nothing = 0;
        ok = appendTag(section, fileformat::kTagNoFormat) && ChainAppend(section, &nothing, 1);
    }
    FreeBlock(runs);
    // The path comes last and is optional; only its tag tells the reader that it is there.
    HGLOBAL path = obj::extraHandle(record);
    if (ok && path)
        ok = appendTag(section, fileformat::kTagPath) && appendWholeBlock(section, path);
    return ok;
}

// The caller keeps `runs` and frees it. `chars` needs no terminating zero, because the text is
// copied by length first.
HGLOBAL RebuildTextState(const RECT& bounds, const TextBoxRecord& box, const BYTE* chars,
                         LONG length, HGLOBAL runs, std::int16_t angle) {
    RECT view = DocRectToView(bounds);
    HGLOBAL state = CreateText(CurrentDocumentView(), view, toTextUnits(bounds.left, bounds.right),
                               toTextUnits(bounds.top, bounds.bottom));
    if (!state) return 0;
    TextBoxRecord stored = box;
    // The option is cleared because the new state has no path yet; ReadTextBoxItems sets it again
    // once the path block is attached.
    stored.options &= static_cast<WORD>(~kBoxOnPath);
    SetBoxRecord(state, stored);
    std::string text(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    ReplaceSelection(state, text.c_str(), runs, kReplaceQuiet);
    // An empty box's run of length 0 is the style its first typed characters take.
    if (length == 0 && runs) {
        ActivateText(state);
        ApplyRunList(runs, 0, 0);
    }
    SetTextAngle(state, angle);
    return state;
}

// On success `item` is left on the last item used, so the caller goes on from there. On failure
// the record receives neither a state nor a path.
bool ReadTextBoxItems(BYTE* record, const BYTE*& item, const BYTE* pool, DWORD poolLength) {
    const BYTE* range = nextItem(item, kPoolItemBytes);
    const BYTE* boxItem = nextItem(range, kTextBoxRecordBytes);
    const BYTE* tag = nextItem(boxItem, 2);
    if (!range || !boxItem || !tag) return false;
    bool withRuns = isTag(tag, fileformat::kTagPayload);
    if (!withRuns && !isTag(tag, fileformat::kTagNoFormat)) return false;
    const BYTE* payload = nextItem(tag, -1);
    if (!payload) return false;
    // The range is clamped to the pool and ends at the pool's first zero byte.
    // Whatever had to be cut or left out is reported with the page.
    const LONG storedStart = bytes::getI32(range);
    const LONG storedEnd = bytes::getI32(range + 4);
    LONG limit = pool ? static_cast<LONG>(poolLength) : 0;
    LONG start = std::clamp<LONG>(storedStart, 0, limit);
    // With `start` as the lower bound the length cannot be negative. For a pool of 10 bytes, a
    // stored range of 4 to 20 becomes 4 to 10 and the object is noted as partly read.
    LONG end = std::clamp<LONG>(storedEnd, start, limit);
    const BYTE* chars = pool ? pool + start : nullptr;
    LONG length = 0;
    // Text ends at a zero byte or a Ctrl-Z, as every insertion into a text does.
    while (chars && length < end - start && chars[length] != 0 && chars[length] != 0x1A)
        ++length;
    bool partly = start != storedStart || end != storedEnd || length != end - start;
    HGLOBAL runs = 0;
    if (withRuns) {
        // The runs are checked against the length after cutting. A list made for 12 characters is
        // therefore refused when only 6 remain, and the text comes back without its formatting.
        runs = CheckedRunList(payload, static_cast<DWORD>(ChainItemLength(payload)), length);
        partly = partly || runs == 0;
    }
    if (partly) NoteObjectPartlyRead(record);
    // A damaged run list loses the formatting, not the text.
    TextBoxRecord box = UnpackBoxRecord(boxItem);
    // Without a pool `chars` is null and the length is 0; `payload` then only supplies a pointer
    // that is not null, and none of its bytes become text.
    HGLOBAL state = RebuildTextState(obj::bounds(record), box, chars ? chars : payload, length,
                                     runs, obj::rotation(record));
    FreeBlock(runs);
    if (!state) return false;
    item = payload;
    const BYTE* pathTag = ChainNext(item);
    if (isTag(pathTag, fileformat::kTagPath)) {
        const BYTE* path = nextItem(pathTag, -1);
        HGLOBAL block = path ? exactBlock(path) : 0;
        if (!block) {
            // No record owns the state yet, so it has to be destroyed here.
            DestroyText(state);
            return false;
        }
        obj::setExtraHandle(record, block);
        SetOptions(state, static_cast<WORD>(GetOptions(state) | kBoxOnPath));
        item = path;
    }
    obj::setDataHandle(record, state);
    return true;
}

void InstallTextStorage() {
    SetObjectFormat(obj::kTextBox, WriteTextBoxItems, ReadTextBoxItems);
}

// Returns true with `runs` 0 when only the run list is missing or damaged, so the characters are
// still usable. The caller frees `runs`.
bool ReadTextBlock(const BYTE* data, DWORD size, std::string& chars, HGLOBAL& runs) {
    runs = 0;
    chars.clear();
    if (!data) return false;
    DWORD n = 0;
    while (n < size && data[n] != 0)
        ++n;
    if (n >= size) return false; // no terminating zero
    chars.assign(reinterpret_cast<const char*>(data), n);
    DWORD listStart = n + 1;
    // What is left must at least hold a chain's header before it is worth checking as a list.
    if (listStart + chain::kFirstItemData <= size)
        runs = CheckedRunList(data + listStart, size - listStart, static_cast<LONG>(n));
    return true;
}

// The selection's ends may be in either order, so they are sorted first. An empty selection gives
// one run of count 0 at position 0, and no list (0) anywhere else.
HGLOBAL SelectionFormats(HGLOBAL state) {
    ActivateText(state);
    const TextState& t = ActiveText();
    LONG a = std::min(t.selStart, t.selEnd);
    LONG b = std::max(t.selStart, t.selEnd);
    return BuildRunList(a, b);
}

HGLOBAL PastedFormats(const void* data, DWORD size, LONG textLength) {
    return CheckedRunList(static_cast<const BYTE*>(data), size, textLength);
}

} // namespace text
