// info, check and resave: document files. info and check read the file with the format's
// inspector; resave is the program's own open and save, run by the program beside this tool
// without a display.
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/quilltool_files.h"
#include "document/file_format_inspect.h"

namespace quilltool {
namespace {

// The one FILE argument of info and check; false after a usage message.
bool singleFile(const char* command, const Arguments& arguments, std::string& path) {
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        fail(std::string("Aufruf: quilltool ") + command + " DATEI");
        return false;
    }
    path = std::string(arguments[0]);
    return true;
}

// The program installed beside this tool.
std::string programBesideTool() {
    std::vector<char> self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return "quillset";
    std::string path(self.data(), static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    // In a build tree the tool and the program are both in app/.
    return folder + "/quillset";
}

} // namespace

int runInfo(const Arguments& arguments) {
    std::string path;
    if (!singleFile("info", arguments, path)) return 1;
    FileInspection inspection;
    if (!InspectDocumentFile(path, inspection)) return fail(path + ": die Datei kann nicht gelesen werden");
    std::printf("%s\n", inspection.json.c_str());
    for (const std::string& p : inspection.problems)
        std::fprintf(stderr, "quilltool: %s: %s\n", path.c_str(), p.c_str());
    return inspection.problems.empty() ? 0 : 1;
}

int runCheck(const Arguments& arguments) {
    std::string path;
    if (!singleFile("check", arguments, path)) return 1;
    FileInspection inspection;
    if (!InspectDocumentFile(path, inspection)) return fail(path + ": die Datei kann nicht gelesen werden");
    for (const std::string& p : inspection.problems)
        std::printf("%s: %s\n", path.c_str(), p.c_str());
    if (inspection.problems.empty()) std::printf("%s: keine Fehler gefunden\n", path.c_str());
    return inspection.problems.empty() ? 0 : 1;
}

int runResave(const Arguments& arguments) {
    ParsedArguments parsed;
    if (!parseArguments("resave", arguments, {}, {}, parsed)) return 1;
    std::string program = programBesideTool();
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) return fail(program + " kann nicht gestartet werden");
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "--resave", parsed.input.c_str(),
              parsed.output.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "quilltool: %s kann nicht gestartet werden\n", program.c_str());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace quilltool
