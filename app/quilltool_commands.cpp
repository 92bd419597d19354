// The dispatch table. A new subcommand is a file with its run function and one entry here.
#include "app/quilltool_commands.h"

namespace quilltool {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"pack", "pack a file as the program packs document sections",
     "usage: quilltool pack IN OUT\n"
     "\n"
     "Writes IN in the packed block format: the length of IN as 3 bytes little-endian, then\n"
     "an implode stream (binary literal coding, 4096-byte dictionary). Data that does not\n"
     "shrink, which the program would store unpacked, is packed all the same, so that `unpack`\n"
     "restores every file. The length field holds 24 bits: files of 16 MiB (16777216 bytes)\n"
     "or more cannot be packed.\n",
     runPack},
    {"unpack", "restore a file from the packed block format",
     "usage: quilltool unpack IN OUT\n"
     "\n"
     "Reads a packed block (3-byte length, then an implode stream) and writes the data it\n"
     "holds. Fails when the stream is damaged or does not yield exactly the stored length.\n",
     runUnpack},
    {"implode", "compress a file into a raw implode stream",
     "usage: quilltool implode [--ascii] [--dict 1024|2048|4096] IN OUT\n"
     "\n"
     "Writes IN as an implode stream of the PKWARE Data Compression Library format.\n"
     "  --ascii      code literals for text (default: binary coding)\n"
     "  --dict SIZE  dictionary size in bytes: 1024, 2048 or 4096 (default 4096)\n",
     runImplode},
    {"explode", "decompress a raw implode stream",
     "usage: quilltool explode IN OUT\n"
     "\n"
     "Decodes an implode stream (any literal coding and dictionary size) and writes the data.\n",
     runExplode},
};

} // namespace

std::span<const Subcommand> subcommands() {
    return kSubcommands;
}

} // namespace quilltool
