/*
 * Rebuilds pages from the bytes of a damaged document file and can write them out as a new one.
 * The scan finds the separator between text and page sections, then collects every section that
 * still validates, noting where bytes had to be skipped. Text lengths taken from the sections then
 * place each page's text in the area before the separator, and each page is rebuilt from its text
 * and chain. The result owns global blocks and object payloads, so it must be released with the
 * matching free function, after any write.
 */
#include "document/recovery.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "document/dispatch.h"
#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

namespace {

// 256 MiB; bytes of a larger file beyond this limit are not read.
constexpr std::uint64_t kLargestFileLooked = 256ull << 20;
// Packed candidates met while passing over damaged bytes are unpacked at most this often, so a
// large damaged file is looked through in bounded time.
constexpr int kUnpackAttempts = 2000;

// The field bytes is the size in the file, which for a packed section differs from the size of
// chain.
struct FoundSection {
    std::uint64_t offset = 0; // of L
    std::uint64_t bytes = 0;  // 4 + |L|
    std::vector<BYTE> chain;  // unpacked
    bool afterGap = false;    // damaged bytes lay between this section and the one before
};

std::uint64_t absLength(LONG l) {
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    std::int64_t wide = l;
    return static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
}

// The section whose length word is at `at`, when it is complete and its chain sound.
bool sectionAt(const std::vector<BYTE>& file, std::uint64_t at, FoundSection& out,
               int& unpackBudget) {
    if (at + 4 > file.size()) return false;
    LONG l = bytes::getI32(file.data() + at);
    // Negative lengths mark packed data. Lengths -1 and -2 are refused because the unpacked length
    // read below takes three bytes.
    if (l == INT_MIN || (l < 0 && l > -3)) return false;
    std::uint64_t n = absLength(l);
    if (at + 4 + n > file.size()) return false;
    const BYTE* data = file.data() + at + 4;
    out.offset = at;
    out.bytes = 4 + n;
    if (l == 0) {
        // An empty section stands for an empty chain: the zeroed header says no bytes are in use,
        // so later walks end at once.
        out.chain.assign(chain::kFirstItemData, 0);
        return true;
    }
    if (l > 0) {
        if (!ChainValidateBytes(data, static_cast<DWORD>(n))) return false;
        out.chain.assign(data, data + n);
        return true;
    }
    // A packed section starts with its unpacked length, which a chain needs at least 10 of.
    DWORD declared = data[0] | (data[1] << 8) | (data[2] << 16);
    if (declared < chain::kFirstItemData || unpackBudget <= 0) return false;
    // Charged before the attempt, so failures count as well. Once the budget is spent, packed
    // sections are refused, while plain and empty ones are still accepted.
    --unpackBudget;
    HGLOBAL block = BlockFromBytes(data, static_cast<DWORD>(n));
    DWORD unpacked = block ? BlockUnpack(block, static_cast<DWORD>(n)) : 0;
    const auto* p = unpacked ? static_cast<const BYTE*>(GlobalLock(block)) : nullptr;
    // The reported length is compared with the block's real size before the validator reads that
    // many bytes.
    bool ok = p != nullptr && unpacked <= GlobalSize(block) && ChainValidateBytes(p, unpacked);
    if (ok) out.chain.assign(p, p + unpacked);
    if (p) GlobalUnlock(block);
    FreeBlock(block);
    return ok;
}

// The length of a page's text: the largest end of its text boxes' ranges (a record of type 405
// after tag 3 is followed by the 8-byte range).
std::uint64_t textLengthOf(const std::vector<BYTE>& chain) {
    std::vector<const BYTE*> items;
    // The walk has no bounds checks of its own; it relies on the chain having passed sectionAt.
    std::uint64_t end = chain::kHeaderSize + std::uint64_t{bytes::getU32(chain.data() + 2)};
    for (std::uint64_t at = chain::kHeaderSize; at < end;) {
        auto length = static_cast<std::uint64_t>(bytes::getI32(chain.data() + at));
        items.push_back(chain.data() + at);
        at += 4 + length;
    }
    std::uint64_t longest = 0;
    for (std::size_t i = 0; i + 3 < items.size(); ++i) {
        const BYTE* tag = items[i];
        const BYTE* record = items[i + 1];
        const BYTE* range = items[i + 2];
        if (bytes::getI32(tag) != 2 || bytes::getU16(tag + 4) != fileformat::kTagRecord) continue;
        if (bytes::getI32(record) != obj::kSize || obj::type(record + 4) != obj::kTextBox) continue;
        if (bytes::getI32(range) != 8) continue;
        // Item pointers start at the 4-byte length word, so +8 is the second half of the range,
        // its end. Boxes ending at 120 and 300 give a text length of 300.
        LONG rangeEnd = bytes::getI32(range + 8);
        if (rangeEnd > 0) longest = std::max<std::uint64_t>(longest, std::uint64_t(rangeEnd));
    }
    return longest;
}

std::vector<FoundSection> findSections(const std::vector<BYTE>& file, std::uint64_t& separator) {
    std::vector<FoundSection> found;
    int budget = kUnpackAttempts;
    // The separator is the first 0x1A 0x00 that a sound section follows.
    separator = file.size();
    FoundSection first;
    // Six bytes are needed for the two marker bytes and a length word. A marker pair inside the
    // text is passed over unless a sound section follows it.
    for (std::uint64_t p = 0; p + 6 <= file.size(); ++p) {
        if (file[p] != 0x1A || file[p + 1] != 0x00) continue;
        if (sectionAt(file, p + 2, first, budget)) {
            separator = p;
            break;
        }
    }
    if (separator == file.size()) return found;
    found.push_back(std::move(first));
    std::uint64_t at = found.back().offset + found.back().bytes;
    bool gap = false;
    while (at + 4 <= file.size()) {
        FoundSection s;
        if (sectionAt(file, at, s, budget)) {
            s.afterGap = gap;
            gap = false;
            at += s.bytes;
            found.push_back(std::move(s));
        } else {
            gap = true;
            // A damaged length word cannot tell where the next section starts, so the search moves
            // on one byte at a time.
            ++at;
        }
    }
    return found;
}

// The page text block the reader takes: the bytes and one closing zero.
HGLOBAL textBlock(const std::vector<BYTE>& file, std::uint64_t start, std::uint64_t length) {
    if (length == 0) return 0;
    // GHND clears the memory, so the extra byte is already the closing zero.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(length + 1));
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p) std::memcpy(p, file.data() + start, length);
    GlobalUnlock(block);
    return block;
}

} // namespace

RecoveredPages RecoverPages(const std::vector<BYTE>& file) {
    RecoveredPages out;
    std::uint64_t separator = 0;
    std::vector<FoundSection> sections = findSections(file, separator);
    if (sections.empty()) return out;
    // Where each page's text starts: from the file's start up to the first lost section, from
    // the separator backwards after the last one; unknown in between.
    const std::size_t count = sections.size();
    std::vector<std::uint64_t> lengths(count);
    for (std::size_t i = 0; i < count; ++i)
        lengths[i] = textLengthOf(sections[i].chain);
    std::vector<std::int64_t> starts(count, -1);
    std::uint64_t cursor = 0;
    // Texts lie in page order without gaps, so a start is the sum of the lengths before it. With
    // lengths 100, 50, 30 and 20, a gap before the third section and the separator at 250, this
    // pass gives 0 and 100; the backward pass gives 230 and 200.
    for (std::size_t i = 0; i < count && (i == 0 || !sections[i].afterGap); ++i) {
        starts[i] = static_cast<std::int64_t>(cursor);
        cursor += lengths[i];
    }
    std::uint64_t back = separator;
    for (std::size_t i = count; i-- > 0;) {
        // Stops before the unsigned subtraction could wrap around.
        if (back < lengths[i]) break;
        back -= lengths[i];
        if (starts[i] < 0) starts[i] = static_cast<std::int64_t>(back);
        // Tested after the start is set: the section behind the gap can still be placed from the
        // right, but nothing before it can.
        if (sections[i].afterGap) break;
    }
    out.sectionsLost = std::any_of(sections.begin(), sections.end(),
                                   [](const FoundSection& s) { return s.afterGap; });
    LONG number = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // A start alone is not enough; a damaged range could make the text run past the separator.
        const bool placed = starts[i] >= 0 &&
                            static_cast<std::uint64_t>(starts[i]) + lengths[i] <= separator;
        if (!placed && lengths[i] > 0) out.textsLost = true;
        HGLOBAL text = placed ? textBlock(file, static_cast<std::uint64_t>(starts[i]), lengths[i])
                              : 0;
        HGLOBAL chain = BlockFromBytes(sections[i].chain.data(),
                                       static_cast<DWORD>(sections[i].chain.size()));
        PageRecord page;
        page.number = number;
        HGLOBAL guides = 0;
        if (chain != 0 && RebuildPage(page, text, chain, guides)) {
            page.pageFlags = page::kChanged;
            out.pages.push_back(page);
            // Counts only rebuilt pages, so numbers stay consecutive: if the second of three
            // sections fails, the third becomes page 2.
            ++number;
            if (guides != 0) {
                // One guides block is kept for the document. A later page's guides replace the
                // earlier ones, which are freed first.
                FreeBlock(out.guides);
                out.guides = guides;
            }
        } else {
            out.sectionsLost = true;
        }
        FreeBlock(text);
        FreeBlock(chain);
    }
    return out;
}

bool RecoverPagesFromFile(const std::string& path, RecoveredPages& out) {
    // Overwrites the handles in out without freeing them, so an earlier result must be released
    // beforehand.
    out = RecoveredPages{};
    int fd = kernel::openRegularFile(path.c_str());
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    std::uint64_t size = ok ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::vector<BYTE> bytesRead(std::min(size, kLargestFileLooked));
    std::size_t done = 0;
    // pread may deliver less than requested, so reading repeats until the buffer is full. An error
    // or early end stops it, and the bytes read so far are still examined.
    while (ok && done < bytesRead.size()) {
        ssize_t n = pread(fd, bytesRead.data() + done, bytesRead.size() - done,
                          static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (!ok) return false;
    bytesRead.resize(done);
    out = RecoverPages(bytesRead);
    return true;
}

void FreeRecoveredPages(RecoveredPages& r) {
    // Every object releases its own payloads (a text box its whole text state).
    for (PageRecord& p : r.pages) {
        // Payloads go first, because the records naming them live in the chain freed below. Items
        // that are not records are skipped.
        for (BYTE* o = ChainFirst(p.objects); o != nullptr; o = ChainNext(o))
            if (obj::isRecord(o)) DispatchObjectMessage(o, objmsg::Free, 0, nullptr);
        FreeBlock(p.objects);
        FreeBlock(p.masterLinks);
    }
    r.pages.clear();
    FreeBlock(r.guides);
}

// Takes info by value, so the raised object id and the added flag stay out of the caller's record.
// The plans carry copies of the page records with their handles, so r must not be freed before the
// write returns.
FileWriteResult WriteRecoveredDocument(const RecoveredPages& r, const std::string& target,
                                       DocumentRecord info) {
    FileWriteRequest request;
    request.targetPath = target;
    request.guides = r.guides;
    request.noPacking = (info.fileFlags & doc::kStoreUnpacked) != 0;
    for (const PageRecord& p : r.pages) {
        for (BYTE* o = ChainFirst(p.objects); o != nullptr; o = ChainNext(o))
            if (obj::isRecord(o) && obj::id(o) > info.nextObjectId) info.nextObjectId = obj::id(o);
        PagePlan plan;
        plan.number = p.number;
        plan.page = p;
        request.pages.push_back(plan);
    }
    info.docFlags |= doc::kDocumentFormat;
    return WriteDocumentFile(request, info);
}
