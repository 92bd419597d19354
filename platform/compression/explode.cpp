// Explode: decoding of an implode stream.
//
// The decoder keeps its own state (the caller's work area is not needed): an input buffer the
// read routine fills, a 64-bit bit buffer, and an output buffer that holds the last 4 KB of
// output as the window for copies plus the output not yet handed to the write routine.
#include "platform/compression/pkware.h"
#include "platform/compression/pkware_codes.h"

#include <bit>
#include <cstring>
#include <memory>

namespace pkware {
namespace {

using namespace codes;

constexpr auto kLiteralTable = decodeTable<256, kLiteralMaxBits>(kLiteralLengths);
constexpr auto kLengthTable = decodeTable<16, kLengthMaxBits>(kLengthCodeLengths);
constexpr auto kDistanceTable = decodeTable<64, kDistanceMaxBits>(kDistanceCodeLengths);

// The longest token: flag, length code and extra bits, distance code and low bits.
constexpr int kMaxTokenBits = 1 + 7 + 8 + 8 + 6;

constexpr unsigned kInputSize = 0x4000;
constexpr unsigned kFlushAt = kMaxWindow + 0x8000; // hand out output in pieces of 32 KB
constexpr unsigned kCopySlack = 8;                 // copies write in 8-byte steps
constexpr unsigned kOutputSize = kFlushAt + kMaxMatch + kCopySlack;

constexpr std::uint64_t lowMask(unsigned bits) {
    return (std::uint64_t{1} << bits) - 1;
}

// LSB-first bits from the read routine. Past the end of the input the buffer reads as zero
// bits and `count` goes negative once a token used bits that were never there.
class BitReader {
public:
    BitReader(ReadFn read, void* param) : read_(read), param_(param) {}

    void refill() {
        if constexpr (std::endian::native == std::endian::little) {
            if (end_ - next_ >= 8 && count_ < 56) {
                std::uint64_t word;
                std::memcpy(&word, next_, sizeof word);
                bits_ |= word << count_;
                next_ += (63 - count_) >> 3;
                count_ |= 56;
                return;
            }
        }
        while (count_ <= 56) {
            if (next_ == end_ && !fetch()) return;
            bits_ |= std::uint64_t{*next_++} << count_;
            count_ += 8;
        }
    }

    std::uint64_t peek() const { return bits_; }
    // False when the stream ran out before the consumed bits.
    bool consume(int n) {
        bits_ >>= n;
        count_ -= n;
        return count_ >= 0;
    }
    bool available(int n) const { return count_ >= n; }

private:
    bool fetch() {
        if (ended_) return false;
        unsigned size = kInputSize;
        const unsigned got = read_(reinterpret_cast<char*>(buffer_), &size, param_);
        if (got == 0 || got > kInputSize) {
            ended_ = true;
            return false;
        }
        next_ = buffer_;
        end_ = buffer_ + got;
        return true;
    }

    ReadFn read_;
    void* param_;
    std::uint8_t buffer_[kInputSize];
    const std::uint8_t* next_ = buffer_;
    const std::uint8_t* end_ = buffer_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    bool ended_ = false;
};

class Exploder {
public:
    Exploder(ReadFn read, WriteFn write, void* param)
        : in_(read, param), write_(write), param_(param) {}

    unsigned run() {
        unsigned status = readHeader();
        if (status == kOk) status = decodeTokens();
        flush();
        return status;
    }

private:
    unsigned readHeader() {
        in_.refill();
        if (!in_.available(16)) return kAbort;
        const auto header = in_.peek();
        in_.consume(16);
        ascii_ = (header & 0xFF) == kAscii;
        if ((header & 0xFF) > kAscii) return kInvalidMode;
        dictBits_ = static_cast<unsigned>((header >> 8) & 0xFF);
        if (dictBits_ < 4 || dictBits_ > 6) return kInvalidDictSize;
        return kOk;
    }

    unsigned decodeTokens() {
        for (;;) {
            in_.refill();
            const std::uint64_t bits = in_.peek();
            if ((bits & 1) == 0) {
                int used;
                std::uint8_t literal;
                if (ascii_) {
                    const DecodeEntry entry = kLiteralTable[(bits >> 1) & lowMask(kLiteralMaxBits)];
                    literal = entry.symbol;
                    used = 1 + entry.bits;
                } else {
                    literal = static_cast<std::uint8_t>(bits >> 1);
                    used = 1 + kBinaryLiteralBits;
                }
                if (!in_.consume(used)) return kAbort;
                out_[pos_++] = literal;
            } else {
                const DecodeEntry lengthCode = kLengthTable[(bits >> 1) & lowMask(kLengthMaxBits)];
                unsigned used = 1 + lengthCode.bits;
                const unsigned extra = kLengthExtraBits[lengthCode.symbol];
                const unsigned length = kLengthBase[lengthCode.symbol] +
                                        static_cast<unsigned>((bits >> used) & lowMask(extra));
                used += extra;
                if (length == kEndOfStream)
                    return in_.consume(static_cast<int>(used)) ? kOk : kAbort;
                const DecodeEntry distanceCode =
                    kDistanceTable[(bits >> used) & lowMask(kDistanceMaxBits)];
                used += distanceCode.bits;
                const unsigned low = distanceLowBits(length, dictBits_);
                const unsigned distance = ((unsigned{distanceCode.symbol} << low) |
                                           static_cast<unsigned>((bits >> used) & lowMask(low))) +
                                          1;
                used += low;
                if (!in_.consume(static_cast<int>(used))) return kAbort;
                if (distance > pos_) return kBadData; // reaches back before the start of the output
                copy(distance, length);
            }
            if (pos_ >= kFlushAt) flushKeepingWindow();
        }
    }

    void copy(unsigned distance, unsigned length) {
        std::uint8_t* to = out_.get() + pos_;
        const std::uint8_t* from = to - distance;
        pos_ += length;
        if (distance >= 8) {
            // Each 8-byte step reads only bytes that are already final.
            for (unsigned i = 0; i < length; i += 8)
                std::memcpy(to + i, from + i, 8);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            for (unsigned i = 0; i < length; ++i)
                to[i] = from[i];
        }
    }

    void flush() {
        unsigned size = pos_ - flushed_;
        if (size > 0) write_(reinterpret_cast<char*>(out_.get() + flushed_), &size, param_);
        flushed_ = pos_;
    }

    void flushKeepingWindow() {
        flush();
        std::memmove(out_.get(), out_.get() + pos_ - kMaxWindow, kMaxWindow);
        pos_ = flushed_ = kMaxWindow;
    }

    BitReader in_;
    WriteFn write_;
    void* param_;
    bool ascii_ = false;
    unsigned dictBits_ = 6;
    std::unique_ptr<std::uint8_t[]> out_ = std::make_unique<std::uint8_t[]>(kOutputSize);
    unsigned pos_ = 0;     // next output byte; everything before it is the window
    unsigned flushed_ = 0; // output before this was handed to the write routine
};

static_assert(kMaxTokenBits < 57, "a refilled bit buffer holds any token");

} // namespace

unsigned explode(ReadFn read, WriteFn write, char* /*workBuf*/, void* param) {
    if (read == nullptr || write == nullptr) return kAbort;
    auto exploder = std::make_unique<Exploder>(read, write, param);
    return exploder->run();
}

} // namespace pkware
