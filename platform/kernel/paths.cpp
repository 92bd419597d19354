/*
 * Works out where settings, shipped data and run-time files live, using environment variables, the
 * password database and the program's own location. The folder lookups try their sources in order
 * and report failure as an empty string, so callers must test for that before appending a name. No
 * result is cached: a lookup reads the environment again, and the only state kept is the fallback
 * data folder, which must be set before dataFolder can use it.
 */
#include "platform/kernel/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string builtInDataFolder;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string withoutTrailingSlash(std::string path) {
    // The size test keeps the root: "/" stays "/", while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates the folder and its missing parents; the folders made here are private to the user.
bool makeFolders(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    std::string partial;
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        // Acts only at a slash or at the end, so "/a/b" makes "/a" and then "/a/b". EEXIST is
        // accepted for parents already there; the final directory test rejects a plain file of
        // that name.
        if (pos != path.size() && path[pos] != '/') continue;
        partial = path.substr(0, pos);
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, ec);
}

// A folder only this user can enter: owned by us, not a link, no rights for group or others.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat examines a link itself, so a link to a folder fails S_ISDIR. Mode 0700 passes the
    // mask; 0750 leaves 0050 and fails.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string executableFolder() {
    std::string exe = kernel::programFile();
    return exe.empty() ? exe : fs::path(exe).parent_path().string();
}

} // namespace

namespace kernel {

std::string configFolder() {
    std::string folder = environment("QUILLSET_CONFIG_DIR");
    if (folder.empty()) {
        std::string base = environment("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is treated as unset, whereas a relative QUILLSET_CONFIG_DIR
        // is made absolute below.
        if (base.empty() || base[0] != '/') {
            std::string home = homeFolder();
            if (home.empty()) return {};
            base = home + "/.config";
        }
        folder = base + "/quillset";
    }
    folder = withoutTrailingSlash(canonicalPath(folder));
    return makeFolders(folder) ? folder : std::string();
}

std::string configFile(const std::string& name) {
    std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

std::string dataFolder() {
    std::string fromEnvironment = environment("QUILLSET_DATA_DIR");
    if (!fromEnvironment.empty()) return withoutTrailingSlash(canonicalPath(fromEnvironment));
    std::string exeFolder = executableFolder();
    if (!exeFolder.empty()) {
        std::string installed = canonicalPath(exeFolder + "/../share/quillset");
        if (isFolder(installed)) return installed;
    }
    if (isFolder(builtInDataFolder)) return withoutTrailingSlash(builtInDataFolder);
    return {};
}

void setBuiltInDataFolder(const std::string& folder) {
    builtInDataFolder = folder;
}

std::string runtimeFolder() {
    // The slash has to go before the lstat check, since a trailing slash would make lstat follow a
    // link.
    std::string xdg = withoutTrailingSlash(environment("XDG_RUNTIME_DIR"));
    if (!xdg.empty() && xdg[0] == '/' && isPrivateFolder(xdg)) return xdg;

    std::string tmp = environment("TMPDIR");
    if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
    std::string folder = withoutTrailingSlash(tmp) + "/quillset-" + std::to_string(getuid());
    // An existing entry is no error here, because the check that follows decides whether its
    // owner, type and mode are acceptable.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(folder) ? folder : std::string();
}

std::string programFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string canonicalPath(const std::string& path) {
    if (path.empty()) return {};
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    // realpath fails for a path that does not exist yet, such as a configuration folder before its
    // first use.
    return fullPath(path);
}

std::string fullPath(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return path;
    return withoutTrailingSlash(absolute.lexically_normal().string());
}

unsigned long long stableHash(const std::string& text) {
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        // The unsigned loop variable keeps bytes from 0x80 up from being sign-extended, and the
        // product wraps modulo 2^64.
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

int openRegularFile(const char* path) {
    if (path == nullptr) return -1;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace kernel
