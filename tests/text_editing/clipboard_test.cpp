// Text through the clipboard: cut and paste within a box and between documents keeping the
// character styles, plain text from other programs, and the refusals.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"
#include "text/text_clipboard.h"

namespace {

constexpr UINT kCut = 201, kCopy = 202, kPaste = 203;

// Makes [first, end) of the edited text bold.
void makeBold(HGLOBAL state, LONG first, LONG end) {
    // StyleIndexAt, StyleAt and ActiveText take no text handle, so the text must be activated
    // before they are used.
    text::ActivateText(state);
    text::CharStyle bold = text::StyleAt(text::StyleIndexAt(first));
    bold.font.lfWeight = 700;
    const int index = text::FindOrAddStyle(bold);
    // A negative index would turn into a large style number in the WORD cast below. The assertion
    // leaves this helper but does not end the calling test.
    ASSERT_GE(index, 0);
    for (LONG p = first; p < end; ++p)
        text::ActiveText().attrPtr[p] = static_cast<WORD>(index);
}

bool boldAt(HGLOBAL state, LONG position) {
    text::ActivateText(state);
    return text::StyleAt(text::StyleIndexAt(position)).font.lfWeight == 700;
}

TEST_F(EditingTest, CutAndPasteWithinABoxKeepsTheStyles) {
    openWithBox("Hallo Welt!");
    clickAt(0);
    // "Welt" is 6 to 10. The selection below starts at 5 and so takes the plain blank along, which
    // shows that styles travel per character.
    makeBold(state(), 6, 10);
    text::SelectText(state(), 5, 10, 0);
    command(kCut);
    EXPECT_EQ(text(), "Hallo!");
    EXPECT_EQ(harness::statusTexts().back(), "Text Kopiert");
    // Pasted at 0, the five characters fill 0 to 4 and the caret lands at 5. The blank at 0 stays
    // plain, 1 to 4 are bold, and the old "H", now at 5, has not picked up the bold.
    text::SelectText(state(), 0, 0, 0);
    command(kPaste);
    EXPECT_EQ(text(), " WeltHallo!");
    EXPECT_EQ(selection(), sel(5, 5));
    EXPECT_FALSE(boldAt(state(), 0));
    for (LONG p = 1; p < 5; ++p)
        EXPECT_TRUE(boldAt(state(), p)) << p;
    EXPECT_FALSE(boldAt(state(), 5));
}

TEST_F(EditingTest, CopiedTextPastesIntoAnotherDocumentWithItsStyles) {
    openWithBox("eins\r\nzwei");
    clickAt(0);
    makeBold(state(), 0, 4);
    text::SelectText(state(), 0, 10, 0);
    command(kCopy);
    EXPECT_EQ(text(), "eins\r\nzwei") << "copying changes nothing";

    HWND second = openSecondDocument("xy");
    ASSERT_NE(second, 0);
    // clickAt and command work on view_, so it has to name the second document before they are
    // used.
    view_ = second;
    clickAt(1);
    command(kPaste);
    EXPECT_EQ(text(), "xeins\r\nzweiy");
    // Behind the "x", "eins" lies at 1 to 4, its break at 5 and 6, and the plain "zwei" starts at
    // 7.
    EXPECT_TRUE(boldAt(state(), 1));
    EXPECT_TRUE(boldAt(state(), 4));
    EXPECT_FALSE(boldAt(state(), 7));
}

TEST_F(EditingTest, CopiedTextReachesOtherProgramsAsUtf8) {
    openWithBox(ansi("Grüße\r\nund ß"));
    clickAt(0);
    text::SelectText(state(), 0, text::TextLength(state()), 0);
    command(kCopy);
    // The CR LF pair of the box arrives as a single line feed, and the ANSI bytes as Unicode.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße\nund ß"));
}

TEST_F(EditingTest, PlainTextFromOutsideGetsParagraphBreaksAndAnsiCharacters) {
    openWithBox("[]");
    clickAt(1);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("eins\nzwei ü€→"));
    command(kPaste);
    // The arrow has no ANSI character and becomes a question mark. The insertion is 4 + 2 + 4 + 1
    // + 3 = 14 characters long, so the caret moves from 1 to 15.
    EXPECT_EQ(text(), ansi("[eins\r\nzwei ü€?]"));
    EXPECT_EQ(selection(), sel(15, 15));
}

TEST_F(EditingTest, TheDcoaBlockCarriesRunsIndentAndTabs) {
    openWithBox("abcdef");
    clickAt(0);
    makeBold(state(), 2, 4);
    text::ActivateText(state());
    text::ActiveText().firstIndent = 12;
    text::ActiveText().tabs[0] = 300;
    // The range 1 to 5 covers "b", the bold "cd" and "e", hence three runs with the counts 1, 2
    // and 1.
    HGLOBAL block = text::TextAttributesBlock(1, 5);
    ASSERT_NE(block, 0);
    std::vector<LONG> lengths;
    std::vector<LONG> counts;
    // The items are told apart by their length alone. The runs come first, then the indent, then
    // the tabs.
    for (BYTE* item = ChainFirst(block); item; item = ChainNext(item)) {
        lengths.push_back(ChainItemLength(item));
        if (ChainItemLength(item) == text::kRunItemBytes) counts.push_back(bytes::getI32(item));
        if (ChainItemLength(item) == text::kIndentItemBytes) {
            EXPECT_EQ(bytes::getI16(item), 12);
        }
        if (ChainItemLength(item) == text::kTabsItemBytes) {
            EXPECT_EQ(bytes::getU16(item), 300);
        }
    }
    EXPECT_EQ(lengths, (std::vector<LONG>{61, 61, 61, 2, 40}));
    EXPECT_EQ(counts, (std::vector<LONG>{1, 2, 1}));
    FreeBlock(block);
}

TEST_F(EditingTest, PastingRefusesAWriteProtectedOrFixedLineBox) {
    openWithBox("ab");
    clickAt(1);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x\ny"));
    text::SetOptions(state(), text::GetOptions(state()) | text::kBoxFixedLineCount);
    std::size_t beeps = harness::beeps().size();
    command(kPaste);
    EXPECT_EQ(text(), "ab");
    // The increment makes beeps the count after this first refusal, which is the base for the last
    // check.
    EXPECT_EQ(harness::beeps().size(), ++beeps);

    // The fixed line count is taken away again, so that write protection alone is the reason for
    // the next refusals.
    text::SetOptions(state(), (text::GetOptions(state()) & ~text::kBoxFixedLineCount) |
                                  text::kBoxWriteProtected);
    command(kPaste);
    // The cut needs a selection to work on. Paste and cut are then refused with one beep each.
    text::SelectText(state(), 0, 1, 0);
    command(kCut);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(harness::beeps().size(), beeps + 2);
}

// A lone LF and a lone CR each become CR LF, an existing pair is not doubled, and two line feeds
// in a row stay two breaks.
TEST_F(EditingTest, PastableTextMendsEveryKindOfLineEnd) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {{"a\nb", "a\r\nb"},       {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"},
                          {"a\n\nb", "a\r\n\r\nb"}, {"ab\0cd", "ab"},     {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(text::PastableText(c.in.data(), static_cast<DWORD>(c.in.size())), c.out) << c.in;
}

} // namespace
