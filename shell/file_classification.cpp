/*
 * Decides from a file's size and a few bytes near its end what it is, then turns that into the
 * mode it opens in. ClassifyFile opens the path only to look and closes it again;
 * SettleOpeningMode combines its result with the requested mode. The extension matters only for an
 * empty file, where UpperExtension decides between document and text.
 */
#include "shell/file_classification.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "shell/shell_state.h"

namespace {

constexpr char kTrailerId[5] = {'k', 'Q', 'd', '7', '\0'};
constexpr long kTailSize = 13;

// Needs a size of at least kTailSize, or the offset turns negative; ClassifyFile tests the minimum
// size first. For 169 bytes this reads bytes 156 to 160. A short or failed read counts as no
// trailer, so the file passes as text.
bool hasTrailerId(int fd, off_t size) {
    char id[sizeof kTrailerId];
    if (::pread(fd, id, sizeof id, size - kTailSize) != static_cast<ssize_t>(sizeof id))
        return false;
    return std::memcmp(id, kTrailerId, sizeof id) == 0;
}

} // namespace

FileKind ClassifyFile(const std::string& path) {
    if (path.empty()) return FileKind::NoPath;
    if (path.size() >= kMaxDocumentPath) return FileKind::Unreadable;
    int fd = kernel::openRegularFile(path.c_str());
    if (fd < 0) return FileKind::Unreadable;
    struct stat st {};
    FileKind kind = FileKind::Unreadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size == 0)
            kind = FileKind::Empty;
        else if (st.st_size < kMinimumDocumentSize || !hasTrailerId(fd, st.st_size))
            kind = FileKind::Text;
        else
            kind = FileKind::Document;
    }
    ::close(fd);
    return kind;
}

std::string UpperExtension(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(codepage::ansiUpper(static_cast<BYTE>(c)));
    return ext;
}

UINT SettleOpeningMode(FileKind kind, const std::string& path, UINT requested) {
    switch (kind) {
    case FileKind::NoPath:
    case FileKind::Document:
        return requested;
    case FileKind::Unreadable:
        return 0;
    case FileKind::Empty:
        return UpperExtension(path) == "DTP" ? opencmd::kNewDocument : opencmd::kNewText;
    case FileKind::Text:
        return requested == opencmd::kOpenDocumentFile ? 0 : opencmd::kOpenText;
    }
    return 0;
}
