// File access and error reporting shared by the subcommands. Output goes to a temporary file
// beside the target and is renamed over it only when complete, so a failed run leaves no
// partial file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/quilltool_commands.h"

namespace quilltool {

using Bytes = std::vector<std::uint8_t>;

// Prints "quilltool: MESSAGE" to standard error; returns the failure exit status (1).
int fail(const std::string& message);

// The whole file, or nothing after reporting why on standard error.
std::optional<Bytes> readInput(const std::string& path);
// The size of a regular file, or nothing after reporting why.
std::optional<std::uintmax_t> inputSize(const std::string& path);
// Writes all bytes to `path` by way of a temporary file; false after reporting why.
bool writeOutput(const std::string& path, std::span<const std::uint8_t> data);

// Splits arguments into options and the positional IN and OUT. `takesValue` names the options
// that consume the next argument. False after reporting a usage error.
struct ParsedArguments {
    std::vector<std::pair<std::string_view, std::string_view>> options;
    std::string input;
    std::string output;
};
bool parseArguments(std::string_view command, const Arguments& arguments,
                    std::span<const std::string_view> flags,
                    std::span<const std::string_view> takesValue, ParsedArguments& parsed);

} // namespace quilltool
