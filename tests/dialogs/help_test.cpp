// Help: which page a request shows, the help menu's special ids, and that every page's links
// lead somewhere.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>

#include "document/document.h"
#include "foundation/help.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/codepage.h"
#include "platform/user/help_window.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"

namespace {

// These tests check which help page a request shows, what the help menu's special ids do, and that
// the pages on disk match the program's menus and toolbox. The fixture points the data folder at
// the source tree, so the pages tested are those in the repository. Some tests ask
// platform::helpPageFor for a page without opening a window. Others go through ShowHelp and then
// look at the shown page, the calls the harness recorded or the live window. TearDown sends
// HELP_QUIT before the base class shuts down, so no request is left open for the next test.
class Help : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        ::setenv("QUILLSET_DATA_DIR", QUILLSET_SOURCE_DIR "/resources", 1);
    }
    void TearDown() override {
        WinHelp(0, "QUILLSET.HLP", HELP_QUIT, 0);
        ::unsetenv("QUILLSET_DATA_DIR");
        harness::LayerTest::TearDown();
    }
    // Keeps only the file name, so expected values do not depend on where the source tree lies. An
    // empty path gives an empty name.
    static std::string name(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }
};

TEST_F(Help, RequestsFindTheirPages) {
    ASSERT_FALSE(platform::helpFolder().empty()) << "the help pages are in the source tree";
    EXPECT_EQ(name(platform::helpPageFor(HELP_CONTEXT, 111)), "111.html");
    EXPECT_EQ(name(platform::helpPageFor(HELP_CONTEXT, 4242)), "index.html")
        << "a command without a page shows the contents";
    EXPECT_EQ(name(platform::helpPageFor(HELP_CONTENTS, 0)), "index.html");
    EXPECT_EQ(name(platform::helpPageFor(HELP_HELPONHELP, 0)), "hilfe.html");
}

TEST_F(Help, HelpMenuCommands) {
    ShowHelp(111);
    EXPECT_EQ(name(platform::shownHelpPage()), "111.html");
    ShowHelp(help_command::kHelpOnHelp);
    EXPECT_EQ(name(platform::shownHelpPage()), "hilfe.html");
    ShowHelp(help_command::kQuitHelp);
    EXPECT_TRUE(platform::shownHelpPage().empty()) << "805 closes the help window";
    // Exactly three calls must be on record, one for each ShowHelp above. The assertion stops the
    // test here because the indexes below would otherwise run past the end.
    ASSERT_EQ(harness::helpCalls().size(), 3u);
    EXPECT_EQ(harness::helpCalls()[0].file, "QUILLSET.HLP");
    EXPECT_EQ(harness::helpCalls()[0].command, HELP_CONTEXT);
    EXPECT_EQ(harness::helpCalls()[0].data, 111u);
    EXPECT_EQ(harness::helpCalls()[1].file, "WINHELP.HLP");
    EXPECT_EQ(harness::helpCalls()[1].command, HELP_HELPONHELP);
    EXPECT_EQ(harness::helpCalls()[2].command, HELP_QUIT);
}

// Takes the first visible top-level text browser as the help window, and returns null when none is
// visible.
QWidget* shownHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(w) && w->isVisible()) return w;
    return nullptr;
}

// Closed with the desktop's close button, the help window opens again on the next request.
TEST_F(Help, HelpOpensAgainAfterItsWindowWasClosed) {
    ShowHelp(111);
    QWidget* w = shownHelpWindow();
    ASSERT_NE(w, nullptr);
    QCloseEvent close;
    QCoreApplication::sendEvent(w, &close);
    // Sending the close event directly does not hide the widget as QWidget::close() would, so the
    // test hides it itself.
    w->hide();
    harness::runUntilIdle();
    // Deletions posted with deleteLater are carried out here. After this w may dangle, so the
    // window is looked up afresh below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(platform::shownHelpPage().empty());
    ShowHelp(help_command::kHelpOnHelp);
    EXPECT_EQ(name(platform::shownHelpPage()), "hilfe.html");
    ASSERT_NE(shownHelpWindow(), nullptr);
}

// F1 released while the help window has the focus is released for the program too: later
// commands do not open help any more.
TEST_F(Help, F1ReleasedInTheHelpWindowIsReleased) {
    ShowHelp(111);
    QWidget* w = shownHelpWindow();
    ASSERT_NE(w, nullptr);
    harness::keyDown(VK_F1);
    harness::runUntilIdle();
    // The high bit of the key state means the key is down now.
    ASSERT_TRUE(GetAsyncKeyState(VK_F1) & 0x8000);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    harness::runUntilIdle();
    EXPECT_FALSE(GetAsyncKeyState(VK_F1) & 0x8000);
}

TEST_F(Help, EveryLinkOfEveryPageLeadsToAPage) {
    std::string folder = platform::helpFolder();
    ASSERT_FALSE(folder.empty());
    // Captures a target only if the closing quote comes before any # or colon: "111.html" is
    // checked, while "111.html#a" and "http:..." do not match at all.
    std::regex link("(?:href|src)=\"([^\"#:]+)\"");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".html") continue;
        ++pages;
        std::ifstream in(entry.path());
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        EXPECT_NE(text.find("lang=\"de\""), std::string::npos) << entry.path();
        // The iterator points into text, so the string has to be a named variable that outlives
        // the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it)
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + (*it)[1].str()))
                << entry.path().filename() << " links to " << (*it)[1];
    }
    // Without this, a folder with no pages would pass, since the loop would check nothing.
    EXPECT_GT(pages, 2);
}

// Every command id of a menu and its submenus.
void collectCommands(HMENU menu, std::set<UINT>& out) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            collectCommands(sub, out);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators report id 0 and entries that open a submenu report -1; neither is a command.
        // The set merges ids that occur in several menus.
        if (id != 0 && id != static_cast<UINT>(-1)) out.insert(id);
    }
}

// A file that cannot be opened gives an empty string, so the searches in it fail.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Help, EveryMenuCommandHasAPageOfItsOwnOrOneItShares) {
    std::set<UINT> commands;
    for (const char* name : {"MainMenu", "MASS", "PO", "POP1"}) {
        HMENU menu = LoadMenu(platform::programInstance(), name);
        ASSERT_NE(menu, 0) << name;
        collectCommands(menu, commands);
        DestroyMenu(menu);
    }
    // Shows that the menus were really read, because the loop below would pass on an empty set.
    ASSERT_GT(commands.size(), 100u);
    for (UINT id : commands) {
        if (id == help_command::kContents) continue; // the contents are the index page
        // The index page is the fallback for an id without a page, so getting it here means the
        // command has none.
        EXPECT_NE(name(platform::helpPageFor(HELP_CONTEXT, id)), "index.html")
            << "command " << id << " has no help page";
    }
    // Commands that share a page find it through the topics list.
    EXPECT_EQ(name(platform::helpPageFor(HELP_CONTEXT, 1507)), "liniendicke.html");
    EXPECT_EQ(name(platform::helpPageFor(HELP_CONTEXT, 1003)), "massstab.html");
}

TEST_F(Help, TheIconReferenceShowsEveryToolboxButtonWithItsPictureAndName) {
    const std::string reference = fileText(platform::helpFolder() + "/810.html");
    HRSRC found = FindResource(platform::programInstance(), "WerkCnt", "CNT");
    ASSERT_NE(found, 0);
    const BYTE* data = static_cast<const BYTE*>(
        LockResource(LoadResource(platform::programInstance(), found)));
    const auto layout = ParseLayout(std::span<const BYTE>(
        data, SizeofResource(platform::programInstance(), found)));
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->elements.size(), 28u);
    for (const LayoutElement& e : layout->elements) {
        char tip[128] = "";
        // LoadString returns the number of characters copied, so 0 means that no string exists for
        // this tool.
        ASSERT_GT(LoadString(platform::programInstance(), kToolNameStrings + e.command, tip,
                             sizeof tip),
                  0)
            << "tool " << e.command << " has a name";
        // Tool names are stored in the ANSI code page but searched for as UTF-8: ü is the single
        // byte FC in the first and C3 BC in the second.
        const std::string utf8 = codepage::utf8FromAnsi(tip);
        EXPECT_NE(reference.find("<b>" + utf8 + "</b>"), std::string::npos) << utf8;
        // The picture is named after the tool's command number, so command 5 needs
        // icons/werkzeug-5.png.
        EXPECT_NE(reference.find("icons/werkzeug-" + std::to_string(e.command) + ".png"),
                  std::string::npos)
            << utf8;
    }
}

} // namespace
