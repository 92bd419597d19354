#include <algorithm>
#include <cstring>

#include "pictures/tiff/tiff_decoders.h"

namespace pictures::tiff {
namespace {

constexpr unsigned kClear = 256, kEnd = 257, kFirstFree = 258, kMaxCodes = 4096;

// Every string of the table has been written out before: an entry is where and how long.
// Every string of the table is written out somewhere before it is needed: where, and how long.
// The 256 single bytes lie in a table of their own, so that a literal code is copied like any
// other; strings of two bytes and more lie in the output.
struct Entry {
    const std::uint8_t* at;
    std::uint32_t length;
};

// The bytes 0 to 255, and room for the 16-byte copies of copyString.
struct SingleBytes {
    std::uint8_t bytes[256 + 16] = {};
    SingleBytes() {
        for (unsigned i = 0; i < 256; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
    }
};

// Writes the `length` bytes at `from` (earlier in the same output) to `to`. Short strings,
// the usual ones in photographs, are moved as two 8-byte words read before either is written,
// so an overlap with the bytes being written does no harm; the caller guarantees 16 bytes of
// room at `to`.
inline void copyString(std::uint8_t* to, const std::uint8_t* from, std::uint32_t length) {
    if (length <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + 8, &b, 8);
    } else {
        std::memmove(to, from, length);
    }
}

// The standard coder grows the code width one code before the next power of two; the old
// variant grows at the power of two and reads codes from the low bits first.
template <bool msbFirst>
std::size_t decode(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                   std::size_t capacity) {
    constexpr unsigned early = msbFirst ? 1 : 0;
    static const SingleBytes singles;
    Entry table[kMaxCodes];
    for (unsigned i = 0; i < 256; ++i)
        table[i] = {singles.bytes + i, 1};
    unsigned width = 9, next = kFirstFree;
    bool havePrevious = false;
    Entry previous{out, 0};
    // Most significant first: the valid bits are the top `buffered` bits of `buffer`.
    // Least significant first: the low `buffered` bits.
    std::uint64_t buffer = 0;
    unsigned buffered = 0;
    std::size_t pos = 0, written = 0;
    while (written < capacity) {
        if (buffered < width) {
            if (msbFirst && size - pos >= 8) {
                // Eight bytes at once; the bits below the whole bytes taken are the right
                // ones too, so taking them again next time changes nothing.
                std::uint64_t word;
                std::memcpy(&word, in + pos, 8);
                buffer |= __builtin_bswap64(word) >> buffered;
                const unsigned take = (63 - buffered) / 8;
                pos += take;
                buffered += 8 * take;
            } else if (msbFirst) {
                while (buffered <= 56 && pos < size) {
                    buffer |= std::uint64_t{in[pos++]} << (56 - buffered);
                    buffered += 8;
                }
            } else {
                while (buffered <= 56 && pos < size) {
                    buffer |= std::uint64_t{in[pos++]} << buffered;
                    buffered += 8;
                }
            }
            if (buffered < width) break;
        }
        unsigned code;
        if (msbFirst) {
            code = static_cast<unsigned>(buffer >> (64 - width));
            buffer <<= width;
        } else {
            code = static_cast<unsigned>(buffer) & ((1u << width) - 1);
            buffer >>= width;
        }
        buffered -= width;
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            havePrevious = false;
            continue;
        }
        if (code == kEnd || code > next || (code == next && !havePrevious)) break;
        if (code == next && next == kMaxCodes) break; // the table is full: no such entry
        const std::size_t room = capacity - written;
        std::uint8_t* to = out + written;
        Entry current{to, 1};
        if (code < next) {
            const Entry e = table[code];
            current.length = e.length;
            if (room >= 16 + std::size_t{e.length})
                copyString(to, e.at, e.length);
            else
                std::memcpy(to, e.at, std::min<std::size_t>(e.length, room));
        } else {
            // The entry being made: the previous string and its own first byte.
            current.length = previous.length + 1;
            const std::size_t n = std::min<std::size_t>(previous.length, room);
            std::memmove(to, previous.at, n);
            if (room > previous.length) to[previous.length] = previous.at[0];
        }
        if (havePrevious && next < kMaxCodes) {
            // The new entry is the previous string followed by this one's first byte, which
            // is exactly what lies at the previous string's place in the output.
            table[next++] = {previous.at, previous.length + 1};
            if (next + early >= (1u << width) && width < 12) ++width;
        }
        written += std::min<std::size_t>(current.length, room);
        previous = current;
        havePrevious = true;
    }
    return written;
}

} // namespace

std::size_t DecodeLzwStrip(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                           std::size_t capacity) {
    const bool oldStyle = size >= 2 && in[0] == 0 && (in[1] & 1) != 0;
    return oldStyle ? decode<false>(in, size, out, capacity)
                    : decode<true>(in, size, out, capacity);
}

} // namespace pictures::tiff
