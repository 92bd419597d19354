// DIB blocks as they arrive from page sections, the clipboard and undo: the validation, then
// every pixel through the access slots, colour matching, scaling, conversion and the BMP writer.
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "pictures/bmp_writer.h"
#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 22)) return 0;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(size));
    if (block == 0) return 0;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    dib::Layout l;
    if (DibLayout(block, &l) && static_cast<std::uint64_t>(l.width) * l.height <= (1u << 20) &&
        DibBind(block, 0)) {
        DibSlot& s = Slot(0);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                s.GetPixel(s, x, y);
                COLORREF c = s.GetColour(s);
                s.SetColour(s, c ^ 0x010203);
                s.WriteCurrent(s);
            }
        if (HGLOBAL scaled = DibScale(block, 1 + l.width / 3, 1 + l.height / 2)) GlobalFree(scaled);
        if (HGLOBAL wide = ConvertDepth(block, 24)) GlobalFree(wide);
        int fd = ::open("/dev/null", O_WRONLY);
        if (fd >= 0) {
            WriteBmpFile(block, fd);
            ::close(fd);
        }
    }
    GlobalFree(block);
    return 0;
}
