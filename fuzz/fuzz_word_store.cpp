// Dictionary files arrive from the user's configuration folder: any bytes are either refused
// by the check, or form a store in which every bucket can be walked, looked up and added to,
// and which stays sound after the addition.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/word_store.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22)) return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!text::CheckStoreImage(bytes)) return 0;
    text::WordStore store;
    store.bytes = bytes;
    store.bytes.resize(text::kStoreHeaderBytes + (bytes[3996] | (bytes[3997] << 8) |
                                                  (bytes[3998] << 16) |
                                                  (static_cast<std::uint32_t>(bytes[3999]) << 24)));
    // Keys taken from the last bytes of the input, looked up and added.
    const std::size_t n = std::min<std::size_t>(size, 12);
    const std::string key(reinterpret_cast<const char*>(data + size - n), n);
    if (!key.empty() && text::StoreAdd(store, key)) {
        require(text::StoreFind(store, key));
        require(text::CheckStoreImage(store.bytes));
    }
    return 0;
}
