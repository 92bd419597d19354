// Files, processes and the outside implementations (dynamite, node-pkware) that the
// interoperability tests compare with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/compression/samples.h"

namespace external {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
};

bool writeFile(const fs::path& file, const samples::Bytes& data);
std::optional<samples::Bytes> readFile(const fs::path& file);

// Runs a program with arguments (no shell interpretation of them) and returns its exit status,
// or -1 when it could not be started. Standard output and error go to `log` when given.
int run(const std::vector<std::string>& command, const fs::path* log = nullptr);

std::optional<fs::path> findProgram(std::string_view name);

// The node-pkware package folder: $QUILLSET_NODE_PKWARE, else the one the build tree was
// configured with; nothing when it is not there.
std::optional<fs::path> nodePkwareDir();
// The script that runs a batch of node-pkware jobs.
fs::path nodeBatchScript();

} // namespace external
