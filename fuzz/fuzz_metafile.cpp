// Metafile files come from anywhere: any bytes are read as a placeable or plain metafile and,
// when they pass, played onto a memory bitmap, scaled, without reading outside the record or
// the block, and without leaking an object the metafile created.
#include <cstdint>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/harness/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<BYTE> bytes(data, data + size);
    HMETAFILE mf = metafile::FromFileBytes(bytes);
    if (mf == 0) return 0;
    metafile::PlayIntoBitmap(mf, 64, 64);
    DeleteMetaFile(mf);
    return 0;
}
