// metafile: hands its arguments to quilltool-metafile, the program beside this one that reads
// and plays vector pictures (it needs the platform's graphics, which this tool does not link).
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/quilltool_files.h"

namespace quilltool {

int runMetafile(const Arguments& arguments) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return fail("metafile: quilltool-metafile nicht gefunden");
    std::string program(self, static_cast<std::size_t>(n));
    program = program.substr(0, program.rfind('/') + 1) + "quilltool-metafile";
    std::vector<std::string> words{program};
    for (std::string_view a : arguments)
        words.emplace_back(a);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return fail("metafile: " + program + " kann nicht gestartet werden");
}

} // namespace quilltool
