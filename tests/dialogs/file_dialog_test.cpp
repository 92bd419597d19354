// File dialogs: the '+'-separated dialog strings, the filter list, the directory and filter
// settings and the overwrite question, with the dialog itself answered by a script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/file_dialogs.h"
#include "foundation/settings.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/gtest_fixture.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

// Puts a hook in place of the file dialog: each call stores its request and takes the next answer
// from the front of the queue. With no answer left it returns a default one, which counts as a
// cancelled dialog. Settings and documents lie in a temporary folder of the test's own.
class FileDialogs : public harness::LayerTest {
protected:
    std::string folder;
    std::string startDir;
    std::vector<FileDialogRequest> requests;
    std::vector<FileDialogAnswer> answers;

    void SetUp() override {
        harness::LayerTest::SetUp();
        // Opening a dialog can change the current directory, so the old one is kept for TearDown.
        startDir = std::filesystem::current_path().string();
        std::string pattern = std::filesystem::temp_directory_path() / "quill-files-XXXXXX";
        // mkdtemp replaces the X characters in the string itself, so folder is taken from pattern
        // only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ::setenv("QUILLSET_CONFIG_DIR", (folder + "/config").c_str(), 1);
        std::filesystem::create_directories(folder + "/config");
        std::filesystem::create_directories(folder + "/docs");
        platform::dialogs::setFileDialogHook([this](const FileDialogRequest& r) {
            requests.push_back(r);
            if (answers.empty()) return FileDialogAnswer{};
            FileDialogAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this test, so it goes first. The process then leaves the
        // temporary folder before remove_all deletes it.
        platform::dialogs::setFileDialogHook(nullptr);
        std::filesystem::current_path(startDir);
        harness::LayerTest::TearDown();
        ::unsetenv("QUILLSET_CONFIG_DIR");
        std::filesystem::remove_all(folder);
    }
    void touch(const std::string& path) { std::ofstream(path) << "x"; }
};

TEST(FileDialogText, SplitsTitleAndFilterPairs) {
    FileDialogText t;
    ASSERT_TRUE(ParseFileDialogText("Text einf\xFCgen+Ansi Text+*.*+OEM Text+*.*+", t));
    EXPECT_EQ(t.title, "Text einf\xFCgen");
    EXPECT_EQ(t.filterCount, 2);
    // The length is given because a plain C string would end at the first zero byte: 10 + 4 + 9 +
    // 4 bytes for the four strings and one zero to end the list make 28.
    EXPECT_EQ(t.filterList, std::string("Ansi Text\0*.*\0OEM Text\0*.*\0\0", 28));
    EXPECT_FALSE(ParseFileDialogText("", t));
    ASSERT_TRUE(ParseFileDialogText("Nur Titel", t));
    EXPECT_EQ(t.filterCount, 0);

    // The empty piece after the last semicolon is dropped, and *.* becomes *, since in Qt's
    // patterns *.* would miss names without a dot.
    auto filters = platform::dialogs::parseFilterList(
        "Bilder\0*.tif;*.bmp;\0Alle\0*.*\0Kaputt\0\0" /* a name without pattern ends it */);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(platform::dialogs::qtFilter(filters[0]), "Bilder (*.tif *.bmp)");
    EXPECT_EQ(platform::dialogs::qtFilter(filters[1]), "Alle (*)");
}

TEST_F(FileDialogs, OpenUsesAndKeepsTheSectionsDirectoryAndFilter) {
    // Made canonical because it is compared with the current directory, in which symbolic links
    // are resolved.
    std::string docs = std::filesystem::canonical(folder + "/docs").string();
    touch(docs + "/brief.txt");
    WriteSettingString(setting::kDocDir, setting::kDir, docs.c_str());
    WriteSettingInt(setting::kDocDir, setting::kFilterIndex, 2);
    answers.push_back({true, docs + "/brief.txt", 3});
    OpenedFile chosen;
    ASSERT_TRUE(OpenFileDialog(701, setting::kDocDir, false, chosen));
    EXPECT_EQ(chosen.path, docs + "/brief.txt");
    EXPECT_EQ(chosen.filterIndex, 3) << "filter 3 is OEM text for the caller";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Dokument \xC3\xB6"
                                 "ffnen");
    EXPECT_EQ(requests[0].filterIndex, 2);
    EXPECT_EQ(requests[0].directory, docs) << "the section's directory is made current first";
    ASSERT_EQ(requests[0].filters.size(), 3u);
    EXPECT_EQ(requests[0].filters[0].pattern, "*.DTP;*.TXT");
    EXPECT_TRUE(requests[0].flags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(ReadSettingInt(setting::kDocDir, setting::kFilterIndex, 0), 3);

    // Cancelled: no path, but the filter index chosen is still kept.
    answers.push_back({false, "", 2});
    EXPECT_FALSE(OpenFileDialog(701, setting::kDocDir, false, chosen));
    EXPECT_TRUE(chosen.path.empty());
    EXPECT_EQ(ReadSettingInt(setting::kDocDir, setting::kFilterIndex, 0), 2);
}

TEST_F(FileDialogs, AVanishedDirectoryFallsBackToTheRoot) {
    WriteSettingString(setting::kTxtDir, setting::kDir, (folder + "/gone").c_str());
    OpenedFile chosen;
    // No answer is queued, so the dialog is cancelled; the root must be stored all the same.
    EXPECT_FALSE(OpenFileDialog(702, setting::kTxtDir, false, chosen));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].directory, "/");
    EXPECT_EQ(ReadSettingString(setting::kTxtDir, setting::kDir), "/") << "written back";
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAFileAndLeavesTheFilterAlone) {
    std::string docs = std::filesystem::canonical(folder + "/docs").string();
    touch(docs + "/alt.dtp");
    WriteSettingInt(setting::kDocDir, setting::kFilterIndex, 2);
    // The first name exists, and answering No to the question brings the dialog up again, which
    // then takes the second name. That one is free, so two requests lead to a single question.
    answers.push_back({true, docs + "/alt.dtp", 1});
    answers.push_back({true, docs + "/neu.dtp", 1});
    harness::answerMessageBoxes({IDNO});
    std::string path;
    ASSERT_TRUE(SaveFileDialog(705, setting::kDocDir, "*.DTP", path));
    EXPECT_EQ(path, docs + "/neu.dtp");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u) << "asked once, for the existing file";
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("alt.dtp"), std::string::npos);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].initialName, "*.DTP");
    EXPECT_TRUE(requests[0].save);
    // Both answers carried filter 1, yet the stored 2 remains; the directory, not set before, now
    // matches the chosen path.
    EXPECT_EQ(ReadSettingInt(setting::kDocDir, setting::kFilterIndex, 0), 2);
    EXPECT_EQ(ReadSettingString(setting::kDocDir, setting::kDir), docs);

    answers.push_back({true, docs + "/alt.dtp", 1});
    harness::answerMessageBoxes({IDYES});
    ASSERT_TRUE(SaveFileDialog(705, setting::kDocDir, "*.DTP", path));
    EXPECT_EQ(path, docs + "/alt.dtp");
}

TEST_F(FileDialogs, APathLongerThanTheBufferIsRefused) {
    std::string longName = "/" + std::string(300, 'a');
    answers.push_back({true, longName, 1});
    char small[64] = "*.DTP";
    OPENFILENAME ofn;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    // The literal's own end supplies the second zero that closes the list.
    ofn.lpstrFilter = "Alle\0*.*\0";
    // 301 characters do not fit in 64 bytes; the call fails and empties the buffer instead of
    // leaving the pattern or a cut path.
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_STREQ(small, "");
}

} // namespace
