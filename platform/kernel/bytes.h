// Little-endian field access for stored records. Records are read and written field by field,
// never by casting structures, so their layout does not depend on the compiler.
#pragma once

#include <cstdint>
#include <cstring>

namespace bytes {

// Bytes 34 12 give 0x1234. Reading single bytes means that p needs no alignment; the caller
// guarantees that the whole field is readable, here and below.
inline std::uint16_t getU16(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
// The same bits read as two's complement: FF FF gives -1.
inline std::int16_t getI16(const void* p) { return static_cast<std::int16_t>(getU16(p)); }
inline std::uint32_t getU32(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    // Each byte is widened before the shift. It would otherwise become a signed int, and a top
    // byte of 0x80 or more shifted by 24 would run into the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
inline std::int32_t getI32(const void* p) { return static_cast<std::int32_t>(getU32(p)); }
// Touches three bytes only, so it can read a field at the very end of a record. The result is
// never negative.
inline std::uint32_t getU24(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16);
}

inline void putU16(void* p, std::uint16_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putI16(void* p, std::int16_t v) { putU16(p, static_cast<std::uint16_t>(v)); }
inline void putU32(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void putI32(void* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
// The top byte of v is dropped: 0x12345678 is stored as 78 56 34 and reads back as 0x345678.
inline void putU24(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
}

} // namespace bytes
