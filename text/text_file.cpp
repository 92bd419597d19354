#include "text/text_file.h"

#include <algorithm>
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
constexpr BYTE kBom[] = {0xEF, 0xBB, 0xBF};

bool readAll(std::FILE* file, std::vector<BYTE>& out) {
    BYTE buffer[32768];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof buffer) return !std::ferror(file);
    }
}

bool startsWithBom(const BYTE* raw, std::size_t length) {
    return length >= sizeof kBom && std::memcmp(raw, kBom, sizeof kBom) == 0;
}

// The code point of the well-formed UTF-8 sequence at raw[i] and its length; 0 for a
// malformed one (overlong forms, surrogates and values above U+10FFFF are malformed).
int decodeUtf8(const BYTE* raw, std::size_t length, std::size_t i, char32_t& u) {
    const BYTE lead = raw[i];
    int n = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        u = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, u = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, u = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, u = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + static_cast<std::size_t>(n) > length) return 0;
    for (int k = 1; k < n; ++k) {
        const BYTE c = raw[i + static_cast<std::size_t>(k)];
        if ((c & 0xC0) != 0x80) return 0;
        u = (u << 6) | (c & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    return n;
}

// Whether the bytes are well-formed UTF-8 and hold at least one byte above 127.
bool isUtf8WithHighBytes(const BYTE* raw, std::size_t length) {
    bool high = false;
    for (std::size_t i = 0; i < length;) {
        char32_t u = 0;
        const int n = decodeUtf8(raw, length, i, u);
        if (n == 0) return false;
        high = high || n > 1;
        i += static_cast<std::size_t>(n);
    }
    return high;
}

bool hasHighBytes(const BYTE* raw, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (raw[i] > 127) return true;
    return false;
}

// Whether the first line end of the bytes is a lone LF.
bool firstLineEndIsLf(const BYTE* raw, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (raw[i] == kLf) return i == 0 || raw[i - 1] != kCr;
        if (raw[i] == kCtrlZ) break;
    }
    return false;
}

// UTF-8 (well-formed) to ANSI; characters the code page lacks become '?' and are counted.
std::vector<BYTE> ansiFromUtf8(const BYTE* raw, std::size_t length, DWORD& replaced) {
    std::vector<BYTE> out;
    out.reserve(length);
    for (std::size_t i = 0; i < length;) {
        char32_t u = 0;
        int n = decodeUtf8(raw, length, i, u);
        if (n == 0) { // cannot happen for checked input; kept safe all the same
            n = 1;
            u = 0xFFFD;
        }
        i += static_cast<std::size_t>(n);
        const int c = codepage::unicodeToAnsi(u);
        if (c < 0) ++replaced;
        out.push_back(c < 0 ? '?' : static_cast<BYTE>(c));
    }
    return out;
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

BYTE DetectForm(const BYTE* raw, std::size_t length) {
    const bool bom = startsWithBom(raw, length);
    const BYTE* body = bom ? raw + sizeof kBom : raw;
    const std::size_t size = bom ? length - sizeof kBom : length;
    const bool utf8 = bom || isUtf8WithHighBytes(body, size) ||
                      (!hasHighBytes(body, size) && firstLineEndIsLf(body, size));
    if (!utf8) return kFormAnsi;
    BYTE form = kFormUtf8;
    if (bom) form |= kFormBom;
    if (firstLineEndIsLf(body, size)) form |= kFormLfEnds;
    return form;
}

std::vector<BYTE> EncodeText(const BYTE* text, std::size_t length, BYTE form) {
    if (!(form & kFormUtf8)) return std::vector<BYTE>(text, text + length);
    std::string out;
    out.reserve(length + length / 8 + sizeof kBom);
    if (form & kFormBom) out.append(reinterpret_cast<const char*>(kBom), sizeof kBom);
    for (std::size_t i = 0; i < length; ++i) {
        if ((form & kFormLfEnds) && text[i] == kCr && i + 1 < length && text[i + 1] == kLf)
            continue; // the LF that follows stands for the line end
        codepage::appendUtf8(out, codepage::ansiToUnicode(text[i]));
    }
    return std::vector<BYTE>(out.begin(), out.end());
}
} // namespace textfile

HGLOBAL ReadTextFile(std::FILE* file, bool oem, textfile::TextFileInfo* info) {
    if (!file) return 0;
    std::vector<BYTE> raw;
    if (!readAll(file, raw)) return 0;
    // The text ends at the first Ctrl-Z; what follows it takes no part in the reading.
    const auto ctrlZ = std::find(raw.begin(), raw.end(), kCtrlZ);
    if (ctrlZ != raw.end()) raw.erase(ctrlZ, raw.end());
    textfile::TextFileInfo found;
    if (oem) {
        if (!raw.empty()) {
            raw.push_back(0);
            OemToAnsiBuff(reinterpret_cast<const char*>(raw.data()),
                          reinterpret_cast<char*>(raw.data()), static_cast<UINT>(raw.size() - 1));
            raw.pop_back();
        }
    } else {
        found.form = textfile::DetectForm(raw.data(), raw.size());
        if (found.form & textfile::kFormUtf8) {
            const std::size_t skip = (found.form & textfile::kFormBom) ? sizeof kBom : 0;
            raw = ansiFromUtf8(raw.data() + skip, raw.size() - skip, found.replaced);
        }
    }
    if (raw.size() > 0x3FFFFFF0u) return 0; // doubled by line ends, it must stay within 32 bits
    const auto length = static_cast<DWORD>(raw.size());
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
    if (info) *info = found;
    return block;
}

HGLOBAL ReadTextFileAt(const char* path, bool oem, textfile::TextFileInfo* info) {
    if (!path) return 0;
    // Only a regular file: a FIFO would block the program for ever.
    int fd = kernel::openRegularFile(path);
    std::FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) close(fd);
        return 0;
    }
    HGLOBAL block = ReadTextFile(file, oem, info);
    std::fclose(file);
    return block;
}
