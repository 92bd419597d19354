// Shared by the fuzz targets that open a document file as the program does and paint every
// page of it through the view's own painter (as `--export-png` does).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "document/document.h"
#include "document/file_format.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "pictures/bitmap_object.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/application.h"
#include "shapes/shape_handlers.h"
#include "text/text_box_tool.h"
#include "view/page_export.h"

namespace fuzzpaint {

inline void initialise(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!platform::initialise(*argc, *argv)) std::abort();
    RegisterShapeHandlers();
    text::InstallTextEngine();
    RegisterBitmapObjects();
    InstallPageLoader();
}

// A file in memory holding the bytes; -1 when none can be made.
inline int memoryFile(const std::uint8_t* data, std::size_t size) {
    int fd = memfd_create("document", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

// Opens the document in the file as the current document and paints each of its pages.
inline void paintEveryPage(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    DocumentRecord& d = Doc();
    d = DocumentRecord{};
    BYTE block[fileformat::kInfoSize];
    if (ReadInfoBlock(path.c_str(), block)) UnpackInfoBlock(block, d);
    d.pageRect = RECT{0, 0, 21000, 29700}; // the picture's size stays small whatever is stored
    d.marginRect = RECT{2500, 2500, 18500, 27200};
    d.docFlags |= doc::kDocumentFormat;
    path.copy(d.path.data(), d.path.size() - 1);
    d.currentPage = PageRecord{};
    std::vector<fileformat::IndexEntry> entries;
    if (ReadPageIndex(path, entries)) {
        for (const fileformat::IndexEntry& e : entries)
            if (e.page > 0) RenderPageImage(e.page, 25);
    }
    FreePageContents(d.currentPage);
    for (BYTE* item = ChainFirst(d.pageCache); item != nullptr; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord cached = unpackPage(item);
        FreePageContents(cached);
    }
    FreeBlock(d.pageCache);
    FreeBlock(d.guides);
    d = DocumentRecord{};
}

} // namespace fuzzpaint
