/*
 * Gives the tests temporary folders, whole-file reading and writing, and a way to find and run
 * outside programs. findProgram and nodePkwareDir return nothing when a tool is absent, which lets
 * a test skip. run quotes each argument, hands one line to the system shell and reduces the result
 * to an exit code or -1.
 */
#include "tests/compression/external_tools.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

namespace external {

TempDir::TempDir() {
    std::random_device entropy;
    for (;;) {
        path_ = fs::temp_directory_path() / ("quillset-test-" + std::to_string(entropy()));
        std::error_code error;
        // create_directory returns true only when it made the folder, so a name already taken
        // leads to a new random one.
        if (fs::create_directory(path_, error)) return;
    }
}

TempDir::~TempDir() {
    std::error_code error;
    fs::remove_all(path_, error);
}

bool writeFile(const fs::path& file, const samples::Bytes& data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

std::optional<samples::Bytes> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return samples::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// A single quote can't be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

int run(const std::vector<std::string>& command, const fs::path* log) {
    std::string line;
    for (const auto& argument : command)
        line += shellQuoted(argument) + " ";
    // 2>&1 has to follow the file redirection; placed before it, standard error would still go to
    // the old standard output.
    line += log != nullptr ? "> " + shellQuoted(log->string()) + " 2>&1" : "> /dev/null 2>&1";
    const int status = std::system(line.c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code; // the shell's "command not found"
}

std::optional<fs::path> findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error) &&
            (fs::status(candidate, error).permissions() & fs::perms::owner_exec) != fs::perms::none)
            return candidate;
        // For "/usr/bin:/bin" the first pass leaves "/bin"; with no colon left the rest becomes
        // empty and ends the loop.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

std::optional<fs::path> nodePkwareDir() {
    const char* configured = std::getenv("QUILLSET_NODE_PKWARE");
    // An environment variable that is set but empty counts as unset.
    const fs::path dir = configured != nullptr && *configured != '\0'
                             ? fs::path(configured)
                             : fs::path(QUILLSET_NODE_PKWARE);
    std::error_code error;
    if (fs::is_regular_file(dir / "dist" / "simple" / "index.js", error)) return dir;
    return std::nullopt;
}

fs::path nodeBatchScript() {
    return fs::path(QUILLSET_COMPRESSION_TEST_DIR) / "node_pkware_batch.mjs";
}

} // namespace external
