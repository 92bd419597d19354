// Clipboard files and CGMs come from anywhere: any bytes go through the reader named by
// QUILL_FUZZ_READER; a metafile it makes must validate and is played onto a memory bitmap.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pictures/metafile_reader.h"
#include "platform/harness/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<BYTE> bytes(data, data + size);
    HMETAFILE mf = QUILL_FUZZ_READER(bytes);
    if (mf == 0) return 0;
    if (!metafile::ValidateBlock(mf)) std::abort();
    metafile::PlayIntoBitmap(mf, 64, 64);
    DeleteMetaFile(mf);
    return 0;
}
