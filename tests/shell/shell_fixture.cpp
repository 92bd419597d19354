/*
 * Runs the shell inside the test process. Set-up starts the harness, makes a fresh temporary
 * folder and points QUILLSET_CONFIG_DIR into it; the tests then start the shell, make files and
 * send commands through the helpers. Tear-down goes backwards: the shell shuts down first, then
 * the harness is reset and the folder deleted.
 */
#include "shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/startup.h"

namespace {
// The layer goes before the program's static data does.
struct StopHarnessAtTheEnd : ::testing::Environment {
    void TearDown() override { harness::stop(); }
};
// The variable exists so that the registration runs before main(). GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const stopHarness =
    ::testing::AddGlobalTestEnvironment(new StopHarnessAtTheEnd);
} // namespace

void ShellTest::SetUp() {
    harness::start();
    harness::reset();
    harness::setFailureHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillset-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    setenv("QUILLSET_CONFIG_DIR", configFolder().c_str(), 1);
}

void ShellTest::TearDown() {
    if (started_) ShutDown();
    harness::reset();
    // With an error code remove_all reports failure without throwing.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    unsetenv("QUILLSET_CONFIG_DIR");
}

bool ShellTest::startProgram(const std::string& file) {
    StartOptions options;
    options.file = file;
    options.configFolder = configFolder();
    std::filesystem::create_directories(configFolder());
    // Set before StartUp, so that ShutDown also runs after a start that failed.
    started_ = true;
    return StartUp(options) == StartResult::Running;
}

HWND ShellTest::startWithNewDocument() {
    if (!startProgram()) return 0;
    runUntilIdle();
    const HWND view = ViewOfFrame(TopmostDocumentWindow());
    if (view) SelectDocument(view);
    return view;
}

std::string ShellTest::makeFile(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

HWND ShellTest::openThroughStrip(UINT mode, const std::string& path) {
    std::vector<char> buffer(path.begin(), path.end());
    // The extra zero bytes end the path and leave room for the receiver to write.
    buffer.resize(path.size() + 4096, '\0');
    HWND strip = FindWindow("MaC", nullptr);
    return static_cast<HWND>(
        SendMessage(strip, WM_COMMAND, mode, reinterpret_cast<LPARAM>(buffer.data())));
}

void ShellTest::runUntilIdle() {
    // Delivering a request can cause new events, which the next round handles.
    for (int round = 0; round < 3; ++round) {
        harness::runUntilIdle();
        DeliverHandOvers();
    }
}

std::string windowTitle(HWND hwnd) {
    char text[512] = "";
    GetWindowText(hwnd, text, sizeof text);
    // Titles hold ANSI text; the tests compare in UTF-8.
    return codepage::utf8FromAnsi(text);
}

std::string windowClass(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

std::vector<HWND> documentFrames() {
    return DocumentFramesInZOrder();
}
