// The metafile block: checking, reading from files, the writer, copies.
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace metafile {
namespace {

// An end record is a double-word length and a function word with no parameters. It is also the
// shortest record there can be, so the walks below refuse smaller lengths; a length of 0 would
// keep them on the same spot for good.
constexpr DWORD kEndRecordWords = 3;
// Far more than any picture needs, and small enough that sizes in bytes fit 32 bits.
constexpr DWORD kMaxWords = 0x20000000;

WORD word(const BYTE* p) {
    return bytes::getU16(p);
}
DWORD dword(const BYTE* p) {
    return bytes::getU32(p);
}

// The block is exactly `bytes` long and belongs to the caller; 0 means the allocation failed.
HGLOBAL blockOf(const BYTE* data, DWORD bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) return 0;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, data, bytes);
        GlobalUnlock(block);
    }
    return block;
}

// The length in bytes of the leading records that lie wholly inside `bytes`, or 0 when not
// even the header does. Used for a placeable file whose tail was cut.
DWORD wholeRecords(const BYTE* data, DWORD bytes) {
    if (bytes < kHeaderBytes) return 0;
    DWORD at = kHeaderBytes;
    while (at + 6 <= bytes) {
        const DWORD words = dword(data + at);
        // The length is compared with half the bytes left instead of being doubled first:
        // 0x80000000 words doubled would wrap to 0 in 32 bits and pass.
        if (words < kEndRecordWords || words > (bytes - at) / 2) break;
        // Stops in front of an end record, so the result never includes one and cutPlaceable can
        // always add its own.
        if (word(data + at + 4) == fn::kEof) break;
        at += words * 2;
    }
    return at;
}

// For example, with an 18-byte header, a whole 5-word record and 7 bytes of the next 5-word one,
// 28 bytes are kept. The end record makes that 34, and the size field becomes 17 words.
HGLOBAL cutPlaceable(const BYTE* standard, DWORD present) {
    // The records read whole are kept and ended properly; a record the cut went through would
    // draw with zeros for its missing parameters, so it is dropped.
    const DWORD keep = wholeRecords(standard, present);
    if (keep == 0) return 0;
    std::vector<BYTE> bytes(standard, standard + keep);
    bytes.resize(keep + 6, 0);
    bytes::putU32(bytes.data() + keep, kEndRecordWords);
    bytes::putU16(bytes.data() + keep + 4, fn::kEof);
    // The header still gives the uncut size, which Validate would refuse as longer than the
    // buffer.
    bytes::putU32(bytes.data() + 6, static_cast<DWORD>(bytes.size() / 2));
    const DWORD total = static_cast<DWORD>(bytes.size());
    if (!Validate(bytes.data(), total)) return 0;
    return blockOf(bytes.data(), total);
}

} // namespace

// Success means that each record up to the end record lies inside the size the header gives, so
// WindowFrame can walk the block without bounds checks. The object count and largest record are
// passed on unchecked, and `out` is written only on success.
bool Validate(const BYTE* data, DWORD bytes, Header* out) {
    if (!data || bytes < kHeaderBytes + kEndRecordWords * 2) return false;
    Header h;
    h.type = word(data);
    h.headerWords = word(data + 2);
    h.version = word(data + 4);
    h.sizeWords = dword(data + 6);
    h.objects = word(data + 10);
    h.maxRecordWords = dword(data + 12);
    if ((h.type != 1 && h.type != 2) || h.headerWords != 9) return false;
    if (h.version != 0x0100 && h.version != 0x0300) return false;
    // The limit is tested first so that the doubling cannot wrap. A buffer longer than the
    // header's size is accepted, since a global block may be larger than was asked for.
    if (h.sizeWords > kMaxWords || h.sizeWords * 2 > bytes) return false;
    const DWORD end = h.sizeWords * 2;
    DWORD at = kHeaderBytes;
    while (true) {
        if (at + 6 > end) return false;
        const DWORD words = dword(data + at);
        if (words < kEndRecordWords || words > (end - at) / 2) return false;
        if (word(data + at + 4) == fn::kEof) break;
        at += words * 2;
    }
    if (out) *out = h;
    return true;
}

bool ValidateBlock(HMETAFILE mf) {
    const DWORD size = GlobalSize(mf);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    const bool ok = p && Validate(p, size);
    if (p) GlobalUnlock(mf);
    return ok;
}

HMETAFILE FromFileBytes(const std::vector<BYTE>& file) {
    // Keeps the size within a DWORD and makes the four-byte key readable.
    if (file.size() < 4 || file.size() > kMaxWords * 2) return 0;
    const DWORD size = static_cast<DWORD>(file.size());
    if (dword(file.data()) != kPlaceableKey) {
        if (!Validate(file.data(), size)) return 0;
        // Copies as much as the header claims, so bytes trailing the metafile are dropped.
        return blockOf(file.data(), dword(file.data() + 6) * 2);
    }
    if (size < kPlaceableHeaderBytes + kHeaderBytes) return 0;
    const BYTE* standard = file.data() + kPlaceableHeaderBytes;
    const DWORD words = dword(standard + 6);
    if (words > kMaxWords || words * 2 < kHeaderBytes) return 0;
    // A file cut short of the size its header gives (zero-filled, it would end in a record of
    // no words) keeps the records read whole; the size is never taken beyond the file.
    const DWORD present = size - kPlaceableHeaderBytes;
    // If the claimed size is all there, the records must pass as they stand. With 100 words
    // claimed and 150 bytes present, 200 > 150 and the cut path is taken.
    if (words * 2 <= present)
        return Validate(standard, words * 2) ? blockOf(standard, words * 2) : 0;
    return cutPlaceable(standard, present);
}

// Reports the first window extent and the last origin set before it; later ones are ignored.
// Without an extent the result is false, though a valid metafile still fills in `origin`, with 0,0
// if none was set.
bool WindowFrame(HMETAFILE mf, POINT* origin, SIZE* extent) {
    const DWORD size = GlobalSize(mf);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    bool found = false;
    if (p && Validate(p, size)) {
        POINT o{0, 0};
        for (DWORD at = kHeaderBytes;;) {
            const DWORD words = dword(p + at);
            const WORD function = word(p + at + 4);
            if (function == fn::kEof) break;
            // Parameters are stored y first, then x. Five words are the three of the record head
            // plus these two, and the cast keeps negatives: 0xFFFF is -1.
            if (words >= 5 && function == fn::kSetWindowOrg)
                o = POINT{static_cast<std::int16_t>(word(p + at + 8)),
                          static_cast<std::int16_t>(word(p + at + 6))};
            if (words >= 5 && function == fn::kSetWindowExt) {
                if (extent)
                    *extent = SIZE{static_cast<std::int16_t>(word(p + at + 8)),
                                   static_cast<std::int16_t>(word(p + at + 6))};
                found = true;
                break;
            }
            at += words * 2;
        }
        if (origin) *origin = o;
    }
    if (p) GlobalUnlock(mf);
    return found;
}

// Leaves zeroed room for the header, which finish fills in once the sizes are known.
Writer::Writer() : words_(kHeaderBytes / 2, 0) {}

void Writer::record(WORD function, const std::vector<std::int16_t>& params) {
    recordWithBytes(function, params, nullptr, 0);
}

void Writer::recordWithBytes(WORD function, const std::vector<std::int16_t>& params,
                             const BYTE* bytes, DWORD count) {
    // Bytes are padded to a whole word: 2 parameters and 5 bytes take 3 + 2 + 3 = 8 words.
    const std::size_t words = 3 + params.size() + (count + 1) / 2;
    if (words_.size() + words > kMaxWords) {
        // Once set, this makes finish return 0, so a picture with a dropped record is never handed
        // out.
        tooLarge_ = true;
        return;
    }
    words_.push_back(static_cast<WORD>(words & 0xFFFF));
    words_.push_back(static_cast<WORD>(words >> 16));
    words_.push_back(function);
    for (std::int16_t v : params)
        words_.push_back(static_cast<WORD>(v));
    for (DWORD i = 0; i < count; i += 2)
        words_.push_back(static_cast<WORD>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0)));
    maxRecord_ = std::max<DWORD>(maxRecord_, static_cast<DWORD>(words));
}

int Writer::createObject(WORD function, const std::vector<std::int16_t>& params,
                         const BYTE* bytes, DWORD count) {
    // Playback puts each new object in the lowest free slot, so the same choice is made here;
    // otherwise later select and delete records would name the wrong object.
    auto free = std::find(slots_.begin(), slots_.end(), false);
    const int slot = static_cast<int>(free - slots_.begin());
    if (free == slots_.end())
        slots_.push_back(true);
    else
        *free = true;
    recordWithBytes(function, params, bytes, count);
    return slot;
}

void Writer::deleteObject(int slot) {
    // Unknown or already freed slots write no record.
    if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[slot]) return;
    record(fn::kDeleteObject, {static_cast<std::int16_t>(slot)});
    slots_[static_cast<std::size_t>(slot)] = false;
}

HMETAFILE Writer::finish() {
    if (tooLarge_) return 0;
    // Works on a copy, so the recorded words stay as they were.
    std::vector<WORD> all = words_;
    all.push_back(kEndRecordWords);
    all.push_back(0);
    all.push_back(fn::kEof);
    const DWORD size = static_cast<DWORD>(all.size());
    all[0] = 1;      // in memory
    all[1] = 9;      // header words
    all[2] = 0x0300; // version
    all[3] = static_cast<WORD>(size & 0xFFFF);
    all[4] = static_cast<WORD>(size >> 16);
    // Slots are reused but never removed, so this is the highest number of objects alive at once.
    all[5] = static_cast<WORD>(slots_.size());
    const DWORD maxRecord = std::max<DWORD>(maxRecord_, kEndRecordWords);
    all[6] = static_cast<WORD>(maxRecord & 0xFFFF);
    all[7] = static_cast<WORD>(maxRecord >> 16);
    all[8] = 0;
    std::vector<BYTE> bytes(all.size() * 2);
    for (std::size_t i = 0; i < all.size(); ++i)
        bytes::putU16(bytes.data() + 2 * i, all[i]);
    return blockOf(bytes.data(), static_cast<DWORD>(bytes.size()));
}

} // namespace metafile

HMETAFILE CopyMetaFile(HMETAFILE mf, const char* path) {
    metafile::Header h;
    const DWORD size = GlobalSize(mf);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    if (!p || !metafile::Validate(p, size, &h)) {
        if (p) GlobalUnlock(mf);
        return 0;
    }
    // The copy and the file take the header's size, not the possibly larger block size.
    const DWORD bytes = h.sizeWords * 2;
    HMETAFILE copy = metafile::blockOf(p, bytes);
    bool written = true;
    if (copy && path) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(p), bytes);
        written = static_cast<bool>(out);
    }
    // The file is written from the locked block, so the lock is held until here.
    GlobalUnlock(mf);
    if (!written) {
        GlobalFree(copy);
        return 0;
    }
    return copy;
}

BOOL DeleteMetaFile(HMETAFILE mf) {
    // GlobalFree returns 0 on success.
    return mf && GlobalFree(mf) == 0;
}

HGLOBAL GetMetaFileBits(HMETAFILE mf) {
    // The bits and the metafile are one block: freeing either handle frees both.
    return mf;
}

HMETAFILE SetMetaFileBits(HGLOBAL bits) {
    // The block itself becomes the metafile, without a copy. When it is refused it is not freed
    // and stays with the caller.
    return metafile::ValidateBlock(bits) ? bits : 0;
}

HMETAFILE GetMetaFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    // An empty file gives an empty vector, which FromFileBytes turns into 0.
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), {});
    return metafile::FromFileBytes(bytes);
}
