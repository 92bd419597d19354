// The spell check in the running program: Ctrl+F7, the dialog "ORT" through its controls'
// notifications, the user's copy of the dictionary and the words ignored for the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/spell_check.h"
#include "text/storage.h"
#include "text/word_store.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives an empty
// vector, because the iterator is at its end at once. Two absent files would therefore compare
// equal, so a comparison alone does not prove that a file exists.
Bytes readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Keeps two dictionaries of the same file name apart: the installed one in `installed_`, which the
// program is pointed to through the environment, and the user's copy in the configuration folder.
// Tests queue dialog scripts and message box answers before they call `spellCheck()`, since the
// dialogs open and close inside that call.
class SpellCheckTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // Ignored words last for the run, so they would carry over from one test to the next.
        // "Kartoffelbrei", ignored in one test, would then no longer be asked about in another.
        text::ForgetIgnoredWords();
        installed_ = fs::path(configFolder()).parent_path() / "installed";
        fs::create_directories(installed_);
        setenv("QUILLSET_DATA_DIR", installed_.c_str(), 1);
    }
    void TearDown() override {
        // The variable belongs to the whole process, so without this later tests would still point
        // to this test's folder.
        unsetenv("QUILLSET_DATA_DIR");
        EditingTest::TearDown();
    }
    // The dictionary that comes with the program: these words.
    void install(const char* words) {
        // Takes the words separated by line breaks and writes a complete store image. The
        // temporary stream is flushed and closed at the end of its statement, so the file can be
        // read as soon as `install` returns.
        const Bytes b = text::BuildStoreImage(text::DictionaryKeys(words));
        std::ofstream(installed_ / "QUILL4.WB", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    fs::path userCopy() const { return fs::path(configFolder()) / "QUILL4.WB"; }
    // Also returns false when the user's copy cannot be opened. A negative answer means something
    // only beside a positive one from the same store, as with "quillset" and "Xylofon" below.
    bool userKnows(const char* word) {
        text::WordStore s;
        if (text::OpenStore(userCopy().string(), s) != text::StoreOpened::kOpened) return false;
        return text::StoreFind(s, text::EncodeWord(word));
    }
    // "&Rechtschreibung..." in "&Bearbeiten".
    void spellCheck() { command(411); }

    fs::path installed_;
};

TEST_F(SpellCheckTest, ASuggestionChosenInTheDialogGoesIntoTheText) {
    install("Haus\nsteht\nHund\n");
    openWithBox("Ein Hauss steht.");
    clickAt(0);
    std::string shownWord;
    // Each flag starts with the opposite of the value expected later, so a script that never ran
    // makes the test fail.
    bool choicesAtFirst = false, foundTextAtFirst = true, foundTextAfter = false,
         choicesAfter = true;
    std::string firstSuggestion;
    harness::onDialog("ORT", [&](HWND d) {
        char w[64] = {};
        GetDlgItemText(d, 154, w, sizeof w);
        shownWord = w;
        choicesAtFirst = IsWindowVisible(GetDlgItem(d, 403)) && IsWindowVisible(GetDlgItem(d, 401));
        foundTextAtFirst = IsWindowVisible(GetDlgItem(d, 411));
        char s[64] = {};
        SendDlgItemMessage(d, 404, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(s));
        firstSuggestion = s;
        // The user picks the first entry of the list.
        HWND combo = GetDlgItem(d, 404);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify the parent window, so the script sends the notification
        // itself. The control's id travels in wParam, its window and the notification code
        // together in lParam. SendMessage returns only after the dialog has handled it, so the
        // visibility can be read right away.
        SendMessage(d, WM_COMMAND, 404, MAKELPARAM(combo, CBN_SELCHANGE));
        foundTextAfter = IsWindowVisible(GetDlgItem(d, 411));
        choicesAfter = IsWindowVisible(GetDlgItem(d, 403));
        harness::clickDialogItem(d, IDOK);
    });
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    EXPECT_EQ(shownWord, "Hauss");
    EXPECT_EQ(firstSuggestion, "Haus");
    EXPECT_TRUE(choicesAtFirst);
    EXPECT_FALSE(foundTextAtFirst);
    EXPECT_TRUE(foundTextAfter) << "the chosen word is in the dictionary";
    EXPECT_FALSE(choicesAfter);
    EXPECT_EQ(text(), "Ein Haus steht.");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    // Ein (three letters, not looked up), Hauss, steht.
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Rechtschreibung überprüft in 3 Worten!");
    // The user's copy was made from the installed dictionary on first use.
    EXPECT_TRUE(fs::exists(userCopy()));
    EXPECT_TRUE(readBytes(userCopy()) == readBytes(installed_ / "QUILL4.WB"));
}

TEST_F(SpellCheckTest, AddingGoesIntoTheUsersCopyAndIgnoringLastsTheRun) {
    install("Haus\nsteht\n");
    const Bytes installedBefore = readBytes(installed_ / "QUILL4.WB");
    openWithBox("Quillset Haus Zzz Xylofon steht");
    clickAt(0);
    // The scripts are used in the order they are queued: this one meets "Quillset", the next one
    // "Xylofon". "Haus" and "steht" are in the dictionary and "Zzz" is too short to be looked up,
    // so no third script is needed.
    harness::onDialog("ORT", [](HWND d) {
        harness::clickDialogItem(d, 403); // "Dem Wörterbuch zufügen"
        harness::clickDialogItem(d, IDOK);
    });
    harness::onDialog("ORT", [](HWND d) {
        harness::clickDialogItem(d, 401); // "Ignorieren"
        harness::clickDialogItem(d, IDOK);
    });
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    EXPECT_EQ(harness::pendingDialogScripts(), 0) << "asked about Quillset and Xylofon only";
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    // Quillset, Haus, Zzz (not looked up), Xylofon, steht; Quillset added.
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Rechtschreibung überprüft in 5 Worten.\n 1 Wörter neu ins Wörterbuch aufgenommen.");
    EXPECT_TRUE(userKnows("quillset"));
    EXPECT_FALSE(userKnows("Xylofon")) << "ignored words stay out of the dictionary";
    EXPECT_TRUE(readBytes(installed_ / "QUILL4.WB") == installedBefore);

    // A second check asks about nothing: one word was added, the other is ignored this run.
    text::SelectText(state(), 0, 0, 0);
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    // The list of message boxes grows over the whole test, so the second check's message is at
    // index 1.
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_EQ(harness::shownMessageBoxes()[1].text, "Rechtschreibung überprüft in 5 Worten!");

    // The radio choice is remembered: the next dialog opens with "Ignorieren" checked.
    const LONG end = static_cast<LONG>(text().size());
    text::SelectText(state(), end, end, 0);
    // The leading blank makes "Blubb" a word of its own instead of a continuation of "steht". It
    // is unknown and not yet ignored, so the dialog has to open once more.
    text::ReplaceEditedSelection(" Blubb", 0, text::kReplaceQuiet);
    text::SelectText(state(), 0, 0, 0);
    bool ignoreChecked = false;
    harness::onDialog("ORT", [&](HWND d) {
        ignoreChecked = IsDlgButtonChecked(d, 401) != 0;
        harness::clickDialogItem(d, IDCANCEL);
    });
    spellCheck();
    EXPECT_TRUE(ignoreChecked);
    EXPECT_EQ(harness::shownMessageBoxes().size(), 2u) << "Abbruch ends without the message";
}

// Covers both directions: "Hausboot" is stored without a hyphen and found as "Haus-Boot",
// "Rad-Weg" is stored with one and found as "radweg". No dialog script is queued because nothing
// may be asked. The count of 4 shows that a hyphenated word counts as one.
TEST_F(SpellCheckTest, HyphensAndCaseDoNotMatter) {
    install("Hausboot\nRad-Weg\n");
    openWithBox("Haus-Boot HAUSBOOT radweg Rad-Weg");
    clickAt(0);
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Rechtschreibung überprüft in 4 Worten!");
}

// Runs through three states in turn: no dictionary at all, a damaged user's copy with the repair
// refused, and the same copy with the repair accepted. The number of message boxes goes 1, 2, 4,
// because the last run shows the question and then the closing message.
TEST_F(SpellCheckTest, AMissingOrDamagedDictionaryIsReportedAndKept) {
    openWithBox("Irgendein Text");
    clickAt(0);
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Das Wörterbuch QUILL4.WB wurde nicht gefunden!\nDie Rechtschreibung kann nicht "
              "geprüft werden.");
    EXPECT_FALSE(fs::exists(userCopy()));

    // A damaged copy of the user's: refused, kept as it is when the user says no.
    install("Irgendein\nText\n");
    Bytes damaged = readBytes(installed_ / "QUILL4.WB");
    // Cutting three bytes off the end leaves a file that exists but is incomplete. The bytes stay
    // in `damaged` so that the refused repair can be shown to have left the file untouched.
    damaged.resize(damaged.size() - 3);
    std::ofstream(userCopy(), std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    harness::answerMessageBoxes({IDNO});
    spellCheck();
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_NE(harness::shownMessageBoxes()[1].text.find("ist beschädigt"), std::string::npos);
    EXPECT_TRUE(readBytes(userCopy()) == damaged);

    // Yes puts the installed dictionary in its place, and the check runs.
    harness::answerMessageBoxes({IDYES, IDOK});
    spellCheck();
    ASSERT_EQ(harness::shownMessageBoxes().size(), 4u);
    EXPECT_EQ(harness::shownMessageBoxes()[3].text, "Rechtschreibung überprüft in 2 Worten!");
    EXPECT_TRUE(readBytes(userCopy()) == readBytes(installed_ / "QUILL4.WB"));
}

TEST_F(SpellCheckTest, AnotherWordTypedInTheDialogGoesIntoTheTextAndIsIgnoredFromThenOn) {
    install("Wir\nessen\n");
    openWithBox("Wir essen Kartofel Kartoffelsalat");
    clickAt(0);
    bool knownAfterTyping = true;
    harness::onDialog("ORT", [&](HWND d) {
        // The user types another word that the dictionary does not know either.
        HWND combo = GetDlgItem(d, 404);
        SetWindowText(combo, "Kartoffelbrei");
        // The notification is sent explicitly and handled before SendMessage returns, so the next
        // line sees the dialog's verdict on the typed word.
        SendMessage(d, WM_COMMAND, 404, MAKELPARAM(combo, CBN_EDITCHANGE));
        knownAfterTyping = IsWindowVisible(GetDlgItem(d, 411));
        harness::clickDialogItem(d, IDOK);
    });
    // This second dialog is for "Kartoffelsalat". It is confirmed without a change, so the word
    // stays in the text.
    harness::onDialog("ORT", [](HWND d) { harness::clickDialogItem(d, IDOK); });
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    EXPECT_FALSE(knownAfterTyping);
    EXPECT_EQ(text(), "Wir essen Kartoffelbrei Kartoffelsalat");
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    // Now "Kartoffelbrei" and "Kartoffelsalat" are ignored for the run: nothing is asked.
    text::SelectText(state(), 0, 0, 0);
    harness::answerMessageBoxes({IDOK});
    spellCheck();
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_EQ(harness::shownMessageBoxes()[1].text, "Rechtschreibung überprüft in 4 Worten!");
}

TEST_F(SpellCheckTest, APressOfTheMouseBetweenWordsEndsTheCheckWithABeep) {
    install("eins\nzwei\ndrei\nvier\n");
    openWithBox("eins zwei drei vier");
    clickAt(0);
    const std::size_t beeps = harness::beeps().size();
    // The button goes down before the check starts and comes up only after it has returned, so it
    // is held throughout. All four words are in the dictionary, so no dialog comes in between.
    harness::mouseDown(harness::Button::Left, screenOf(pointOf(3)));
    spellCheck();
    harness::mouseUp(harness::Button::Left, screenOf(pointOf(3)));
    runUntilIdle();
    EXPECT_TRUE(harness::shownMessageBoxes().empty()) << "no closing message";
    ASSERT_GT(harness::beeps().size(), beeps);
    // Index `beeps` is the first beep added after the count was taken, whatever follows it.
    EXPECT_EQ(harness::beeps()[beeps], 0xFFFFFFFFu);
}

} // namespace
