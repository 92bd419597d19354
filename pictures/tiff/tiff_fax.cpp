// CCITT fax decoding: Modified Huffman rows, Group 3 (1-D and 2-D) and Group 4.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/tiff/tiff_decoders.h"
#include "pictures/tiff/tiff_fax_codes.h"

namespace pictures::tiff {
namespace {

constexpr unsigned kPeekBits = 13; // the longest run code

struct CodeEntry {
    std::int16_t run = -1; // -1: no code starts with these bits
    std::uint8_t bits = 0;
};

struct RunTable {
    CodeEntry entries[1u << kPeekBits];

    void add(const char* code, int run) {
        const unsigned length = static_cast<unsigned>(std::strlen(code));
        unsigned value = 0;
        for (unsigned i = 0; i < length; ++i)
            value = (value << 1) | unsigned(code[i] == '1');
        const unsigned spare = kPeekBits - length;
        for (unsigned s = 0; s < (1u << spare); ++s)
            entries[(value << spare) | s] = {static_cast<std::int16_t>(run),
                                             static_cast<std::uint8_t>(length)};
    }
    RunTable(const char* const* terminating, const char* const* makeUp) {
        for (int i = 0; i < 64; ++i)
            add(terminating[i], i);
        for (int i = 0; i < 27; ++i)
            add(makeUp[i], 64 * (i + 1));
        for (int i = 0; i < 13; ++i)
            add(kExtendedMakeUp[i], 1792 + 64 * i);
    }
};

const RunTable& whiteCodes() {
    static const RunTable table(kWhiteTerminating, kWhiteMakeUp);
    return table;
}
const RunTable& blackCodes() {
    static const RunTable table(kBlackTerminating, kBlackMakeUp);
    return table;
}

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), bits_(size * 8) {}

    // The next n (≤ 24) bits, most significant first; zeros beyond the end.
    unsigned peek(unsigned n) const {
        std::uint32_t v = 0;
        std::size_t byte = pos_ >> 3;
        for (int i = 0; i < 4; ++i, ++byte)
            v = (v << 8) | (byte < bits_ / 8 ? data_[byte] : 0u);
        return (v << (pos_ & 7)) >> (32 - n);
    }
    void consume(unsigned n) { pos_ += n; }
    std::size_t position() const { return pos_; }
    void moveTo(std::size_t position) { pos_ = position; }
    bool atEnd() const { return pos_ >= bits_; }
    void alignToByte() { pos_ = (pos_ + 7) & ~std::size_t{7}; }

    // Skips fill zeros and an end-of-line code (eleven zeros and a one) if one is next.
    bool skipEndOfLine() {
        if (peek(12) == 1) {
            consume(12);
            return true;
        }
        if (peek(12) != 0) return false;
        while (!atEnd() && peek(1) == 0)
            consume(1);
        if (atEnd()) return false;
        consume(1);
        return true;
    }
    // Moves to the next end-of-line code, leaving it to be read; false at the end.
    bool findEndOfLine() {
        while (!atEnd()) {
            if (peek(12) == 1) return true;
            consume(1);
        }
        return false;
    }

private:
    const std::uint8_t* data_;
    std::size_t bits_;
    std::size_t pos_ = 0;
};

// One run of a colour: make-up codes then a terminating code. -1 for bits that are no code.
int readRun(BitReader& in, int colour) {
    const RunTable& table = colour == 0 ? whiteCodes() : blackCodes();
    int total = 0;
    for (;;) {
        if (in.atEnd()) return -1;
        const CodeEntry& e = table.entries[in.peek(kPeekBits)];
        if (e.run < 0) return -1;
        in.consume(e.bits);
        total += e.run;
        if (e.run < 64) return total;
        if (total > (1 << 20)) return -1;
    }
}

// A row as the positions where the colour changes, starting white; values are clamped to the
// row and never decrease.
using Changes = std::vector<std::uint32_t>;

// `exact`: the runs must add up to the width, not beyond it.
bool DecodeHuffmanRow(BitReader& in, std::uint32_t width, Changes& row, bool exact = false) {
    row.clear();
    std::uint64_t total = 0;
    int colour = 0;
    do {
        const int run = readRun(in, colour);
        if (run < 0) return false;
        total += static_cast<std::uint64_t>(run);
        row.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, width)));
        colour ^= 1;
    } while (total < width);
    return !exact || total == width;
}

// A one-dimensional row that is not behind an end-of-line code. Writers that leave the codes
// out may still start each row on a byte (the fill-bits option says so, or the bits in
// between are only zeros): the row is taken where its runs add up to the width exactly,
// trying the byte boundary first when the option asks for it.
bool decodeRowWithoutEndOfLine(BitReader& in, std::uint32_t width, bool fillBits, Changes& row) {
    const std::size_t here = in.position();
    const std::size_t aligned = (here + 7) & ~std::size_t{7};
    // Fill bits are zeros: a row cannot start on the byte when a one lies before it.
    const bool zerosBefore = aligned == here || in.peek(static_cast<unsigned>(aligned - here)) == 0;
    const std::size_t first = fillBits && zerosBefore ? aligned : here;
    const std::size_t second = zerosBefore ? (first == here ? aligned : here) : here;
    for (const std::size_t at : {first, second}) {
        in.moveTo(at);
        if (DecodeHuffmanRow(in, width, row, true)) return true;
    }
    in.moveTo(here);
    return DecodeHuffmanRow(in, width, row);
}

enum class Mode { Pass, Horizontal, Vertical, Invalid };

Mode readMode(BitReader& in, int& offset) {
    const unsigned bits = in.peek(7);
    offset = 0;
    if (bits & 0x40) return in.consume(1), Mode::Vertical;
    if ((bits >> 4) == 3) return in.consume(3), offset = 1, Mode::Vertical;
    if ((bits >> 4) == 2) return in.consume(3), offset = -1, Mode::Vertical;
    if ((bits >> 4) == 1) return in.consume(3), Mode::Horizontal;
    if ((bits >> 3) == 1) return in.consume(4), Mode::Pass;
    if ((bits >> 1) == 3) return in.consume(6), offset = 2, Mode::Vertical;
    if ((bits >> 1) == 2) return in.consume(6), offset = -2, Mode::Vertical;
    if (bits == 3) return in.consume(7), offset = 3, Mode::Vertical;
    if (bits == 2) return in.consume(7), offset = -3, Mode::Vertical;
    return Mode::Invalid; // extensions, end-of-line codes and damage
}

// `reference` holds the changes of the row above followed by three sentinels at `width`.
bool decodeTwoDimensional(BitReader& in, std::uint32_t width, const Changes& reference,
                          Changes& row) {
    row.clear();
    std::int64_t a0 = -1; // the imaginary white pixel before the row
    int colour = 0;
    std::size_t r = 0;
    const std::size_t last = reference.size() - 2;
    while (a0 < static_cast<std::int64_t>(width)) {
        // b1: the first change above to the right of a0 that turns to the other colour.
        if (r > 0) --r;
        while (r < last && static_cast<std::int64_t>(reference[r]) <= a0)
            ++r;
        if ((r & 1) != static_cast<std::size_t>(colour) && r < last) ++r;
        const std::int64_t b1 = reference[r], b2 = reference[r + 1];
        const std::int64_t start = std::max<std::int64_t>(a0, 0);
        int offset = 0;
        switch (readMode(in, offset)) {
        case Mode::Pass:
            a0 = b2;
            break;
        case Mode::Horizontal: {
            const int first = readRun(in, colour);
            const int second = first < 0 ? -1 : readRun(in, colour ^ 1);
            if (second < 0) return false;
            const std::int64_t a1 = std::min<std::int64_t>(start + first, width);
            const std::int64_t a2 = std::min<std::int64_t>(a1 + second, width);
            row.push_back(static_cast<std::uint32_t>(a1));
            row.push_back(static_cast<std::uint32_t>(a2));
            a0 = a2;
            break;
        }
        case Mode::Vertical: {
            const std::int64_t a1 = std::clamp<std::int64_t>(b1 + offset, start, width);
            row.push_back(static_cast<std::uint32_t>(a1));
            a0 = a1;
            colour ^= 1;
            break;
        }
        case Mode::Invalid:
            return false;
        }
        if (in.atEnd() && a0 < static_cast<std::int64_t>(width)) return false;
    }
    return true;
}

// The reference for the next row: its changes inside the row, then the sentinels. Changes
// at one position stay as they were coded, since encoders count them when they code the next
// row.
void makeReference(const Changes& row, std::uint32_t width, Changes& reference) {
    reference.clear();
    for (std::uint32_t c : row) {
        if (c >= width) break;
        reference.push_back(c);
    }
    reference.insert(reference.end(), 3, width);
}

void setBits(std::uint8_t* row, std::uint32_t from, std::uint32_t to) {
    while (from < to && (from & 7) != 0) {
        row[from / 8] = static_cast<std::uint8_t>(row[from / 8] | (0x80u >> (from & 7)));
        ++from;
    }
    if (to - from >= 8) {
        std::memset(row + from / 8, 0xFF, (to - from) / 8);
        from += (to - from) / 8 * 8;
    }
    for (; from < to; ++from)
        row[from / 8] = static_cast<std::uint8_t>(row[from / 8] | (0x80u >> (from & 7)));
}

// White runs become 1 bits, black runs 0 bits.
void renderRow(const Changes& changes, std::uint32_t width, std::uint8_t* row,
               std::size_t rowBytes) {
    std::memset(row, 0, rowBytes);
    std::uint32_t pos = 0;
    bool white = true;
    for (std::uint32_t c : changes) {
        const std::uint32_t end = std::min(c, width);
        if (white && end > pos) setBits(row, pos, end);
        pos = std::max(pos, end);
        white = !white;
    }
    if (white && pos < width) setBits(row, pos, width);
}

} // namespace

void DecodeFax(const std::uint8_t* data, std::size_t size, FaxCoding coding, bool twoDimensional,
               bool fillBits, std::uint32_t width, std::uint32_t rows, std::uint8_t* out,
               std::size_t rowBytes) {
    if (width == 0) return;
    BitReader in(data, size);
    Changes row, reference;
    makeReference(row, width, reference); // the row above the first is white
    for (std::uint32_t y = 0; y < rows && !in.atEnd(); ++y) {
        bool ok = false;
        switch (coding) {
        case FaxCoding::ModifiedHuffman: {
            in.alignToByte();
            ok = DecodeHuffmanRow(in, width, row);
            if (!ok) {
                in.consume(16); // give up on this row; the next starts on a byte
                continue;
            }
            break;
        }
        case FaxCoding::Group3: {
            const bool endOfLine = in.skipEndOfLine();
            if (endOfLine && in.peek(12) == 1) return; // end of the page
            const bool oneDimensional = !twoDimensional || (in.peek(1) == 1);
            if (twoDimensional) in.consume(1);
            ok = oneDimensional && !endOfLine && !twoDimensional
                     ? decodeRowWithoutEndOfLine(in, width, fillBits, row)
                 : oneDimensional ? DecodeHuffmanRow(in, width, row)
                                  : decodeTwoDimensional(in, width, reference, row);
            if (!ok) {
                renderRow(row, width, out + y * rowBytes, rowBytes);
                makeReference(row, width, reference);
                if (!in.findEndOfLine()) return;
                continue;
            }
            break;
        }
        case FaxCoding::Group4:
            ok = decodeTwoDimensional(in, width, reference, row);
            if (!ok) return;
            break;
        }
        renderRow(row, width, out + y * rowBytes, rowBytes);
        makeReference(row, width, reference);
    }
}

} // namespace pictures::tiff
