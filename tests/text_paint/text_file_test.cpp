// Reading plain text files: the end at Ctrl-Z, control bytes as blanks, line ends, OEM text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kernel/global_memory.h"
#include "text/text_file.h"

namespace {

// A temporary file with the given bytes, removed afterwards.
struct TempFile {
    std::FILE* file = std::tmpfile();
    explicit TempFile(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~TempFile() { std::fclose(file); }
};

std::string blockText(HGLOBAL block) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string s = p ? std::string(p) : std::string();
    GlobalUnlock(block);
    return s;
}

TEST(ReadTextFile, CleansTheTextAsItIsRead) {
    struct Case {
        const char* name;
        std::string raw;
        std::string text;
    } cases[] = {
        {"DOS line ends stay", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
        {"a lone LF becomes CR LF", "ab\ncd\n", "ab\r\ncd\r\n"},
        {"mixed line ends", "a\r\nb\nc", "a\r\nb\r\nc"},
        {"a LF at the very start", "\nx", "\r\nx"},
        {"ends at Ctrl-Z",
         std::string("kept\x1A"
                     "dropped",
                     12),
         "kept"},
        {"form feed and other controls become blanks",
         "a\fb\x01"
         "c\x1B"
         "d",
         "a b c d"},
        {"a tab is kept and a lone CR becomes CR LF", "a\tb\rc", "a\tb\r\nc"},
        {"old Macintosh line ends", "eins\rzwei\r", "eins\r\nzwei\r\n"},
        {"a lone CR before a CR LF", "a\r\r\nb", "a\r\n\r\nb"},
        {"a zero byte becomes a blank", std::string("a\0b", 3), "a b"},
        {"ANSI umlauts pass unchanged", "\xE4\xF6\xFC\xDF", "\xE4\xF6\xFC\xDF"},
        {"empty file", "", ""},
    };
    for (const Case& k : cases) {
        TempFile f(k.raw);
        HGLOBAL block = ReadTextFile(f.file, false);
        ASSERT_NE(block, 0) << k.name;
        EXPECT_EQ(blockText(block), k.text) << k.name;
        // Two zero bytes end the text, and the inserter's slack follows.
        EXPECT_GE(GlobalSize(block), k.text.size() + 2 + 34) << k.name;
        GlobalFree(block);
    }
}

TEST(ReadTextFile, OemFilesArriveAsAnsi) {
    // "Größe" in code page 850: G r 0x94 0xE1 e; the same bytes read as ANSI stay as they are.
    const std::string oem = "Gr\x94\xE1"
                            "e";
    TempFile asOem(oem);
    HGLOBAL converted = ReadTextFile(asOem.file, true);
    EXPECT_EQ(blockText(converted), "Gr\xF6\xDF"
                                    "e");
    TempFile asAnsi(oem);
    HGLOBAL unchanged = ReadTextFile(asAnsi.file, false);
    EXPECT_EQ(blockText(unchanged), oem);
    GlobalFree(converted);
    GlobalFree(unchanged);
}

TEST(ReadTextFile, MissingFilesAndMemoryFailuresGiveNoBlock) {
    EXPECT_EQ(ReadTextFileAt("/nonexistent/folder/file.txt", false), 0);
    EXPECT_EQ(ReadTextFile(nullptr, false), 0);
    TempFile f("some text");
    const int before = kernel::liveGlobalBlocks();
    kernel::failAllocationsAfter(0);
    EXPECT_EQ(ReadTextFile(f.file, false), 0);
    kernel::failAllocationsAfter(-1);
    EXPECT_EQ(kernel::liveGlobalBlocks(), before);
}

} // namespace
