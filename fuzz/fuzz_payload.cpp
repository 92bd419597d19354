// One payload reader a target (QUILL_FUZZ_TYPE names the object type): the bytes are the
// payload of one object of that type on a page of an otherwise sound document, which is read
// by the page loader and painted. For text boxes (405) the bytes are the page text, a zero
// byte, then the box's run list.
#include <cstring>

#include "fuzz_paint_page.h"

namespace {

void appendTag(HGLOBAL& section, WORD tag) {
    BYTE word[2];
    bytes::putU16(word, tag);
    ChainAppend(section, word, 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzpaint::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1 << 20) return 0;
    constexpr std::int16_t type = QUILL_FUZZ_TYPE;
    BYTE record[obj::kSize]{};
    obj::setId(record, 1);
    obj::setType(record, type);
    obj::setBounds(record, RECT{1000, 1000, 9000, 6000});
    obj::setColor(record, 0x00204080);
    HGLOBAL section = 0;
    appendTag(section, fileformat::kTagRecord);
    ChainAppend(section, record, obj::kSize);
    std::string text;
    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    if (type == obj::kTextBox) {
        const void* zero = std::memchr(data, 0, size);
        std::size_t textLength = zero ? static_cast<const std::uint8_t*>(zero) - data : size;
        text.assign(reinterpret_cast<const char*>(data), textLength);
        payload = data + std::min(size, textLength + 1);
        payloadSize = size - std::min(size, textLength + 1);
        BYTE range[8];
        bytes::putI32(range, 0);
        bytes::putI32(range + 4, static_cast<LONG>(textLength));
        ChainAppend(section, range, 8);
        BYTE box[19]{};
        ChainAppend(section, box, 19);
    }
    if (payloadSize > 0) {
        appendTag(section, fileformat::kTagPayload);
        ChainAppend(section, payload, static_cast<LONG>(payloadSize));
    } else if (type == obj::kTextBox) {
        appendTag(section, fileformat::kTagNoFormat);
        BYTE nothing = 0;
        ChainAppend(section, &nothing, 1);
    }
    // The file: the page text, the separator, L and the section, then index, block and tail.
    std::vector<BYTE> file(text.begin(), text.end());
    file.push_back(0x1A);
    file.push_back(0x00);
    const DWORD sectionAt = static_cast<DWORD>(file.size());
    const DWORD sectionBytes = GlobalSize(section);
    BYTE word[4];
    bytes::putI32(word, static_cast<LONG>(sectionBytes));
    file.insert(file.end(), word, word + 4);
    const auto* p = static_cast<const BYTE*>(GlobalLock(section));
    file.insert(file.end(), p, p + sectionBytes);
    GlobalUnlock(section);
    FreeBlock(section);
    int fd = fuzzpaint::memoryFile(file.data(), file.size());
    if (fd < 0) return 0;
    HGLOBAL index = 0;
    BYTE entry[fileformat::kEntrySize];
    fileformat::WriteEntry(
        fileformat::IndexEntry{1, 0, static_cast<DWORD>(text.size()), sectionAt}, entry);
    ChainAppend(index, entry, fileformat::kEntrySize);
    DocumentRecord info;
    info.docFlags = doc::kDocumentFormat;
    info.zoomX = 300;
    WriteTrailer(fd, index, true, info);
    FreeBlock(index);
    fuzzpaint::paintEveryPage(fd);
    close(fd);
    return 0;
}
