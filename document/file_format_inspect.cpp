// Checking and describing a document file on its bytes (see file_format_inspect.h). Every
// offset and length is checked before it is used; what fails is named and skipped. It needs
// only the block services and the code pages, so the command-line tools can use it without
// the rest of the program.
#include "document/file_format_inspect.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/file_format.h"
#include "document/payload_rules.h"
#include "foundation/blocks.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"
#include "text/text_state.h"

using namespace fileformat;

namespace {

// ---- JSON ------------------------------------------------------------------------------------

struct Json {
    // The text built so far. Nothing is checked for balance: each open needs its close, also on
    // the paths that give up early.
    std::string out;
    // One flag per nesting level, true until that level has its first element. The initial entry
    // serves the outermost level.
    std::vector<bool> first{true};

    void separator() {
        if (!first.back()) out += ',';
        first.back() = false;
    }
    // The key is written without escaping, so it must be plain text such as the literals used
    // here.
    void key(const char* k) {
        separator();
        out += '"';
        out += k;
        out += "\":";
        pendingKey = true;
    }
    // A value after its key takes no separator of its own.
    void valueStart() {
        if (pendingKey)
            pendingKey = false;
        else
            separator();
    }
    // The bracket counts as a value of the enclosing level, so the comma is settled there before
    // the new level is pushed. Opening a brace, adding fields a=1 and b=2 and closing gives
    // {"a":1,"b":2}.
    void open(char c) {
        valueStart();
        out += c;
        first.push_back(true);
    }
    void close(char c) {
        first.pop_back();
        out += c;
    }
    void number(long long v) {
        valueStart();
        out += std::to_string(v);
    }
    void text(const std::string& utf8) {
        valueStart();
        out += '"';
        // The loop variable is unsigned on purpose: as signed characters the bytes of multi-byte
        // UTF-8 sequences would be negative, count as below 0x20 and be escaped one by one.
        for (unsigned char c : utf8) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    void field(const char* k, long long v) {
        key(k);
        number(v);
    }
    void field(const char* k, const std::string& v) {
        key(k);
        text(v);
    }
    void numbers(const char* k, std::initializer_list<long long> values) {
        key(k);
        open('[');
        for (long long v : values)
            number(v);
        close(']');
    }
    // True between a key and its value, so the comma written before the key is not repeated before
    // the value.
    bool pendingKey = false;
};

// ---- chains on bytes -------------------------------------------------------------------------

struct Item {
    // Points into the buffer the chain was read from. Nothing is copied, so that buffer must
    // outlive the item and must not be resized.
    const BYTE* data;
    std::size_t length;
};

// The items of a chain held in `size` bytes; false (with the reason) when the chain is damaged.
bool chainItems(const BYTE* p, std::size_t size, std::vector<Item>& items, std::string& why) {
    items.clear();
    // An empty chain has a 2-byte header word, a 4-byte count of used bytes and a 4-byte zero
    // terminator.
    if (size < 10) {
        why = "shorter than an empty chain";
        return false;
    }
    // Held in 64 bits so that adding 10 to a huge count from the file cannot wrap. The test that
    // follows also guarantees that the terminator can be read.
    std::uint64_t used = bytes::getU32(p + 2);
    if (used + 10 > size) {
        why = "its used byte count runs past its end";
        return false;
    }
    // Items start behind the 6 header bytes, each led by a 4-byte length. With one 16-byte item
    // the used count is 20: reading goes from 6 to 26, the terminator lies at 26 and the chain
    // takes 30 bytes.
    std::uint64_t at = 6;
    const std::uint64_t end = 6 + used;
    while (at + 4 <= end) {
        // Zero is the terminator's value and therefore not allowed as the length of an item inside
        // the used bytes.
        LONG length = bytes::getI32(p + at);
        if (length <= 0 || at + 4 + static_cast<std::uint64_t>(length) > end) {
            why = "an item length runs outside the chain";
            return false;
        }
        // On a later failure the items found so far stay in the list, so callers must look at the
        // result before using them.
        items.push_back(Item{p + at + 4, static_cast<std::size_t>(length)});
        at += 4 + static_cast<std::uint64_t>(length);
    }
    // One to three stray bytes at the end stop the loop short of `end` and are caught here. Bytes
    // behind the terminator are accepted; readIndex compares the exact size itself.
    if (at != end || bytes::getI32(p + end) != 0) {
        why = "the terminator is missing";
        return false;
    }
    return true;
}

std::string ansiText(const BYTE* p, std::size_t n) {
    return codepage::utf8FromAnsi(std::string_view(reinterpret_cast<const char*>(p), n));
}

// ---- the inspection --------------------------------------------------------------------------

struct Inspector {
    // A reference, not a copy: the bytes must stay in place while the inspector runs.
    const std::vector<BYTE>& file;
    Json json;
    // Findings in the order they were met. Recording one does not stop the inspection; the methods
    // decide separately whether they can go on.
    std::vector<std::string> problems;

    void problem(const std::string& what) { problems.push_back(what); }

    // Reads the 156 bytes at the offsets PackInfoBlock uses and shows them as stored. The zoom,
    // for example, appears without the limit that UnpackInfoBlock applies on loading.
    void describeInfo(const BYTE* b) {
        json.key("info");
        json.open('{');
        json.numbers("frame", {bytes::getI16(b), bytes::getI16(b + 2), bytes::getI16(b + 4),
                               bytes::getI16(b + 6)});
        json.field("nextObjectId", bytes::getI32(b + 8));
        // A result of 25 means that no zero was found. The first 24 characters are shown then,
        // which matches the loader, where the last byte is overwritten with zero.
        std::size_t titleLength = strnlen(reinterpret_cast<const char*>(b + 12), 25);
        if (titleLength == 25) problem("information block: the title has no terminating zero");
        json.field("title", ansiText(b + 12, titleLength < 25 ? titleLength : 24));
        json.field("firstPageNumber", bytes::getI16(b + 37));
        json.field("sidebarMasterBoxes", b[39]);
        json.field("sidebarPageBoxes", b[40]);
        json.numbers("paperColor", {b[41], b[42], b[43]});
        json.field("fileFlags", bytes::getU16(b + 44));
        json.field("zoomX", bytes::getU16(b + 46));
        json.field("currentPage", bytes::getI32(b + 48));
        json.field("pageMode", bytes::getU16(b + 52));
        json.field("viewFlags", b[54]);
        json.field("docFlags", b[55]);
        json.numbers("scroll", {bytes::getI32(b + 56), bytes::getI32(b + 60)});
        json.numbers("editedBox",
                     {bytes::getI32(b + 64), bytes::getI32(b + 68), bytes::getI32(b + 72)});
        json.field("unit", bytes::getU16(b + 76));
        json.numbers("grid", {bytes::getU16(b + 78), bytes::getU16(b + 80)});
        json.numbers("bandLimits", {bytes::getI16(b + 82), bytes::getI16(b + 84)});
        json.numbers("bandCounts", {bytes::getI16(b + 86), bytes::getI16(b + 88)});
        auto rect = [&](const char* k, const BYTE* r) {
            json.numbers(k, {bytes::getI32(r), bytes::getI32(r + 4), bytes::getI32(r + 8),
                             bytes::getI32(r + 12)});
        };
        rect("extent", b + 90);
        json.field("paperCode", bytes::getU16(b + 106));
        rect("pageRect", b + 108);
        rect("printRect", b + 124);
        rect("marginRect", b + 140);
        json.close('}');
    }

    // The tail and the index; false when no index can be used.
    bool readIndex(std::vector<IndexEntry>& entries, std::uint64_t& indexStart) {
        const std::uint64_t size = file.size();
        if (size < kTrailerSize) {
            problem("the file is shorter than the 169 bytes of information block and tail");
            return false;
        }
        const BYTE* tail = file.data() + size - kTailSize;
        if (std::memcmp(tail, kMagic, sizeof kMagic) != 0) {
            problem("the file does not end in the tail \"kQd7\"");
            return false;
        }
        // Described as soon as the magic is found, before distance and size are checked, so that a
        // file that was cut short or has a bad index still shows its information block.
        describeInfo(file.data() + size - kTrailerSize);
        DWORD distance = bytes::getU32(tail + 5);
        DWORD stored = bytes::getU32(tail + 9);
        if (stored > size) {
            problem("the tail stores a file size of " + std::to_string(stored) +
                    " bytes, but the file has only " + std::to_string(size) + " (cut short)");
            return false;
        }
        // True with no entries: the document has no pages to describe. Bytes in front of the block
        // are reported but do not make the result false.
        if (distance == 0) {
            if (size != kTrailerSize)
                problem("the tail says the file has no page index, but the file holds " +
                        std::to_string(size - kTrailerSize) + " bytes before its information "
                        "block; no page can be read");
            return true;
        }
        if (distance < kMinIndexDistance || distance > size) {
            problem("the tail's index distance " + std::to_string(distance) +
                    " lies outside the file");
            return false;
        }
        indexStart = size - distance;
        std::vector<Item> items;
        std::string why;
        const BYTE* index = file.data() + indexStart;
        std::size_t indexBytes = distance - kTrailerSize;
        if (!chainItems(index, indexBytes, items, why)) {
            problem("page index: " + why);
            return false;
        }
        // This finding and the size mismatch below are noted without giving up, because the items
        // have already been read and the pages can still be described.
        if (bytes::getU16(index) != 0) problem("page index: the reserved header word is not 0");
        if (bytes::getU32(index + 2) + 10 != indexBytes)
            problem("page index: its size does not match the tail's distance");
        // Bytes added in front since the last write move the texts and sections. A stored size of
        // 2000 in a file of 2300 bytes adds 300 to the three offsets of an entry.
        const DWORD growth = static_cast<DWORD>(size - stored);
        for (const Item& item : items) {
            // Ends the reading, since the fields are taken from fixed offsets in 16 bytes. Entries
            // collected before this one are still described by run.
            if (item.length != kEntrySize) {
                problem("page index: an entry is " + std::to_string(item.length) +
                        " bytes long instead of 16");
                return false;
            }
            IndexEntry e{bytes::getI32(item.data), bytes::getU32(item.data + 4),
                         bytes::getU32(item.data + 8), bytes::getU32(item.data + 12)};
            e.textStart += growth;
            e.textEnd += growth;
            e.sectionOffset += growth;
            // This and the next two checks compare an entry with its predecessor and only report.
            // The entry is kept either way, so its page still appears in the output.
            if (!entries.empty() && e.page <= entries.back().page)
                problem("page index: page " + std::to_string(e.page) + " follows page " +
                        std::to_string(entries.back().page));
            if (!entries.empty() && e.textStart != entries.back().textEnd)
                problem("page index: the text of page " + std::to_string(e.page) +
                        " does not start where the text of page " +
                        std::to_string(entries.back().page) + " ends");
            if (!entries.empty() && e.sectionOffset <= entries.back().sectionOffset)
                problem("page index: the section of page " + std::to_string(e.page) +
                        " does not lie behind the section of page " +
                        std::to_string(entries.back().page));
            entries.push_back(e);
        }
        return true;
    }

    // Shows the offsets after the growth was added, that is, the positions in the file as it is
    // now.
    void describeIndex(const std::vector<IndexEntry>& entries) {
        json.key("index");
        json.open('[');
        for (const IndexEntry& e : entries) {
            json.open('{');
            json.field("number", e.page);
            json.field("textStart", e.textStart);
            json.field("textEnd", e.textEnd);
            json.field("section", e.sectionOffset);
            json.close('}');
        }
        json.close(']');
    }

    // The section bytes of an entry, unpacked; false when they cannot be had.
    bool sectionOf(const IndexEntry& e, std::uint64_t indexStart, std::vector<BYTE>& out,
                   const std::string& page) {
        // The order text start, text end, section offset is tested first; the section's own bounds
        // follow, because its length word may be read only once it is known to lie before the
        // index.
        if (e.textStart > e.textEnd || e.textEnd > e.sectionOffset) {
            problem(page + ": its text range and section offset are out of order");
            return false;
        }
        if (std::uint64_t{e.sectionOffset} + 4 > indexStart) {
            problem(page + ": its section lies behind the start of the index");
            return false;
        }
        LONG l = bytes::getI32(file.data() + e.sectionOffset);
        // Widened before the sign is changed, so INT_MIN does not overflow; it is refused further
        // down.
        std::uint64_t n = l < 0 ? -static_cast<std::int64_t>(l) : l;
        if (l == 0) { // a chain without items has no block: an empty page
            // Ten zero bytes form a valid empty chain: header word 0, used count 0 and terminator
            // 0. chainItems then returns no items and no problem.
            out.assign(10, 0);
            return true;
        }
        // The same limits as in indexEntriesSound: a packed section has at least 3 bytes, and
        // length word and data end at or before the start of the index.
        if (l == INT_MIN || (l < 0 && n < 3) ||
            std::uint64_t{e.sectionOffset} + 4 + n > indexStart) {
            problem(page + ": its section length " + std::to_string(l) + " does not fit the file");
            return false;
        }
        const BYTE* data = file.data() + e.sectionOffset + 4;
        if (l > 0) {
            out.assign(data, data + n);
            return true;
        }
        // A negative length means packed data. It is copied into a memory block that is unpacked
        // there, so the file's bytes stay unchanged.
        HGLOBAL block = BlockFromBytes(data, static_cast<DWORD>(n));
        DWORD unpacked = block ? BlockUnpack(block, static_cast<DWORD>(n)) : 0;
        if (unpacked == 0) {
            FreeBlock(block);
            problem(page + ": its packed section cannot be unpacked");
            return false;
        }
        const auto* p = static_cast<const BYTE*>(GlobalLock(block));
        // Copies no more than the block really holds, even if the reported unpacked length were
        // larger. The result is a copy, so the block can be freed right after.
        out.assign(p, p + std::min(unpacked, GlobalSize(block)));
        GlobalUnlock(block);
        FreeBlock(block);
        return true;
    }

    // Writes the points as pairs of 32-bit values. A reason found here is not reported, because
    // describePayload puts the payload to PayloadFault first; the list is closed in either case,
    // so the JSON stays balanced.
    void describeChainOfPoints(const Item& payload) {
        std::vector<Item> points;
        std::string why;
        json.key("points");
        json.open('[');
        bool ok = chainItems(payload.data, payload.length, points, why);
        // A damaged chain gives an empty list rather than the items read before the fault. The
        // range is evaluated once, so clearing `ok` inside the loop does not affect it.
        for (const Item& p : ok ? points : std::vector<Item>{}) {
            if (p.length != 8) {
                ok = false;
                why = "a point is not 8 bytes";
                break;
            }
            json.open('[');
            json.number(bytes::getI32(p.data));
            json.number(bytes::getI32(p.data + 4));
            json.close(']');
        }
        json.close(']');
    }

    // What the loader changes in a stored 57-byte character style before it uses it, so that
    // "no problems found" also means that no style changes: the same rules, on the bytes.
    static std::string styleRepairs(const BYTE* s) {
        // Returns the repairs as one comma-separated text, empty when the style would be taken
        // over as it is. The bytes are colour 0 to 2, decoration 3, effects 4, paragraph 5 and
        // spacing 6, then a 50-byte font description laid out like the 16-bit LOGFONT.
        std::string out;
        auto note = [&out](const char* what) {
            if (!out.empty()) out += ", ";
            out += what;
        };
        const std::int16_t height = bytes::getI16(s + 7), width = bytes::getI16(s + 9);
        const std::int16_t escapement = bytes::getI16(s + 11), orientation = bytes::getI16(s + 13);
        const std::int16_t weight = bytes::getI16(s + 15);
        const BYTE decoration = s[3];
        // The face name starts 18 bytes into the font description and has 32 bytes, so this is its
        // last byte and also the last of the 57.
        if (s[7 + 18 + 31] != 0) note("a face name without its terminating zero");
        if (height < 1) note("a height below 1");
        if (s[6] > text::kMaxSpacing) note("a line spacing beyond the largest");
        if (text::ParagraphAlignment(s[5]) > text::kAlignJustify) note("an unknown alignment");
        // Accepts zero or exactly one set bit: 4 passes, while 3, a combination of 1 and 2, is
        // reported.
        if (decoration != 0 && decoration != 1 && decoration != 2 && decoration != 4 &&
            decoration != 8 && decoration != 16 && decoration != 32 && decoration != 64 &&
            decoration != 128)
            note("an unknown decoration");
        if (weight != 0 && weight != 700) note("a weight other than normal or bold");
        if (s[7 + 10] > 1) note("an italic flag above 1");
        if (escapement != 0) note("an escapement");
        // The orientation field of the font description carries the width mode here, so two values
        // are accepted, not an angle.
        if (orientation != text::kWidthModeKerning && orientation != text::kWidthModeWidth)
            note("an unknown width mode");
        if (width < 0) note("a negative width");
        return out;
    }

    void describeRuns(const Item& block, const std::string& where) {
        std::vector<Item> runs;
        std::string why;
        json.key("runs");
        json.open('[');
        bool ok = chainItems(block.data, block.length, runs, why);
        // Counts just the items that hold a character style, so the number in a message is the
        // position among the runs, not among the items of the chain.
        int run = 0;
        for (const Item& r : ok ? runs : std::vector<Item>{}) {
            // A run is a 4-byte text length followed by the 57-byte style. Items of other sizes
            // are passed over without a message.
            if (r.length != 61) continue; // indent and tab items
            const BYTE* s = r.data + 4;
            ++run;
            const std::string repairs = styleRepairs(s);
            if (!repairs.empty())
                problem(where + ": run " + std::to_string(run) +
                        ": its character style is repaired on reading (" + repairs + ")");
            json.open('{');
            json.field("length", bytes::getI32(r.data));
            json.numbers("color", {s[0], s[1], s[2]});
            json.field("decoration", s[3]);
            json.field("effects", s[4]);
            json.field("paragraph", s[5]);
            json.field("spacing", s[6]);
            json.field("height", bytes::getI16(s + 7));
            json.field("weight", bytes::getI16(s + 7 + 8));
            // The length is limited to 31 because a face name without its zero would otherwise be
            // read beyond the style.
            json.field("face", ansiText(s + 7 + 18,
                                        strnlen(reinterpret_cast<const char*>(s + 7 + 18), 31)));
            json.close('}');
        }
        json.close(']');
        if (!ok) problem(where + ": its run list is damaged (" + why + ")");
    }

    // The payload rules are the loader's own: what breaks them is what the program leaves out.
    void describePayload(std::int16_t type, const Item& payload, const std::string& where) {
        if (const char* fault = PayloadFault(type, payload.data, payload.length)) {
            problem(where + ": " + fault + "; the object is left out");
            // For these types the code below would read fixed offsets or text from a payload just
            // found faulty, so nothing more is shown. Corner and angle payloads need only their 4
            // bytes, and the remaining types either check their chain themselves or show just a
            // size.
            if (type == obj::kBitmap || type == obj::kPageText ||
                ((type == obj::kRoundRect || type == obj::kFilledRoundRect || type == obj::kPie ||
                  type == obj::kFilledPie) &&
                 payload.length < 4))
                return;
        }
        switch (type) {
        case obj::kLine:
        case obj::kPolygon:
        case obj::kSmoothCurve:
        case obj::kFilledPolygon:
        case obj::kPolyline:
        case obj::kCurveSegment:
            describeChainOfPoints(payload);
            return;
        case obj::kRoundRect:
        case obj::kFilledRoundRect:
        case obj::kPie:
        case obj::kFilledPie: {
            bool pie = type == obj::kPie || type == obj::kFilledPie;
            // Both kinds store two 16-bit values at the start of the payload; the type decides
            // under which name they appear.
            json.numbers(pie ? "angles" : "corner",
                         {bytes::getI16(payload.data), bytes::getI16(payload.data + 2)});
            return;
        }
        case obj::kBitmap: {
            json.key("bitmap");
            json.open('{');
            // The offsets 4, 8 and 14 are those of width, height and bit count in a
            // BITMAPINFOHEADER.
            json.field("width", bytes::getI32(payload.data + 4));
            json.field("height", bytes::getI32(payload.data + 8));
            json.field("depth", bytes::getU16(payload.data + 14));
            json.close('}');
            return;
        }
        case obj::kPageText: {
            // The text ends at its first zero byte, or at the end of the payload when there is
            // none.
            std::size_t n = strnlen(reinterpret_cast<const char*>(payload.data), payload.length);
            json.field("text", ansiText(payload.data, n));
            return;
        }
        default:
            json.field("payloadBytes", static_cast<long long>(payload.length));
            return;
        }
    }

    // Needs the full record: the caller has checked its length against obj::kSize. The fields go
    // into the JSON object the caller has just opened, and payload fields may follow.
    void describeRecord(const BYTE* r) {
        json.field("id", obj::id(r));
        json.field("groupId", obj::groupId(r));
        json.field("type", obj::type(r));
        RECT b = obj::bounds(r);
        json.numbers("bounds", {b.left, b.top, b.right, b.bottom});
        json.field("flagsA", obj::flagsA(r));
        json.field("flagsB", obj::flagsB(r));
        json.field("rotation", obj::rotation(r));
        json.field("color", obj::color(r));
        json.field("lineWidth", obj::lineWidth(r));
        json.field("style", obj::style(r));
    }

    // Tags are items of exactly 2 bytes. Anything else gives 0, which is none of the known tags
    // and ends up in the default branch of describeObjects.
    static WORD tagOf(const Item& item) { return item.length == 2 ? bytes::getU16(item.data) : 0; }

    // One text box's items after its record; `i` is left on the last item used.
    bool describeTextBox(const std::vector<Item>& items, std::size_t& i, const BYTE* text,
                         std::size_t textLength, const std::string& where) {
        // On entry `i` is on the record. With the record at 5, the range is item 6, the box record
        // 7, the format tag 8 and the format 9; an optional path tag and its path are 10 and 11.
        // After false the caller stops with the page, since the items can no longer be matched.
        if (i + 2 >= items.size() || items[i + 1].length != 8 || items[i + 2].length != 19) {
            problem(where + ": a text box without its 8-byte range and 19-byte box record");
            return false;
        }
        const Item& range = items[i + 1];
        LONG start = bytes::getI32(range.data), end = bytes::getI32(range.data + 4);
        // The range is half open, so an end equal to the text length is valid. A bad range is
        // reported, but the rest of the box is still described.
        if (start < 0 || start > end || static_cast<std::size_t>(end) > textLength) {
            problem(where + ": the text range [" + std::to_string(start) + ", " +
                    std::to_string(end) + ") lies outside the page text");
        } else {
            json.field("text", ansiText(text + start, static_cast<std::size_t>(end - start)));
            const auto n = static_cast<std::size_t>(end - start);
            // The test for n > 0 comes first because `text` is null when the page has no text. At
            // most one of the two findings is reported for a box, the zero byte before the Ctrl-Z.
            if (n > 0 && std::memchr(text + start, 0, n) != nullptr)
                problem(where + ": a zero byte inside its text range cuts its text");
            else if (n > 0 && std::memchr(text + start, 0x1A, n) != nullptr)
                problem(where + ": a Ctrl-Z inside its text range cuts its text");
        }
        const BYTE* box = items[i + 2].data;
        json.key("boxRecord");
        json.open('{');
        // Four fields of the 19 bytes are shown: options at 0, previous box at 2, the cut flag at
        // 6 and next box at 7.
        json.field("options", bytes::getU16(box));
        json.field("prevBox", bytes::getI32(box + 2));
        json.field("cutAtBreak", box[6]);
        json.field("nextBox", bytes::getI32(box + 7));
        json.close('}');
        i += 2;
        WORD tag = i + 1 < items.size() ? tagOf(items[i + 1]) : 0;
        // Either tag must be followed by one more item. That item is stepped over for both tags,
        // but its runs are described only for tag 4.
        if ((tag != kTagPayload && tag != kTagNoFormat) || i + 2 >= items.size()) {
            problem(where + ": a text box without its format item (tag 4 or 5)");
            return false;
        }
        if (tag == kTagPayload) describeRuns(items[i + 2], where);
        i += 2;
        // The path is optional. Its tag is consumed only when it follows directly; any other tag
        // is left for describeObjects.
        if (i + 1 < items.size() && tagOf(items[i + 1]) == kTagPath) {
            if (i + 2 >= items.size()) {
                problem(where + ": tag 7 without its path");
                return false;
            }
            json.field("pathBytes", static_cast<long long>(items[i + 2].length));
            i += 2;
        }
        return true;
    }

    // Serves two layouts: with an item length of 8 an entry is written as a pair of numbers, as
    // for guide lines, otherwise as a single number, as for master links.
    void describeChain8(const char* k, const Item& item, const std::string& where,
                        std::size_t itemLength) {
        std::vector<Item> entries;
        std::string why;
        json.key(k);
        json.open('[');
        bool ok = chainItems(item.data, item.length, entries, why);
        for (const Item& e : ok ? entries : std::vector<Item>{}) {
            // Stops at the first item of the wrong length. The entries before it stay in the
            // output, and the message after the loop names the length found.
            if (e.length != itemLength) {
                ok = false;
                why = "an item is " + std::to_string(e.length) + " bytes long";
                break;
            }
            if (itemLength == 8) {
                json.open('[');
                json.number(bytes::getI32(e.data));
                json.number(bytes::getI32(e.data + 4));
                json.close(']');
            } else {
                json.number(bytes::getI32(e.data));
            }
        }
        json.close(']');
        if (!ok) problem(where + ": its " + k + " are damaged (" + why + ")");
    }

    // Walks the section as a sequence of tags, each followed by its item or items. Within the loop
    // `i` is moved onto the last item consumed, and the loop's own step then reaches the next tag.
    void describeObjects(const std::vector<Item>& items, const BYTE* text, std::size_t textLength,
                         const std::string& page) {
        json.key("objects");
        json.open('[');
        // True while the JSON object of a record is open. It stays open after the record so that
        // payload fields can join it, and is closed by the next record or after the loop.
        bool inObject = false;
        std::int16_t lastType = 0;
        bool hadPayload = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            WORD tag = tagOf(items[i]);
            std::string where = page + ", item " + std::to_string(i);
            if (tag == kTagMasterLinks || tag == kTagGuides) {
                ++i; // described with the page
                continue;
            }
            // Checked once here so that the cases below can take the next item without a test of
            // their own. A tag of 0 is let through to the default branch, which names it.
            if (i + 1 >= items.size() && tag != 0) {
                problem(where + ": tag " + std::to_string(tag) + " without its item");
                break;
            }
            switch (tag) {
            case kTagRecord: {
                if (inObject) json.close('}');
                inObject = false;
                const Item& rec = items[++i];
                if (rec.length != obj::kSize) {
                    problem(where + ": an object record of " + std::to_string(rec.length) +
                            " bytes instead of 40");
                    // No object is open at this point, so a payload that follows such a record is
                    // reported as belonging to none.
                    continue;
                }
                json.open('{');
                inObject = true;
                describeRecord(rec.data);
                lastType = obj::type(rec.data);
                hadPayload = false;
                std::string objectWhere = page + ", object " + std::to_string(obj::id(rec.data));
                if (lastType == obj::kTextBox &&
                    !describeTextBox(items, i, text, textLength, objectWhere)) {
                    // Closes both the object and the list before leaving, because the code after
                    // the loop is skipped.
                    json.close('}');
                    json.close(']');
                    return;
                }
                break;
            }
            case kTagPayload:
                ++i;
                // One payload per object is accepted. Text boxes are excluded because
                // describeTextBox has already consumed their format. The item was stepped over
                // before the test, so the walk continues with the next tag.
                if (!inObject || hadPayload || lastType == obj::kTextBox) {
                    problem(where + ": a payload that belongs to no object");
                    break;
                }
                hadPayload = true;
                describePayload(lastType, items[i], where);
                break;
            case kTagSecondPicture:
                ++i;
                // Allowed for bitmaps only. It is put to the same payload rules as the first
                // picture, but just its size is shown.
                if (!inObject || lastType != obj::kBitmap) {
                    problem(where + ": a second picture that belongs to no bitmap");
                } else {
                    if (const char* fault =
                            PayloadFault(obj::kBitmap, items[i].data, items[i].length))
                        problem(where + ": the second picture: " + fault +
                                "; the object is left out");
                    json.field("secondPictureBytes", static_cast<long long>(items[i].length));
                }
                break;
            default:
                problem(where + ": " +
                        (items[i].length == 2 ? "unknown tag " + std::to_string(tag)
                                              : "an item where a tag belongs"));
                // Without a known tag there is no telling how many items to skip, so the walk
                // ends. The break alone would leave just the switch.
                i = items.size();
                break;
            }
        }
        if (inObject) json.close('}');
        json.close(']');
    }

    // Writes an object for the page even when its section is unusable: the number and the empty
    // lists are still there, so the pages correspond one to one to the entries of the index.
    void describePage(const IndexEntry& e, std::uint64_t indexStart) {
        std::string page = "page " + std::to_string(e.page);
        json.open('{');
        json.field("number", e.page);
        std::vector<BYTE> section;
        std::vector<Item> items;
        std::string why;
        // The chain is read only when the section could be had. In both cases of failure the item
        // list ends up empty, and the problem has been named.
        if (sectionOf(e, indexStart, section, page) &&
            !chainItems(section.data(), section.size(), items, why)) {
            problem(page + ": its section chain is damaged (" + why + ")");
            items.clear();
        }
        // A text range that is reversed or runs past the file counts as no text, so that text
        // boxes are checked against a length of 0 instead of reading outside the buffer.
        std::size_t textLength =
            e.textStart <= e.textEnd && e.textEnd <= file.size() ? e.textEnd - e.textStart : 0;
        const BYTE* text = textLength ? file.data() + e.textStart : nullptr;
        const Item* links = nullptr;
        const Item* guides = nullptr;
        // Finds master links and guides ahead of the objects, wherever they stand in the section.
        // The first of each kind is taken. The pointers lead into `items`, which must not change
        // from here on.
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            WORD tag = tagOf(items[i]);
            if (tag == kTagMasterLinks && !links) links = &items[i + 1];
            if (tag == kTagGuides && !guides) guides = &items[i + 1];
        }
        // Keeps both keys present in each page, so a reader of the output need not handle a
        // missing list.
        auto emptyList = [&](const char* k) {
            json.key(k);
            json.open('[');
            json.close(']');
        };
        if (links)
            describeChain8("masterLinks", *links, page, 4);
        else
            emptyList("masterLinks");
        if (guides)
            describeChain8("guides", *guides, page, 8);
        else
            emptyList("guides");

        describeObjects(items, text, textLength, page);
        json.close('}');
    }

    void run() {
        json.open('{');
        std::vector<IndexEntry> entries;
        // Replaced by readIndex once the tail's distance has been accepted. Entries exist only
        // after that, so describePage does not see this starting value.
        std::uint64_t indexStart = file.size();
        bool indexOk = readIndex(entries, indexStart);
        // describeInfo has not run when the file is too short or lacks the magic. An empty object
        // is written then, so that the key is present in either case.
        if (!indexOk && json.out.find("\"info\"") == std::string::npos) {
            json.key("info");
            json.open('{');
            json.close('}');
        }
        // Also reached after a failed readIndex, with the entries collected up to the fault or
        // none.
        describeIndex(entries);
        json.key("pages");
        json.open('[');
        for (const IndexEntry& e : entries)
            describePage(e, indexStart);
        json.close(']');
        json.close('}');
    }
};

} // namespace

FileInspection InspectDocumentBytes(const std::vector<BYTE>& file) {
    // The empty braces start the JSON writer with its default state, one level with no element
    // yet, and an empty problem list.
    Inspector inspector{file, {}, {}};
    inspector.run();
    return FileInspection{inspector.json.out, inspector.problems};
}

bool InspectDocumentFile(const std::string& path, FileInspection& out) {
    int fd = kernel::openRegularFile(path.c_str());
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        // The open may have succeeded and fstat failed, so the descriptor is closed only when
        // there is one.
        if (fd >= 0) close(fd);
        out = FileInspection{};
        out.problems.push_back("the file cannot be read");
        return false;
    }
    std::vector<BYTE> bytesRead(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytesRead.size()) {
        // Repeated because a call may return fewer bytes than asked for; `done` is both the
        // position in the buffer and the offset in the file.
        ssize_t n =
            pread(fd, bytesRead.data() + done, bytesRead.size() - done, static_cast<off_t>(done));
        // A read error or an early end stops the loop without a message of its own. The bytes
        // obtained so far are inspected, and what is missing at the end shows up there as a
        // missing tail.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    bytesRead.resize(done);
    out = InspectDocumentBytes(bytesRead);
    // True means that the file could be opened and examined, not that it is sound; the findings
    // are in out.problems.
    return true;
}
