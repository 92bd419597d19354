#include "text/text_file.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

namespace {
constexpr BYTE kCtrlZ = 26;
constexpr BYTE kTab = 9;
constexpr BYTE kLf = 10;
constexpr BYTE kCr = 13;
constexpr DWORD kSlack = 34;
constexpr DWORD kTerminators = 2;

bool readAll(std::FILE* file, std::vector<BYTE>& out) {
    BYTE buffer[32768];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof buffer) return !std::ferror(file);
    }
}
} // namespace

namespace textfile {
DWORD CleanText(const BYTE* raw, DWORD length, BYTE* out) {
    DWORD n = 0;
    BYTE previous = 0;
    for (DWORD i = 0; i < length; ++i) {
        BYTE c = raw[i];
        if (c == kCtrlZ) break;
        if (c == kLf && previous != kCr) out[n++] = kCr;
        if (c < 32 && c != kTab && c != kLf && c != kCr) c = ' ';
        out[n++] = c;
        previous = c;
        // A lone CR (old Macintosh line ends) ends its paragraph as CR LF does; stored alone,
        // the text engine would take the character after it for the LF.
        if (c == kCr && (i + 1 == length || raw[i + 1] != kLf)) {
            out[n++] = kLf;
            previous = kLf;
        }
    }
    return n;
}
} // namespace textfile

HGLOBAL ReadTextFile(std::FILE* file, bool oem) {
    if (!file) return 0;
    std::vector<BYTE> raw;
    if (!readAll(file, raw)) return 0;
    if (raw.size() > 0x3FFFFFF0u) return 0; // doubled by line ends, it must stay within 32 bits
    const auto length = static_cast<DWORD>(raw.size());
    if (oem && length) {
        raw.push_back(0);
        OemToAnsiBuff(reinterpret_cast<const char*>(raw.data()),
                      reinterpret_cast<char*>(raw.data()), length);
        raw.pop_back();
    }
    // Every lone LF can grow by a CR and every lone CR by an LF: count them so the block is
    // made once.
    DWORD loneLf = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (raw[i] == kLf && (i == 0 || raw[i - 1] != kCr)) ++loneLf;
        if (raw[i] == kCr && (i + 1 == length || raw[i + 1] != kLf)) ++loneLf;
    }
    HGLOBAL block = GlobalAlloc(GHND, length + loneLf + kSlack + kTerminators);
    if (!block) return 0;
    auto* out = static_cast<BYTE*>(GlobalLock(block));
    const DWORD n = textfile::CleanText(raw.data(), length, out);
    out[n] = 0;
    out[n + 1] = 0;
    GlobalUnlock(block);
    return block;
}

HGLOBAL ReadTextFileAt(const char* path, bool oem) {
    if (!path) return 0;
    // Only a regular file: a FIFO would block the program for ever.
    int fd = kernel::openRegularFile(path);
    std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) close(fd);
        return 0;
    }
    HGLOBAL block = ReadTextFile(file, oem);
    std::fclose(file);
    return block;
}
