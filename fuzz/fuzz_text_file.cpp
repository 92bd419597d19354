// Text files arrive from anywhere: any bytes, read as ANSI, UTF-8 or OEM text, give a cleaned
// zero-terminated text without control bytes other than tab, CR and LF, in which every LF
// follows a CR; written back in the form found and read again, the text is the same (unless it
// holds a CR without its LF, which may come back as a line end).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/global_memory.h"
#include "text/text_file.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::string readText(const std::uint8_t* data, std::size_t size, bool oem,
                     textfile::TextFileInfo& info) {
    std::FILE* file = std::tmpfile();
    require(file != nullptr);
    if (size) require(std::fwrite(data, 1, size, file) == size);
    std::rewind(file);
    HGLOBAL block = ReadTextFile(file, oem, &info);
    std::fclose(file);
    require(block != 0);
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string text(p);
    require(GlobalSize(block) >= text.size() + 2);
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

void checkClean(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        require(c >= 32 || c == 9 || c == 10 || c == 13);
        if (c == 10) require(i > 0 && text[i - 1] == '\r');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool oem : {false, true}) {
        textfile::TextFileInfo info;
        const std::string text = readText(data, size, oem, info);
        checkClean(text);
        if (oem) continue;
        const auto written = textfile::EncodeText(reinterpret_cast<const BYTE*>(text.data()),
                                                  text.size(), info.form);
        textfile::TextFileInfo again;
        const std::string reread = readText(written.data(), written.size(), false, again);
        // Only a CR without its LF may turn into a line end when a text is read again.
        bool loneCr = false;
        for (std::size_t i = 0; i < text.size(); ++i)
            loneCr = loneCr || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (!loneCr) require(reread == text);
    }
    return 0;
}
