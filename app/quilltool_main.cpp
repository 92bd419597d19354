// quilltool SUBCOMMAND [ARGS...]: finds the subcommand in the dispatch table and runs it.
#include <cstdio>
#include <string>

#include "app/quilltool_commands.h"

namespace {

// Tested against the first argument only, which is why the bare word "help" is accepted here.
bool isHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h" || argument == "help";
}

void printOverview(std::FILE* to) {
    std::fputs("Aufruf: quilltool BEFEHL [ARGUMENTE...]\n"
               "        quilltool BEFEHL --help\n"
               "\n"
               "Werkzeuge für die Dateiformate und Bilder von Quillset.\n"
               "\n"
               "Befehle:\n",
               to);
    // A string_view need not end in a null character, so each text is printed with its length as
    // an int precision. Names shorter than ten characters are padded to line up the summaries.
    for (const auto& command : quilltool::subcommands())
        std::fprintf(to, "  %-10.*s %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.summary.size()),
                     command.summary.data());
}

// Returns a pointer to the table's own entry, not a copy, or null for an unknown name. The
// comparison is exact, including case.
const quilltool::Subcommand* find(std::string_view name) {
    for (const auto& command : quilltool::subcommands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printOverview(stderr);
        return 1;
    }
    const std::string_view name = argv[1];
    if (isHelp(name)) {
        printOverview(stdout);
        return 0;
    }
    const quilltool::Subcommand* command = find(name);
    if (command == nullptr) {
        std::fprintf(stderr, "quilltool: unbekannter Befehl '%s' (siehe quilltool --help)\n",
                     argv[1]);
        return 1;
    }
    // Skips the program name and the subcommand; with argc 2 the list is empty.
    quilltool::Arguments arguments(argv + 2, argv + argc);
    // Help wins wherever it stands, before the subcommand checks anything, so `pack a b -h` prints
    // the usage and packs nothing. The bare word "help" is left out here so that it can be a file
    // name.
    for (std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fwrite(command->usage.data(), 1, command->usage.size(), stdout);
            return 0;
        }
    }
    return command->run(arguments);
}
