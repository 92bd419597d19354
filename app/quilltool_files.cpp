/*
 * Reads, writes and parses for the subcommands, turning each failure into one line on standard
 * error. inputSize, readInput, writeOutput and parseArguments report through fail themselves and
 * then return an empty optional or false, so a caller only has to return 1 and should not print a
 * second message. readInput goes through inputSize first, and writeOutput takes the finished
 * bytes, so a subcommand holds its whole result in memory before the target is touched. No state
 * is kept between calls.
 */
#include "app/quilltool_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace quilltool {

int fail(const std::string& message) {
    std::fprintf(stderr, "quilltool: %s\n", message.c_str());
    return 1;
}

// The error_code overloads keep the filesystem library from throwing. A failed query leaves its
// reason in `error`; a directory or device sets none, so the message names the file type instead.
std::optional<std::uintmax_t> inputSize(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        fail(path + " kann nicht gelesen werden: " +
             (error ? error.message() : std::string("keine gewöhnliche Datei")));
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        fail(path + " kann nicht gelesen werden: " + error.message());
        return std::nullopt;
    }
    return size;
}

std::optional<Bytes> readInput(const std::string& path) {
    // Turns away directories, pipes and devices before the stream opens them; the size itself is
    // not needed here.
    if (!inputSize(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(path + " kann nicht gelesen werden: " + std::strerror(errno));
        return std::nullopt;
    }
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(path + " kann nicht gelesen werden: " + std::strerror(errno));
        return std::nullopt;
    }
    return data;
}

bool writeOutput(const std::string& path, std::span<const std::uint8_t> data) {
    // mkstemp overwrites the six X's in place, so the string must be writable and afterwards holds
    // the real name. Being in the target's folder keeps the rename within one file system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        fail(path + " kann nicht geschrieben werden: " + std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the result gets the permissions any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        // A signal can interrupt the call before a byte is written, which is no error. A short
        // write just moves the start: of 10000 bytes with 4096 taken, the next call offers the
        // remaining 5904.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Saved now because close may change errno.
    const int writeError = written == data.size() ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    // The order matters: rename runs only after a full write and a successful close, since some
    // file systems report a write error only on closing.
    if (writeError != 0 || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = writeError != 0 ? writeError : errno;
        ::unlink(temporary.c_str());
        fail(path + " kann nicht geschrieben werden: " + std::strerror(error));
        return false;
    }
    return true;
}

bool parseArguments(std::string_view command, const Arguments& arguments,
                    std::span<const std::string_view> flags,
                    std::span<const std::string_view> takesValue, ParsedArguments& parsed) {
    const auto usageError = [command](const std::string& message) {
        fail(std::string(command) + ": " + message + " (siehe quilltool " + std::string(command) +
             " --help)");
        return false;
    };
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" or an empty argument counts as positional. Options may stand before, between
        // or after the two file names.
        if (argument.size() > 1 && argument.front() == '-') {
            if (std::find(flags.begin(), flags.end(), argument) != flags.end()) {
                parsed.options.emplace_back(argument, std::string_view());
            } else if (std::find(takesValue.begin(), takesValue.end(), argument) !=
                       takesValue.end()) {
                if (i + 1 == arguments.size())
                    return usageError("die Option " + std::string(argument) + " braucht einen Wert");
                // The next argument is taken as it is, even when it starts with '-'. The stored
                // views point into the caller's text, which must outlive `parsed`.
                parsed.options.emplace_back(argument, arguments[++i]);
            } else {
                return usageError("unbekannte Option " + std::string(argument));
            }
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) return usageError("EIN und AUS erwartet");
    parsed.input = positional[0];
    parsed.output = positional[1];
    return true;
}

} // namespace quilltool
