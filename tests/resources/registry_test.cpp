// The resource registry over a small table compiled in the test: finding, loading and freeing
// resources, strings with the truncation rules of LoadString, accelerator tables, and the
// readers of the menu, cursor and icon forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/global_memory.h"
#include "platform/user/resources.h"
#include "platform/user/vkeys.h"
#include "resources/compiler/module.h"
#include "resources/compiler/parser.h"

namespace {

// Contains zeros and bytes above 0x7F, so handling the file as text would change or shorten it.
const std::vector<BYTE> kPacked = {0x03, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x41};

// Puts a freshly compiled table under the registry for each test and takes it away afterwards. The
// tests therefore know every resource exactly and do not depend on the program's own ones.
class Registry : public testing::Test {
protected:
    void SetUp() override {
        // Each test has a file of its own: CTest runs the tests of this suite side by side.
        packPath_ = testing::TempDir() + "registry_test_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                    std::to_string(getpid()) + ".pac";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the compile below reads it.
        std::ofstream(packPath_, std::ios::binary)
            .write(reinterpret_cast<const char*>(kPacked.data()),
                   static_cast<std::streamsize>(kPacked.size()));
        // The raw text is interrupted once to insert the path, which differs from run to run. The
        // strings are chosen for their places: 17 and 18 share a block with 31, which is its last
        // entry, and 18 is defined but empty.
        const std::string source = R"(
STRINGTABLE
BEGIN
    1   "Quill"
    17  "Maß\tvoll"
    18  ""
    31  "Ende"
END

LINED PAC FILE ")" + packPath_ + R"("
7 RCDATA BEGIN BYTE 9, 8 END
"Page Layout" CNT BEGIN WORD 0x0102 END

Keys ACCELERATORS
BEGIN
    VK_F1, 800, VIRTKEY
    "S", 102, VIRTKEY, CONTROL
    "a", 5, ALT
    "^C", 6
END

Ruler MENU
BEGIN
    POPUP "0"
    BEGIN
        MENUITEM "Links Tab", 18200, CHECKED
        MENUITEM SEPARATOR
        POPUP "Mehr"
        BEGIN
            MENUITEM "Löschen", 18208, GRAYED
        END
    END
    MENUITEM "Hilfe", 800, HELP
END

Dot CURSOR
BEGIN
    HOTSPOT 3, 1
    "...#o~.."
    "........"
END

Tiny ICON
BEGIN
    COLOR "b", 0x0000FF
    "b."
END
)";
        std::vector<std::string> errors;
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(quillrc::compileSource(source, "registry.rc", ".", module_, errors))
            << errors[0];
        // Must come before makeTableView: until then the strings are not resources, and the view
        // would lack them.
        quillrc::addStringBlocks(module_);
        quillrc::makeTableView(module_, view_);
        // The registry is given the address of a table inside view_, so view_ has to stay in place
        // while the test runs.
        resources::useTable(&view_.table);
    }

    void TearDown() override {
        // Withdraws the table before the fixture is destroyed, so the registry does not keep a
        // pointer to a table that is gone.
        resources::useTable(nullptr);
        std::remove(packPath_.c_str());
    }

    // Makes a whole round of load, lock, copy, unlock and free, so it leaves no load open that
    // would disturb the counting of blocks.
    static std::vector<BYTE> contents(HRSRC resource) {
        HGLOBAL block = LoadResource(0, resource);
        const auto* p = static_cast<const BYTE*>(LockResource(block));
        std::vector<BYTE> out(p, p + SizeofResource(0, resource));
        UnlockResource(block);
        FreeResource(block);
        return out;
    }

    std::string packPath_;
    quillrc::Module module_;
    // Built from module_ and declared after it, so it is destroyed first.
    quillrc::TableView view_;
};

struct FindCase {
    const char* what;
    // Takes either a text or a number made with MAKEINTRESOURCE, for the name as for the type.
    ResName name;
    ResName type;
    bool found;
};

TEST_F(Registry, FindsByNameOrNumberWithoutRegardToCase) {
    // Only a '#' turns digits into a number: "#7" finds resource 7, while "7" is looked up as a
    // name. "#10" works as a type because RT_RCDATA is 10. Name and type must both match.
    const FindCase cases[] = {
        {"name and custom type", "LINED", "PAC", true},
        {"other case", "lined", "pac", true},
        {"name with a blank", "page layout", "CNT", true},
        {"numbered resource", MAKEINTRESOURCE(7), RT_RCDATA, true},
        {"number written as #7", "#7", RT_RCDATA, true},
        {"type written as #10", MAKEINTRESOURCE(7), "#10", true},
        {"the text 7 is no number", "7", RT_RCDATA, false},
        {"right name, wrong type", "LINED", RT_RCDATA, false},
        {"numbered type for a named one", "Keys", RT_RCDATA, false},
        {"unknown name", "LINEST", "PAC", false},
        {"null name", MAKEINTRESOURCE(0), "PAC", false},
        {"malformed number", "#7x", RT_RCDATA, false},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        HRSRC found = FindResource(0, c.name, c.type);
        EXPECT_EQ(found != 0, c.found);
    }
    EXPECT_EQ(contents(FindResource(0, "LINED", "PAC")), kPacked);
    EXPECT_EQ(contents(FindResource(0, MAKEINTRESOURCE(7), RT_RCDATA)), (std::vector<BYTE>{9, 8}));
    EXPECT_EQ(SizeofResource(0, FindResource(0, "Page Layout", "CNT")), 2u);
    // The handle 0 of a failed search may be passed on: it has size 0 and loads nothing.
    EXPECT_EQ(SizeofResource(0, 0), 0u);
    EXPECT_EQ(LoadResource(0, 0), 0);
}

TEST_F(Registry, LoadedResourcesAreCopiesSharedUntilTheLastFree) {
    // Taken before the first load and compared after the last free, to show that no block is left
    // over.
    const int blocksBefore = kernel::liveGlobalBlocks();
    HRSRC lined = FindResource(0, "LINED", "PAC");
    HGLOBAL first = LoadResource(0, lined);
    ASSERT_NE(first, 0);
    EXPECT_EQ(LoadResource(0, lined), first); // loaded twice, one block
    EXPECT_EQ(GlobalSize(first), kPacked.size());

    auto* bytes = static_cast<BYTE*>(LockResource(first));
    ASSERT_NE(bytes, nullptr);
    // Writes into the loaded block only. The fresh load at the end must give the packed bytes
    // again, which shows that the compiled table was not touched.
    bytes[0] = 0x77; // the caller's copy may change
    UnlockResource(first);

    // FALSE is the good answer here. Two loads need two frees: both return FALSE, the block goes
    // with the second, and a third returns something else.
    EXPECT_EQ(FreeResource(first), FALSE);
    EXPECT_NE(GlobalSize(first), 0u); // one load still holds it
    EXPECT_EQ(FreeResource(first), FALSE);
    EXPECT_EQ(GlobalSize(first), 0u); // freed with the last
    EXPECT_NE(FreeResource(first), FALSE);
    EXPECT_EQ(kernel::liveGlobalBlocks(), blocksBefore);

    EXPECT_EQ(contents(lined), kPacked); // a fresh copy of the compiled bytes
}

struct StringCase {
    UINT id;
    // The room in the buffer counted with the closing zero, while copied counts without it.
    int size;
    int copied;
    std::string text;
};

// At most size - 1 characters are copied, then a zero: size 5 turns "Quill" into "Quil" and
// returns 4. The low 16 bits of id 0x10001 are 1, so cutting the id down would wrongly find
// "Quill".
TEST_F(Registry, LoadStringCopiesAndTruncatesAsWindowsDoes) {
    const StringCase cases[] = {
        {1, 100, 5, "Quill"},
        {1, 6, 5, "Quill"}, // exactly room for text and zero
        {1, 5, 4, "Quil"},  // one short: the last character goes
        {1, 2, 1, "Q"},
        {1, 1, 0, ""}, // room for the zero only
        {17, 100, 8, "Ma\xDF\tvoll"},
        {18, 100, 0, ""},      // an empty string
        {31, 100, 4, "Ende"},  // the last entry of a block
        {2, 100, 0, ""},       // absent from an existing block
        {40, 100, 0, ""},      // absent block
        {0x10001, 100, 0, ""}, // beyond the 16-bit ids
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
        char buffer[100];
        // Fills the buffer with a mark, so that a byte written too far can be seen.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadString(0, c.id, buffer, c.size), c.copied);
        EXPECT_EQ(std::string(buffer), c.text);
        // The byte just after the allowed room must still hold the mark, for example buffer[5] for
        // size 5. With size 100 there is no such byte, so the last one is checked; the longest
        // text ends far before it.
        EXPECT_EQ(buffer[c.size == 100 ? 99 : c.size], '#'); // nothing written past the size
    }
    // With size 0 there is no room even for the closing zero, so nothing may be written. A null
    // buffer also gives 0.
    char untouched[2] = {'#', '#'};
    EXPECT_EQ(LoadString(0, 1, untouched, 0), 0);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(LoadString(0, 1, nullptr, 10), 0);
}

TEST_F(Registry, AcceleratorTablesLoadOnceAndCopyOut) {
    HACCEL keys = LoadAccelerators(0, "keys");
    ASSERT_NE(keys, 0);
    EXPECT_EQ(LoadAccelerators(0, "KEYS"), keys);
    EXPECT_EQ(LoadAccelerators(0, "Missing"), 0);
    EXPECT_EQ(LoadAccelerators(0, "LINED"), 0); // not an accelerator table

    // With a null buffer the call only returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(keys, nullptr, 0), 4);
    ACCEL entries[5] = {};
    // A mark behind the two entries asked for next. It must survive the copy.
    entries[2] = ACCEL{0x55, 0x5555, 0x5555};
    EXPECT_EQ(CopyAcceleratorTable(keys, entries, 2), 2);
    EXPECT_EQ(entries[2].cmd, 0x5555); // only two copied

    // With more room than entries the result is the number copied, 4, not the room offered.
    EXPECT_EQ(CopyAcceleratorTable(keys, entries, 5), 4);
    const ACCEL expected[] = {
        {FVIRTKEY, VK_F1, 800},
        {FVIRTKEY | FCONTROL, 'S', 102},
        {FALT, 'a', 5},
        {0, 3, 6}, // the end mark of the stored form does not show
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].fVirt, expected[i].fVirt);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].cmd);
    }
    EXPECT_EQ(CopyAcceleratorTable(0, entries, 5), 0);
}

TEST_F(Registry, AcceleratorHandlesAreNotReusedAtOnce) {
    const ACCEL one[] = {{FVIRTKEY, VK_F2, 400}};
    HACCEL a = CreateAcceleratorTable(one, 1);
    // The same entries as in the first table, yet a handle of its own: handles stand for tables,
    // not for their contents.
    HACCEL b = CreateAcceleratorTable(one, 1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(DestroyAcceleratorTable(a), TRUE);
    EXPECT_EQ(DestroyAcceleratorTable(a), FALSE);
    EXPECT_EQ(CopyAcceleratorTable(a, nullptr, 0), 0); // stale handle
    // Made after the first table was destroyed. If it received the old handle, a caller still
    // holding that one would reach the wrong table.
    HACCEL c = CreateAcceleratorTable(one, 1);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // An empty table is not made; the result is 0.
    EXPECT_EQ(CreateAcceleratorTable(one, 0), 0);
    DestroyAcceleratorTable(b);
    DestroyAcceleratorTable(c);

    // A destroyed resource table is made anew by the next load.
    HACCEL keys = LoadAccelerators(0, "Keys");
    EXPECT_EQ(DestroyAcceleratorTable(keys), TRUE);
    HACCEL again = LoadAccelerators(0, "Keys");
    EXPECT_NE(again, keys);
    EXPECT_EQ(CopyAcceleratorTable(again, nullptr, 0), 4);
}

TEST_F(Registry, MenuTemplatesDecodeIntoNestedItems) {
    HRSRC ruler = FindResource(0, "Ruler", RT_MENU);
    std::vector<BYTE> data = contents(ruler);
    std::vector<MenuTemplateItem> items;
    ASSERT_TRUE(DecodeMenuTemplate(data.data(), static_cast<DWORD>(data.size()), items));
    using namespace menu_template;
    // Entries come in template order with their depth, so the tree can be rebuilt from a flat
    // list. Popups have id 0, as the template stores none for them. The mark for the last entry of
    // a level is not passed on: "Mehr" ends its popup but shows kPopup alone.
    struct Expected {
        int depth;
        WORD flags;
        WORD id;
        const char* text;
    } const expected[] = {
        {0, kPopup, 0, "0"},    {1, kChecked, 18200, "Links Tab"}, {1, kSeparator, 0, ""},
        {1, kPopup, 0, "Mehr"}, {2, kGrayed, 18208, "L\xF6schen"}, {0, kHelp, 800, "Hilfe"},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].depth, expected[i].depth);
        EXPECT_EQ(items[i].flags, expected[i].flags);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].text, expected[i].text);
    }
}

TEST_F(Registry, DamagedMenuTemplatesAreRefused) {
    std::vector<BYTE> data = contents(FindResource(0, "Ruler", RT_MENU));
    // An entry no template here produces. Finding the list still one long after a refusal shows
    // that a failed decode leaves the caller's items alone.
    const std::vector<MenuTemplateItem> sentinel = {MenuTemplateItem{9, 0, 0, "kept"}};
    // Tries every length short of the full one, so the cut falls in the header, in flags, in ids,
    // in texts and between items. Each of them must be refused, even where the part before the cut
    // is well formed.
    for (std::size_t length = 0; length < data.size(); ++length) {
        std::vector<MenuTemplateItem> items = sentinel;
        EXPECT_FALSE(DecodeMenuTemplate(data.data(), static_cast<DWORD>(length), items)) << length;
        EXPECT_EQ(items.size(), 1u);
    }
    std::vector<BYTE> badVersion = data;
    // The first word of the template must be 0.
    badVersion[0] = 1;
    std::vector<MenuTemplateItem> items;
    EXPECT_FALSE(
        DecodeMenuTemplate(badVersion.data(), static_cast<DWORD>(badVersion.size()), items));
}

TEST_F(Registry, CursorAndIconPicturesReadBack) {
    std::vector<BYTE> cursorBytes = contents(FindResource(0, "Dot", RT_CURSOR));
    CursorPicture cursor;
    ASSERT_TRUE(
        ReadCursorPicture(cursorBytes.data(), static_cast<DWORD>(cursorBytes.size()), cursor));
    EXPECT_EQ(cursor.width, 8);
    EXPECT_EQ(cursor.height, 2);
    EXPECT_EQ(cursor.hotX, 3);
    EXPECT_EQ(cursor.hotY, 1);
    // Width 8 means one byte a row. The row "...#o~.." clears the AND bits of its fourth and fifth
    // pixels: 11100111 = 0xE7.
    EXPECT_EQ(cursor.andMask[0], 0xE7); // '#' and 'o' cover the screen
    EXPECT_EQ(cursor.andMask[1], 0xFF);
    // The fifth and sixth pixels set their XOR bits: 00001100 = 0x0C.
    EXPECT_EQ(cursor.xorMask[0], 0x0C); // 'o' white, '~' inverted
    // The two masks need 2 bytes each after the 8 of the header, 12 in all, so one byte less must
    // be refused.
    EXPECT_FALSE(
        ReadCursorPicture(cursorBytes.data(), static_cast<DWORD>(cursorBytes.size() - 1), cursor));

    std::vector<BYTE> iconBytes = contents(FindResource(0, "Tiny", RT_ICON));
    IconPicture icon;
    ASSERT_TRUE(ReadIconPicture(iconBytes.data(), static_cast<DWORD>(iconBytes.size()), icon));
    EXPECT_EQ(icon.width, 2);
    EXPECT_EQ(icon.height, 1);
    // 0x0000FF is pure blue and blue is stored first, so the pixel is 0xFF, 0, 0 with alpha 255.
    // The '.' after it is all zeros.
    const BYTE expected[] = {0xFF, 0, 0, 255, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(icon.pixels, expected, sizeof expected), 0);
    // Four bytes hold the width and height but none of the pixels they announce.
    EXPECT_FALSE(ReadIconPicture(iconBytes.data(), 4, icon));
}

} // namespace
