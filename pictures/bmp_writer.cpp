/*
 * Writes a DIB block to an open descriptor as a BMP file: WriteBmpFile checks the layout before
 * the first byte goes out, then sends the file header and the block through writeAll.
 */
#include "pictures/bmp_writer.h"

#include <unistd.h>

#include "pictures/dib.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

bool writeAll(int fd, const BYTE* data, std::uint64_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop continues from where it stopped.
        ssize_t n = ::write(fd, data, size > 0x40000000u ? 0x40000000u : size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

int WriteBmpFile(HGLOBAL block, int fd) {
    dib::Layout l;
    if (fd < 0 || !DibLayout(block, &l)) return 0;
    DWORD size = GlobalSize(block);
    BYTE header[14] = {'B', 'M'};
    bytes::putU32(header + 2, size + 14);
    // File offsets count from the file header, hence the added 14.
    bytes::putU32(header + 10, l.bitsOffset + 14);
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    bool ok = p != nullptr && writeAll(fd, header, sizeof header) && writeAll(fd, p, size);
    if (p != nullptr) GlobalUnlock(block);
    return ok ? 1 : 0;
}
