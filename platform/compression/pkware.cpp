// Whole-buffer implode and explode over the callback interface, and status texts.
#include "platform/compression/pkware.h"

#include <algorithm>
#include <cstring>

namespace pkware {
namespace {

// Both routines receive the same parameter.
struct Buffers {
    std::span<const std::uint8_t> input;
    std::vector<std::uint8_t>* output;
    // Never passes input.size(), so the subtraction in readFromBuffer cannot wrap.
    std::size_t offset = 0;
};

unsigned readFromBuffer(char* buf, unsigned* size, void* param) {
    auto* source = static_cast<Buffers*>(param);
    const std::size_t left = source->input.size() - source->offset;
    // The minimum is taken in size_t, before narrowing, so inputs beyond 32 bits are not cut
    // short. With 20000 bytes left, implode's request for 65536 gets 20000 and its next one 0,
    // which ends the input.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(*size, left));
    // An empty span may have a null data pointer, which memcpy must not be given.
    if (count > 0) std::memcpy(buf, source->input.data() + source->offset, count);
    source->offset += count;
    return count;
}

void writeToBuffer(char* buf, unsigned* size, void* param) {
    auto* sink = static_cast<Buffers*>(param);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buf);
    sink->output->insert(sink->output->end(), bytes, bytes + *size);
}

} // namespace

std::vector<std::uint8_t> implodeBytes(std::span<const std::uint8_t> input, unsigned type,
                                       unsigned dictSize) {
    std::vector<std::uint8_t> output;
    // Only a starting guess; writeToBuffer grows the vector when the data compresses less well.
    output.reserve(input.size() / 2 + 16);
    Buffers buffers{input, &output};
    if (implode(readFromBuffer, writeToBuffer, nullptr, &buffers, &type, &dictSize) != kOk)
        output.clear();
    return output;
}

unsigned explodeBytes(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    // writeToBuffer appends, so old contents must go first. `input` must not view `out`, whose
    // bytes are dropped here.
    out.clear();
    Buffers buffers{input, &out};
    return explode(readFromBuffer, writeToBuffer, nullptr, &buffers);
}

const char* statusText(unsigned status) {
    switch (status) {
    case kOk:
        return "ok";
    case kInvalidDictSize:
        return "unknown dictionary size (not 1024, 2048 or 4096)";
    case kInvalidMode:
        return "unknown literal coding (neither binary nor ASCII)";
    case kBadData:
        return "damaged compressed data";
    case kAbort:
        return "compressed data ends too early";
    // The parameter is a plain unsigned, so values outside Status can arrive.
    default:
        return "unknown error";
    }
}

} // namespace pkware
