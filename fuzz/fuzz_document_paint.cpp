// Document files as the program opens them: the bytes are the document's file, every page of
// its index is read by the page loader (with the payload rules) and painted by the view's own
// painter, as `--export-png` does. Reading alone never found what painting reads.
#include "fuzz_paint_page.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzpaint::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = fuzzpaint::memoryFile(data, size);
    if (fd < 0) return 0;
    fuzzpaint::paintEveryPage(fd);
    close(fd);
    return 0;
}
