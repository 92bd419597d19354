// The hashed word store of the spell check ("QUILL4.WB"): a 4000-byte header of 997 bucket
// offsets followed by the buckets' entry lists, little-endian, the same bytes in memory and in
// the file. It needs no Qt, so that the command-line tool and the dictionary builder use it too.
//
// Header: 16-bit file handle (written as 0xFFFF), flag byte (0x01 modified), a reserved byte,
// 997 bucket offsets of 32 bits from the start of the store (0 = empty), the entry count and
// the length of the data area. Bucket: entries ended by a length byte 0. Entry: length, key
// bytes, length, value bytes; a length is one byte below 255, else 255 and 16 bits below
// 65535, else 255, 0xFFFF and 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

constexpr std::size_t kStoreHeaderBytes = 4000;
constexpr std::uint32_t kStoreBuckets = 997;
constexpr std::size_t kStoreFlagsOffset = 2;
constexpr std::size_t kStoreBucketsOffset = 4;
constexpr std::size_t kStoreCountOffset = 3992;
constexpr std::size_t kStoreLengthOffset = 3996;
constexpr std::uint8_t kStoreModified = 0x01;
// Every byte of a stored key is the upper-case letter shifted by this much; dictionaries made
// with another shift cannot be read.
constexpr std::uint8_t kKeyShift = 3;

struct WordStore {
    std::vector<std::uint8_t> bytes; // header and data, as in the file
    std::string path;                // empty: a store in memory only
    bool damaged = false;            // never written back
};

// The bucket of a key: h = (h * 64 + b) mod 997 over its bytes.
std::uint32_t StoreHash(const std::uint8_t* key, std::size_t length);
// The stored form of a word (ANSI): hyphens removed, cut at its first blank, upper case,
// every byte shifted by kKeyShift.
std::string EncodeWord(std::string_view word);

// An empty store: the header alone.
WordStore EmptyStore();
// Whether the bytes are a sound store: at least the header, a data length that the bytes hold,
// every bucket offset inside the data, every entry inside the data, its key in the bucket it
// hashes to, every bucket ended by its 0 byte, no two buckets sharing bytes, and the entry count
// equal to the entries found.
bool CheckStoreImage(const std::vector<std::uint8_t>& bytes);

enum class StoreOpened {
    kOpened,     // read and checked
    kMissing,    // no such file: an empty store that will be created when written
    kDamaged,    // the file is not a sound store: empty, marked damaged, never written back
    kUnreadable, // the file could not be read
};
// Reads the store at `path` (empty: a store in memory). The modified flag is cleared.
StoreOpened OpenStore(const std::string& path, WordStore& store);
// Writes the store back when it was modified (and is neither damaged nor in memory only),
// through a temporary file renamed over the old one. False when writing failed.
bool CloseStore(WordStore& store);
// Writes the bytes to `path` through a temporary file in the same folder, flushed and renamed.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Whether the key is in the store.
bool StoreFind(const WordStore& store, const std::uint8_t* key, std::size_t length);
bool StoreFind(const WordStore& store, std::string_view key);
// Adds an entry in front of its bucket's first entry, moving the data after it up; false (and
// the store unchanged) when it would not fit into 32 bits or memory runs out.
bool StoreAdd(WordStore& store, const std::uint8_t* key, std::size_t keyLength,
              const std::uint8_t* value, std::size_t valueLength);
bool StoreAdd(WordStore& store, std::string_view key);
std::uint32_t StoreEntryCount(const WordStore& store);

// The store that adding the keys one after another with StoreAdd (values empty) gives, built in
// one pass: the buckets lie in the order in which they received their first key, and each holds
// its keys newest first. The modified flag is set, as after the additions.
std::vector<std::uint8_t> BuildStoreImage(const std::vector<std::string>& keys);

// A line of a word list in UTF-8 as a dictionary word in ANSI: false for lines that hold
// characters outside the code page or anything but letters and hyphens between letters.
bool DictionaryWord(std::string_view utf8Line, std::string& ansiWord);
// The keys of a word list's words, each once, in the order of the list.
std::vector<std::string> DictionaryKeys(std::string_view utf8List);

} // namespace text
