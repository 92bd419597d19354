// The picture file readers take any bytes: each must refuse them or deliver a block the
// engine accepts, never read or write outside its buffers, and free what it refuses. Built
// once per reader; QUILL_FUZZ_READER names the reader function.
#include <cstdint>
#include <cstdlib>

#include "pictures/dib.h"
#include "pictures/readers/format_readers.h"
#include "platform/kernel/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int before = kernel::liveGlobalBlocks();
    const HGLOBAL picture = pictures::QUILL_FUZZ_READER(data, size);
    if (picture != 0) {
        if (!ValidateDibBlock(picture)) std::abort();
        GlobalFree(picture);
    }
    if (kernel::liveGlobalBlocks() != before) std::abort();
    return 0;
}
