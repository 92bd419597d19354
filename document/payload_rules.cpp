/*
 * Decides from the bytes alone whether an object's payload can be used, answering with a reason or
 * with nullptr. The entry for global blocks locks the block and hands its bytes to the same test,
 * which sends point-chain types to the chain walk and judges the others by type. No state is kept,
 * and a type without a rule of its own passes as long as its data is not null.
 */
#include "document/payload_rules.h"

#include <cstring>

#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

constexpr std::size_t kPointBytes = 8;
constexpr std::size_t kCornerOrAngleBytes = 4;

// A chain of 8-byte points, at least `least` of them.
const char* pointChainFault(const BYTE* data, std::size_t length, std::size_t least) {
    // The size test comes first because the validator takes a 32-bit count and the cast would drop
    // the high bits.
    if (length > 0xFFFFFFFFu || !ChainValidateBytes(data, static_cast<DWORD>(length)))
        return "its point chain is damaged";
    std::uint64_t end = chain::kHeaderSize + std::uint64_t{bytes::getU32(data + 2)};
    std::size_t points = 0;
    for (std::uint64_t at = chain::kHeaderSize; at < end;) {
        auto itemLength = static_cast<std::uint64_t>(bytes::getI32(data + at));
        // A negative item length has become a huge unsigned value and fails here too. Each
        // accepted item moves the walk on by 12 bytes.
        if (itemLength != kPointBytes) return "its point chain holds an item that is not a point";
        ++points;
        at += 4 + itemLength;
    }
    return points < least ? "its point chain has too few points" : nullptr;
}

} // namespace

bool HasPointChain(std::int16_t type) {
    switch (type) {
    case obj::kLine:
    case obj::kPolygon:
    case obj::kSmoothCurve:
    case obj::kFilledPolygon:
    case obj::kPolyline:
    case obj::kCurveSegment:
        return true;
    default:
        return false;
    }
}

const char* PayloadFault(std::int16_t type, const BYTE* data, std::size_t length) {
    if (data == nullptr) return "its payload is missing";
    if (HasPointChain(type)) return pointChainFault(data, length, type == obj::kLine ? 2 : 1);
    switch (type) {
    case obj::kRoundRect:
    case obj::kFilledRoundRect:
        return length < kCornerOrAngleBytes ? "its corner block is shorter than 4 bytes" : nullptr;
    case obj::kPie:
    case obj::kFilledPie:
        return length < kCornerOrAngleBytes ? "its angle block is shorter than 4 bytes" : nullptr;
    case obj::kBitmap:
        return ValidateDib(data, length) ? nullptr : "its picture is not a sound bitmap";
    case obj::kPageText:
        return std::memchr(data, 0, length) == nullptr ? "its text has no terminating zero"
                                                       : nullptr;
    default:
        return nullptr;
    }
}

const char* PayloadBlockFault(std::int16_t type, HGLOBAL block) {
    const auto* p = block ? static_cast<const BYTE*>(GlobalLock(block)) : nullptr;
    // The reasons are string literals, so they outlive the unlock. A zero handle or a failed lock
    // arrives as null data.
    const char* fault = PayloadFault(type, p, p ? GlobalSize(block) : 0);
    if (p) GlobalUnlock(block);
    return fault;
}
