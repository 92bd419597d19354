/*
 * Checks reading and writing of INI files through the private profile functions, on a real file in
 * a scratch folder that is made anew for every test. Tests usually put exact bytes into the file,
 * call the functions through small wrappers bound to its path, and compare the value, the raw
 * buffer or the file's content afterwards. The reading tests settle how lines are parsed, when the
 * default applies and how results are cut to the caller's buffer. The writing tests settle which
 * lines change, which names are refused and how the old file is replaced.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/profile.h"

namespace {

// The folder starts empty, so a test that does not call put() first works on a missing file.
class ProfileFiles : public ::testing::Test {
protected:
    std::string folder;
    std::string path;

    void SetUp() override {
        // mkdtemp overwrites the X's in place with the name it made, so the pattern must be a
        // writable string and is the folder's path afterwards.
        std::string pattern = std::filesystem::temp_directory_path() / "quill-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder + "/test.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Replaces the whole file behind the profile functions' back. Binary mode keeps CR, LF and
    // Ctrl-Z as given, and the temporary stream closes at the end of the statement, so the next
    // read sees everything.
    void put(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
    std::string contents() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists() const { return ::access(path.c_str(), F_OK) == 0; }
    std::vector<std::string> folderEntries() const {
        // Unsorted, in the order readdir gives; that is enough for comparing with a single name.
        std::vector<std::string> names;
        DIR* d = ::opendir(folder.c_str());
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        ::closedir(d);
        return names;
    }
    std::string get(const char* section, const char* key, const char* def = "<none>") const {
        char buffer[256];
        GetPrivateProfileString(section, key, def, buffer, sizeof buffer, path.c_str());
        return buffer;
    }
    // The cast to a signed int lets negative numbers such as -17 be compared directly.
    int getInt(const char* section, const char* key, int def) const {
        return static_cast<int>(GetPrivateProfileInt(section, key, def, path.c_str()));
    }
    // Null goes through unchanged: a null value asks to remove the key, a null key to remove the
    // section.
    BOOL write(const char* section, const char* key, const char* value) const {
        return WritePrivateProfileString(section, key, value, path.c_str());
    }
};

std::string list(const char* buffer, int returned) {
    // The length is passed because the names are separated by zeros; built from the pointer alone,
    // the string would end after the first name.
    return std::string(buffer, returned);
}

// ---------------------------------------------------------------------------------------------

TEST_F(ProfileFiles, ReadingFollowsTheClassicRules) {
    // Line ends are mixed on purpose, CR LF first and plain LF later. The "\x1A" stands in a
    // literal of its own because a hex escape takes every hex digit that follows, and the b of the
    // next line would become part of it.
    put("orphan=before any section\r\n"
        "[Fonts]\r\n"
        "; Size=comment\r\n"
        "  Size =  12 \r\n"
        "size=second key of the same name\r\n"
        "Name=\"  quoted keeps blanks \"\r\n"
        "Single='x'\r\n"
        "Half=\"open only\n"
        "Empty=\n"
        "no equals sign here\n"
        "\n"
        "  [ Werk ]  trailing text\n"
        "x=100\n"
        "[fonts]\n"
        "Size=from the second section of the name\n"
        "Late=never seen\n"
        "[\xC4pfel]\n"
        "Sorte=Boskop\n"
        "[Tail]\n"
        "a=1\n"
        "\x1A"
        "b=after the end mark\n");

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Fonts", "Size", "12"},       // blanks around key and value dropped
        {"FONTS", "sIZE", "12"},       // names without regard to case, first key wins
        {" Fonts ", " Size ", "12"},   // the caller's blanks are dropped as well
        {"Fonts", "; Size", "<none>"}, // comments are no entries
        {"Fonts", "Name", "  quoted keeps blanks "},
        {"Fonts", "Single", "x"},
        {"Fonts", "Half", "\"open only"}, // one quote alone stays
        {"Fonts", "Empty", ""},           // present but empty: not the default
        {"Fonts", "no equals sign here", "<none>"},
        {"Fonts", "Late", "<none>"},     // only the first section of a name counts
        {"Werk", "x", "100"},            // header blanks and text after ']' ignored
        {"Fonts", "x", "<none>"},        // keys do not leak across sections
        {"", "orphan", "<none>"},        // lines before the first section belong nowhere
        {"\xE4PFEL", "sorte", "Boskop"}, // ANSI case mapping for umlauts
        {"Tail", "a", "1"},
        {"Tail", "b", "<none>"}, // Ctrl-Z ends the file
        {"Missing", "Size", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
}

TEST_F(ProfileFiles, AByteOrderMarkDoesNotHideTheFirstSection) {
    // If the three mark bytes were taken as part of the line, it would not begin with '[' and
    // sTime would belong to no section.
    put("\xEF\xBB\xBF[intl]\nsTime=.\n");
    EXPECT_EQ(get("intl", "sTime"), ".");
}

TEST_F(ProfileFiles, DefaultsLoseTrailingBlanksAndNullIsEmpty) {
    // There is no file here, so the default itself comes back: its leading blanks stay, its
    // trailing ones go.
    EXPECT_EQ(get("s", "k", "  value  "), "  value");
    // Filled beforehand so that the empty result below must really have been written.
    char buffer[8] = "garbage";
    EXPECT_EQ(GetPrivateProfileString("s", "k", nullptr, buffer, sizeof buffer, path.c_str()), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileFiles, MissingFileReadsEmptyAndWritingCreatesIt) {
    EXPECT_EQ(get("Defs", "pr", "192"), "192");
    EXPECT_EQ(getInt("Defs", "pr", 192), 192);
    char buffer[8] = "xxxxxxx";
    // A null key asks for the list of keys. An empty list is two zeros, the end of the names and
    // the end of the list, and the x's show that both were written.
    EXPECT_EQ(GetPrivateProfileString("Defs", nullptr, "", buffer, sizeof buffer, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
    EXPECT_FALSE(exists());

    // Removing from a file that is not there changes nothing and makes no file.
    EXPECT_TRUE(write("Defs", "pr", nullptr));
    EXPECT_TRUE(write("Defs", nullptr, nullptr));
    EXPECT_FALSE(exists());

    EXPECT_TRUE(write("Defs", "pr", "200"));
    // A new file starts directly with the header, without a blank line before it, and uses plain
    // LF.
    EXPECT_EQ(contents(), "[Defs]\npr=200\n");
    EXPECT_EQ(getInt("defs", "PR", 192), 200);
}

TEST_F(ProfileFiles, ValuesAreCutToTheBuffer) {
    put("[s]\nk=abcdef\n");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size counts the closing zero: 4 bytes hold three characters and the zero, and 3 is
    // returned. buffer[4] is the first byte past the size and must keep its '#'.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 4, path.c_str()), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#') << "wrote past the given size";

    // Six characters and the zero fit exactly in 7, while a size of 1 leaves room for the zero
    // alone.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 7, path.c_str()), 6);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 1, path.c_str()), 0);
    EXPECT_STREQ(buffer, "");

    // Filled again because the last call left a zero in buffer[0]. With size 0 not even the
    // closing zero may be written.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 0, path.c_str()), 0);
    EXPECT_EQ(buffer[0], '#');
    // The default is cut the same way.
    EXPECT_EQ(GetPrivateProfileString("s", "none", "123456789", buffer, 5, path.c_str()), 4);
    EXPECT_STREQ(buffer, "1234");
}

TEST_F(ProfileFiles, NullKeyListsKeysAndNullSectionListsSections) {
    // ALPHA repeats alpha and is listed once, the comment line is no key, and the second [last]
    // adds neither its key y nor another section name.
    put("[Last]\n0=/a\nalpha=1\nALPHA=dup\n; c=comment\nbeta=2\n\n[Box]\nx=1\n[last]\ny=2\n");
    char buffer[64];
    int n = GetPrivateProfileString("LAST", nullptr, "", buffer, sizeof buffer, path.c_str());
    // The count covers each name with its zero, 2 + 6 + 5 = 13. The closing zero of the list is
    // not counted and sits at buffer[13].
    EXPECT_EQ(list(buffer, n), std::string("0\0alpha\0beta\0", 13));
    EXPECT_EQ(buffer[n], '\0');

    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, path.c_str());
    EXPECT_EQ(list(buffer, n), std::string("Last\0Box\0", 9));
    EXPECT_EQ(buffer[n], '\0');

    // The kernel functions return the same names as vectors, in file order and without a size
    // limit to mind.
    EXPECT_EQ(kernel::profileKeys(path, "last"), (std::vector<std::string>{"0", "alpha", "beta"}));
    EXPECT_EQ(kernel::profileSections(path), (std::vector<std::string>{"Last", "Box"}));
}

TEST_F(ProfileFiles, ListsThatDoNotFitAreCutAndEndedByTwoZeros) {
    put("[s]\nalpha=1\nbeta=2\ngamma=3\n");
    // 6 + 5 + 6 = 17 bytes; the length is spelled out because the literal contains zeros.
    const std::string full("alpha\0beta\0gamma\0", 17);
    char buffer[32];

    // Exactly fits: every name, its zero and the closing zero.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, 18, path.c_str()), 17);
    EXPECT_EQ(std::string(buffer, 18), full + '\0');

    // One short: cut, two zeros at the end, size - 2 returned, nothing past the size.
    std::memset(buffer, '#', sizeof buffer);
    // Size 10 leaves 8 bytes for names, "alpha", its zero and "be". The two closing zeros take
    // places 8 and 9, and the '#' at place 10 shows that nothing went further.
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, 10, path.c_str()), 8);
    EXPECT_EQ(std::string(buffer, 11), std::string("alpha\0be\0\0#", 11));

    // The smallest list: both bytes go to the closing zeros and no name is left, so 0 is returned.
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, 2, path.c_str()), 0);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
}

TEST_F(ProfileFiles, IntegersReadTheLeadingDecimalNumber) {
    // Reading stops at the first character that is no digit, so 12abc gives 12 and 0x10 gives 0.
    // Without any digit, as in "abc", "" or "-", the default 99 applies. Numbers out of range stop
    // at INT_MAX or INT_MIN instead of wrapping round.
    put("[n]\nplain=42\nneg=-17\nplus=+5\ntail=12abc\nword=abc\nempty=\nblank=  7  \n"
        "huge=99999999999\ntiny=-99999999999\nhex=0x10\nsign=-\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {
        {"plain", 42},     {"neg", -17},  {"plus", 5},  {"tail", 12},
        {"word", 99},      {"empty", 99}, {"blank", 7}, {"huge", INT_MAX},
        {"tiny", INT_MIN}, {"hex", 0},    {"sign", 99}, {"absent", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getInt("N", c.key, 99), c.expected) << c.key;
    // The key exists, but only in [n]; a missing section gives the default too.
    EXPECT_EQ(getInt("other", "plain", -3), -3);
}

TEST_F(ProfileFiles, WritingChangesOnlyWhatItMustAndKeepsComments) {
    put("; settings of the program\r\n"
        "[Defs]\r\n"
        "; paper colour\r\n"
        "  PR = 100\r\n"
        "pg=100\r\n"
        "; trailing comment\r\n"
        "\r\n"
        "[box]\r\n"
        "x=180\r\n");
    EXPECT_TRUE(write("defs", "pr", "150")); // in place, in the file's spelling
    EXPECT_TRUE(write("Defs", "pb", "120")); // after the last entry of the section
    EXPECT_TRUE(write("werk", "on", "1"));   // new section at the end
    EXPECT_TRUE(write("Box", "y", "80"));
    // A write gives the whole file plain LF ends, even on lines it does not touch. The changed
    // line loses its blanks but keeps the name PR from the file, although the caller wrote pr. New
    // keys go directly behind the last entry, before trailing comments and blank lines, and a new
    // section is set off by a blank line.
    EXPECT_EQ(contents(), "; settings of the program\n"
                          "[Defs]\n"
                          "; paper colour\n"
                          "PR=150\n"
                          "pg=100\n"
                          "pb=120\n"
                          "; trailing comment\n"
                          "\n"
                          "[box]\n"
                          "x=180\n"
                          "y=80\n"
                          "\n"
                          "[werk]\n"
                          "on=1\n");
}

TEST_F(ProfileFiles, NullValueRemovesAKeyAndNullKeyASection) {
    put("[a]\nk=1\nk=2\nother=3\n\n[b]\n; about b\nx=1\n\n[c]\ny=2\n");
    EXPECT_TRUE(write("A", "K", nullptr)); // the first of two: the second becomes visible
    EXPECT_EQ(get("a", "k"), "2");
    // The comment and the blank line inside [b] go with it; the blank line before it stays and now
    // separates [a] from [c].
    EXPECT_TRUE(write("b", nullptr, nullptr));
    EXPECT_EQ(contents(), "[a]\nk=2\nother=3\n\n[c]\ny=2\n");
    EXPECT_TRUE(write("c", nullptr, nullptr));
    EXPECT_EQ(contents(), "[a]\nk=2\nother=3\n"); // no blank lines left at the end
    // Removing a key that is not there counts as success and leaves the file alone.
    EXPECT_TRUE(write("a", "missing", nullptr));
    EXPECT_EQ(contents(), "[a]\nk=2\nother=3\n");
}

TEST_F(ProfileFiles, WrittenValuesReadBackUnchanged) {
    // Values that the reading rules would change if they stood bare in the file: outer blanks are
    // dropped and a pair of quotes is taken off. The others contain characters with a meaning
    // elsewhere, such as '=' and ';', or bytes beyond ASCII.
    const char* values[] = {
        "plain", " leading",        "trailing ",        "'quoted'", "\"double\"", "",
        "a=b=c", "; not a comment", "\xE4\xF6\xFC\xDF", "'",        "\"half"};
    for (const char* v : values) {
        ASSERT_TRUE(write("s", "k", v)) << v;
        EXPECT_EQ(get("s", "k"), v);
        std::string viaString;
        // Reads the same entry into a std::string, with no buffer size, and finds it in the other
        // letter case.
        ASSERT_TRUE(kernel::readProfileValue(path, "S", "K", viaString));
        EXPECT_EQ(viaString, v);
    }
    EXPECT_TRUE(WritePrivateProfileInt("s", "n", -5, path.c_str()));
    // The line breaks around it prove that the number stands on a line of its own, without quotes.
    EXPECT_NE(contents().find("\nn=-5\n"), std::string::npos);
    EXPECT_EQ(getInt("s", "n", 0), -5);
}

TEST_F(ProfileFiles, UnstorableNamesAndValuesAreRefusedWithoutChange) {
    put("[s]\nk=1\n");
    // Each of these would read back as something else: '=' would end the name early, ';' would
    // make a comment, '[' a header, a line break would end the value and ']' would close the
    // header too soon. Empty or blank names and a null section or file are refused as well.
    EXPECT_FALSE(write("s", "a=b", "1"));
    EXPECT_FALSE(write("s", "", "1"));
    EXPECT_FALSE(write("s", "  ", "1"));
    EXPECT_FALSE(write("s", ";k", "1"));
    EXPECT_FALSE(write("s", "[k", "1"));
    EXPECT_FALSE(write("s", "k", "two\nlines"));
    EXPECT_FALSE(write("s", "k", "cr\r"));
    EXPECT_FALSE(write("a]b", "k", "1"));
    EXPECT_FALSE(write("", "k", "1"));
    EXPECT_FALSE(write(nullptr, "k", "1"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "1", nullptr));
    EXPECT_EQ(contents(), "[s]\nk=1\n");
}

TEST_F(ProfileFiles, RewritingReplacesTheFileAsAWhole) {
    put("[s]\nk=old\n");
    ::chmod(path.c_str(), 0640);
    // A reader that opened the file before the write keeps seeing the complete old file:
    // the new content goes into another file that replaces the name.
    int before = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(write("s", "k", "new"));
    // Zero-filled and read one byte short, so the text is always terminated for the comparison
    // below.
    char old[32] = {};
    ASSERT_GT(::read(before, old, sizeof old - 1), 0);
    ::close(before);
    EXPECT_STREQ(old, "[s]\nk=old\n");
    EXPECT_EQ(contents(), "[s]\nk=new\n");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves only the permission bits; st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file's permissions are kept";
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"test.ini"}) << "temporary file left";
}

TEST_F(ProfileFiles, ALinkedFileIsRewrittenThroughTheLink) {
    std::string real = folder + "/real.ini";
    std::ofstream(real) << "[s]\nk=1\n";
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    ASSERT_TRUE(write("s", "k", "2"));
    struct stat st {};
    // lstat looks at the link itself where stat would follow it. Had the new file simply replaced
    // the name, the link would be gone and real.ini would still say k=1.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(real);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[s]\nk=2\n");
}

TEST_F(ProfileFiles, OutsideChangesAreSeenAtOnce) {
    ASSERT_TRUE(write("s", "k", "1"));
    EXPECT_EQ(get("s", "k"), "1");
    // Goes round the profile functions, so a value remembered from the write or the read above
    // would show up as 1. Deleting the file must likewise bring back the default.
    put("[s]\nk=2\n");
    EXPECT_EQ(get("s", "k"), "2");
    ::unlink(path.c_str());
    EXPECT_EQ(get("s", "k"), "<none>");
}

TEST_F(ProfileFiles, WritingFailsCleanlyWhereNoFileCanBeMade) {
    // Writing creates a missing file but not the folders leading to it.
    std::string nowhere = folder + "/no/such/folder/x.ini";
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "1", nowhere.c_str()));
    // A folder where the file should be cannot be read, so it is not overwritten either.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(write("s", "k", "1"));
    EXPECT_EQ(get("s", "k"), "<none>");
}

} // namespace
