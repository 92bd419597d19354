// Helpers for the file format tests: a temporary folder and a small document written the way a
// save lays it out (texts, separator, sections, index, information block, tail).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/file_format.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"

// One page as input for writeDocument: the text goes to the front part of the file, the section
// behind the separator.
struct StoredPage {
    LONG number;
    std::string text;
    HGLOBAL section; // chain, owned by the caller
    bool noPacking = false;
};

// A valid metafile payload of exactly `size` bytes (even, at least 24): the 18-byte header, one
// escape record whose parameter bytes are all `fill`, and the end record. Metafile objects must
// carry a metafile, which the reader checks.
inline std::vector<BYTE> metafileBytes(std::size_t size, BYTE fill) {
    std::vector<BYTE> b(size, fill);
    auto put16 = [&](std::size_t at, unsigned v) {
        b[at] = static_cast<BYTE>(v);
        b[at + 1] = static_cast<BYTE>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::size_t v) {
        put16(at, static_cast<unsigned>(v & 0xFFFF));
        put16(at + 2, static_cast<unsigned>(v >> 16));
    };
    const std::size_t recordWords = (size - 24) / 2;
    put16(0, 1);      // in memory
    put16(2, 9);      // header words
    put16(4, 0x0300); // version
    put32(6, size / 2);
    put16(10, 0); // objects
    put32(12, recordWords);
    put16(16, 0);
    put32(18, recordWords);
    put16(22, 0x0626); // escape
    put32(size - 6, 3);
    put16(size - 2, 0);
    return b;
}

// Copies the bytes because the pointer should be used only while the block is locked. The count
// may be smaller than the block but must not exceed it.
inline std::vector<BYTE> blockBytes(HGLOBAL h, DWORD count) {
    auto* p = static_cast<const BYTE*>(GlobalLock(h));
    std::vector<BYTE> out(p, p + count);
    GlobalUnlock(h);
    return out;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/quillset-ff-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& f : files_)
            unlink(f.c_str());
        // rmdir removes only an empty folder, so each file a test leaves there must have been
        // registered through path().
        rmdir(dir_.c_str());
    }
    // Registers the name for deletion as well, which is why some tests call it only for its
    // effect. The file need not exist.
    std::string path(const char* name) {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }
    static std::vector<BYTE> readAll(const std::string& p) {
        std::vector<BYTE> out;
        int fd = open(p.c_str(), O_RDONLY);
        BYTE buf[4096];
        ssize_t n;
        // Ends on end of file and on errors. If the file cannot be opened, read fails at once and
        // the result is empty.
        while ((n = read(fd, buf, sizeof buf)) > 0)
            out.insert(out.end(), buf, buf + n);
        close(fd);
        return out;
    }
    static void writeAll(const std::string& p, const std::vector<BYTE>& bytesOut) {
        int fd = open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytesOut.data(), bytesOut.size()),
                  static_cast<ssize_t>(bytesOut.size()));
        close(fd);
    }

    // Writes the pages in ascending order into a new file and returns its bytes.
    std::vector<BYTE> writeDocument(const std::string& p, std::vector<StoredPage>& pages,
                                    const DocumentRecord& d) {
        // Texts "one" and "two" give the ranges 0 to 3 and 3 to 6, the separator at 6 and the
        // first section at 8.
        std::vector<BYTE> body;
        std::vector<fileformat::IndexEntry> entries;
        for (StoredPage& sp : pages)
            body.insert(body.end(), sp.text.begin(), sp.text.end());
        DWORD textOffset = 0;
        body.push_back(0x1A);
        body.push_back(0x00);
        for (StoredPage& sp : pages) {
            // Must be built before the length word is appended, because sectionOffset points at
            // that word and not at the data behind it.
            fileformat::IndexEntry e{sp.number, textOffset,
                                     textOffset + static_cast<DWORD>(sp.text.size()),
                                     static_cast<DWORD>(body.size())};
            textOffset = e.textEnd;
            LONG l = PackSection(sp.section, sp.noPacking);
            // The sign of the length tells whether the section is packed, negative meaning packed;
            // the magnitude is the number of bytes that follow.
            DWORD n = static_cast<DWORD>(l < 0 ? -l : l);
            BYTE word[4];
            bytes::putI32(word, l);
            body.insert(body.end(), word, word + 4);
            std::vector<BYTE> s = blockBytes(sp.section, n);
            body.insert(body.end(), s.begin(), s.end());
            entries.push_back(e);
        }
        HGLOBAL index = 0;
        for (const auto& e : entries) {
            BYTE item[fileformat::kEntrySize];
            fileformat::WriteEntry(e, item);
            ChainAppend(index, item, fileformat::kEntrySize);
        }
        writeAll(p, body);
        // Opened without O_TRUNC, since the trailer is added to the body just written.
        int fd = open(p.c_str(), O_RDWR);
        EXPECT_TRUE(WriteTrailer(fd, index, true, d));
        close(fd);
        FreeBlock(index);
        return readAll(p);
    }

    std::string dir_;
    std::vector<std::string> files_;
};
