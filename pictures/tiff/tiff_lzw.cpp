#include <algorithm>

#include "pictures/tiff/tiff_decoders.h"

namespace pictures::tiff {
namespace {

constexpr unsigned kClear = 256, kEnd = 257, kFirstFree = 258, kMaxCodes = 4096;

struct Table {
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    std::uint8_t first[kMaxCodes];
    std::uint16_t length[kMaxCodes];
};

// `early`: the width grows one code before the next power of two, as standard TIFF LZW
// does; the old variant grows at the power of two and reads codes from the low bits first.
template <bool msbFirst>
std::size_t decode(const std::uint8_t* in, std::size_t size, std::uint8_t* out,
                   std::size_t capacity) {
    constexpr unsigned early = msbFirst ? 1 : 0;
    Table t;
    for (unsigned c = 0; c < 256; ++c) {
        t.prefix[c] = 0;
        t.suffix[c] = t.first[c] = static_cast<std::uint8_t>(c);
        t.length[c] = 1;
    }
    unsigned width = 9, next = kFirstFree;
    int previous = -1;
    std::uint64_t buffer = 0;
    unsigned buffered = 0;
    std::size_t pos = 0, written = 0;
    while (written < capacity) {
        while (buffered < width && pos < size) {
            if (msbFirst)
                buffer = (buffer << 8) | in[pos++];
            else
                buffer |= std::uint64_t{in[pos++]} << buffered;
            buffered += 8;
        }
        if (buffered < width) break;
        unsigned code;
        if (msbFirst) {
            code = static_cast<unsigned>(buffer >> (buffered - width)) & ((1u << width) - 1);
        } else {
            code = static_cast<unsigned>(buffer) & ((1u << width) - 1);
            buffer >>= width;
        }
        buffered -= width;
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            previous = -1;
            continue;
        }
        if (code == kEnd || code > next || (code == next && previous < 0)) break;
        if (previous >= 0 && next < kMaxCodes) {
            const unsigned p = static_cast<unsigned>(previous);
            t.prefix[next] = static_cast<std::uint16_t>(p);
            t.first[next] = t.first[p];
            t.suffix[next] = code == next ? t.first[p] : t.first[code];
            t.length[next] = static_cast<std::uint16_t>(t.length[p] + 1);
            ++next;
            if (next + early >= (1u << width) && width < 12) ++width;
        } else if (code == next) {
            break;
        }
        const unsigned n = t.length[code];
        unsigned c = code;
        std::size_t end = written + n;
        while (end > capacity) {
            c = t.prefix[c];
            --end;
        }
        for (std::size_t i = end; i > written;) {
            out[--i] = t.suffix[c];
            c = t.prefix[c];
        }
        written = end;
        previous = static_cast<int>(code);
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
