// The data the compression benchmarks run on, the same on every run: German text (from the
// system's German word list when there is one) and binary data of the kinds the program packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// German prose in the ANSI code page. `source` receives where the words came from.
Bytes germanText(std::size_t size, std::string* source = nullptr);
// Object records, a drawn 24-bit picture with flat areas and gradients, and an 8-bit dithered
// picture, in equal parts.
Bytes binaryData(std::size_t size);

constexpr std::size_t kSampleSize = 4000000;

} // namespace bench
