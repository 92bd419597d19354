/*
 * Checks how WIN.INI is first made and then read and written through the profile functions. A
 * missing file is seeded with the date and time formats of a locale and with a printer entry; the
 * fixture sets de_DE and no printer as the sources before each test. Seeding happens on
 * ensureProfiles or on the first profile read, so a test that changes a source must do so before
 * either. An existing file keeps its content, and without a usable folder reads give the caller's
 * default and writes fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/profile.h"
#include "platform/user/win_ini.h"
#include "temporary_config.h"

namespace {

using WinIni = TemporaryConfig;

std::string profile(const char* section, const char* key) {
    char buffer[256];
    GetProfileString(section, key, "<none>", buffer, sizeof buffer);
    return buffer;
}

TEST_F(WinIni, FirstStartMakesBothFilesWithGermanFormatsAndThePdfPrinter) {
    ASSERT_FALSE(exists("win.ini"));
    ASSERT_TRUE(platform::ensureProfiles());
    EXPECT_TRUE(exists("quillset.ini"));
    EXPECT_EQ(contents("quillset.ini"), "");
    EXPECT_EQ(platform::winIniFile(), file("win.ini"));
    EXPECT_EQ(platform::settingsFile(), file("quillset.ini"));

    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"intl", "sShortDate", "dd.MM.yyyy"},
        {"intl", "sLongDate", "dddd, d. MMMM yyyy"},
        {"intl", "iTime", "1"},
        {"intl", "iTLZero", "1"},
        {"intl", "sTime", ":"},
        {"intl", "s1159", ""},
        {"intl", "s2359", ""},
        {"windows", "device", "PDF-Datei,PDF,FILE:"},
    };
    for (const Entry& e : expected)
        EXPECT_EQ(profile(e.section, e.key), e.value) << "[" << e.section << "] " << e.key;
    // No temporary file of the seeding is left behind.
    EXPECT_EQ(kernel::profileSections(file("win.ini")),
              (std::vector<std::string>{"intl", "windows"}));
}

TEST_F(WinIni, SeedingFollowsTheUsersLocaleFromTheEnvironment) {
    // An empty locale takes back the fixture's de_DE, so the environment decides.
    platform::setProfileSeedLocale("");
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // This first read seeds the file, so it has to come while LC_ALL is still set.
    std::string shortDate = profile("intl", "sShortDate");
    std::string clock = profile("intl", "iTime");
    ::unsetenv("LC_ALL");
    EXPECT_EQ(shortDate, "dd.MM.yyyy");
    EXPECT_EQ(clock, "1");
}

TEST_F(WinIni, LocalesGiveTheirCustomaryFormats) {
    // The formats are asked for directly, without WIN.INI. The AM and PM texts are filled just for
    // the 12-hour clock, and the separator can be more than one character, as " h " shows.
    struct Case {
        const char* locale;
        const char* shortDate;
        const char* longDate;
        int clock24;
        int leadingZero;
        const char* separator;
        const char* am;
        const char* pm;
    } cases[] = {
        {"de_DE", "dd.MM.yyyy", "dddd, d. MMMM yyyy", 1, 1, ":", "", ""},
        {"en_US", "M/d/yyyy", "dddd, MMMM d, yyyy", 0, 0, ":", "AM", "PM"},
        {"en_GB", "dd/MM/yyyy", "dddd, d MMMM yyyy", 1, 1, ":", "", ""},
        {"fi_FI", "d.M.yyyy", "dddd d. MMMM yyyy", 1, 0, ".", "", ""},
        {"fr_CA", "yyyy-MM-dd", "dddd d MMMM yyyy", 1, 1, " h ", "", ""},
    };
    for (const Case& c : cases) {
        platform::IntlFormats intl = platform::intlFormatsFor(c.locale);
        EXPECT_EQ(intl.shortDate, c.shortDate) << c.locale;
        EXPECT_EQ(intl.longDate, c.longDate) << c.locale;
        EXPECT_EQ(intl.clock24, c.clock24) << c.locale;
        EXPECT_EQ(intl.leadingZero, c.leadingZero) << c.locale;
        EXPECT_EQ(intl.separator, c.separator) << c.locale;
        EXPECT_EQ(intl.amText, c.am) << c.locale;
        EXPECT_EQ(intl.pmText, c.pm) << c.locale;
    }
}

TEST_F(WinIni, TheDefaultPrinterBecomesTheDeviceEntry) {
    EXPECT_EQ(platform::deviceEntryFor("Laser_Buero"), "Laser_Buero,CUPS,CUPS:");
    EXPECT_EQ(platform::deviceEntryFor(""), "PDF-Datei,PDF,FILE:");
    // A comma inside the name would split the entry into four parts, so such a printer gives way
    // to the PDF entry, as an empty name does.
    EXPECT_EQ(platform::deviceEntryFor("odd,name"), "PDF-Datei,PDF,FILE:");

    platform::setProfileSeedPrinter([] { return std::string("Laser_Buero"); });
    EXPECT_EQ(profile("windows", "device"), "Laser_Buero,CUPS,CUPS:");
}

TEST_F(WinIni, TheRealPrinterQueryGivesAThreePartEntry) {
    // Null brings back the real query in place of the fixture's empty one. The answer depends on
    // the machine, so the checks look at the form alone: a name that is not empty, exactly two
    // commas and a colon at the end. Both the CUPS and the PDF entry fit this.
    platform::setProfileSeedPrinter(nullptr);
    std::string device = profile("windows", "device");
    std::size_t first = device.find(',');
    ASSERT_NE(first, std::string::npos) << device;
    std::size_t second = device.find(',', first + 1);
    ASSERT_NE(second, std::string::npos) << device;
    EXPECT_GT(first, 0u) << device;
    EXPECT_EQ(device.find(',', second + 1), std::string::npos) << device;
    EXPECT_EQ(device.back(), ':') << device;
}

TEST_F(WinIni, ExistingFilesAreNeverReseededOrEmptied) {
    // The lower-case mm differs from every seeded format, so a rewritten file would show.
    put("win.ini", "[intl]\nsShortDate=yyyy-mm-dd\n");
    put("quillset.ini", "[Defs]\npr=100\n");
    ASSERT_TRUE(platform::ensureProfiles());
    EXPECT_EQ(contents("win.ini"), "[intl]\nsShortDate=yyyy-mm-dd\n");
    EXPECT_EQ(contents("quillset.ini"), "[Defs]\npr=100\n");
    // Keys the file lacks come from the callers' defaults.
    EXPECT_EQ(GetProfileInt("intl", "iTLZero", 1), 1u);
    EXPECT_EQ(platform::profileString("intl", "sTime", ":"), ":");
}

TEST_F(WinIni, ProfileFunctionsWorkOnWinIni) {
    // No ensureProfiles comes first, yet the seeded formats must be there as well, as the check of
    // sShortDate below shows.
    ASSERT_TRUE(WriteProfileString("Extensions", "DTP", "/opt/quillset/bin/quillset ^.DTP"));
    EXPECT_EQ(profile("extensions", "dtp"), "/opt/quillset/bin/quillset ^.DTP");
    ASSERT_TRUE(WriteProfileString("intl", "iTime", "0"));
    // The default 7 differs from the seeded 1 and the written 0, so the result shows where the
    // value came from.
    EXPECT_EQ(GetProfileInt("INTL", "ITIME", 7), 0u);
    // The seeded entries stay where they were.
    EXPECT_EQ(profile("intl", "sShortDate"), "dd.MM.yyyy");
    ASSERT_TRUE(WriteProfileString("intl", "iTime", nullptr));
    EXPECT_EQ(GetProfileInt("intl", "iTime", 7), 7u);
    std::string whole = contents("win.ini");
    // Reading matched "extensions" in small letters, but the file keeps the spelling of the write.
    EXPECT_NE(whole.find("[Extensions]\nDTP=/opt/quillset/bin/quillset ^.DTP\n"), std::string::npos)
        << whole;
}

TEST_F(WinIni, NoConfigurationFolderMeansDefaultsAndFailedWrites) {
    // A plain file where the folder should be: the folder cannot be made.
    put("blocker", "");
    ::setenv("QUILLSET_CONFIG_DIR", file("blocker").c_str(), 1);
    // With no folder there is no path, and callers get an empty string. TearDown still removes the
    // right folder, since it goes by the folder field and not by the variable.
    EXPECT_EQ(platform::winIniFile(), "");
    EXPECT_FALSE(platform::ensureProfiles());
    EXPECT_EQ(profile("intl", "sTime"), "<none>");
    EXPECT_FALSE(WriteProfileString("intl", "sTime", "."));
}

} // namespace
