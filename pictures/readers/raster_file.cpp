#include "pictures/readers/raster_file.h"

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pictures/dib.h"
#include "pictures/readers/format_readers.h"
#include "pictures/readers/input_pages.h"
#include "pictures/readers/picture_builder.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

namespace pictures {
namespace {

// Files larger than this are not pictures the program can hold.
constexpr long kMaxFileBytes = 1L << 30;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The file's bytes, mapped rather than copied where the system allows.
class FileBytes {
public:
    ~FileBytes() {
        if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    bool load(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size < 0 || info.st_size > kMaxFileBytes)
            return false;
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ == 0) return true;
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            data_ = static_cast<const std::uint8_t*>(map);
            mapped_ = true;
            return true;
        }
        copy_.resize(size_);
        std::size_t done = 0;
        while (done < size_) {
            const ssize_t n = ::read(fd, copy_.data() + done, size_ - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        data_ = copy_.data();
        return true;
    }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool mapped() const { return mapped_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<std::uint8_t> copy_;
};

// Block handles may be 1, which the result word uses for "unreadable": such a block is moved
// to a fresh handle (issued while 1 is still taken, so never 1 again). 1 when that fails.
WORD handleOtherThanOne(HGLOBAL picture) {
    if (picture != kRasterUnreadable) return picture;
    const DWORD size = GlobalSize(picture);
    const HGLOBAL copy = GlobalAlloc(GHND, size);
    const void* from = GlobalLock(picture);
    void* to = copy != 0 ? GlobalLock(copy) : nullptr;
    if (from != nullptr && to != nullptr) std::memcpy(to, from, size);
    GlobalUnlock(picture);
    GlobalFree(picture);
    if (to == nullptr) {
        if (copy != 0) GlobalFree(copy);
        return kRasterUnreadable;
    }
    GlobalUnlock(copy);
    return copy;
}
} // namespace

RasterKind RasterKindForPath(std::string_view path) {
    const std::string name = upper(path);
    auto endsWith = [&](const char* ending) {
        const std::size_t n = std::strlen(ending);
        return name.size() >= n && name.compare(name.size() - n, n, ending) == 0;
    };
    if (endsWith(".TIFF")) return RasterKind::Tif;
    if (endsWith(".JPEG")) return RasterKind::Jpeg;
    if (endsWith(".WEBP")) return RasterKind::Webp;
    // The extension is what follows the last '.' among the last four characters, or the last
    // three characters when they hold none.
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    const std::size_t dot = tail.rfind('.');
    const std::string extension = dot != std::string::npos
                                      ? tail.substr(dot + 1)
                                      : tail.substr(tail.size() > 3 ? tail.size() - 3 : 0);
    static constexpr struct {
        const char* extension;
        RasterKind kind;
    } kKinds[] = {{"BMP", RasterKind::Bmp}, {"DIB", RasterKind::Dib}, {"RLE", RasterKind::Rle},
                  {"ICO", RasterKind::Ico}, {"TIF", RasterKind::Tif}, {"PCX", RasterKind::Pcx},
                  {"GIF", RasterKind::Gif}, {"TGA", RasterKind::Tga}, {"IFF", RasterKind::Iff},
                  {"PCD", RasterKind::Pcd}, {"PNG", RasterKind::Png}, {"JPG", RasterKind::Jpeg},
                  {"JPE", RasterKind::Jpeg}};
    for (const auto& entry : kKinds)
        if (extension == entry.extension) return entry.kind;
    return RasterKind::None;
}

namespace {
PhotoReader installedPhotoReader = nullptr;
}

void InstallPhotoReader(PhotoReader reader) {
    installedPhotoReader = reader;
}

HGLOBAL ReadRasterData(RasterKind kind, const std::uint8_t* data, std::size_t size) {
    switch (kind) {
    case RasterKind::Png:
    case RasterKind::Jpeg:
    case RasterKind::Webp:
        return installedPhotoReader != nullptr ? installedPhotoReader(data, size) : 0;
    case RasterKind::Bmp:
    case RasterKind::Dib:
    case RasterKind::Rle:
    case RasterKind::Ico:
        return ReadBmp(data, size);
    case RasterKind::Tif:
        return ReadTiff(data, size);
    case RasterKind::Pcx:
        return ReadPcx(data, size);
    case RasterKind::Gif:
        return ReadGif(data, size);
    case RasterKind::Tga:
        return ReadTga(data, size);
    case RasterKind::Iff:
        return ReadIff(data, size);
    case RasterKind::Pcd: // recognised, but there is no reader for photo CDs
    case RasterKind::None:
        return 0;
    }
    return 0;
}

} // namespace pictures

WORD ReadRasterFile(const char* path) {
    if (path == nullptr) return kRasterNotAPicture;
    const pictures::RasterKind kind = pictures::RasterKindForPath(path);
    if (kind == pictures::RasterKind::None) return kRasterNotAPicture;
    pictures::ForgetSizeRefusal();
    // A folder, a FIFO or a device is no file to open (and a FIFO must not block the program).
    const int fd = kernel::openRegularFile(path);
    if (fd < 0) return kRasterNotAPicture;
    pictures::FileBytes file;
    const bool loaded = file.load(fd);
    ::close(fd);
    if (!loaded) return kRasterUnreadable;
    // While handle 1 is free, a placeholder takes it, so the picture gets another one.
    const HGLOBAL placeholder = GlobalAlloc(GHND, 1);
    HGLOBAL picture = 0;
    if (file.mapped()) {
        const pictures::ReleasableInput releasable(file.data(), file.size());
        picture = pictures::ReadRasterData(kind, file.data(), file.size());
    } else {
        picture = pictures::ReadRasterData(kind, file.data(), file.size());
    }
    if (placeholder != 0) GlobalFree(placeholder);
    if (picture == 0) return kRasterUnreadable;
    // The same check every block from outside passes before the engine sees it.
    if (!ValidateDibBlock(picture)) {
        GlobalFree(picture);
        return kRasterUnreadable;
    }
    return pictures::handleOtherThanOne(picture);
}
