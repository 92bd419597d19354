// Explode reads packed sections from document files and packed resources: any bytes must end
// in one of its statuses, never in a crash or a read or write outside the buffers. Streams
// that decode are imploded again and must come back unchanged, and reading the input in small
// pieces must give the same result as reading it whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/compression/pkware.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

struct PieceReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
    unsigned piece = 1;
    std::vector<std::uint8_t> output;
};

unsigned readPiece(char* buf, unsigned* size, void* param) {
    auto* reader = static_cast<PieceReader*>(param);
    std::size_t count = reader->size - reader->offset;
    if (count > reader->piece) count = reader->piece;
    if (count > *size) count = *size;
    if (count > 0) std::memcpy(buf, reader->data + reader->offset, count);
    reader->offset += count;
    reader->piece = reader->piece % 7 + 1;
    return static_cast<unsigned>(count);
}

void collect(char* buf, unsigned* size, void* param) {
    auto* reader = static_cast<PieceReader*>(param);
    reader->output.insert(reader->output.end(), buf, buf + *size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> output;
    const unsigned status = pkware::explodeBytes({data, size}, output);
    require(status <= pkware::kAbort);

    PieceReader pieces{data, size};
    require(pkware::explode(readPiece, collect, nullptr, &pieces) == status);
    require(pieces.output == output);

    if (status == pkware::kOk) {
        const unsigned type = data[0];
        const unsigned dictSize = 64u << data[1];
        const auto again = pkware::implodeBytes(output, type, dictSize);
        std::vector<std::uint8_t> restored;
        require(pkware::explodeBytes(again, restored) == pkware::kOk);
        require(restored == output);
    }
    return 0;
}
