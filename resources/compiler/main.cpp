// quillrc: compiles the program's resource sources into a C++ source file.
//   quillrc -o resources.cpp [-d resources.d] strings.rc menus.rc ...
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resources/compiler/emit_cpp.h"
#include "resources/compiler/parser.h"

namespace {

// Binary mode keeps line ends as they are in `text`. If the open fails, the stream stays in its
// failed state, the write does nothing and the result is false.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int usage() {
    std::fprintf(stderr, "usage: quillrc -o OUTPUT.cpp [-d DEPFILE] SOURCE.rc...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string output, depfile;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given as the last argument has no value, so it falls through to the next
        // branch and ends in the usage text. If an option is repeated, the last value wins.
        if ((arg == "-o" || arg == "-d") && i + 1 < argc) {
            (arg == "-o" ? output : depfile) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            sources.push_back(arg);
        }
    }
    if (output.empty() || sources.empty()) return usage();

    quillrc::Module module;
    std::vector<std::string> errors;
    // On any error all collected messages are printed and no output is written, so an earlier
    // output file stays as it was.
    if (!quillrc::compileFiles(sources, module, errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    if (!writeFile(output, quillrc::emitCpp(module))) {
        std::fprintf(stderr, "quillrc: cannot write %s\n", output.c_str());
        return 1;
    }
    // The dependency list names the output path as its target and is written only once that file
    // has been written.
    if (!depfile.empty() && !writeFile(depfile, quillrc::emitDepfile(module, output))) {
        std::fprintf(stderr, "quillrc: cannot write %s\n", depfile.c_str());
        return 1;
    }
    return 0;
}
