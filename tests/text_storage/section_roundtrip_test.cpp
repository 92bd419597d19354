// Text boxes through page sections, shared text blocks and "DcoA" run lists, and the checks
// on everything read back.
#include "tests/text_layout/text_fixture.h"

#include <array>

#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "text/storage_sections.h"
#include "text/text_box_tool.h"

namespace {

// Each test puts boxes on a page, serialises the page into a section of items plus a pool of
// characters, and rebuilds a page from the two. The page owns the states of its objects, whereas
// the base fixture destroys those on its list, so a state must belong to exactly one of them.
class TextStorageTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        text::InstallTextStorage();
    }
    void TearDown() override {
        // The page goes first, and with it the states it took over from the base fixture, which
        // then destroys only those still on its own list.
        FreePageContents(page);
        FreeBlock(pool);
        FreeBlock(section);
        FreeBlock(guides);
        TextTest::TearDown();
    }

    // A formatted two-paragraph box with tabs, an indent and a flow link.
    HGLOBAL formattedBox() {
        // Two paragraphs: the CR and LF stand at 11 and 12, the tab at 13, the blank before "fett"
        // at 20, and the length is 25. Other tests select by these positions.
        HGLOBAL s = boxWith(600, "Erste Zeile\r\n\tzweite fett");
        text::ActivateText(s);
        text::CharStyle bold = texttest::monoStyle();
        bold.font.lfWeight = 700;
        bold.paragraph = text::kAlignJustify | 0x10;
        bold.spacing = 2;
        int b = text::FindOrAddStyle(bold);
        text::ActivateText(s);
        // Runs to 25 inclusive: the blank, "fett" and the entry behind the last character.
        for (LONG p = 20; p <= text::ActiveText().length; ++p)
            text::ActiveText().attrPtr[p] = static_cast<WORD>(b);
        WORD tabs[text::kTabStops] = {text::MakeTab(120, 2, text::kTabRight),
                                      text::MakeTab(300, 0, text::kTabDecimal)};
        // The 12 is the indent of the first line, which snapshots read back as firstIndent. Tab
        // stops not named in the array are zero.
        text::SetTabs(s, 12, tabs);
        text::TextBoxRecord box;
        // kBoxOnPath is set although the box has no path, so a round trip has to drop this flag
        // and keep the other two.
        box.options = text::kBoxWriteProtected | text::kBoxOnPath | text::kBoxShowAll;
        box.prevBox = 3;
        box.nextBox = 9;
        box.reserved[7] = 0x5A;
        text::SetBoxRecord(s, box);
        return s;
    }

    void addToPage(HGLOBAL state, RECT bounds = RECT{1000, 2000, 21000, 12000}) {
        BYTE r[obj::kSize] = {};
        obj::setId(r, 42);
        obj::setType(r, obj::kTextBox);
        obj::setBounds(r, bounds);
        obj::setRotation(r, 0);
        obj::setDataHandle(r, state);
        // If the append fails, the ASSERT leaves the function before the state is taken off the
        // list, so the fixture still destroys it.
        ASSERT_TRUE(ChainAppend(page.objects, r, obj::kSize));
        // The page owns the state now.
        std::erase(states, state);
    }

    // Reads a page back from pool and section and puts it in place of the fixture's page. The
    // original box is destroyed on the way, so whatever is to be compared must be captured
    // beforehand. The returned state belongs to the new page and must not be destroyed by the
    // caller. Without an object the result is 0.
    HGLOBAL rebuiltState() {
        PageRecord back;
        EXPECT_TRUE(RebuildPage(back, pool, section, guides));
        BYTE* r = ChainFirst(back.objects);
        EXPECT_NE(r, nullptr);
        HGLOBAL s = r ? obj::dataHandle(r) : 0;
        FreePageContents(page);
        page = back;
        return s;
    }

    // Holds copies, so it outlives the box it was taken from. Styles are compared as packed bytes
    // and not as table indices, because a rebuilt text may number its styles differently.
    struct Snapshot {
        std::string chars;
        std::vector<std::array<BYTE, text::kCharStyleBytes>> styles; // per position
        std::int16_t indent;
        std::vector<WORD> tabs;
    };

    static Snapshot snapshot(HGLOBAL s) {
        Snapshot out;
        out.chars = chars(s);
        text::ActivateText(s);
        for (LONG p = 0; p < static_cast<LONG>(out.chars.size()); ++p) {
            // The attribute of a CR holds the height of its paragraph and no style index. Skipping
            // it makes styles shorter than chars by one entry per paragraph break.
            if (out.chars[static_cast<std::size_t>(p)] == '\r') continue;
            std::array<BYTE, text::kCharStyleBytes> bytes{};
            text::PackCharStyle(text::StyleAt(text::StyleIndexAt(p)), bytes.data());
            out.styles.push_back(bytes);
        }
        out.indent = text::ActiveText().firstIndent;
        out.tabs.assign(text::ActiveText().tabs, text::ActiveText().tabs + text::kTabStops);
        return out;
    }

    PageRecord page;
    HGLOBAL pool = 0;
    HGLOBAL section = 0;
    HGLOBAL guides = 0;
};

TEST_F(TextStorageTest, ABoxRoundTripsThroughAPageSection) {
    HGLOBAL s = formattedBox();
    Snapshot before = snapshot(s);
    addToPage(s);
    // SerialisePage reads the page and fills pool and section; the page itself stays as it was
    // until rebuiltState replaces it.
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    // The pool holds the text followed by one zero byte.
    ASSERT_EQ(GlobalSize(pool), before.chars.size() + 1);
    HGLOBAL back = rebuiltState();
    ASSERT_NE(back, 0);
    Snapshot after = snapshot(back);
    EXPECT_EQ(after.chars, before.chars);
    EXPECT_EQ(after.styles, before.styles);
    EXPECT_EQ(after.indent, 12);
    EXPECT_EQ(after.tabs, before.tabs);
    text::TextBoxRecord box;
    text::GetBoxRecord(back, &box);
    // The path flag comes back only with a path.
    EXPECT_EQ(box.options, text::kBoxWriteProtected | text::kBoxShowAll);
    // The flow links travel as plain numbers: the page holds neither a box 3 nor a box 9, and they
    // still come back unchanged.
    EXPECT_EQ(box.prevBox, 3);
    EXPECT_EQ(box.nextBox, 9);
    EXPECT_EQ(box.reserved[7], 0x5A);
    text::ActivateText(back);
    // The size comes from the object's bounds, with 100 document units to 3 text units: 20000 wide
    // gives 600 and 10000 high gives 300.
    EXPECT_EQ(text::ActiveText().widthTU, 600); // 20000 document units
    EXPECT_EQ(text::ActiveText().heightTU, 300);
    // Just the plain and the bold style; reading back leaves no unused entry in the table.
    EXPECT_EQ(text::StyleCount(), 2);
}

TEST_F(TextStorageTest, ABoxSurvivesPackingOfItsSection) {
    HGLOBAL s = formattedBox();
    Snapshot before = snapshot(s);
    addToPage(s);
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    DWORD size = GlobalSize(section);
    // A negative result says that the section now holds packed data, and its amount is the packed
    // length. BlockUnpack needs that length and returns the unpacked size, which must be the one
    // before packing.
    LONG stored = PackSection(section, false);
    ASSERT_LT(stored, 0) << "a section with a run list packs well";
    ASSERT_EQ(BlockUnpack(section, static_cast<DWORD>(-stored)), size);
    HGLOBAL back = rebuiltState();
    ASSERT_NE(back, 0);
    Snapshot after = snapshot(back);
    EXPECT_EQ(after.chars, before.chars);
    EXPECT_EQ(after.styles, before.styles);
    EXPECT_EQ(after.tabs, before.tabs);
}

TEST_F(TextStorageTest, TwoBoxesShareTheSectionsTextPool) {
    addToPage(boxWith(300, "eins"));
    addToPage(boxWith(300, "zwei\r\ndrei"));
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    const char* p = static_cast<const char*>(GlobalLock(pool));
    // 4 characters, then 10, then a single zero make 15 bytes. Nothing separates the two texts, so
    // each box depends on its own range into the pool. The length is given explicitly because the
    // zero would otherwise end the string early.
    EXPECT_EQ(std::string(p, GlobalSize(pool)), std::string("einszwei\r\ndrei\0", 15));
    GlobalUnlock(pool);
    PageRecord back;
    ASSERT_TRUE(RebuildPage(back, pool, section, guides));
    std::vector<std::string> texts;
    for (BYTE* r = ChainFirst(back.objects); r; r = ChainNext(r))
        texts.push_back(chars(obj::dataHandle(r)));
    EXPECT_EQ(texts, (std::vector<std::string>{"eins", "zwei\r\ndrei"}));
    // The page is exchanged by hand as in rebuiltState, which returns only the first object's
    // state.
    FreePageContents(page);
    page = back;
}

TEST_F(TextStorageTest, APathFollowsTheBoxAndSetsItsFlag) {
    HGLOBAL s = boxWith(300, "Pfad");
    addToPage(s);
    BYTE pathBytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    HGLOBAL pathBlock = GlobalAlloc(GHND, 12);
    std::memcpy(GlobalLock(pathBlock), pathBytes, 12);
    GlobalUnlock(pathBlock);
    // The page takes over the path block along with the object, so the test does not free it.
    obj::setExtraHandle(ChainFirst(page.objects), pathBlock);
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    HGLOBAL back = rebuiltState();
    ASSERT_NE(back, 0);
    // The test never sets this flag; it follows from the path stored with the box.
    EXPECT_TRUE(text::GetOptions(back) & text::kBoxOnPath);
    HGLOBAL path = obj::extraHandle(ChainFirst(page.objects));
    ASSERT_EQ(GlobalSize(path), 12u);
    EXPECT_EQ(std::memcmp(GlobalLock(path), pathBytes, 12), 0);
    GlobalUnlock(path);
}

// Rewrites the items of a serialised one-box section in place.
struct SectionItems {
    // Start and end of the box's characters in the pool, as two 32-bit numbers. All three pointers
    // lead straight into the section's block and are good only as long as that block stays in
    // place.
    BYTE* range = nullptr;
    BYTE* box = nullptr;
    // A chain inside an item. At kFirstItemData lies its first run: a 32-bit character count, then
    // the packed style from byte 4 on.
    BYTE* runs = nullptr;
};
// Relies on the item order of a section with a single box: counted from 0, the object record is
// item 1, the range 2, the box record 3 and the run list 5. Item 4 is passed over.
SectionItems itemsOf(HGLOBAL section) {
    SectionItems s;
    BYTE* record = ChainNext(ChainFirst(section));
    s.range = ChainNext(record);
    s.box = ChainNext(s.range);
    s.runs = ChainNext(ChainNext(s.box));
    return s;
}

// Bad values inside well-formed items do not cost the page. A range end of 5000 is cut to the pool
// and still gives "Text"; a reversed range gives an empty box. A run count that does not fit the
// text discards the formats but keeps the characters, while a bad style field is corrected on its
// own and the bold weight survives.
TEST_F(TextStorageTest, DamagedFieldsAreMadeSafe) {
    struct Case {
        const char* name;
        void (*damage)(SectionItems&);
        const char* text; // what the box holds afterwards
        bool boldKept;    // the box's bold format survives
    };
    const Case cases[] = {
        {"range past the pool", [](SectionItems& s) { bytes::putI32(s.range + 4, 5000); }, "Text",
         true},
        {"range reversed",
         [](SectionItems& s) {
             bytes::putI32(s.range, 3);
             bytes::putI32(s.range + 4, 1);
         },
         "", false},
        {"run longer than the text",
         [](SectionItems& s) { bytes::putI32((s.runs + chain::kFirstItemData), 999); }, "Text",
         false},
        {"negative run",
         [](SectionItems& s) { bytes::putI32((s.runs + chain::kFirstItemData), -1); }, "Text",
         false},
        {"face without its zero",
         [](SectionItems& s) {
             BYTE* face = (s.runs + chain::kFirstItemData) + 4 + text::kCharStyleFontOffset + 18;
             // Fills the whole face name, leaving no zero in it; after reading, its last byte must
             // be zero again.
             std::memset(face, 'A', LF_FACESIZE);
         },
         "Text", true},
        {"height, spacing, alignment and decoration out of range",
         [](SectionItems& s) {
             BYTE* style = (s.runs + chain::kFirstItemData) + 4;
             bytes::putI16(style + text::kCharStyleFontOffset, -40);
             style[6] = 9;
             style[5] = 0x1F;
             style[3] = 3;
         },
         "Text", true},
    };
    for (const Case& c : cases) {
        FreePageContents(page);
        FreeBlock(pool);
        FreeBlock(section);
        HGLOBAL s = boxWith(300, "Text");
        text::CharStyle bold = texttest::monoStyle();
        bold.font.lfWeight = 700;
        text::ActivateText(s);
        WORD b = static_cast<WORD>(text::FindOrAddStyle(bold));
        text::ActivateText(s);
        // Bold covers all four characters and the entry behind them, so the text is a single run
        // and the first run item is the one to damage.
        for (LONG p = 0; p <= 4; ++p)
            text::ActiveText().attrPtr[p] = b;
        addToPage(s);
        ASSERT_TRUE(SerialisePage(page, 0, pool, section));
        // Each case has a new section, so the pointers must be found again, and the damage must
        // come before the rebuild.
        SectionItems items = itemsOf(section);
        c.damage(items);
        HGLOBAL back = rebuiltState();
        ASSERT_NE(back, 0) << c.name;
        EXPECT_EQ(chars(back), c.text) << c.name;
        text::ActivateText(back);
        text::CharStyle st = text::StyleAt(text::StyleIndexAt(0));
        EXPECT_EQ(st.font.lfWeight == 700, c.boldKept) << c.name;
        EXPECT_EQ(st.font.lfFaceName[LF_FACESIZE - 1], 0) << c.name;
        // No exact replacement values are demanded, just that height, spacing and alignment lie in
        // their permitted ranges.
        EXPECT_GE(st.font.lfHeight, 1) << c.name;
        EXPECT_LE(st.spacing, 4) << c.name;
        EXPECT_LE(text::ParagraphAlignment(st.paragraph), 3) << c.name;
        EXPECT_EQ(st.decoration, 0) << c.name;
    }
}

TEST_F(TextStorageTest, MalformedItemsRefuseThePage) {
    addToPage(boxWith(300, "Text"));
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    // The box record shortened by one byte: the item sequence no longer matches.
    HGLOBAL broken = 0;
    int index = 0;
    for (BYTE* item = ChainFirst(section); item; item = ChainNext(item), ++index) {
        LONG length = ChainItemLength(item);
        // Item 3 is the box record in the order that itemsOf walks. The other items are copied
        // whole, so this one length is all that differs.
        if (index == 3) --length;
        ASSERT_TRUE(ChainAppend(broken, item, length));
    }
    PageRecord back;
    // Unlike a bad value, a wrong item length makes the whole page fail, and the target page must
    // be left without objects.
    EXPECT_FALSE(RebuildPage(back, pool, broken, guides));
    EXPECT_EQ(back.objects, 0);
    FreeBlock(broken);
}

// Bounds read from a file may lie at the ends of the 32-bit range: the box is rebuilt without
// its size arithmetic overflowing.
TEST_F(TextStorageTest, ABoxWithBoundsAtTheEndsOfTheRangeIsRebuilt) {
    addToPage(boxWith(300, "Weit"), RECT{-2147482648, -2147483000, 15000, 2147483000});
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    HGLOBAL back = rebuiltState();
    ASSERT_NE(back, 0);
    EXPECT_EQ(chars(back), "Weit");
}

// An empty box keeps the character style it was given: its run of length 0 is the style the
// first typed characters take, through saving and loading.
TEST_F(TextStorageTest, AnEmptyBoxKeepsItsPendingStyle) {
    HGLOBAL s = boxWith(300, "");
    text::ActivateText(s);
    text::CharStyle bold = texttest::monoStyle();
    bold.font.lfWeight = 700;
    bold.font.lfHeight = 55;
    text::ActiveText().pendingStyle = bold;
    addToPage(s);
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    HGLOBAL back = rebuiltState();
    ASSERT_NE(back, 0);
    text::ActivateText(back);
    EXPECT_EQ(text::ActiveText().length, 0);
    EXPECT_EQ(text::ActiveText().pendingStyle.font.lfWeight, 700);
    EXPECT_EQ(text::ActiveText().pendingStyle.font.lfHeight, 55);
    text::ReplaceSelection(back, "Fett", 0, text::kReplaceQuiet);
    text::ActivateText(back);
    const text::CharStyle typed = text::StyleAt(text::StyleIndexAt(0));
    EXPECT_EQ(typed.font.lfWeight, 700);
    EXPECT_EQ(typed.font.lfHeight, 55);
}

// A page refused after its text box was read releases the box's text state through the
// engine: the engine does not keep a freed state as its active one.
TEST_F(TextStorageTest, APageRefusedAfterItsTextBoxReleasesTheTextState) {
    text::InstallTextEngine(); // as the program runs: boxes release their states through it
    addToPage(boxWith(300, "Text"));
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    HGLOBAL broken = 0;
    for (BYTE* item = ChainFirst(section); item; item = ChainNext(item))
        ASSERT_TRUE(ChainAppend(broken, item, ChainItemLength(item)));
    const BYTE unknownTag[2] = {99, 0};
    ASSERT_TRUE(ChainAppend(broken, unknownTag, 2));
    ASSERT_TRUE(ChainAppend(broken, unknownTag, 2));
    const int before = text::LiveTextStates();
    PageRecord back;
    EXPECT_FALSE(RebuildPage(back, pool, broken, guides));
    EXPECT_EQ(back.objects, 0);
    EXPECT_EQ(text::LiveTextStates(), before) << "the box's state was released by the engine";
    FreeBlock(broken);
}

TEST_F(TextStorageTest, TextBlocksCarryTheCharactersAndTheirRunList) {
    HGLOBAL s = formattedBox();
    Snapshot before = snapshot(s);
    DWORD size = 0;
    HGLOBAL block = text::ExtractTextBlock(s, &size);
    ASSERT_NE(block, 0);
    ASSERT_EQ(GlobalSize(block), size);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(block));
    // Hides the fixture's chars() for the rest of this test, which is why box contents are read
    // through snapshot() here.
    std::string chars;
    HGLOBAL runs = 0;
    ASSERT_TRUE(text::ReadTextBlock(data, size, chars, runs));
    GlobalUnlock(block);
    EXPECT_EQ(chars, before.chars);
    ASSERT_NE(runs, 0);
    HGLOBAL copy = box(600);
    // ReplaceSelection uses the run list without taking it over; the test frees it afterwards. As
    // the list covers the whole text, it brings the tabs along too.
    text::ReplaceSelection(copy, chars.c_str(), runs, text::kReplaceQuiet);
    Snapshot after = snapshot(copy);
    EXPECT_EQ(after.styles, before.styles);
    EXPECT_EQ(after.tabs, before.tabs);
    FreeBlock(runs);
    FreeBlock(block);
    // A block without its terminating zero is refused.
    BYTE noZero[3] = {'a', 'b', 'c'};
    EXPECT_FALSE(text::ReadTextBlock(noZero, 3, chars, runs));
}

TEST_F(TextStorageTest, APartialRunListCarriesNoIndentOrTabs) {
    HGLOBAL s = formattedBox();
    text::SetSelection(s, 16, 24); // "eite fet", the last four bold
    HGLOBAL formats = text::SelectionFormats(s);
    ASSERT_NE(formats, 0);
    // A list taken from a part of the text consists of plain run items only; nothing in it may
    // carry indent or tabs.
    for (BYTE* item = ChainFirst(formats); item; item = ChainNext(item))
        EXPECT_EQ(ChainItemLength(item), text::kRunItemBytes);
    // Pasting the part with its formats leaves the target's indent and tabs alone.
    std::string part = chars(s).substr(16, 8);
    HGLOBAL target = boxWith(600, "x");
    DWORD size = GlobalSize(formats);
    // The last argument is the number of characters the formats are meant for: four plain and four
    // bold ones make 8. The result is a block of its own, freed separately from the source.
    HGLOBAL checked = text::PastedFormats(GlobalLock(formats), size, 8);
    GlobalUnlock(formats);
    ASSERT_NE(checked, 0);
    text::ReplaceSelection(target, part.c_str(), checked, text::kReplaceQuiet);
    text::ActivateText(target);
    EXPECT_EQ(text::ActiveText().firstIndent, 0);
    EXPECT_EQ(text::ActiveText().tabs[0], 0);
    EXPECT_EQ(chars(target), "x" + part);
    // The "x" in front shifts the pasted part by one: position 6 is the "f" of the bold run, and 4
    // is the last "e" before the blank, still plain.
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(6)).font.lfWeight, 700);
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(4)).font.lfWeight, 0);
    // Pasted formats for fewer characters than their runs cover are refused.
    EXPECT_EQ(text::PastedFormats(GlobalLock(formats), size, 3), 0);
    GlobalUnlock(formats);
    FreeBlock(checked);
    FreeBlock(formats);
}

} // namespace
