// The resource compiler: texts and escapes, the binary forms it writes, and the sources it
// refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resources/compiler/module.h"
#include "resources/compiler/parser.h"

namespace {

using Bytes = std::vector<BYTE>;

// Holds what one compile left behind. Success and messages are kept apart, so a test can demand a
// refusal and then read the first message.
struct Compiled {
    bool ok = false;
    quillrc::Module module;
    std::vector<std::string> errors;
};

// Every source compiles under the name test.rc, which is why the expected messages begin with
// "test.rc:". A test whose FILE statement names a file without its folder must pass that folder as
// baseDir.
Compiled compile(const std::string& source, const std::string& baseDir = ".") {
    Compiled c;
    c.ok = quillrc::compileSource(source, "test.rc", baseDir, c.module, c.errors);
    return c;
}

// Searches by name alone and returns the first match, whatever its type. The key comparison
// ignores case, so "keys" finds Keys. A resource with a number for a name is not reached this way.
// The pointer leads into m.resources and holds only as long as that vector lives and does not
// grow.
const quillrc::Resource* findResource(const quillrc::Module& m, const std::string& name) {
    for (const quillrc::Resource& r : m.resources) {
        if (r.name.sameAs(quillrc::Key::named(name))) return &r;
    }
    return nullptr;
}

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// CTest runs the tests side by side, each in a process of its own: each gets a folder.
std::string tempFolder() {
    // The process id keeps parallel runs apart. Within one process the path is the same at each
    // call, so from the second call on mkdir finds the folder there and leaves it as it is.
    std::string folder = testing::TempDir() + "quillrc_" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0700);
    return folder;
}

// Puts quillrc_ before the file name as well. A source compiled with tempFolder() as its base must
// therefore write "quillrc_lined.pac" for tempPath("lined.pac").
std::string tempPath(const std::string& name) {
    return tempFolder() + "quillrc_" + name;
}

// The stream closes when the function returns, so the bytes are on disk before the caller starts a
// compile that reads them.
void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// --- texts ---------------------------------------------------------------------------------

struct TextCase {
    const char* source; // the quoted text as it stands in a source
    const char* ansi;   // the bytes it becomes
    // Given explicitly because a text may hold a zero byte: "A\xFF\0z" has 4 bytes, but a string
    // built from the bare pointer would end after 2.
    std::size_t length;
};

// The raw literals hand the backslashes to the resource compiler instead of the C++ compiler.
// Characters outside ASCII become Windows-1252 codes, so the euro sign is the single byte 0x80. \x
// takes two hex digits, and quoted texts standing side by side become one text.
TEST(ResourceTexts, EscapesAndUmlautsBecomeAnsiBytes) {
    const TextCase cases[] = {
        {R"("a\tb\r\nc")", "a\tb\r\nc", 6},
        {R"("say \"hi\" \\ back")", "say \"hi\" \\ back", 15},
        {R"("\x41\xff\x00z")", "A\xFF\0z", 4},
        {R"("äöüÄÖÜß")", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF", 7},
        {R"("é € „x“ – °")", "\xE9 \x80 \x84x\x93 \x96 \xB0", 11},
        {R"("first " "second")", "first second", 12},
        {R"("")", "", 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.source);
        // The text is read from module.strings, where compileSource leaves it. Only
        // addStringBlocks makes resources of the strings.
        Compiled r = compile(std::string("STRINGTABLE BEGIN 5 ") + c.source + " END");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(r.module.strings.at(5).text, std::string(c.ansi, c.length));
    }
}

struct ErrorCase {
    const char* what;
    std::string source;
    const char* message; // part of the message
    // The line the message must name. Faults in a picture as a whole, and the empty popup, are
    // expected at the line where the resource begins, not at the row or item.
    int line;
};

TEST(ResourceSources, MistakesAreReportedWithTheirLine) {
    const ErrorCase cases[] = {
        {"unknown escape", "STRINGTABLE BEGIN\n1 \"a\\qb\"\nEND", "unknown escape \\q", 2},
        {"short hex escape", "STRINGTABLE BEGIN\n1 \"\\x4\"\nEND", "two hex digits", 2},
        {"character without ANSI code", "STRINGTABLE BEGIN\n\n1 \"Maß 中\"\nEND", "ANSI code", 3},
        {"text left open", "STRINGTABLE BEGIN\n1 \"open\nEND", "not closed", 2},
        {"string too long", "STRINGTABLE BEGIN\n7 \"" + std::string(256, 'x') + "\"\nEND",
         "longer than 255", 2},
        {"string id twice", "STRINGTABLE BEGIN\n3 \"a\"\n3 \"b\"\nEND",
         "already defined at test.rc:2", 3},
        {"resource twice, other case", "Foo PAC BEGIN BYTE 1 END\nFOO pac BEGIN BYTE 2 END",
         "already defined at test.rc:1", 2},
        {"lower-case virtual key", "A ACCELERATORS BEGIN\n\"s\", 1, VIRTKEY\nEND", "capital letter",
         2},
        {"VK name without VIRTKEY", "A ACCELERATORS BEGIN\nVK_F1, 1\nEND", "needs VIRTKEY", 2},
        {"SHIFT on a character", "A ACCELERATORS BEGIN\n\"a\", 1, SHIFT\nEND", "need VIRTKEY", 2},
        {"unknown key name", "A ACCELERATORS BEGIN\nVK_NOPE, 1, VIRTKEY\nEND", "unknown key", 2},
        {"unknown flag", "A ACCELERATORS BEGIN\nVK_F1, 1, VIRTKEY, META\nEND",
         "unknown accelerator flag", 2},
        {"empty popup", "M MENU BEGIN\nPOPUP \"&Datei\" BEGIN END\nEND", "at least one item", 1},
        {"unknown menu option", "M MENU BEGIN\nMENUITEM \"x\", 1, BOLD\nEND", "unknown menu option",
         2},
        {"missing END", "M MENU BEGIN\nMENUITEM \"x\", 1\n", "expected END", 3},
        {"BYTE too large", "D PAC BEGIN\nBYTE 1, 256\nEND", "BYTE value out of range", 2},
        {"cursor pixel", "C CURSOR BEGIN HOTSPOT 0, 0\n\"....x...\"\nEND", "cursor pixels", 1},
        {"cursor width", "C CURSOR BEGIN HOTSPOT 0, 0\n\"....\"\nEND", "multiple of 8", 1},
        {"cursor rows", "C CURSOR BEGIN HOTSPOT 0, 0\n\"........\"\n\"....\"\nEND", "differ", 1},
        {"hot spot outside", "C CURSOR BEGIN HOTSPOT 8, 0\n\"........\"\nEND", "hot spot", 1},
        {"icon colour", "I ICON BEGIN\n\"..x.\"\nEND", "no COLOR given for 'x'", 1},
        {"missing file", "D PAC FILE \"no-such-file.bin\"", "cannot read file", 1},
        {"stray character", "D PAC BEGIN\nBYTE 1 ; 2\nEND", "unexpected character", 2},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Compiled r = compile(c.source);
        EXPECT_FALSE(r.ok);
        // Leaves the test if there is no message, since the next lines read errors[0].
        ASSERT_FALSE(r.errors.empty());
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
        EXPECT_EQ(r.errors[0].rfind("test.rc:" + std::to_string(c.line) + ":", 0), 0u)
            << r.errors[0];
    }
}

// --- binary forms ----------------------------------------------------------------------------

TEST(ResourceStringTable, StringsAreCutIntoBlocksOfSixteen) {
    // A string goes to block id / 16 + 1, at place id % 16. Id 1 is place 1 of block 1, id 17 is
    // place 1 of block 2, and id 31 is place 15, the last of block 2.
    Compiled r = compile("STRINGTABLE BEGIN 1 \"Quill\" 17 \"ab\" 31 \"z\" END");
    ASSERT_TRUE(r.ok);
    quillrc::addStringBlocks(r.module);
    ASSERT_EQ(r.module.resources.size(), 2u);
    const quillrc::Resource& first = r.module.resources[0];
    EXPECT_TRUE(first.type.isNumber());
    EXPECT_EQ(first.type.id, RT_STRING);
    EXPECT_EQ(first.name.id, 1);
    // A block is sixteen entries, each a length byte followed by that many characters without a
    // zero. The leading 0 is the unused id 0, and 5 is the length of "Quill".
    Bytes expectFirst = {0, 5, 'Q', 'u', 'i', 'l', 'l'};
    // Ids 2 to 15 are absent but still take a zero length each: 7 + 14 = 21 bytes.
    expectFirst.resize(7 + 14, 0);
    EXPECT_EQ(first.data, expectFirst);
    const quillrc::Resource& second = r.module.resources[1];
    EXPECT_EQ(second.name.id, 2);
    // Id 16 is empty and id 17 holds two characters. Thirteen zeros then stand for ids 18 to 30,
    // before the length and the letter of id 31.
    Bytes expectSecond = {0, 2, 'a', 'b'};
    expectSecond.resize(4 + 13, 0);
    expectSecond.push_back(1);
    expectSecond.push_back('z');
    EXPECT_EQ(second.data, expectSecond);
}

TEST(ResourceAccelerators, EntriesAreFiveBytesWithTheLastMarked) {
    Compiled r = compile(R"(Keys ACCELERATORS
BEGIN
    VK_F1, 800, VIRTKEY
    "S", 0x1234, VIRTKEY, CONTROL, SHIFT
    "a", 7, ALT
    "^C", 8, NOINVERT
    65, 9, ASCII
END)");
    // The streamed part is evaluated only when the assertion fails, so errors[0] is not read after
    // a successful compile.
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* keys = findResource(r.module, "keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->type.id, RT_ACCELERATOR);
    // An entry is one byte of flags, the key as a word and the command as a word, low byte first:
    // 800 is 0x0320 and becomes 0x20, 0x03. "^C" is stored as 'C' - 0x40 = 3. The mark 0x80 is set
    // on the last entry alone, because the table carries no count.
    const Bytes expected = {
        FVIRTKEY,
        0x70,
        0x00,
        0x20,
        0x03, // F1 -> 800
        FVIRTKEY | FCONTROL | FSHIFT,
        'S',
        0x00,
        0x34,
        0x12,
        FALT,
        'a',
        0x00,
        7,
        0,
        FNOINVERT,
        3,
        0x00,
        8,
        0, // Ctrl+C as a character
        0x80,
        'A',
        0x00,
        9,
        0,
    };
    EXPECT_EQ(keys->data, expected);
}

TEST(ResourceMenus, TemplateHoldsPopupsItemsAndFlags) {
    Compiled r = compile(R"(M MENU
BEGIN
    POPUP "&Datei"
    BEGIN
        MENUITEM "Ö&ffnen...\tStrg O", 101
        MENUITEM SEPARATOR
        MENUITEM "x", 2, CHECKED, GRAYED, MENUBARBREAK
    END
    MENUITEM "F&arbe", 1200, MENUBREAK, INACTIVE
    POPUP "&Hilfe", HELP
    BEGIN
        MENUITEM "&Inhalt...\tF1", 800
    END
END)");
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* m = findResource(r.module, "M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type.id, RT_MENU);
    // The template opens with two zero words, and the items follow at once.
    Bytes expected = {0, 0, 0, 0};
    // Words are stored low byte first: 1200 is 0x04B0 and becomes 0xB0, 0x04.
    auto word = [&expected](WORD w) {
        expected.push_back(static_cast<BYTE>(w & 0xFF));
        expected.push_back(static_cast<BYTE>(w >> 8));
    };
    // Texts end with a zero, so an empty one still takes a byte.
    auto text = [&expected](const std::string& t) {
        expected.insert(expected.end(), t.begin(), t.end());
        expected.push_back(0);
    };
    // A popup has no command word: its text follows the flags directly, and its items come next.
    word(0x0010), text("&Datei");
    word(0x0000), word(101), text("\xD6&ffnen...\tStrg O");
    // A separator is written like an item, with command 0 and an empty text.
    word(0x0800), word(0), text("");
    // 0x0080 marks the last entry of its own level. It closes the "&Datei" popup here, and stands
    // again on "&Hilfe" for the menu bar and on the item inside it.
    word(0x0001 | 0x0008 | 0x0020 | 0x0080), word(2), text("x");
    word(0x0040 | 0x0002), word(1200), text("F&arbe");
    word(0x4000 | 0x0010 | 0x0080), text("&Hilfe");
    word(0x0080), word(800), text("&Inhalt...\tF1");
    EXPECT_EQ(m->data, expected);
}

TEST(ResourcePictures, CursorRowsBecomeAndAndXorMasks) {
    Compiled r = compile(R"(Arrow CURSOR
BEGIN
    HOTSPOT 9, 1
    "#o~.....########"
    "................"
END)");
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* c = findResource(r.module, "arrow");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type.id, RT_CURSOR);
    // The whole AND mask comes first, then the whole XOR mask, two bytes a row with the leftmost
    // pixel in the highest bit. In the first row '#' and 'o' clear their AND bits, giving 00111111
    // = 0x3F; 'o' and '~' set their XOR bits, giving 01100000 = 0x60.
    const Bytes expected = {
        16,   0,    2,    0,    9, 0, 1, 0, // width, height, hot spot
        0x3F, 0x00, 0xFF, 0xFF,             // AND: screen shows at '~' and '.'
        0x60, 0x00, 0x00, 0x00,             // XOR: white at 'o', inverted at '~'
    };
    EXPECT_EQ(c->data, expected);
}

TEST(ResourcePictures, IconRowsBecomeColoursWithAlpha) {
    Compiled r = compile(R"(I ICON
BEGIN
    COLOR "r", 0xFF0000
    COLOR "g", 0x00FF80
    COLOR "t", TRANSPARENT
    "rg"
    ".t"
END)");
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* i = findResource(r.module, "I");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->type.id, RT_ICON);
    // Width and height are words, then each pixel takes four bytes in the order blue, green, red,
    // alpha. 0x00FF80 thus becomes 0x80, 0xFF, 0x00, 255. A '.' needs no COLOR line and gives four
    // zeros, as does a letter declared TRANSPARENT.
    const Bytes expected = {2, 0,   2, 0, 0, 0, 0xFF, 255, 0x80, 0xFF,
                            0, 255, 0, 0, 0, 0, 0,    0,   0,    0};
    EXPECT_EQ(i->data, expected);
}

// --- custom types --------------------------------------------------------------------------

TEST(ResourceCustomTypes, InlineDataJoinsItsPartsInOrder) {
    const std::string part = tempPath("part.bin");
    writeFile(part, {0x00, 0xFF, 0x10});
    Compiled r = compile("TIM PRIVSTR\nBEGIN\n"
                         "    BYTE 1, 0xFF\n"
                         "    WORD 0x1234, 2\n"
                         "    DWORD 0xA1B2C3D4\n"
                         "    STRING \"ab\"\n"
                         "    STRINGZ \"März\"\n"
                         "    FILE \"" +
                         part +
                         "\"\n"
                         "END\n"
                         "3 \"My Type\" BEGIN BYTE 7 END\n"
                         "Raw RCDATA BEGIN STRINGZ \"\" END\n");
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* tim = findResource(r.module, "TIM");
    ASSERT_NE(tim, nullptr);
    EXPECT_EQ(tim->type.text, "PRIVSTR");
    // The parts lie end to end without padding, numbers low byte first. STRING adds no zero,
    // STRINGZ does, and the file comes last with its own zero byte kept.
    const Bytes expected = {1,   0xFF, 0x34, 0x12, 2,   0,   0xD4, 0xC3, 0xB2, 0xA1,
                            'a', 'b',  'M',  0xE4, 'r', 'z', 0,    0x00, 0xFF, 0x10};
    EXPECT_EQ(tim->data, expected);

    // Reached by its place in the source, because findResource looks for names only. The quoted
    // type may contain a blank.
    const quillrc::Resource& numbered = r.module.resources[1];
    EXPECT_TRUE(numbered.name.isNumber());
    EXPECT_EQ(numbered.name.id, 3);
    EXPECT_EQ(numbered.type.text, "My Type");
    const quillrc::Resource* raw = findResource(r.module, "Raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->type.id, RT_RCDATA);
    EXPECT_EQ(raw->data, Bytes{0});
    std::remove(part.c_str());
}

TEST(ResourceCustomTypes, FilesAreTakenWholeAndRelativeToTheSource) {
    Bytes picture;
    // 7 and 256 share no factor, so the first 256 steps give every byte value once. Line ends,
    // zeros and 0x1A are among them, and a read in text mode or up to a zero would show.
    for (int i = 0; i < 300; ++i)
        picture.push_back(static_cast<BYTE>(i * 7));
    writeFile(tempPath("lined.pac"), picture);
    Compiled r = compile("LINED PAC FILE \"quillrc_lined.pac\"", tempFolder());
    ASSERT_TRUE(r.ok) << r.errors[0];
    const quillrc::Resource* lined = findResource(r.module, "lined");
    ASSERT_NE(lined, nullptr);
    EXPECT_EQ(lined->type.text, "PAC");
    EXPECT_EQ(lined->data, picture);
    // The module also lists the files the compile has read. Only the end of the list and the file
    // name are checked, not how the path is put together.
    ASSERT_FALSE(r.module.inputs.empty());
    EXPECT_NE(r.module.inputs.back().find("quillrc_lined.pac"), std::string::npos);
    std::remove(tempPath("lined.pac").c_str());
}

TEST(ResourceCustomTypes, BitmapFilesLoseTheirFileHeader) {
    // A bitmap file starts with a header of 14 bytes. Only "BM" is real here; the 0xEE filling
    // would be seen at once if any of it stayed in the resource.
    Bytes bmp = bytesOf("BM");
    bmp.resize(14, 0xEE);
    // The start of a bitmap info header: size 40, width 1, height 1, one plane, one bit per pixel.
    // These 16 bytes must come out unchanged.
    Bytes dib = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0};
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    writeFile(tempPath("sz.bmp"), bmp);
    Compiled r = compile("SZ BITMAP FILE \"quillrc_sz.bmp\"\n", tempFolder());
    ASSERT_TRUE(r.ok) << r.errors[0];
    EXPECT_EQ(findResource(r.module, "SZ")->data, dib);

    // Overwrites the same file with 28 bytes, more than a file header needs, that do not begin
    // with "BM".
    writeFile(tempPath("sz.bmp"), bytesOf("not a picture at all, really"));
    Compiled refused = compile("SZ BITMAP FILE \"quillrc_sz.bmp\"\n", tempFolder());
    EXPECT_FALSE(refused.ok);
    std::remove(tempPath("sz.bmp").c_str());
}

} // namespace
