// Byte layer of the document file (see file_format.h).
#include "document/file_format.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

namespace fileformat {
// Decodes the 16 bytes at fixed offsets without knowing the item's length, so a caller must have
// checked the length against kEntrySize first.
IndexEntry ReadEntry(const BYTE* item) {
    return IndexEntry{bytes::getI32(item), bytes::getU32(item + 4), bytes::getU32(item + 8),
                      bytes::getU32(item + 12)};
}
void WriteEntry(const IndexEntry& e, BYTE* item) {
    bytes::putI32(item, e.page);
    bytes::putU32(item + 4, e.textStart);
    bytes::putU32(item + 8, e.textEnd);
    bytes::putU32(item + 12, e.sectionOffset);
}
} // namespace fileformat

using namespace fileformat;

namespace {

// Repeats pread because one call may deliver fewer bytes than asked for. An error and the end of
// the file both give false, and `out` may then be partly filled. The descriptor's own file
// position is neither used nor moved.
bool readAt(int fd, std::uint64_t offset, void* out, std::size_t count) {
    auto* p = static_cast<BYTE*>(out);
    while (count > 0) {
        ssize_t n = pread(fd, p, count, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Mirrors readAt. On false, part of the data may already be in the file.
bool writeAt(int fd, std::uint64_t offset, const void* data, std::size_t count) {
    const auto* p = static_cast<const BYTE*>(data);
    while (count > 0) {
        ssize_t n = pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// A failing fstat yields 0, which callers then treat like a file too short for a trailer.
std::uint64_t fileSize(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// Widens before negating, because the smallest 32-bit value has no positive counterpart in 32
// bits: INT_MIN becomes 2147483648 here.
std::uint64_t absLength(LONG l) {
    std::int64_t wide = l;
    return static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
}

// Index checks beyond the chain structure: 16-byte items, ascending pages, offsets ordered and
// sections inside the area before the index.
// The texts follow each other without gaps (the text area is the page texts concatenated), and
// every section lies behind the texts and behind the section before it.
bool indexEntriesSound(int fd, HGLOBAL index, std::uint64_t indexStart) {
    LONG previous = 0;
    bool first = true;
    DWORD previousTextEnd = 0;
    std::uint64_t previousSectionEnd = 0;
    // Known only once the whole index has been walked, which is why the section offsets are
    // compared with it in a second pass.
    std::uint64_t lastTextEnd = 0;
    for (BYTE* item = ChainFirst(index); item != nullptr; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(kEntrySize)) return false;
        IndexEntry e = ReadEntry(item);
        // Page numbers must rise strictly, and a text must start exactly where the one before
        // ended: after a text ending at 500 only a start of 500 passes. The first entry has no
        // predecessor and is exempt.
        if (!first && (e.page <= previous || e.textStart != previousTextEnd)) return false;
        if (e.sectionOffset < previousSectionEnd) return false;
        first = false;
        previous = e.page;
        previousTextEnd = e.textEnd;
        if (e.textStart > e.textEnd || e.textEnd > e.sectionOffset) return false;
        // The sum is made in 64 bits, since an offset near 4 GB plus 4 would wrap in 32 bits and
        // pass the test.
        if (std::uint64_t{e.sectionOffset} + 4 > indexStart) return false;
        BYTE word[4];
        if (!readAt(fd, e.sectionOffset, word, 4)) return false;
        LONG l = bytes::getI32(word);
        // A negative length marks a packed section, and one of fewer than 3 bytes is refused. Zero
        // passes: it stands for an empty section that consists of its length word alone.
        if (l == INT_MIN || (l < 0 && l > -3)) return false;
        if (std::uint64_t{e.sectionOffset} + 4 + absLength(l) > indexStart) return false;
        // With sectionOffset 1000 and a length of -50 the section occupies 1000 to 1053, so the
        // next one may start at 1054 at the earliest.
        previousSectionEnd = std::uint64_t{e.sectionOffset} + 4 + absLength(l);
        lastTextEnd = e.textEnd;
    }
    // No section may start inside the text area.
    for (BYTE* item = ChainFirst(index); item != nullptr; item = ChainNext(item))
        if (ReadEntry(item).sectionOffset < lastTextEnd) return false;
    return true;
}

// Every item of the index must be a 16-byte entry before entries are read or rewritten in
// place: a shorter item rewritten as 16 bytes would overwrite the length of the next one.
bool entriesAreSixteenBytes(HGLOBAL index) {
    for (BYTE* item = ChainFirst(index); item != nullptr; item = ChainNext(item))
        if (ChainItemLength(item) != static_cast<LONG>(kEntrySize)) return false;
    return true;
}

// Adds the growth to every offset; false when an offset would leave the 32-bit range.
bool shiftEntries(HGLOBAL index, DWORD growth) {
    // Entries are rewritten in place as the loop goes, so after false the index is partly shifted
    // and must be discarded, as ReadTrailer does.
    for (BYTE* item = ChainFirst(index); item != nullptr; item = ChainNext(item)) {
        IndexEntry e = ReadEntry(item);
        if (std::uint64_t{e.sectionOffset} + growth > 0xFFFFFFFFULL ||
            std::uint64_t{e.textEnd} + growth > 0xFFFFFFFFULL)
            return false;
        e.textStart += growth;
        e.textEnd += growth;
        e.sectionOffset += growth;
        WriteEntry(e, item);
    }
    return true;
}

} // namespace

// Works from the end of the file inwards: magic, distance, index, sections. Without the magic both
// flags stay false, which means there is no tail at all rather than a damaged one.
Trailer ReadTrailer(int fd) {
    Trailer t;
    std::uint64_t size = fileSize(fd);
    if (size < kTrailerSize) return t;
    BYTE tail[kTailSize];
    if (!readAt(fd, size - kTailSize, tail, kTailSize)) return t;
    if (std::memcmp(tail, kMagic, sizeof kMagic) != 0) return t;
    DWORD distance = bytes::getU32(tail + 5);
    DWORD stored = bytes::getU32(tail + 9);
    // Set before the remaining checks so that each early return below reports damage; it is
    // cleared only where the tail has passed.
    t.damaged = true;
    if (stored > size) return t;        // the file was cut short
    if (size > 0xFFFFFFFFULL) return t; // offsets are 32-bit
    if (distance != 0 && (distance < kMinIndexDistance || distance > size)) return t;
    if (distance == 0) {
        // Only a document without pages has no index, and its file is block and tail alone.
        if (size != kTrailerSize) return t;
        t.damaged = false;
        t.validTail = true;
        return t;
    }
    // The distance counts from the end of the file and includes block and tail. With one entry in
    // a file of 1000 bytes the distance is 199: the index starts at 801 and takes 30 bytes.
    std::uint64_t indexStart = size - distance;
    DWORD indexBytes = distance - kTrailerSize;
    std::vector<BYTE> raw(indexBytes);
    if (!readAt(fd, indexStart, raw.data(), indexBytes)) return t;
    if (!ChainValidateBytes(raw.data(), indexBytes)) return t;
    // The chain's own byte count plus 6 header bytes and 4 terminator bytes must fill the space
    // exactly; one entry counts 20 bytes and gives 30.
    if (bytes::getU32(raw.data() + 2) + 10 != indexBytes) return t;
    HGLOBAL index = BlockFromBytes(raw.data(), indexBytes);
    if (index == 0) return t;
    // The stored size is the file size at the last write. If it says 1000 and the file now has
    // 1010 bytes, every offset is moved up by 10, in the loaded copy only.
    DWORD growth = static_cast<DWORD>(size - stored);
    // The order matters: the item lengths are checked before entries are rewritten, and the
    // offsets are shifted before the soundness check reads the length words they point to.
    if (!entriesAreSixteenBytes(index) || !shiftEntries(index, growth) ||
        !indexEntriesSound(fd, index, indexStart)) {
        FreeBlock(index);
        return t;
    }
    t.damaged = false;
    t.validTail = true;
    t.index = index;
    t.indexStart = static_cast<DWORD>(indexStart);
    return t;
}

namespace {
// Puts the 156-byte block and the 13-byte tail together and writes them as one piece. The tail
// receives the resulting file size, which ReadTrailer later compares with the real one to find
// growth.
bool writeBlockAndTail(int fd, std::uint64_t position, DWORD distance, const DocumentRecord& d) {
    BYTE buffer[kTrailerSize]{};
    PackInfoBlock(d, buffer);
    std::memcpy(buffer + kInfoSize, kMagic, sizeof kMagic);
    bytes::putU32(buffer + kInfoSize + 5, distance);
    std::uint64_t end = position + kTrailerSize;
    // Tested before the write, so a file that would pass the 32-bit range gets no block or tail.
    if (end > 0xFFFFFFFFULL) return false;
    bytes::putU32(buffer + kInfoSize + 9, static_cast<DWORD>(end));
    if (!writeAt(fd, position, buffer, kTrailerSize)) return false;
    // Cuts off what remains of a longer earlier ending. Otherwise the old tail would still be the
    // last 13 bytes and would be read instead of the new one.
    return ftruncate(fd, static_cast<off_t>(end)) == 0;
}
} // namespace

bool WriteTrailer(int fd, HGLOBAL index, bool fileHadNoTail, const DocumentRecord& d) {
    std::uint64_t position = fileSize(fd);
    if (!fileHadNoTail) {
        Trailer old = ReadTrailer(fd);
        // A valid tail without an index occurs only in a file of exactly 169 bytes, so the
        // position becomes 0 there. With an invalid tail it stays at the end of the file.
        if (old.validTail) position = old.index ? old.indexStart : position - kTrailerSize;
        FreeBlock(old.index);
    }
    // Writing at offset 0 and truncating to 169 bytes also removes any texts and sections the file
    // still held.
    if (index == 0 || ChainCount(index) == 0) return writeBlockAndTail(fd, 0, 0, d);
    // The end offset does not include the 4-byte terminator. For a one-entry index written at
    // 1000, the block follows at 1030, the tail at 1186, and the file ends at 1199.
    DWORD indexBytes = ChainEndOffset(index) + 4;
    auto* data = static_cast<const BYTE*>(GlobalLock(index));
    bool ok = data != nullptr && writeAt(fd, position, data, indexBytes);
    GlobalUnlock(index);
    return ok && writeBlockAndTail(fd, position + indexBytes, indexBytes + kTrailerSize, d);
}

// ---- information block -----------------------------------------------------------------------

namespace {
void putRect(BYTE* p, const RECT& r) {
    bytes::putI32(p, r.left);
    bytes::putI32(p + 4, r.top);
    bytes::putI32(p + 8, r.right);
    bytes::putI32(p + 12, r.bottom);
}
RECT getRect(const BYTE* p) {
    return RECT{bytes::getI32(p), bytes::getI32(p + 4), bytes::getI32(p + 8),
                bytes::getI32(p + 12)};
}
// Kept apart from PackInfoBlock because WriteInfoBlock also patches just these fields into a
// stored block.
void putViewState(const DocumentRecord& d, BYTE* out) {
    bytes::putI32(out + 48, d.currentPage.number);
    bytes::putU16(out + 46, d.zoomX);
    bytes::putI32(out + 56, d.scrollX);
    bytes::putI32(out + 60, d.scrollY);
}
void putFrame(const DocumentRecord& d, BYTE* out) {
    for (int i = 0; i < 4; ++i)
        bytes::putI16(out + 2 * i, d.framePlacement[i]);
}
} // namespace

// Field offsets must stay in step with UnpackInfoBlock and with the inspector's describeInfo,
// which read the same bytes. Some fields lie at odd offsets, such as 37 behind the title, so they
// are placed one by one.
void PackInfoBlock(const DocumentRecord& d, BYTE* out) {
    std::memset(out, 0, kInfoSize);
    putFrame(d, out);
    bytes::putI32(out + 8, d.nextObjectId);
    std::memcpy(out + 12, d.title.data(), doc::kTitleSize);
    // Forces a terminating zero even when the title fills its whole array.
    out[12 + doc::kTitleSize - 1] = 0;
    bytes::putI16(out + 37, d.firstPageNumber);
    out[39] = d.sidebarMasterBoxes;
    out[40] = d.sidebarPageBoxes;
    std::memcpy(out + 41, d.paperColor.data(), 3);
    bytes::putU16(out + 44, d.fileFlags);
    putViewState(d, out);
    bytes::putU16(out + 52, d.pageMode);
    out[54] = d.viewFlags;
    out[55] = d.docFlags;
    bytes::putI32(out + 64, d.editBoxId);
    bytes::putI32(out + 68, d.editSelStart);
    bytes::putI32(out + 72, d.editSelEnd);
    bytes::putU16(out + 76, d.unit);
    bytes::putU16(out + 78, d.gridX);
    bytes::putU16(out + 80, d.gridY);
    bytes::putI16(out + 82, d.bandLimits[0]);
    bytes::putI16(out + 84, d.bandLimits[1]);
    bytes::putI16(out + 86, d.bandCounts[0]);
    bytes::putI16(out + 88, d.bandCounts[1]);
    putRect(out + 90, d.currentPage.extent);
    bytes::putU16(out + 106, d.paperCode);
    putRect(out + 108, d.pageRect);
    putRect(out + 124, d.printRect);
    putRect(out + 140, d.marginRect);
}

// Of the current page only number and extent are set here; its objects are left as they are.
void UnpackInfoBlock(const BYTE* in, DocumentRecord& d) {
    for (int i = 0; i < 4; ++i)
        d.framePlacement[i] = bytes::getI16(in + 2 * i);
    d.nextObjectId = bytes::getI32(in + 8);
    std::memcpy(d.title.data(), in + 12, doc::kTitleSize);
    d.title[doc::kTitleSize - 1] = 0;
    d.firstPageNumber = bytes::getI16(in + 37);
    d.sidebarMasterBoxes = in[39];
    d.sidebarPageBoxes = in[40];
    std::memcpy(d.paperColor.data(), in + 41, 3);
    d.fileFlags = bytes::getU16(in + 44);
    d.zoomX = LimitStoredZoom(bytes::getU16(in + 46));
    d.zoomY = d.zoomX; // one zoom is stored; both directions always have it (the vertical
                       // ruler's scale comes from zoomY)
    d.currentPage.number = bytes::getI32(in + 48);
    d.pageMode = bytes::getU16(in + 52);
    d.viewFlags = in[54];
    d.docFlags = in[55];
    d.scrollX = bytes::getI32(in + 56);
    d.scrollY = bytes::getI32(in + 60);
    d.editBoxId = bytes::getI32(in + 64);
    d.editSelStart = bytes::getI32(in + 68);
    d.editSelEnd = bytes::getI32(in + 72);
    d.unit = bytes::getU16(in + 76);
    d.gridX = bytes::getU16(in + 78);
    d.gridY = bytes::getU16(in + 80);
    d.bandLimits = {bytes::getI16(in + 82), bytes::getI16(in + 84)};
    d.bandCounts = {bytes::getI16(in + 86), bytes::getI16(in + 88)};
    d.currentPage.extent = getRect(in + 90);
    d.paperCode = bytes::getU16(in + 106);
    d.pageRect = getRect(in + 108);
    d.printRect = getRect(in + 124);
    d.marginRect = getRect(in + 140);
}

// The index is loaded merely as part of validating the tail and is freed at once. The block itself
// starts 169 bytes before the end of the file.
bool ReadInfoBlock(const char* path, BYTE* out) {
    int fd = kernel::openRegularFile(path);
    if (fd < 0) return false;
    Trailer t = ReadTrailer(fd);
    bool ok = t.validTail && readAt(fd, fileSize(fd) - kTrailerSize, out, kInfoSize);
    FreeBlock(t.index);
    close(fd);
    return ok;
}

bool WriteInfoBlock(int fd, InfoMode mode, const DocumentRecord& d) {
    std::uint64_t size = fileSize(fd);
    Trailer t = size >= kTrailerSize ? ReadTrailer(fd) : Trailer{};
    FreeBlock(t.index);
    if (mode == InfoMode::Full && size < kTrailerSize) return writeBlockAndTail(fd, 0, 0, d);
    // Nothing is written to a file whose tail or index fails the checks, since the position of its
    // block could not be relied on.
    if (!t.validTail) return false;
    BYTE block[kInfoSize];
    if (mode == InfoMode::Full) {
        PackInfoBlock(d, block);
    } else {
        // Starts from the stored bytes, so fields not patched below keep what the file had,
        // whatever `d` holds.
        if (!readAt(fd, size - kTrailerSize, block, kInfoSize)) return false;
        putFrame(d, block);
        bytes::putI32(block + 64, 0);
        // With no objects on the current page, the stored page number, zoom and scroll position
        // stay.
        if (ChainCount(d.currentPage.objects) > 0) putViewState(d, block);
    }
    // The tail is not touched, so its distance and stored size remain valid, and growth since the
    // last full write is still found by ReadTrailer.
    return writeAt(fd, size - kTrailerSize, block, kInfoSize);
}
