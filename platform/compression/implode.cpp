// Implode: encoding of an implode stream.
//
// The format's codes are fixed, so the exact bit cost of every literal and every copy is known
// before anything is written. The encoder therefore chooses its tokens by a shortest-path
// search over each block of input (the cheapest way to reach every position from the start of
// the block) instead of taking the longest match greedily. Matches come from two sets of hash
// chains over the window, of three-byte strings (for the nearest match) and of four-byte
// strings (for longer ones), searched to a bounded depth; a match of kNiceLength or more is
// taken at once, so long runs cost linear time.
//
// The caller's work area is not used: the state lives in buffers allocated here.
#include "platform/compression/pkware.h"
#include "platform/compression/pkware_codes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace pkware {
namespace {

using namespace codes;

constexpr unsigned kBlockSize = 0x10000; // input parsed at a time
constexpr unsigned kReadSlack = 8;       // match comparison reads 8 bytes at a time
constexpr unsigned kHashBits = 14;       // chains of three- and of four-byte strings
constexpr unsigned kPairHashBits = 12;   // latest position of each two-byte string
constexpr unsigned kChainDepth = 24;
constexpr unsigned kGoodLength = 16;  // a match this long shortens the rest of the search
constexpr unsigned kNiceLength = 128; // a match this long is taken without weighing others
constexpr unsigned kShortReach = 1u << (kShortMatchLowBits + 6); // of length-2 copies
constexpr unsigned kOutputPiece = 0x4000;
// Below every position the window can reach, so one comparison rejects it.
constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min() / 2;

struct Code {
    std::uint32_t value; // written LSB first
    std::uint32_t bits;
};

// Flag, length code and extra bits of every copy length, and of the end marker.
constexpr std::array<Code, kEndOfStream + 1> makeLengthCodes() {
    std::array<Code, kEndOfStream + 1> table{};
    for (unsigned length = kMinMatch; length <= kEndOfStream; ++length) {
        const unsigned symbol = lengthSymbol(length);
        const unsigned codeBits = kLengthCodeLengths[symbol];
        table[length] = {1u | (unsigned{kLengthCodes[symbol]} << 1) |
                             ((length - kLengthBase[symbol]) << (1 + codeBits)),
                         1 + codeBits + kLengthExtraBits[symbol]};
    }
    return table;
}
constexpr auto kLengthTokens = makeLengthCodes();

constexpr std::array<std::uint8_t, kMaxMatch + 1> makeLengthBits() {
    std::array<std::uint8_t, kMaxMatch + 1> bits{};
    for (unsigned length = kMinMatch; length <= kMaxMatch; ++length)
        bits[length] = static_cast<std::uint8_t>(kLengthTokens[length].bits);
    return bits;
}
constexpr auto kLengthBits = makeLengthBits(); // for the cost model

// Flag and literal code of every byte, for each literal coding.
constexpr std::array<Code, 256> makeLiteralCodes(bool ascii) {
    std::array<Code, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = ascii ? Code{unsigned{kLiteralCodes[byte]} << 1, 1u + kLiteralLengths[byte]}
                            : Code{byte << 1, 1 + kBinaryLiteralBits};
    }
    return table;
}
constexpr auto kBinaryLiterals = makeLiteralCodes(false);
constexpr auto kAsciiLiterals = makeLiteralCodes(true);

Code distanceCode(unsigned distance, unsigned lowBits) {
    const unsigned value = distance - 1;
    const unsigned symbol = value >> lowBits;
    const unsigned codeBits = kDistanceCodeLengths[symbol];
    return {kDistanceCodes[symbol] | ((value & ((1u << lowBits) - 1)) << codeBits),
            codeBits + lowBits};
}

unsigned distanceCost(unsigned distance, unsigned lowBits) {
    return kDistanceCodeLengths[(distance - 1) >> lowBits] + lowBits;
}

// LSB-first bits to the write routine, in pieces of kOutputPiece bytes.
class BitWriter {
public:
    BitWriter(WriteFn write, void* param) : write_(write), param_(param) {}

    void put(Code code) {
        pending_ |= std::uint64_t{code.value} << count_;
        count_ += code.bits;
        if (count_ >= 32) {
            for (int i = 0; i < 4; ++i)
                buffer_[used_++] = static_cast<std::uint8_t>(pending_ >> (8 * i));
            pending_ >>= 32;
            count_ -= 32;
            if (used_ >= kOutputPiece) flush();
        }
    }

    // Pads the last byte with zero bits and hands out everything.
    void finish() {
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
            buffer_[used_++] = static_cast<std::uint8_t>(pending_);
            pending_ >>= 8;
        }
        flush();
    }

private:
    void flush() {
        unsigned size = used_;
        if (size > 0) write_(reinterpret_cast<char*>(buffer_), &size, param_);
        used_ = 0;
    }

    WriteFn write_;
    void* param_;
    std::uint8_t buffer_[kOutputPiece + 8];
    unsigned used_ = 0;
    std::uint64_t pending_ = 0;
    unsigned count_ = 0;
};

struct Match {
    unsigned length;
    unsigned distance;
};

// The cheapest way found to reach a position of the block: its cost and the last token.
struct Step {
    std::uint32_t price;
    std::uint16_t length; // 1 for a literal
    std::uint16_t distance;
};
static_assert(std::is_trivially_copyable_v<Step>, "parse() clears steps with memset");

struct Token {
    std::uint16_t length; // 1 for a literal
    std::uint16_t distance;
};

class Imploder {
public:
    Imploder(ReadFn read, WriteFn write, void* param, bool ascii, unsigned dictBits)
        : read_(read), param_(param), out_(write, param), dictBits_(dictBits),
          window_(1u << (dictBits + 6)), literals_(ascii ? kAsciiLiterals : kBinaryLiterals) {
        out_.put({ascii ? kAscii : kBinary, 8});
        out_.put({dictBits, 8});
    }

    void run() {
        for (;;) {
            const unsigned length = fill();
            if (length > 0) {
                parse(length);
                emit(length);
                slide(length);
            }
            if (length < kBlockSize) break;
        }
        out_.put(kLengthTokens[kEndOfStream]);
        out_.finish();
    }

private:
    // Reads the next block behind the window; short only at the end of the input.
    unsigned fill() {
        unsigned filled = 0;
        while (filled < kBlockSize) {
            unsigned size = kBlockSize - filled;
            const unsigned got =
                read_(reinterpret_cast<char*>(&data_[base_ + filled]), &size, param_);
            if (got == 0) break;
            filled += std::min(got, kBlockSize - filled);
        }
        std::memset(&data_[base_ + filled], 0, kReadSlack);
        return filled;
    }

    static std::uint32_t load32(const std::uint8_t* p) {
        std::uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // The first three bytes of a load32 value.
    static constexpr std::uint32_t kFirstThree =
        std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
    static unsigned hash3(const std::uint8_t* p) {
        return ((load32(p) & kFirstThree) * 0x9E3779B1u) >> (32 - kHashBits);
    }
    static unsigned hash4(const std::uint8_t* p) {
        return (load32(p) * 0x9E3779B1u) >> (32 - kHashBits);
    }
    static unsigned hash2(const std::uint8_t* p) {
        const std::uint32_t key = p[0] | (p[1] << 8);
        return (key * 0x9E3779B1u) >> (32 - kPairHashBits);
    }

    unsigned matchLength(unsigned from, unsigned at, unsigned limit) const {
        unsigned length = 0;
        while (length < limit) {
            std::uint64_t a, b;
            std::memcpy(&a, &data_[from + length], 8);
            std::memcpy(&b, &data_[at + length], 8);
            const std::uint64_t diff = a ^ b;
            if (diff != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    length += static_cast<unsigned>(std::countr_zero(diff)) / 8;
                else
                    length += static_cast<unsigned>(std::countl_zero(diff)) / 8;
                return std::min(length, limit);
            }
            length += 8;
        }
        return limit;
    }

    // Finds the matches for the next position and enters the position into the tables:
    // the nearest match for each length that a nearer match does not reach, shortest first.
    // Nearer is never dearer, since distance codes grow with the distance.
    unsigned findMatches(unsigned at, unsigned end, Match* found) {
        const unsigned limit = std::min(kMaxMatch, end - at);
        const std::uint8_t* here = &data_[at];
        const auto position = static_cast<std::int32_t>(at);
        unsigned count = 0;
        if (limit < kMinMatch) return 0;
        std::int32_t& pair = pairs_[hash2(here)];
        if (pair >= position - static_cast<std::int32_t>(kShortReach) && data_[pair] == here[0] &&
            data_[pair + 1] == here[1])
            found[count++] = {kMinMatch, at - static_cast<unsigned>(pair)};
        pair = position;
        if (limit < 3) return count;

        std::int32_t& head = head_[hash3(here)];
        std::int32_t& head4 = head4_[hash4(here)];
        const std::int32_t oldest = position - static_cast<std::int32_t>(window_);
        const std::uint8_t* window = data_.data();
        std::int32_t candidate = head;
        unsigned depth = kChainDepth;
        // The nearest string that shares three bytes (the three-byte chains hold hash
        // collisions too)...
        const std::uint32_t firstThree = load32(here) & kFirstThree;
        for (; candidate >= oldest && depth > 0; candidate = prev_[candidate], --depth) {
            if ((load32(window + candidate) & kFirstThree) == firstThree) break;
        }
        unsigned best = 2;
        if (candidate >= oldest && depth > 0) {
            const auto from = static_cast<unsigned>(candidate);
            best = matchLength(from, at, limit);
            found[count++] = {best, at - from};
            // ...then farther ones that share four, each of which must also agree up to the
            // byte after the best match so far.
            if (best < limit && limit >= 4) {
                std::uint32_t probe = load32(here + best - 3);
                for (candidate = head4; candidate >= oldest && depth > 0;
                     candidate = prev4_[candidate], --depth) {
                    const auto from4 = static_cast<unsigned>(candidate);
                    if (load32(window + from4 + best - 3) != probe) continue;
                    const unsigned length = matchLength(from4, at, limit);
                    if (length <= best) continue;
                    best = length;
                    found[count++] = {length, at - from4};
                    if (length == limit) break;
                    if (length >= kGoodLength) depth = std::min(depth, kChainDepth / 4);
                    probe = load32(here + best - 3);
                }
            }
        }
        prev_[at] = head;
        head = position;
        if (limit >= 4) {
            prev4_[at] = head4;
            head4 = position;
        }
        return count;
    }

    // Enters a position without searching. Positions before `from` are in the tables whose
    // strings ended before it already (the last bytes of the previous block).
    void insert(unsigned at, unsigned end, unsigned from = 0) {
        const auto position = static_cast<std::int32_t>(at);
        if (at + 1 >= from && at + 1 < end) pairs_[hash2(&data_[at])] = position;
        if (at + 2 >= from && at + 2 < end) {
            std::int32_t& head = head_[hash3(&data_[at])];
            prev_[at] = head;
            head = position;
        }
        if (at + 3 >= from && at + 3 < end) {
            std::int32_t& head4 = head4_[hash4(&data_[at])];
            prev4_[at] = head4;
            head4 = position;
        }
    }

    void relax(unsigned to, std::uint32_t cost, unsigned length, unsigned distance) {
        Step& step = path_[to];
        if (cost < step.price) {
            step = {cost, static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
        }
    }

    // Cheapest tokens for the block: path_[i].price is the least number of bits that encode its
    // first i bytes.
    void parse(unsigned length) {
        const unsigned end = base_ + length;
        // Sized to the data, so that small inputs stay cheap.
        if (prev_.size() < end) prev_.resize(end, kNone);
        if (prev4_.size() < end) prev4_.resize(end, kNone);
        if (path_.size() < length + 1) path_.resize(length + 1);
        // All bits set: an unreachable price.
        std::memset(path_.data(), 0xFF, (length + 1) * sizeof(Step));
        path_[0].price = 0;
        // The last bytes of the previous block could not be hashed before their followers came.
        for (unsigned at = nextInsert_; at < base_; ++at)
            insert(at, end, base_);
        unsigned skipUntil = 0;
        Match found[kChainDepth + 1];
        for (unsigned i = 0; i < length; ++i) {
            const unsigned at = base_ + i;
            if (i < skipUntil) {
                insert(at, end);
                continue;
            }
            const std::uint32_t here = path_[i].price;
            relax(i + 1, here + literals_[data_[at]].bits, 1, 0);
            const unsigned count = findMatches(at, end, found);
            if (count == 0) continue;
            const Match longest = found[count - 1];
            if (longest.length >= kNiceLength) {
                relax(i + longest.length,
                      here + kLengthBits[longest.length] +
                          distanceCost(longest.distance, dictBits_),
                      longest.length, longest.distance);
                skipUntil = i + longest.length;
                continue;
            }
            relaxMatches(i, here, found, count);
        }
        nextInsert_ = end >= 3 ? end - 3 : 0;
    }

    void relaxMatches(unsigned i, std::uint32_t here, const Match* found, unsigned count) {
        unsigned m = 0;
        if (found[0].length == kMinMatch || found[0].distance <= kShortReach) {
            relax(i + kMinMatch,
                  here + kLengthBits[kMinMatch] +
                      distanceCost(found[0].distance, kShortMatchLowBits),
                  kMinMatch, found[0].distance);
            if (found[0].length == kMinMatch) m = 1;
        }
        unsigned next = kMinMatch + 1;
        for (; m < count; ++m) {
            const unsigned distanceBits = distanceCost(found[m].distance, dictBits_);
            for (; next <= found[m].length; ++next)
                relax(i + next, here + kLengthBits[next] + distanceBits, next, found[m].distance);
        }
    }

    // Walks the cheapest path back from the end of the block and writes it forwards.
    void emit(unsigned length) {
        tokens_.clear();
        for (unsigned i = length; i > 0; i -= path_[i].length)
            tokens_.push_back({path_[i].length, path_[i].distance});
        unsigned at = base_;
        for (auto token = tokens_.rbegin(); token != tokens_.rend(); ++token) {
            if (token->length == 1) {
                out_.put(literals_[data_[at]]);
            } else {
                out_.put(kLengthTokens[token->length]);
                out_.put(distanceCode(token->distance, distanceLowBits(token->length, dictBits_)));
            }
            at += token->length;
        }
    }

    // Keeps the last window of input at the front of the buffer for the next block.
    void slide(unsigned length) {
        const unsigned total = base_ + length;
        const unsigned keep = std::min(total, window_);
        const auto shift = static_cast<std::int32_t>(total - keep);
        const auto rebase = [shift](std::int32_t position) {
            return position >= shift ? position - shift : kNone;
        };
        std::memmove(data_.data(), data_.data() + shift, keep);
        for (auto& entry : head_)
            entry = rebase(entry);
        for (auto& entry : pairs_)
            entry = rebase(entry);
        for (auto& entry : head4_)
            entry = rebase(entry);
        for (unsigned k = 0; k < keep; ++k)
            prev4_[k] = rebase(prev4_[k + shift]);
        for (unsigned k = 0; k < keep; ++k)
            prev_[k] = rebase(prev_[k + shift]);
        base_ = keep;
        nextInsert_ = nextInsert_ >= total - keep ? nextInsert_ - (total - keep) : 0;
    }

    ReadFn read_;
    void* param_;
    BitWriter out_;
    unsigned dictBits_;
    unsigned window_;
    const std::array<Code, 256>& literals_;

    unsigned base_ = 0;       // start of the block in data_; the window lies before it
    unsigned nextInsert_ = 0; // first position not yet in the hash chains
    std::vector<std::uint8_t> data_ =
        std::vector<std::uint8_t>(kMaxWindow + kBlockSize + kReadSlack);
    std::vector<std::int32_t> head_ = std::vector<std::int32_t>(1u << kHashBits, kNone);
    std::vector<std::int32_t> pairs_ = std::vector<std::int32_t>(1u << kPairHashBits, kNone);
    std::vector<std::int32_t> prev_; // the previous position in the same chain
    std::vector<std::int32_t> head4_ = std::vector<std::int32_t>(1u << kHashBits, kNone);
    std::vector<std::int32_t> prev4_;
    std::vector<Step> path_;
    std::vector<Token> tokens_;
};

unsigned dictBitsFor(unsigned dictSize) {
    switch (dictSize) {
    case 1024:
        return 4;
    case 2048:
        return 5;
    case 4096:
        return 6;
    default:
        return 0;
    }
}

} // namespace

unsigned implode(ReadFn read, WriteFn write, char* /*workBuf*/, void* param, unsigned* type,
                 unsigned* dictSize) {
    if (type == nullptr || (*type != kBinary && *type != kAscii)) return kInvalidMode;
    const unsigned dictBits = dictSize != nullptr ? dictBitsFor(*dictSize) : 0;
    if (dictBits == 0) return kInvalidDictSize;
    if (read == nullptr || write == nullptr) return kAbort;
    auto imploder = std::make_unique<Imploder>(read, write, param, *type == kAscii, dictBits);
    imploder->run();
    return kOk;
}

} // namespace pkware
