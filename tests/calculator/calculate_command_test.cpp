// "Berechnen" (F7) in the running program: the selected formula is replaced by its result, an
// error shows its message and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/vkeys.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {

class CalculateTest : public EditingTest {
protected:
    // The box's whole text becomes `content`, nothing selected.
    void setText(const std::string& content) {
        text::SetSelection(state(), 0, text::TextLength(state()));
        text::ReplaceSelection(state(), content.c_str(), 0, text::kReplaceQuiet);
        text::SetSelection(state(), 0, 0);
        runUntilIdle();
    }
    // Selects the characters [from, from + count) with the keyboard, the box edited since a
    // click at its start.
    void select(LONG from, int count) {
        if (text::EditedText() != state()) clickAt(0);
        ASSERT_EQ(text::EditedText(), state());
        press(VK_HOME, false, true);
        for (LONG k = 0; k < from; ++k)
            press(VK_RIGHT);
        for (int k = 0; k < count; ++k)
            press(VK_RIGHT, true);
    }
};

TEST_F(CalculateTest, F7ReplacesTheSelectedFormulaByItsResult) {
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"3,5 * 2", "7"},
        {"12,5 * 4", "50"},
        {"1/8", "0.125"},
        // 1295.045749654566954998... (Python's decimal, 40 places), as the nearest double
        {"rate(10000;5;10)", "1295.04574965456686"},
        {"2 + 3 * (4 + 5) + 6", "35"},
    };
    openWithBox("");
    for (const auto& c : cases) {
        const std::string formula = c.formula;
        setText("Summe: " + formula + " Euro");
        select(7, static_cast<int>(formula.size()));
        ASSERT_EQ(selection(), sel(7, 7 + static_cast<LONG>(formula.size()))) << formula;
        press(VK_F7);
        EXPECT_EQ(text(), "Summe: " + std::string(c.result) + " Euro") << formula;
        EXPECT_TRUE(harness::shownMessageBoxes().empty()) << formula;
        EXPECT_TRUE(Doc().docFlags & doc::kChanged);
    }
}

TEST_F(CalculateTest, EachErrorShowsItsMessageAndKeepsTheText) {
    const struct {
        const char* formula;
        const char* message;
    } cases[] = {
        {"2 & 3", "Syntax-Fehler"},
        {"5/0", "Division durch Null"},
        {"(1+2", "Falsche Klammerung"},
        {"2**3", "Mehrere Operatoren in Folge"},
        {"sqr(-1)", "Illegaler Wertebereich"},
        {"sin(1;2)", "Zu viele Parameter"},
        {"exp(800)", "Illegaler Wertebereich"},
    };
    openWithBox("");
    std::size_t shownBefore = 0;
    for (const auto& c : cases) {
        const std::string content = std::string("x ") + c.formula;
        setText(content);
        select(2, static_cast<int>(std::string(c.formula).size()));
        harness::answerMessageBoxes({IDOK});
        press(VK_F7);
        ASSERT_EQ(harness::shownMessageBoxes().size(), shownBefore + 1) << c.formula;
        const harness::ShownBox& shown = harness::shownMessageBoxes().back();
        ++shownBefore;
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(text(), content);
        EXPECT_EQ(selection(), sel(2, 2 + static_cast<LONG>(std::string(c.formula).size())));
    }
}

// The menu item is grayed without a selection, but the key still works: an empty formula is 0.
TEST_F(CalculateTest, AnEmptySelectionInsertsZero) {
    openWithBox("1+1");
    select(3, 0);
    press(VK_F7);
    EXPECT_EQ(text(), "1+10");
    EXPECT_EQ(selection(), sel(4, 4));
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(CalculateTest, AWriteProtectedBoxIsNotCalculated) {
    openWithBox("1+1");
    select(0, 3);
    text::TextBoxRecord r;
    text::GetBoxRecord(state(), &r);
    r.options |= 0x0001;
    text::SetBoxRecord(state(), r);
    press(VK_F7);
    EXPECT_EQ(text(), "1+1");
}

} // namespace
