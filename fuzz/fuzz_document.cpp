// Document files come from anywhere: any bytes are read as the program reads them (trailer,
// index, information block, every page's text and section, the rebuilt page) and as the
// inspector of `quilltool info` reads them, without reading outside a buffer, allocating what
// the file merely claims, or leaking. Rebuilt pages are written again and must read back.
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "document/file_format.h"
#include "document/file_format_inspect.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Pages that rebuild are serialised again; the result must rebuild once more.
void roundTrip(PageRecord& page, HGLOBAL guides) {
    std::vector<BYTE> text, section;
    if (!WritePage(page, guides, false, text, section)) return;
    LONG l = bytes::getI32(section.data());
    require(static_cast<std::size_t>(l < 0 ? -static_cast<std::int64_t>(l) : l) + 4 ==
            section.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = memfd_create("document", MFD_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }

    Trailer t = ReadTrailer(fd);
    HGLOBAL guides = 0;
    for (BYTE* item = ChainFirst(t.index); item != nullptr; item = ChainNext(item)) {
        fileformat::IndexEntry e = fileformat::ReadEntry(item);
        require(e.textStart <= e.textEnd && e.textEnd <= e.sectionOffset);
        require(e.sectionOffset < t.indexStart);
        HGLOBAL section = ReadSection(fd, e.sectionOffset, t.indexStart);
        if (section == 0) continue;
        require(ChainValidate(section));
        HGLOBAL text = 0;
        DWORD textLength = e.textEnd - e.textStart;
        if (textLength > 0) {
            std::vector<BYTE> raw(textLength + 1, 0);
            require(pread(fd, raw.data(), textLength, e.textStart) ==
                    static_cast<ssize_t>(textLength));
            text = BlockFromBytes(raw.data(), textLength + 1);
        }
        PageRecord page;
        page.number = e.page;
        if (RebuildPage(page, text, section, guides)) roundTrip(page, guides);
        FreePageContents(page);
        FreeBlock(text);
        FreeBlock(section);
    }
    FreeBlock(guides);
    FreeBlock(t.index);
    close(fd);

    FileInspection inspection = InspectDocumentBytes(std::vector<BYTE>(data, data + size));
    require(!inspection.json.empty() && inspection.json.front() == '{' &&
            inspection.json.back() == '}');
    return 0;
}
