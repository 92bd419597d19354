// The shell's pieces that work without windows: titles, message texts, window arrangement, the
// resource registry, the menu-host protocol and the program's folders.
#include "shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/kernel/paths.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/arrange.h"
#include "shell/menu_host.h"
#include "shell/resource_registry.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/window_title.h"

// Case names different files, so the title keeps the path's own case.
TEST(WindowTitle, PathsAreShortenedAndKeepTheirCaseForTheTitle) {
    // Both strings are bytes in the program's code page, so the expected title is compared byte
    // for byte.
    struct Case {
        const char* path;
        const char* title;
    };
    // A path with at most one folder above the file stays as it is. With more, only the last
    // folder and the file name are kept and "/.." stands for the rest: "/home/anna/brief.dtp"
    // loses "home" and becomes "/../anna/brief.dtp". Umlaut bytes must pass through unchanged.
    const Case cases[] = {
        {"/brief.DTP", "/brief.DTP"},
        {"/home/brief.DTP", "/home/brief.DTP"},
        {"/home/anna/brief.dtp", "/../anna/brief.dtp"},
        {"/daten/briefe/Flyer.dtp", "/../briefe/Flyer.dtp"},
        {"/home/anna/Briefe/2024/JANUAR.TXT", "/../2024/JANUAR.TXT"},
        {"relativ/PFAD.txt", "relativ/PFAD.txt"},
        {"/tmp/\xE4rger/\xC4PFEL.txt", "/../\xE4rger/\xC4PFEL.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPathForTitle(c.path), c.title) << c.path;
}

TEST(MessageText, FormatsWithTheClassicRules) {
    struct Case {
        const char* format;
        // An initializer_list only refers to its elements. They live as long as the array below
        // because that array is brace-initialized in place; a Case copied out of this function
        // would be left pointing at nothing.
        std::initializer_list<MessageArg> args;
        const char* expected;
    };
    // 70000 does not fit in 16 bits, so %i shows 70000 - 65536 = 4464, and -1 read as an unsigned
    // word is 65535. The sign counts towards the width, so -42 in %05i gets two zeros. When the
    // arguments run out, %s gives nothing and %i gives 0.
    const Case cases[] = {
        {"Datei %s nicht gefunden!", {"commdlg.dll"}, "Datei commdlg.dll nicht gefunden!"},
        {"%s %i", {"Quillset - (Ohne Namen)", 12}, "Quillset - (Ohne Namen) 12"},
        {"%i", {-5}, "-5"},
        {"%i", {70000}, "4464"},    // a word argument keeps 16 bits
        {"%ld", {70000L}, "70000"}, // a long one keeps 32
        {"%u", {-1}, "65535"},
        {"%x %X", {255, 255}, "ff FF"},
        {"[%5i][%-5i][%05i]", {42, 42, -42}, "[   42][42   ][-0042]"},
        {"[%.3s][%6s]", {"abcdef", "ab"}, "[abc][    ab]"},
        {"%c%c", {'O', 'K'}, "OK"},
        {"Zoom: %i%%", {100}, "Zoom: 100%"},
        {"%s und %i", {}, " und 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessageText(c.format, c.args), c.expected) << c.format;

    std::string longText(2000, 'x');
    // The result is cut at 1024 characters, however long the argument is.
    EXPECT_EQ(FormatMessageText("%s", {longText.c_str()}).size(), 1024u);
}

TEST(Arrangement, SizesAndPlacesByTheCommand) {
    const ArrangeGeometry screen{RECT{0, 0, 1024, 768}, 1024, 20};
    struct Case {
        UINT command;
        int count;
        std::vector<RECT> placed; // left, top, width, height
    };
    // The area is divided in whole pixels: three columns of 1024 give 341 each and leave one pixel
    // over. Overlapping windows step by 20, so three of them are 40 smaller than the screen and
    // the last ends exactly at its edge, 40 + 984 = 1024. Eight stacked windows would be 768 / 8 =
    // 96 high, which is under the limit. A command that is no arrangement also gives an empty
    // list.
    const Case cases[] = {
        {arrangecmd::kStacked, 3, {{0, 0, 1024, 256}, {0, 256, 1024, 256}, {0, 512, 1024, 256}}},
        // Five windows side by side: 3 columns, 2 rows; the fourth starts the second row.
        {arrangecmd::kSideBySide,
         5,
         {{0, 0, 341, 384},
          {341, 0, 341, 384},
          {682, 0, 341, 384},
          {0, 384, 341, 384},
          {341, 384, 341, 384}}},
        {arrangecmd::kSideBySide, 1, {{0, 0, 1024, 768}}},
        {arrangecmd::kOverlapping, 3, {{0, 0, 984, 728}, {20, 20, 984, 728}, {40, 40, 984, 728}}},
        // Windows lower than 100 pixels: the command does nothing.
        {arrangecmd::kStacked, 8, {}},
        {arrangecmd::kStacked, 0, {}},
        {1933, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<RECT> placed = ArrangementFor(c.command, screen, c.count);
        // Stops the test on a different count, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(placed.size(), c.placed.size()) << c.command << " with " << c.count;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].left, c.placed[i].left) << c.command << " #" << i;
            EXPECT_EQ(placed[i].top, c.placed[i].top) << c.command << " #" << i;
            // The second of the side-by-side windows starts at 341 and has 341 here, not 682: a
            // caller that takes these two fields for edges would size the window wrongly.
            EXPECT_EQ(placed[i].right, c.placed[i].right) << c.command << " #" << i;
            EXPECT_EQ(placed[i].bottom, c.placed[i].bottom) << c.command << " #" << i;
        }
    }
    // Below the strip's menu bar the area starts lower.
    const ArrangeGeometry belowMenu{RECT{0, 20, 1024, 768}, 1024, 20};
    // The menu bar takes 20 of the 768 pixels, so two windows share 748 and each is 374 high.
    std::vector<RECT> stacked = ArrangementFor(arrangecmd::kStacked, belowMenu, 2);
    ASSERT_EQ(stacked.size(), 2u);
    EXPECT_EQ(stacked[0].top, 20);
    EXPECT_EQ(stacked[1].top, 20 + 374);
    // A narrow screen: side by side windows narrower than 150 pixels cancel the command.
    const ArrangeGeometry narrow{RECT{0, 0, 600, 768}, 600, 20};
    // Four columns of 600 / 4 = 150 would just be wide enough; 17 windows need more columns than
    // that.
    EXPECT_TRUE(ArrangementFor(arrangecmd::kSideBySide, narrow, 17).empty());
}

class ShellPieces : public ShellTest {};

TEST_F(ShellPieces, TheResourceRegistryReleasesWhatWasRegistered) {
    ResetShellState();
    // Other objects may already be alive, so the checks below compare with this count and not with
    // zero.
    const int before = platform::liveGdiObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(RegisterResource(brush, 'B'));
    ASSERT_TRUE(RegisterResource(pen, 'P'));
    // A handle of 0 is refused and takes no entry, which is why the count below is 2 and not 3.
    EXPECT_FALSE(RegisterResource(0, 'B'));
    EXPECT_EQ(RegisteredResourceCount(), 2);
    EXPECT_EQ(platform::liveGdiObjectCount(), before + 2);
    ReleaseRegisteredResources();
    EXPECT_EQ(RegisteredResourceCount(), 0);
    // The registry gives up its own storage too, not only the objects listed in it.
    EXPECT_EQ(Shell().resourceRegistry, 0);
    EXPECT_EQ(platform::liveGdiObjectCount(), before);
}

namespace {

// Set by the test before discovery and read by the window procedure; 0 means that no number is
// registered yet.
UINT dcoMessage = 0;
std::vector<std::pair<WPARAM, LPARAM>> hostLog;

// A menu host as an outside program would be: it answers the discovery with its handle.
LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Without the first test, a number of 0 would match message 0, WM_NULL, and log it as a host
    // command.
    if (dcoMessage && msg == dcoMessage) {
        hostLog.emplace_back(wParam, lParam);
        // For discovery, lParam is the address of a WORD belonging to the asker, and the answer is
        // written there; the return value is 0 for every command.
        if (wParam == dco::kDiscover) *reinterpret_cast<WORD*>(lParam) = hwnd;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

TEST_F(ShellPieces, TheMenuHostIsFoundByTheDiscoveryMessage) {
    ResetShellState();
    // This part has to run before the host window exists, because it checks the state after a
    // search that finds nothing.
    EXPECT_FALSE(DiscoverMenuHost()) << "no host runs";
    EXPECT_EQ(Shell().menuHostMessage, 0u) << "without a host the number is forgotten";
    EXPECT_FALSE(Shell().shellFlags & shellflag::kMenuHost);
    EXPECT_FALSE(MenuHostShowMenu(1, 2));

    WNDCLASS wc{};
    wc.lpfnWndProc = hostProc;
    wc.lpszClassName = "TestMenuHost";
    ASSERT_TRUE(RegisterClass(&wc));
    // Windows gives the same number for the same name, so the test learns the number the shell
    // will use. It must be known before the discovery below, or the host would not answer.
    dcoMessage = RegisterWindowMessage("DCO");
    hostLog.clear();
    HWND host = CreateWindow("TestMenuHost", "Host", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_TRUE(host);

    EXPECT_TRUE(DiscoverMenuHost());
    EXPECT_EQ(Shell().menuHost, host);
    EXPECT_EQ(Shell().menuHostMessage, dcoMessage);
    EXPECT_TRUE(Shell().shellFlags & shellflag::kMenuHost);
    EXPECT_TRUE(MenuHostShowMenu(0x1234, 0x5678));
    MenuHostShowMenu(0x1234, 0);
    MenuHostRefresh();
    // Entry 0 is the discovery itself, followed by the two menu calls and the refresh.
    ASSERT_EQ(hostLog.size(), 4u);
    EXPECT_EQ(hostLog[1].first, dco::kShowMenu);
    // The first argument travels in the low word and the second in the high word, here 0x56781234.
    EXPECT_EQ(hostLog[1].second, MAKELPARAM(0x1234, 0x5678));
    // A second argument of 0 clears the whole value: the first argument, 0x1234, is not sent
    // either.
    EXPECT_EQ(hostLog[2].second, 0) << "removing the menu sends 0";
    EXPECT_EQ(hostLog[3].first, dco::kRefresh);

    // A host that has gone is forgotten at the next discovery.
    DestroyWindow(host);
    EXPECT_FALSE(DiscoverMenuHost());
    EXPECT_FALSE(Shell().shellFlags & shellflag::kMenuHost);
    // The class can only be unregistered once its last window is destroyed.
    UnregisterClass("TestMenuHost", 0);
    dcoMessage = 0;
}

TEST_F(ShellPieces, TheConfigurationFolderComesFromTheEnvironmentAndIsMade) {
    const std::string base = folder();
    struct Case {
        const char* configDir;
        const char* xdgConfigHome;
        const char* home;
        std::string expected;
    };
    // The first variable that is set wins. The program's own variable names the folder itself,
    // while the other two get "quillset" or ".config/quillset" appended. An empty value counts as
    // not set, as the last case shows.
    const Case cases[] = {
        {"eigen", "xdg", "home", base + "/eigen"},
        {nullptr, "xdg", "home", base + "/xdg/quillset"},
        {nullptr, nullptr, "home", base + "/home/.config/quillset"},
        {"", "xdg", "home", base + "/xdg/quillset"},
    };
    const char* savedHome = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may not survive the setenv calls below.
    std::string home = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        // A null value removes the variable and an empty one sets it to empty text; other values
        // become folders under the test's own folder.
        auto set = [&](const char* name, const char* value) {
            if (!value)
                unsetenv(name);
            else
                setenv(name, value[0] ? (base + "/" + value).c_str() : "", 1);
        };
        set("QUILLSET_CONFIG_DIR", c.configDir);
        set("XDG_CONFIG_HOME", c.xdgConfigHome);
        set("HOME", c.home);
        const std::string& expected = c.expected;
        std::string folderMade = kernel::configFolder();
        EXPECT_EQ(folderMade, expected);
        // The struct keyword is needed because stat is also the name of the function called next.
        struct stat st {};
        ASSERT_EQ(stat(expected.c_str(), &st), 0) << expected;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(kernel::configFile("quillset.ini"), expected + "/quillset.ini");
    }
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(ShellPieces, ThePrivateRuntimeFolderRefusesAFolderOthersCanEnter) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved ? saved : "";
    std::string open = folder() + "/offen";
    std::string closed = folder() + "/privat";
    mkdir(open.c_str(), 0755);
    // mkdir's mode is reduced by the umask; with a umask of 077 the folder would come out private
    // and be accepted. chmod sets the mode exactly.
    chmod(open.c_str(), 0755);
    mkdir(closed.c_str(), 0700);

    setenv("XDG_RUNTIME_DIR", closed.c_str(), 1);
    EXPECT_EQ(kernel::runtimeFolder(), closed);
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    std::string fallback = kernel::runtimeFolder();
    EXPECT_NE(fallback, open);
    // The replacement folder carries the user's number in its name, for example "/quillset-1000"
    // for user 1000.
    EXPECT_NE(fallback.find("/quillset-" + std::to_string(getuid())), std::string::npos);

    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(Paths, FullAndCanonicalForms) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // "." is dropped and ".." removes the folder before it, so "b" goes as well.
    EXPECT_EQ(kernel::fullPath("/a/./b/../c.dtp"), "/a/c.dtp");
    EXPECT_EQ(kernel::fullPath("x.dtp"), std::string(cwd) + "/x.dtp");
    // An empty path stays empty and does not turn into the current folder.
    EXPECT_EQ(kernel::fullPath(""), "");
    EXPECT_EQ(kernel::canonicalPath("/"), "/");
    EXPECT_NE(kernel::stableHash("/a"), kernel::stableHash("/b"));
    EXPECT_EQ(kernel::stableHash(""), 14695981039346656037ull);
}
