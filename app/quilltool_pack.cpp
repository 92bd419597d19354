// pack and unpack: the packed block format of document sections, through BlockPack and
// BlockUnpack as the program uses them.
#include <cstring>
#include <string>

#include "app/quilltool_files.h"
#include "foundation/blocks.h"
#include "platform/compression/pkware.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace quilltool {
namespace {

constexpr std::size_t kLengthField = 3;

// The bytes of a block, copied out before the block is freed.
Bytes blockBytes(HGLOBAL block, std::size_t length) {
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
    Bytes copy(data, data + length);
    GlobalUnlock(block);
    return copy;
}

// What the program stores for data that does not shrink is the data itself; a packed file
// must still hold a stream, so this writes it directly.
Bytes packedAnyway(const Bytes& data) {
    Bytes packed(kLengthField);
    bytes::putU24(packed.data(), static_cast<std::uint32_t>(data.size()));
    const Bytes stream = pkware::implodeBytes(data, pkware::kBinary, 4096);
    packed.insert(packed.end(), stream.begin(), stream.end());
    return packed;
}

// Why a packed block does not unpack, for the message.
std::string unpackFailure(const Bytes& packed) {
    const std::span<const std::uint8_t> stream(packed.data() + kLengthField,
                                               packed.size() - kLengthField);
    Bytes output;
    const unsigned status = pkware::explodeBytes(stream, output);
    if (status != pkware::kOk) return pkware::statusText(status);
    return "der Strom enthält " + std::to_string(output.size()) + " Bytes, das Längenfeld sagt " +
           std::to_string(bytes::getU24(packed.data()));
}

} // namespace

int runPack(const Arguments& arguments) {
    ParsedArguments parsed;
    if (!parseArguments("pack", arguments, {}, {}, parsed)) return 1;
    const auto size = inputSize(parsed.input);
    if (!size) return 1;
    if (*size > kMaxPackInput)
        return fail(parsed.input + " kann nicht gepackt werden: " + std::to_string(*size) +
                    " Bytes sind zu lang für das 24-Bit-Längenfeld (höchstens " +
                    std::to_string(kMaxPackInput) + " Bytes)");
    const auto data = readInput(parsed.input);
    if (!data) return 1;

    Bytes packed;
    HGLOBAL block =
        data->empty() ? 0 : BlockFromBytes(data->data(), static_cast<DWORD>(data->size()));
    const LONG length = block != 0 ? BlockPack(block, static_cast<DWORD>(data->size())) : -1;
    if (length > 0) packed = blockBytes(block, static_cast<std::size_t>(length));
    FreeBlock(block);
    if (length == 0) return fail(parsed.input + " kann nicht gepackt werden: nicht genug Speicher");
    if (length < 0) packed = packedAnyway(*data);
    return writeOutput(parsed.output, packed) ? 0 : 1;
}

int runUnpack(const Arguments& arguments) {
    ParsedArguments parsed;
    if (!parseArguments("unpack", arguments, {}, {}, parsed)) return 1;
    const auto packed = readInput(parsed.input);
    if (!packed) return 1;
    if (packed->size() < kLengthField + 2)
        return fail(parsed.input + " kann nicht entpackt werden: zu kurz für einen gepackten Block");

    // The program never packs empty data, so BlockUnpack refuses a zero length; the tool
    // accepts it when the stream is empty too.
    if (bytes::getU24(packed->data()) == 0) {
        Bytes output;
        const std::span<const std::uint8_t> stream(packed->data() + kLengthField,
                                                   packed->size() - kLengthField);
        if (pkware::explodeBytes(stream, output) != pkware::kOk || !output.empty())
            return fail(parsed.input + " kann nicht entpackt werden: " + unpackFailure(*packed));
        return writeOutput(parsed.output, output) ? 0 : 1;
    }

    HGLOBAL block = BlockFromBytes(packed->data(), static_cast<DWORD>(packed->size()));
    if (block == 0) return fail(parsed.input + " kann nicht entpackt werden: nicht genug Speicher");
    const DWORD length = BlockUnpack(block, static_cast<DWORD>(packed->size()));
    const Bytes output = length > 0 ? blockBytes(block, length) : Bytes{};
    FreeBlock(block);
    if (length == 0) return fail(parsed.input + " kann nicht entpackt werden: " + unpackFailure(*packed));
    return writeOutput(parsed.output, output) ? 0 : 1;
}

} // namespace quilltool
