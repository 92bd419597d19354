#include "pictures/readers/input_pages.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace pictures {
namespace {

const std::uint8_t* mappedStart = nullptr;
std::size_t mappedSize = 0;
// Where the last part ended, and the first byte after it that was not given back: a part that
// continues the last one (rows or strips in file order) gives back the page they share too.
std::uintptr_t lastEnd = 0, keptFrom = 0;
constexpr std::uintptr_t kBatchBytes = std::uintptr_t{1} << 20;

std::uintptr_t pageSize() {
    static const std::uintptr_t size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

ReleasableInput::ReleasableInput(const std::uint8_t* data, std::size_t size) {
    mappedStart = data;
    mappedSize = size;
    lastEnd = keptFrom = 0;
}

ReleasableInput::~ReleasableInput() {
    mappedStart = nullptr;
    mappedSize = 0;
}

void ReleaseInput(const std::uint8_t* from, std::size_t bytes) {
    if (mappedStart == nullptr || from < mappedStart) return;
    const std::size_t offset = static_cast<std::size_t>(from - mappedStart);
    if (offset > mappedSize || bytes > mappedSize - offset) return;
    // Only whole pages inside the part: their neighbours may still be wanted.
    const std::uintptr_t page = pageSize();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(from);
    const std::uintptr_t begin = start == lastEnd ? keptFrom : start;
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    lastEnd = start + bytes;
    // Pages go back a megabyte at a time: a call for every strip or row would cost more time
    // than the memory is worth.
    if (end <= first || end - first < kBatchBytes) {
        keptFrom = begin;
        return;
    }
    keptFrom = end;
    // The mapping is private and never written, so dropped pages come back from the file.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace pictures
