/*
 * Checks how settings are stored in the ini file of the configuration folder and read back. A test
 * starts without such a file, writes through the setting functions or puts raw text there, and
 * then reads back or compares the bytes, so both the round trip and the stored form are fixed. A
 * read that finds no usable value gives the caller's default. A file named as the last argument
 * takes the place of the standard one.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings.h"
#include "temporary_config.h"

namespace {

using Settings = TemporaryConfig;

TEST_F(Settings, TheFileLivesInTheConfigurationFolder) {
    EXPECT_EQ(SettingsFile(), file("quillset.ini"));
    EXPECT_FALSE(exists("quillset.ini")) << "reading the path alone makes no file";
}

TEST_F(Settings, NumbersRoundTripAsDecimalText) {
    // Nothing stored yet: every read gives its default.
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kPaperRed, setting::kDefaultPaperComponent),
              192);
    EXPECT_EQ(ReadSettingInt(setting::kMal, setting::kX, setting::kDefaultToolWindowX), 2000);

    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kPaperRed, 150));
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kPaperGreen, 151));
    ASSERT_TRUE(WriteSettingInt(setting::kMal, setting::kX, -40)); // left of the screen
    ASSERT_TRUE(WriteSettingInt(setting::kDocDir, setting::kFilterIndex, 3));
    // Sections and keys stand in the order of their first write, with an empty line between
    // sections.
    EXPECT_EQ(contents("quillset.ini"),
              "[Defs]\npr=150\npg=151\n\n[mal]\nx=-40\n\n[docdir]\nFi=3\n");

    // Section and key names match in any case: the file holds Defs and pr.
    EXPECT_EQ(ReadSettingInt("defs", "PR", 0), 150);
    EXPECT_EQ(ReadSettingInt(setting::kMal, setting::kX, setting::kDefaultToolWindowX), -40);
    // The section exists by now but this key does not, so the default still applies.
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kPaperBlue, setting::kDefaultPaperComponent),
              192);
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kPaperRed, 2147483647));
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kPaperRed, 0), 2147483647);
}

TEST_F(Settings, UnreadableNumbersGiveTheDefault) {
    // Put there as raw text, because WriteSettingInt takes numbers alone. A word and an empty
    // value both count as unreadable and give the default, not 0.
    put("quillset.ini", "[box]\nx=links\ny=\n");
    EXPECT_EQ(ReadSettingInt(setting::kBox, setting::kX, setting::kDefaultBoxX), 180);
    EXPECT_EQ(ReadSettingInt(setting::kBox, setting::kY, setting::kDefaultBoxY), 80);
}

TEST_F(Settings, StringsRoundTripAndCanBeRemoved) {
    const char* path = "/home/anna/Briefe/M\xE4rz 1996.dtp"; // ANSI bytes stay as they are
    ASSERT_TRUE(WriteSettingString(setting::kLast, "0", path));
    ASSERT_TRUE(WriteSettingString(setting::kLast, "1", "/tmp/b.dtp"));
    ASSERT_TRUE(WriteSettingString(setting::kDocDir, setting::kDir, "/home/anna/Briefe"));
    EXPECT_EQ(ReadSettingString(setting::kLast, "0"), path);
    EXPECT_EQ(ReadSettingString(setting::kLast, "2", "<none>"), "<none>");

    // A null value removes this one key; key 1 stays.
    ASSERT_TRUE(WriteSettingString(setting::kLast, "0", nullptr));
    EXPECT_EQ(ReadSettingString(setting::kLast, "0", "<none>"), "<none>");
    EXPECT_EQ(ReadSettingString(setting::kLast, "1"), "/tmp/b.dtp");

    ASSERT_TRUE(RemoveSettingSection(setting::kLast));
    EXPECT_EQ(ReadSettingString(setting::kLast, "1", "<none>"), "<none>");
    EXPECT_EQ(ReadSettingString(setting::kDocDir, setting::kDir), "/home/anna/Briefe");
    // A null key is refused; a whole section is dropped through RemoveSettingSection.
    EXPECT_FALSE(WriteSettingString(setting::kLast, nullptr, "x"));
}

TEST_F(Settings, AnotherFileCanBeNamed) {
    std::string other = file("desk.ini");
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kDesk, 1, other.c_str()));
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kDesk, 0, other.c_str()), 1);
    // The standard file has no such key, and reading it must not create it either.
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kDesk, 0), 0);
    EXPECT_FALSE(exists("quillset.ini"));
}

} // namespace
