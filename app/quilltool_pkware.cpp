// implode and explode: raw streams of the PKWARE Data Compression Library format.
#include <string>

#include "app/quilltool_files.h"
#include "platform/compression/pkware.h"

namespace quilltool {

// The options are checked before the input is read, so a bad --dict value fails without touching
// either file. Without options the stream is binary with a 4096-byte dictionary.
int runImplode(const Arguments& arguments) {
    constexpr std::string_view kFlags[] = {"--ascii"};
    constexpr std::string_view kValues[] = {"--dict"};
    ParsedArguments parsed;
    if (!parseArguments("implode", arguments, kFlags, kValues, parsed)) return 1;
    unsigned type = pkware::kBinary;
    unsigned dictSize = 4096;
    for (const auto& [option, value] : parsed.options) {
        // parseArguments lets only --ascii and --dict through, so what is not --ascii here is
        // --dict. If --dict is repeated, the last value counts, but each one must be valid.
        if (option == "--ascii") {
            type = pkware::kAscii;
        } else if (value == "1024" || value == "2048" || value == "4096") {
            // The comparison above admits three plain numbers, so stoul cannot throw.
            dictSize = static_cast<unsigned>(std::stoul(std::string(value)));
        } else {
            return fail("implode: --dict muss 1024, 2048 oder 4096 sein, nicht '" + std::string(value) +
                        "'");
        }
    }
    const auto data = readInput(parsed.input);
    if (!data) return 1;
    const Bytes stream = pkware::implodeBytes(*data, type, dictSize);
    return writeOutput(parsed.output, stream) ? 0 : 1;
}

int runExplode(const Arguments& arguments) {
    ParsedArguments parsed;
    if (!parseArguments("explode", arguments, {}, {}, parsed)) return 1;
    const auto stream = readInput(parsed.input);
    if (!stream) return 1;
    Bytes data;
    // The status is checked before anything is written, so a damaged stream leaves an existing
    // output file unchanged.
    const unsigned status = pkware::explodeBytes(*stream, data);
    if (status != pkware::kOk)
        return fail(parsed.input + " kann nicht entpackt werden: " + pkware::statusText(status));
    return writeOutput(parsed.output, data) ? 0 : 1;
}

} // namespace quilltool
