// Writing the document file beside the old one and renaming it into place (see page_file.h).
#include "document/page_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"

using namespace fileformat;

namespace {

// Shared by all writes in the process; while it is null every step goes ahead.
FileWriteObserver writeObserver = nullptr;

// 0, or the error the observer makes the step fail with.
int observe(const char* step) {
    return writeObserver ? writeObserver(step) : 0;
}

// A file descriptor that is closed when it goes out of scope.
struct OpenFile {
    // -1 means nothing to close. Copying is forbidden because two owners would close the same
    // descriptor twice.
    int fd = -1;
    OpenFile() = default;
    explicit OpenFile(int d) : fd(d) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Why a write failed, from errno.
FileWriteResult failureOf(int error) {
    // Only a full disk or an exhausted quota counts as no space; every other error, a plain I/O
    // error included, is reported as write protected.
    return (error == ENOSPC || error == EDQUOT) ? FileWriteResult::NoSpace
                                                : FileWriteResult::WriteProtected;
}

// Appends bytes to the new file, keeping the position and the first failure.
struct Output {
    // The descriptor is borrowed, not closed here. Writes go to an explicit position, so the
    // descriptor's own file offset plays no part, and position doubles as the source of the
    // offsets stored in the index.
    int fd = -1;
    std::uint64_t position = 0;
    int error = 0;

    // Short writes are continued until count is used up. A write of zero bytes becomes EIO, which
    // keeps the loop from spinning. After a first error later calls write nothing and return
    // false.
    bool write(const void* data, std::size_t count) {
        const auto* p = static_cast<const BYTE*>(data);
        while (error == 0 && count > 0) {
            ssize_t n = pwrite(fd, p, count, static_cast<off_t>(position));
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            p += n;
            position += static_cast<std::uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return error == 0;
    }

    // Copies a range of the old file.
    bool copy(int from, std::uint64_t offset, std::uint64_t count) {
        while (error == 0 && count > 0) {
            auto in = static_cast<off_t>(offset);
            auto out = static_cast<off_t>(position);
            // At most 1 GiB is requested per call; the loop goes on with whatever the kernel
            // really copied.
            std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 30));
            ssize_t n = copy_file_range(from, &in, fd, &out, piece, 0);
            // The kernel cannot copy directly between these files, so reading and writing takes
            // over. offset and count have already moved past the finished pieces, so nothing is
            // copied twice.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL)) {
                return copyByReading(from, offset, count);
            }
            // Zero means the old file ended before the promised range did, which is an error
            // because the index would then describe missing bytes.
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            offset += static_cast<std::uint64_t>(n);
            position += static_cast<std::uint64_t>(n);
            count -= static_cast<std::uint64_t>(n);
        }
        return error == 0;
    }

    // The buffer holds at most 1 MiB, or just count when that is smaller. A failed write has
    // already set error, so leaving the loop is enough to return false.
    bool copyByReading(int from, std::uint64_t offset, std::uint64_t count) {
        std::vector<BYTE> buffer(std::min<std::uint64_t>(count, 1u << 20));
        while (error == 0 && count > 0) {
            std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
            ssize_t n = pread(from, buffer.data(), piece, static_cast<off_t>(offset));
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            if (!write(buffer.data(), static_cast<std::size_t>(n))) break;
            offset += static_cast<std::uint64_t>(n);
            count -= static_cast<std::uint64_t>(n);
        }
        return error == 0;
    }
};

// "a.doc" gives ".", "/a.doc" gives "/" and "/x/a.doc" gives "/x".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, so that writing through a symbolic link replaces its target
// and keeps the link.
std::string resolvedTarget(const std::string& path) {
    // lstat looks at the link itself, where stat would follow it. A path that does not exist, is
    // no link or cannot be resolved is returned as given.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string out = real;
    free(real);
    return out;
}

// NAME.BAK beside the target: the extension replaced, or added when there is none.
std::string backupPath(const std::string& path) {
    // A dot counts only after the first character of the name: "/d/a.doc" becomes "/d/a.BAK",
    // while "/d.x/name" and "/d/.name" just get ".BAK" added.
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= nameStart) return path + ".BAK";
    return path.substr(0, dot) + ".BAK";
}

// A rename is stored in the folder, not in the file, so the folder needs its own fsync to make the
// new name survive a power failure.
bool syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::uint64_t freeBytes(const std::string& folder) {
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) return UINT64_MAX; // unknown: let the write decide
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// Widened before the sign changes, because the smallest LONG has no positive counterpart in 32
// bits.
std::uint64_t absLength(LONG l) {
    std::int64_t wide = l;
    return static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
}

// A negative length marks a packed section, and its magnitude is the number of stored bytes. The
// smallest LONG is refused, as ReadSection does.
bool readLengthWord(int fd, DWORD offset, LONG& l) {
    BYTE word[4];
    if (pread(fd, word, 4, offset) != 4) return false;
    l = bytes::getI32(word);
    return l != INT_MIN;
}

// Yields fewer than count bytes when the block is smaller, and none when it cannot be locked; the
// caller has to compare sizes to notice.
std::vector<BYTE> blockContents(HGLOBAL block, DWORD count) {
    std::vector<BYTE> out;
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p) out.assign(p, p + std::min(count, GlobalSize(block)));
    GlobalUnlock(block);
    return out;
}

// What the writer holds for one page while the new file is written.
struct PreparedPage {
    LONG number = 0;
    bool copied = false;
    IndexEntry old{};
    std::uint64_t oldSectionBytes = 0; // 4 + |L| of the copied section
    std::vector<BYTE> text;
    std::vector<BYTE> section; // L and the section bytes
    // A page the request's reader gave: its section is not kept but serialised again when it
    // is written, so that a write of every page never holds all their sections at once.
    bool readAgain = false;
    std::uint64_t sectionBytes = 0;
};

bool preparePages(const FileWriteRequest& request, int oldFd, std::vector<PreparedPage>& out) {
    for (const PagePlan& plan : request.pages) {
        PreparedPage p;
        p.number = plan.number;
        if (plan.fromOldFile) {
            LONG l = 0;
            if (oldFd < 0 || !readLengthWord(oldFd, plan.old.sectionOffset, l)) return false;
            p.copied = true;
            p.old = plan.old;
            p.oldSectionBytes = 4 + absLength(l);
        } else {
            if (request.pageStarted) request.pageStarted(plan.number);
            const bool reading = plan.readFirst && request.readPage;
            PageRecord read;
            if (reading && !request.readPage(plan.number, read, request.readContext)) continue;
            const bool written = WritePage(reading ? read : plan.page, request.guides,
                                           request.noPacking, p.text, p.section);
            if (reading && request.releasePage) request.releasePage(read);
            if (!written) return false;
            if (reading) {
                p.readAgain = true;
                p.sectionBytes = p.section.size();
                std::vector<BYTE>().swap(p.section);
            }
        }
        out.push_back(std::move(p));
    }
    return true;
}

// The bytes before the first text (what an editor put in front) and between the last text and
// the first section (the separator), as the old file has them.
struct OldFrame {
    std::uint64_t prefixEnd = 0;
    std::uint64_t middleStart = 0;
    std::uint64_t middleEnd = 0;
    bool fromOld = false;
};

// With texts at 10-50 and 50-80 and sections at 82 and 200, the prefix is bytes 0-10 and the
// middle 80-82. If the ranges are out of order, fromOld stays false and the writer uses its own
// separator and no prefix.
OldFrame oldFrame(const std::vector<IndexEntry>& entries) {
    OldFrame f;
    if (entries.empty()) return f;
    std::uint64_t firstText = UINT64_MAX, lastText = 0, firstSection = UINT64_MAX;
    for (const IndexEntry& e : entries) {
        firstText = std::min<std::uint64_t>(firstText, e.textStart);
        lastText = std::max<std::uint64_t>(lastText, e.textEnd);
        firstSection = std::min<std::uint64_t>(firstSection, e.sectionOffset);
    }
    if (firstText > lastText || lastText > firstSection) return f;
    f.prefixEnd = firstText;
    f.middleStart = lastText;
    f.middleEnd = firstSection;
    f.fromOld = true;
    return f;
}

std::uint64_t plannedSize(const std::vector<PreparedPage>& pages) {
    std::uint64_t size = 2 + kTrailerSize + 10;
    for (const PreparedPage& p : pages) {
        size += kEntrySize + 4;
        size += p.copied ? (p.old.textEnd - p.old.textStart) + p.oldSectionBytes
                         : p.text.size() + (p.readAgain ? p.sectionBytes : p.section.size());
    }
    return size;
}

// The section of a page given by the request's reader, serialised again exactly as before.
bool sectionAgain(const FileWriteRequest& request, const PreparedPage& p,
                  std::vector<BYTE>& section) {
    PageRecord read;
    if (!request.readPage(p.number, read, request.readContext)) return false;
    std::vector<BYTE> text;
    const bool written = WritePage(read, request.guides, request.noPacking, text, section);
    if (request.releasePage) request.releasePage(read);
    return written && section.size() == p.sectionBytes;
}

bool writeDocumentBody(Output& out, int oldFd, const OldFrame& frame,
                       std::vector<PreparedPage>& pages, HGLOBAL& index,
                       const FileWriteRequest& request) {
    static const BYTE kSeparator[2] = {0x1A, 0x00};
    if (frame.fromOld && !out.copy(oldFd, 0, frame.prefixEnd)) return false;
    std::vector<IndexEntry> entries(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PreparedPage& p = pages[i];
        entries[i].page = p.number;
        entries[i].textStart = static_cast<DWORD>(out.position);
        bool ok = p.copied ? out.copy(oldFd, p.old.textStart, p.old.textEnd - p.old.textStart)
                           : out.write(p.text.data(), p.text.size());
        if (!ok) return false;
        entries[i].textEnd = static_cast<DWORD>(out.position);
    }
    if (int failed = observe("texts")) out.error = failed;
    if (out.error) return false;
    bool middle = frame.fromOld
                      ? out.copy(oldFd, frame.middleStart, frame.middleEnd - frame.middleStart)
                      : out.write(kSeparator, sizeof kSeparator);
    if (!middle) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PreparedPage& p = pages[i];
        entries[i].sectionOffset = static_cast<DWORD>(out.position);
        std::vector<BYTE> again;
        if (p.readAgain && !sectionAgain(request, p, again)) return false;
        const std::vector<BYTE>& section = p.readAgain ? again : p.section;
        bool ok = p.copied ? out.copy(oldFd, p.old.sectionOffset, p.oldSectionBytes)
                           : out.write(section.data(), section.size());
        if (int failed = observe("section")) out.error = failed;
        if (!ok || out.error) return false;
    }
    for (const IndexEntry& e : entries) {
        BYTE item[kEntrySize];
        WriteEntry(e, item);
        if (!ChainAppend(index, item, kEntrySize)) return false;
    }
    return true;
}

// Puts the finished new file in place of the target, keeping the replaced file as a backup
// when asked (by a hard link, or by renaming it where links are not possible).
FileWriteResult putInPlace(const std::string& temp, const std::string& target, bool backup) {
    struct stat st {};
    bool targetExists = stat(target.c_str(), &st) == 0;
    if (backup && targetExists) {
        std::string bak = backupPath(target);
        std::string bakTemp = temp + ".bak";
        // link refuses an existing name, so the link is made under a temporary name and then
        // renamed over an older backup. The target keeps its name all the while.
        if (link(target.c_str(), bakTemp.c_str()) == 0) {
            if (rename(bakTemp.c_str(), bak.c_str()) != 0) {
                unlink(bakTemp.c_str());
                return FileWriteResult::WriteProtected;
            }
        } else if (rename(target.c_str(), bak.c_str()) != 0) {
            return FileWriteResult::WriteProtected;
        }
        observe("backup");
    }
    if (int failed = observe("rename")) return failureOf(failed);
    // rename swaps the name in one step: whoever opens the target gets either the whole old file
    // or the whole new one.
    if (rename(temp.c_str(), target.c_str()) != 0) return failureOf(errno);
    observe("renamed");
    // The result is ignored, because the new file is already in place and the save can no longer
    // be taken back.
    syncFolder(folderOf(target));
    return FileWriteResult::Saved;
}

// A file the user marked read-only is not replaced, although the folder would allow it: the
// rename that puts a new file in place needs no permission on the old one.
bool writeProtected(const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0;
}

// The new file is written as ".NAME.quill-XXXXXX" beside NAME (and its backup link as that name
// with ".bak"). A save that was killed leaves one behind, as large as the document; the next
// save of the same document removes every such file of ours except its own.
bool isTemporaryOf(const std::string& entry, const std::string& prefix) {
    if (entry.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = entry.substr(prefix.size());
    if (rest.size() == 10 && rest.compare(6, 4, ".bak") == 0) rest.resize(6);
    if (rest.size() != 6) return false;
    for (char c : rest)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void removeStaleTemporaries(const std::string& target, const std::string& own) {
    const std::string folder = folderOf(target);
    std::size_t slash = target.rfind('/');
    const std::string prefix =
        "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".quill-";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string ownName = own.substr(own.rfind('/') + 1);
    while (dirent* e = readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry == ownName || !isTemporaryOf(entry, prefix)) continue;
        struct stat st {};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

// Gives the new file the mode and owner of the file it replaces.
void keepAttributes(int tempFd, const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) {
        // umask can only be read by setting it, hence the second call to restore it. mkostemp made
        // the file private to its owner, so a new document needs its mode set: a mask of 022 gives
        // 0644.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(tempFd, 0666 & ~mask);
        return;
    }
    fchmod(tempFd, st.st_mode & 07777);
    if (fchown(tempFd, st.st_uid, st.st_gid) != 0) {
        // Another owner cannot be kept by an ordinary user; the file then belongs to them.
    }
}

FileWriteResult writeContents(Output& out, const FileWriteRequest& request, int oldFd,
                              const std::vector<IndexEntry>& oldEntries,
                              const DocumentRecord& info) {
    std::vector<PreparedPage> pages;
    if (!preparePages(request, oldFd, pages)) return FileWriteResult::PageFailed;
    if (!request.documentFormat) {
        const std::vector<BYTE>* text = pages.empty() ? nullptr : &pages.front().text;
        if (text && request.encodePlainText) {
            const std::vector<BYTE> encoded = request.encodePlainText(*text);
            if (!out.write(encoded.data(), encoded.size())) return failureOf(out.error);
        } else if (text && !out.write(text->data(), text->size())) {
            return failureOf(out.error);
        }
        return FileWriteResult::Saved;
    }
    const std::uint64_t size = plannedSize(pages);
    // Offsets in the file are 32 bits wide.
    if (size > freeBytes(folderOf(request.targetPath)) || size > 0xFFFFFFFFULL)
        return FileWriteResult::NoSpace;
    HGLOBAL index = 0;
    bool ok = writeDocumentBody(out, oldFd, oldFrame(oldEntries), pages, index, request);
    if (!ok) {
        FreeBlock(index);
        return out.error ? failureOf(out.error) : FileWriteResult::PageFailed;
    }
    ok = WriteTrailer(out.fd, index, true, info);
    int error = errno;
    FreeBlock(index);
    if (!ok) return failureOf(error);
    if (int failed = observe("trailer")) return failureOf(failed);
    return FileWriteResult::Saved;
}

} // namespace

void SetFileWriteObserver(FileWriteObserver observer) {
    writeObserver = observer;
}

bool ReadPageIndex(const std::string& path, std::vector<IndexEntry>& entries) {
    entries.clear();
    OpenFile file(kernel::openRegularFile(path.c_str()));
    if (file.fd < 0) return false;
    Trailer t = ReadTrailer(file.fd);
    if (t.damaged) return false;
    for (BYTE* item = ChainFirst(t.index); item != nullptr; item = ChainNext(item))
        entries.push_back(ReadEntry(item));
    FreeBlock(t.index);
    return true;
}

// Builds the two pieces a page has in the file: its text, and its section with a signed length
// word in front. A 1000-byte section packed to 300 gets the word -300 and takes 304 bytes.
// SerialisePage frees its blocks itself when it fails; after that they are released here on each
// path.
bool WritePage(const PageRecord& page, HGLOBAL guides, bool noPacking, std::vector<BYTE>& text,
               std::vector<BYTE>& section) {
    HGLOBAL pageText = 0;
    HGLOBAL chain = 0;
    if (!SerialisePage(page, guides, pageText, chain)) return false;
    // The page text block holds the texts and one closing zero byte, which the file does not
    // store.
    text = pageText ? blockContents(pageText, GlobalSize(pageText)) : std::vector<BYTE>{};
    if (!text.empty() && text.back() == 0) text.pop_back();
    FreeBlock(pageText);
    LONG l = PackSection(chain, noPacking);
    if (l == 0) {
        FreeBlock(chain);
        return false;
    }
    DWORD count = static_cast<DWORD>(absLength(l));
    section.resize(4);
    bytes::putI32(section.data(), l);
    std::vector<BYTE> body = blockContents(chain, count);
    FreeBlock(chain);
    // A short body would make the length word wrong, so the page fails instead.
    if (body.size() != count) return false;
    section.insert(section.end(), body.begin(), body.end());
    return true;
}

FileWriteResult WriteDocumentFile(const FileWriteRequest& request, const DocumentRecord& info) {
    const std::string target = resolvedTarget(request.targetPath);
    if (writeProtected(target)) return FileWriteResult::ReadOnlyFile;

    OpenFile old;
    std::vector<IndexEntry> oldEntries;
    if (!request.oldPath.empty()) {
        old.fd = kernel::openRegularFile(request.oldPath.c_str());
        if (old.fd >= 0) ReadPageIndex(request.oldPath, oldEntries);
    }
    for (const PagePlan& p : request.pages)
        if (p.fromOldFile && old.fd < 0) return FileWriteResult::WriteProtected;

    std::string temp = target;
    std::size_t slash = temp.rfind('/');
    temp.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    temp += ".quill-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    OpenFile out(mkostemp(name.data(), O_CLOEXEC));
    if (out.fd < 0)
        return (errno == ENOSPC || errno == EDQUOT) ? FileWriteResult::NoSpace
                                                    : FileWriteResult::CannotCreate;
    temp = name.data();
    removeStaleTemporaries(target, temp);
    if (int failed = observe("created")) {
        unlink(temp.c_str());
        return failed == ENOSPC ? FileWriteResult::NoSpace : FileWriteResult::CannotCreate;
    }

    Output output;
    output.fd = out.fd;
    FileWriteResult result = writeContents(output, request, old.fd, oldEntries, info);
    if (result == FileWriteResult::Saved) {
        keepAttributes(out.fd, target);
        if (fsync(out.fd) != 0) result = failureOf(errno);
        if (int failed = observe("flushed")) result = failureOf(failed);
    }
    int closed = close(out.fd);
    out.fd = -1;
    if (result == FileWriteResult::Saved && closed != 0) result = failureOf(errno);
    if (result == FileWriteResult::Saved) result = putInPlace(temp, target, request.backup);
    if (result != FileWriteResult::Saved) unlink(temp.c_str());
    return result;
}
