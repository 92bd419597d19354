// Implode and explode of the PKWARE Data Compression Library stream format, written from the
// public description of the format. The calling convention follows the library's: the caller
// supplies a read routine that hands out input and a write routine that takes output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pkware {

// Literal coding of a stream (first byte of the stream).
constexpr unsigned kBinary = 0;
constexpr unsigned kAscii = 1;

// Size of the work area a caller hands to implode, as the program has always allocated it.
// The routines here keep their state in buffers of their own and never touch the work area,
// so callers may pass a buffer of this size or null.
constexpr unsigned kImplodeWorkSize = 35256;
constexpr unsigned kExplodeWorkSize = 12596;

enum Status : unsigned {
    kOk = 0,
    kInvalidDictSize = 1,
    kInvalidMode = 2,
    kBadData = 3,   // damaged or truncated stream
    kAbort = 4,     // the read routine returned no data where the stream needed more
};

// Reads up to *size bytes into buf; returns the number of bytes read (0 at the end).
using ReadFn = unsigned (*)(char* buf, unsigned* size, void* param);
// Takes *size bytes from buf.
using WriteFn = void (*)(char* buf, unsigned* size, void* param);

// Both routines get `param`. workBuf may be null; the routines keep their own state.
//
// implode: *type is kBinary or kAscii (else kInvalidMode), *dictSize 1024, 2048 or 4096 (else
// kInvalidDictSize). Reads until the read routine returns 0 and writes the whole stream,
// end marker included.
unsigned implode(ReadFn read, WriteFn write, char* workBuf, void* param, unsigned* type,
                 unsigned* dictSize);
// explode: decodes up to the end marker and ignores anything behind it. A header with an
// unknown literal coding gives kInvalidMode, one with an unknown dictionary size
// kInvalidDictSize; a copy from before the start of the output kBadData; input that ends
// before the end marker kAbort. Output decoded before an error has been written.
unsigned explode(ReadFn read, WriteFn write, char* workBuf, void* param);

// Whole-buffer conveniences over the same code. implodeBytes returns an empty vector for an
// invalid type or dictionary size (a valid stream is never empty).
std::vector<std::uint8_t> implodeBytes(std::span<const std::uint8_t> input, unsigned type = kBinary,
                                       unsigned dictSize = 4096);
// Returns kOk and fills `out`, or an error status with `out` holding what was decoded so far.
unsigned explodeBytes(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

// A short English description of a status, for command-line tools and logs.
const char* statusText(unsigned status);

} // namespace pkware
