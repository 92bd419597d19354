// Reading metafile files: the extension chooses the reader.
#include "pictures/metafile_reader.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/bytes.h"

namespace {

// More than any picture file needs; larger files are not read at all.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// Loads a picture file whole into memory and hands its bytes to a decoder picked by the
// upper-cased extension. A clipboard file first has its table of entries searched for a metafile
// picture, whose bits then go through the same metafile::FromFileBytes as a plain metafile. A file
// that cannot be read, or a table that is cut short, yields 0.
constexpr WORD kClipboardKey = 50000;
constexpr std::size_t kClipboardEntryBytes = 89;
constexpr WORD kMetafilePictureFormat = 3;
constexpr DWORD kMetafilePictureHeader = 8;

// Opening at the end makes tellg() give the size, so the limit is tested before the buffer is
// allocated. An empty file succeeds with an empty vector.
bool readAll(const char* path, std::vector<BYTE>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kMaxFileBytes) return false;
    in.seekg(0);
    out.resize(static_cast<std::size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size)) || size == 0;
}

std::string extensionOf(const char* path) {
    const std::string name = path;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a directory: "a.b/pic" has no extension and is read
    // as a plain metafile.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

HMETAFILE ReadClipboardFile(const std::vector<BYTE>& file) {
    if (file.size() < 4 || bytes::getU16(file.data()) != kClipboardKey) return 0;
    const std::size_t formats = bytes::getU16(file.data() + 2);
    for (std::size_t i = 0; i < formats; ++i) {
        const std::size_t at = 4 + i * kClipboardEntryBytes;
        // Entry 0 starts at byte 4, entry 1 at byte 93; the whole entry must lie inside the file
        // before its fields are read.
        if (at + kClipboardEntryBytes > file.size()) return 0;
        if (bytes::getU16(file.data() + at) != kMetafilePictureFormat) continue;
        // Held in 64 bits so that offset + length cannot wrap when both 32-bit fields are large.
        const std::uint64_t length = bytes::getU32(file.data() + at + 2);
        const std::uint64_t offset = bytes::getU32(file.data() + at + 6);
        // The picture header and at least a metafile header and its end record, inside the file.
        if (length < kMetafilePictureHeader + metafile::kHeaderBytes + 6 ||
            offset + length > file.size())
            return 0;
        const std::vector<BYTE> bits(file.begin() + static_cast<std::ptrdiff_t>(offset + 8),
                                     file.begin() + static_cast<std::ptrdiff_t>(offset + length));
        // The length check above guarantees the four bytes read here. Only a plain metafile is
        // accepted inside a clipboard file, and the first matching entry decides: later ones are
        // not tried.
        if (bytes::getU32(bits.data()) == metafile::kPlaceableKey) return 0;
        return metafile::FromFileBytes(bits);
    }
    return 0;
}

HMETAFILE ReadMetafileFile(const char* path) {
    std::vector<BYTE> file;
    if (!path || !readAll(path, file)) return 0;
    const std::string ext = extensionOf(path);
    if (ext == "CGM") return ReadCgmFile(file);
    if (ext == "CLP") return ReadClipboardFile(file);
    return metafile::FromFileBytes(file);
}
