/*
 * Keeps a hashed table of word keys as one byte image, laid out alike in memory and on disk: a
 * header with counts and bucket offsets, then the entries. OpenStore loads and checks an image,
 * StoreFind and StoreAdd work directly on its bytes, and CloseStore writes it back if it was
 * modified. Words must pass through EncodeWord first, because lookups compare raw key bytes. For a
 * whole word list, DictionaryKeys yields the distinct keys and BuildStoreImage lays them out in
 * one go.
 */
#include "text/word_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <unordered_set>

#include "platform/kernel/codepage.h"

namespace text {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian whatever the host's byte order; the caller must make sure that four bytes exist at
// `at`.
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Must agree with putLength, because buffers are sized from this before anything is written.
std::size_t encodedLengthSize(std::size_t n) {
    if (n < 255) return 1;
    if (n < 65535) return 3;
    return 7;
}
// Short lengths take one byte; 255 announces a 16-bit length, and 65535 in that announces a 32-bit
// one. So 5 is stored as 05, and 300 as FF 2C 01.
std::uint8_t* putLength(std::uint8_t* p, std::size_t n) {
    if (n < 255) {
        *p = static_cast<std::uint8_t>(n);
        return p + 1;
    }
    *p++ = 255;
    if (n < 65535) {
        put16(p, static_cast<std::uint16_t>(n));
        return p + 2;
    }
    put16(p, 65535);
    put32(p + 2, static_cast<std::uint32_t>(n));
    return p + 6;
}
// Reads a length at `at` that must end before `end`; false when it runs past.
bool readLength(const std::uint8_t* data, std::size_t& at, std::size_t end, std::size_t& n) {
    // Each step checks the room left before it reads. On failure `at` may already have moved, so
    // callers give up instead of going on.
    if (at >= end) return false;
    const std::uint8_t first = data[at++];
    if (first < 255) {
        n = first;
        return true;
    }
    if (end - at < 2) return false;
    const std::size_t small = data[at] | (data[at + 1] << 8);
    at += 2;
    if (small < 65535) {
        n = small;
        return true;
    }
    if (end - at < 4) return false;
    n = static_cast<std::size_t>(data[at]) | (static_cast<std::size_t>(data[at + 1]) << 8) |
        (static_cast<std::size_t>(data[at + 2]) << 16) |
        (static_cast<std::size_t>(data[at + 3]) << 24);
    at += 4;
    return true;
}

std::size_t entrySize(std::size_t keyLength, std::size_t valueLength) {
    return encodedLengthSize(keyLength) + keyLength + encodedLengthSize(valueLength) + valueLength;
}

// An entry is key length, key, value length, value. Returns the position behind it, so that
// entries can be chained.
std::uint8_t* putEntry(std::uint8_t* p, const std::uint8_t* key, std::size_t keyLength,
                       const std::uint8_t* value, std::size_t valueLength) {
    p = putLength(p, keyLength);
    if (keyLength) std::memcpy(p, key, keyLength);
    p += keyLength;
    p = putLength(p, valueLength);
    if (valueLength) std::memcpy(p, value, valueLength);
    return p + valueLength;
}

// Leaves the bucket table alone, so it may be called before or after the offsets are filled in;
// `b` must already hold the whole header.
void writeHeader(Bytes& b, std::uint32_t count, std::uint32_t dataLength, std::uint8_t flags) {
    put16(b.data(), 0xFFFF); // no file handle is kept; nothing of the memory goes to the file
    b[kStoreFlagsOffset] = flags;
    b[3] = 0;
    put32(b.data() + kStoreCountOffset, count);
    put32(b.data() + kStoreLengthOffset, dataLength);
}

// Offsets count from the start of the image, not of the data. As the data lies behind the header,
// 0 can never be a real offset and marks an empty bucket.
std::uint32_t bucketOffset(const Bytes& b, std::uint32_t h) {
    return get32(b, kStoreBucketsOffset + 4 * h);
}

// `missing` is set only when the file does not exist; any other failure returns false with it
// clear. After a failed read `out` may hold part of the file.
bool readFile(const std::string& path, Bytes& out, bool& missing) {
    missing = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        missing = errno == ENOENT;
        return false;
    }
    out.clear();
    std::uint8_t buffer[65536];
    bool ok = true;
    try {
        for (;;) {
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
            out.insert(out.end(), buffer, buffer + n);
            if (n < sizeof buffer) {
                // A short read means either the end of the file or an error; only ferror tells
                // them apart.
                ok = !std::ferror(f);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(f);
    return ok;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives the current folder.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isLetter(std::uint8_t c) {
    return codepage::isAnsiAlpha(c);
}

} // namespace

// Taking the remainder at every step keeps the result a valid bucket index. Key bytes 1, 2 give 1
// * 64 + 2 = 66, reduced modulo kStoreBuckets. Stored images depend on this formula:
// CheckStoreImage rejects an entry that lies in another bucket.
std::uint32_t StoreHash(const std::uint8_t* key, std::size_t length) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = (h * 64u + key[i]) % kStoreBuckets;
    return h;
}

// Case and hyphens do not count, and the word ends at the first blank: "Co-op x" and "COOP" give
// the same key. The shift is added to each byte modulo 256.
std::string EncodeWord(std::string_view word) {
    std::string key;
    key.reserve(word.size());
    for (const char ch : word) {
        if (ch == ' ') break;
        if (ch == '-') continue;
        const std::uint8_t upper = codepage::ansiUpper(static_cast<std::uint8_t>(ch));
        key.push_back(static_cast<char>(static_cast<std::uint8_t>(upper + kKeyShift)));
    }
    return key;
}

WordStore EmptyStore() {
    WordStore s;
    s.bytes.assign(kStoreHeaderBytes, 0);
    writeHeader(s.bytes, 0, 0, 0);
    return s;
}

// Accepts an image only if every chain ends inside the data, every key hashes to its bucket, no
// two buckets overlap and the entry total matches the header. Bytes after the data are allowed.
bool CheckStoreImage(const Bytes& b) {
    if (b.size() < kStoreHeaderBytes) return false;
    const std::uint64_t dataLength = get32(b, kStoreLengthOffset);
    if (dataLength > b.size() - kStoreHeaderBytes) return false;
    const std::size_t end = kStoreHeaderBytes + static_cast<std::size_t>(dataLength);
    // The bytes one bucket takes up, `to` lying just behind its terminating 0.
    struct Span {
        std::size_t from, to;
    };
    std::vector<Span> spans;
    std::uint64_t entries = 0;
    const std::uint8_t* data = b.data();
    for (std::uint32_t h = 0; h < kStoreBuckets; ++h) {
        const std::uint32_t offset = bucketOffset(b, h);
        if (offset == 0) continue;
        if (offset < kStoreHeaderBytes || offset >= end) return false;
        std::size_t at = offset;
        for (;;) {
            if (at >= end) return false; // no terminating 0 inside the data
            if (data[at] == 0) {
                ++at;
                break;
            }
            std::size_t keyLength = 0, valueLength = 0;
            // Written as a comparison with the bytes left, so that a huge stored length cannot
            // overflow `at`.
            if (!readLength(data, at, end, keyLength) || keyLength > end - at) return false;
            if (StoreHash(data + at, keyLength) != h) return false;
            at += keyLength;
            if (!readLength(data, at, end, valueLength) || valueLength > end - at) return false;
            at += valueLength;
            ++entries;
        }
        spans.push_back(Span{offset, at});
    }
    // Once sorted by start, it is enough to compare neighbours to find an overlap.
    std::sort(spans.begin(), spans.end(), [](Span a, Span c) { return a.from < c.from; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].from < spans[i - 1].to) return false; // two buckets share bytes
    return entries == get32(b, kStoreCountOffset);
}

// The store is made empty first, so after any failure the caller still holds a usable empty store
// with its path.
StoreOpened OpenStore(const std::string& path, WordStore& store) {
    store = EmptyStore();
    store.path = path;
    if (path.empty()) return StoreOpened::kOpened;
    Bytes bytes;
    bool missing = false;
    if (!readFile(path, bytes, missing))
        return missing ? StoreOpened::kMissing : StoreOpened::kUnreadable;
    if (!CheckStoreImage(bytes)) {
        // Keeps CloseStore from replacing the damaged file with the empty store.
        store.damaged = true;
        return StoreOpened::kDamaged;
    }
    // Cuts off bytes behind the data: StoreAdd appends at the data length, and StoreFind takes the
    // vector's end as its limit.
    bytes.resize(kStoreHeaderBytes + get32(bytes, kStoreLengthOffset));
    // CloseStore writes the image with this flag still set, so it is cleared here; otherwise a
    // merely opened store would be written again.
    bytes[kStoreFlagsOffset] &= static_cast<std::uint8_t>(~kStoreModified);
    store.bytes = std::move(bytes);
    return StoreOpened::kOpened;
}

// Writes a temporary file beside the target and renames it over it, so a reader finds the old
// contents or the new, never a half-written file.
bool WriteFileAtomically(const std::string& path, const Bytes& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file readable by its owner alone.
    bool ok = fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than asked for, hence the loop; an interrupted call is
        // repeated, and a result of 0 counts as failure.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. The new file is already in place, so a
    // failure here is not reported.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

// True also when there was nothing to write. The store is reset even if writing failed, so the
// changes cannot be saved by a second call.
bool CloseStore(WordStore& store) {
    bool ok = true;
    const bool modified =
        store.bytes.size() > kStoreFlagsOffset && (store.bytes[kStoreFlagsOffset] & kStoreModified);
    if (modified && !store.damaged && !store.path.empty())
        ok = WriteFileAtomically(store.path, store.bytes);
    store = WordStore{};
    return ok;
}

// Walks the bucket's chain from its newest entry to the terminating 0, skipping values. Lengths
// are checked here too, so a chain that runs past the end counts as not found.
bool StoreFind(const WordStore& store, const std::uint8_t* key, std::size_t length) {
    const Bytes& b = store.bytes;
    if (b.size() < kStoreHeaderBytes) return false;
    const std::uint32_t offset = bucketOffset(b, StoreHash(key, length));
    if (offset == 0) return false;
    const std::uint8_t* data = b.data();
    const std::size_t end = b.size();
    std::size_t at = offset;
    while (at < end && data[at] != 0) {
        std::size_t keyLength = 0, valueLength = 0;
        if (!readLength(data, at, end, keyLength) || keyLength > end - at) return false;
        if (keyLength == length && std::memcmp(data + at, key, length) == 0) return true;
        at += keyLength;
        if (!readLength(data, at, end, valueLength) || valueLength > end - at) return false;
        at += valueLength;
    }
    return false;
}

bool StoreFind(const WordStore& store, std::string_view key) {
    return StoreFind(store, reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

// Does not look for an equal key: adding one twice stores two entries. `key` and `value` must not
// point into the store's own bytes, which the resize may move.
bool StoreAdd(WordStore& store, const std::uint8_t* key, std::size_t keyLength,
              const std::uint8_t* value, std::size_t valueLength) {
    Bytes& b = store.bytes;
    // An empty key would start with a length byte of 0, which reads as the end of the chain.
    if (b.size() < kStoreHeaderBytes || keyLength == 0) return false;
    const std::uint32_t h = StoreHash(key, keyLength);
    const std::uint32_t first = bucketOffset(b, h);
    // A new bucket needs one more byte for its terminating 0: a 5-byte key without value takes 1 +
    // 5 + 1 = 7 bytes, or 8 in an empty bucket.
    const std::uint64_t s = entrySize(keyLength, valueLength) + (first == 0 ? 1 : 0);
    const std::uint64_t dataLength = get32(b, kStoreLengthOffset);
    if (kStoreHeaderBytes + dataLength + s > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::size_t oldSize = kStoreHeaderBytes + static_cast<std::size_t>(dataLength);
    try {
        // Nothing has been changed before this point, so running out of memory leaves the store as
        // it was.
        b.resize(oldSize + static_cast<std::size_t>(s));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (first == 0) {
        std::uint8_t* p = putEntry(b.data() + oldSize, key, keyLength, value, valueLength);
        *p = 0;
        put32(b.data() + kStoreBucketsOffset + 4 * h, static_cast<std::uint32_t>(oldSize));
    } else {
        // The new entry takes the place of the bucket's first one, and everything from there on
        // moves up by `s`.
        std::memmove(b.data() + first + s, b.data() + first, oldSize - first);
        putEntry(b.data() + first, key, keyLength, value, valueLength);
        for (std::uint32_t i = 0; i < kStoreBuckets; ++i) {
            const std::uint32_t o = bucketOffset(b, i);
            // This bucket's offset equals `first` and stays, now naming the new entry; empty
            // buckets hold 0 and stay too. With s = 7, a bucket 20 bytes behind `first` ends up 27
            // behind it.
            if (o > first)
                put32(b.data() + kStoreBucketsOffset + 4 * i, o + static_cast<std::uint32_t>(s));
        }
    }
    put32(b.data() + kStoreCountOffset, get32(b, kStoreCountOffset) + 1);
    put32(b.data() + kStoreLengthOffset, static_cast<std::uint32_t>(dataLength + s));
    b[kStoreFlagsOffset] |= kStoreModified;
    return true;
}

bool StoreAdd(WordStore& store, std::string_view key) {
    return StoreAdd(store, reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), nullptr,
                    0);
}

std::uint32_t StoreEntryCount(const WordStore& store) {
    return store.bytes.size() < kStoreHeaderBytes ? 0 : get32(store.bytes, kStoreCountOffset);
}

// Gives the layout that adding the keys one by one to an empty store would, without moving the
// tail each time. If A and C share a bucket, the keys A, B, C become C A 0 B 0. Keys must not be
// empty, and repeated ones are kept.
Bytes BuildStoreImage(const std::vector<std::string>& keys) {
    // Each bucket's keys in the order added; the buckets in the order of their first key.
    std::vector<std::vector<std::uint32_t>> members(kStoreBuckets);
    std::vector<std::uint32_t> bucketOrder;
    std::uint64_t dataLength = 0;
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i];
        const std::uint32_t h =
            StoreHash(reinterpret_cast<const std::uint8_t*>(k.data()), k.size());
        if (members[h].empty()) {
            bucketOrder.push_back(h);
            ++dataLength; // the bucket's terminating 0
        }
        members[h].push_back(i);
        dataLength += entrySize(k.size(), 0);
    }
    Bytes b(kStoreHeaderBytes + static_cast<std::size_t>(dataLength), 0);
    std::uint8_t* p = b.data() + kStoreHeaderBytes;
    for (const std::uint32_t h : bucketOrder) {
        put32(b.data() + kStoreBucketsOffset + 4 * h, static_cast<std::uint32_t>(p - b.data()));
        // Every addition goes in front of the bucket's first entry: newest first.
        for (auto it = members[h].rbegin(); it != members[h].rend(); ++it) {
            const std::string& k = keys[*it];
            p = putEntry(p, reinterpret_cast<const std::uint8_t*>(k.data()), k.size(), nullptr, 0);
        }
        *p++ = 0;
    }
    writeHeader(b, static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(dataLength),
                keys.empty() ? 0 : kStoreModified);
    return b;
}

// Trailing blanks are trimmed but leading ones make the line fail. "co-op" passes; "-op", "co-"
// and "co--op" do not. `word` may be overwritten even when the result is false.
bool DictionaryWord(std::string_view line, std::string& word) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.empty() || !codepage::ansiFromUtf8Exact(line, word)) return false;
    // Only what the spell check takes as one word: letters, and hyphens between letters.
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(word[i]);
        if (isLetter(c)) continue;
        const bool between = c == '-' && i > 0 && i + 1 < word.size() &&
                             isLetter(static_cast<std::uint8_t>(word[i - 1])) &&
                             isLetter(static_cast<std::uint8_t>(word[i + 1]));
        if (!between) return false;
    }
    return true;
}

std::vector<std::string> DictionaryKeys(std::string_view list) {
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    std::string word;
    while (!list.empty()) {
        const std::size_t eol = list.find('\n');
        // On a last line without a newline `eol` is npos, and substr then takes all that is left.
        const std::string_view line = list.substr(0, eol);
        list.remove_prefix(eol == std::string_view::npos ? list.size() : eol + 1);
        if (!DictionaryWord(line, word)) continue;
        std::string key = EncodeWord(word);
        // Duplicates are judged by key, not spelling: after "Co-op", "coop" is dropped. The first
        // occurrence keeps its place, and that order decides the layout in BuildStoreImage.
        if (key.empty() || !seen.insert(key).second) continue;
        keys.push_back(std::move(key));
    }
    return keys;
}

} // namespace text
