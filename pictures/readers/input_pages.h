// Readers say when they are done with a part of the file. Where ReadRasterFile has mapped the
// file, the whole pages of that part are given back to the system (they are read from the file
// again should a reader come back to them), so that a large file and the picture made from it
// are not both held in memory. For files held any other way this does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

void ReleaseInput(const std::uint8_t* from, std::size_t bytes);

// While one exists, the mapping [data, data + size) is the file ReleaseInput gives back from.
class ReleasableInput {
public:
    ReleasableInput(const std::uint8_t* data, std::size_t size);
    ~ReleasableInput();
    ReleasableInput(const ReleasableInput&) = delete;
    ReleasableInput& operator=(const ReleasableInput&) = delete;
};

} // namespace pictures
