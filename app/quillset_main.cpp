// quillset [DATEI]: the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/paths.h"
#include "platform/user/application.h"
#include "platform/user/window.h"
#include "shell/startup.h"

#ifndef QUILLSET_VERSION
#define QUILLSET_VERSION "0"
#endif

namespace {

constexpr int kUsageError = 2;

const char kHelp[] =
    "Aufruf: quillset [OPTION] [DATEI]\n"
    "Startet Quillset mit DATEI (einem Quill-Dokument oder einer Textdatei) oder, ohne DATEI,\n"
    "mit einem neuen Dokument. Läuft Quillset für denselben Konfigurationsordner schon, öffnet\n"
    "das laufende Programm die Datei, und dieser Aufruf endet.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help           diese Hilfe zeigen\n"
    "      --version        die Version zeigen\n"
    "      --quit-when-shown\n"
    "                       das Programm beenden, sobald das erste Dokumentfenster gezeigt\n"
    "                       und gezeichnet ist (für die Messung der Startzeit)\n"
    "\n"
    "Batch-Optionen, die ohne grafische Anzeige arbeiten, gibt es in dieser Version noch nicht.\n"
    "\n"
    "Umgebung:\n"
    "  QUILLSET_CONFIG_DIR  Konfigurationsordner (sonst $XDG_CONFIG_HOME/quillset oder\n"
    "                       ~/.config/quillset)\n"
    "  QUILLSET_DATA_DIR    Ordner der mitgelieferten Dateien\n"
    "  QT_QPA_PLATFORM      Anzeigesystem: xcb, wayland oder offscreen (ohne Bildschirm)\n";

struct Arguments {
    bool help = false;
    bool version = false;
    bool quitWhenShown = false;
    std::string file;
    std::string error;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            args.help = true;
        } else if (!optionsEnded && arg == "--version") {
            args.version = true;
        } else if (!optionsEnded && arg == "--quit-when-shown") {
            args.quitWhenShown = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            args.error = "unbekannte Option '" + std::string(arg) + "'";
        } else if (args.file.empty()) {
            args.file = std::string(arg);
        } else {
            args.error = "nur eine Datei kann angegeben werden";
        }
    }
    return args;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0];
}

// Chooses the windowing system before Qt starts: X11 where it exists (the program places its
// own windows, which Wayland does not allow), else Wayland. False when there is no display at
// all and no display-less platform was asked for.
bool chooseDisplay() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    bool x11 = isSet("DISPLAY");
    bool wayland = isSet("WAYLAND_DISPLAY");
    if (chosen && chosen[0]) {
        std::string_view platform = chosen;
        if (platform.starts_with("xcb")) return x11;
        if (platform.starts_with("wayland")) return wayland;
        return true; // offscreen and the other display-less platforms
    }
    if (x11) return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
    if (wayland) return setenv("QT_QPA_PLATFORM", "wayland", 1) == 0;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args = parseArguments(argc, argv);
    if (!args.error.empty()) {
        std::fprintf(stderr, "quillset: %s\nMehr zeigt 'quillset --help'.\n", args.error.c_str());
        return kUsageError;
    }
    if (args.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args.version) {
        std::printf("quillset %s\n", QUILLSET_VERSION);
        return 0;
    }
    if (!chooseDisplay()) {
        std::fprintf(stderr, "quillset: Keine grafische Anzeige gefunden (DISPLAY und "
                             "WAYLAND_DISPLAY sind leer); ohne Anzeige arbeitet Quillset nur mit "
                             "Batch-Optionen, die 'quillset --help' nennt.\n");
        return 1;
    }

#ifdef QUILLSET_SOURCE_DATA_DIR
    kernel::setBuiltInDataFolder(QUILLSET_SOURCE_DATA_DIR);
#endif
    StartOptions options;
    options.file = args.file;
    options.showCommand = SW_SHOWNORMAL;
    options.quitWhenShown = args.quitWhenShown;
    options.configFolder = kernel::configFolder();
    if (options.configFolder.empty())
        std::fprintf(stderr, "quillset: Der Konfigurationsordner kann nicht angelegt werden.\n");

    if (!platform::initialise(argc, argv)) {
        std::fprintf(stderr, "quillset: Die grafische Anzeige kann nicht geöffnet werden.\n");
        return 1;
    }
    int status = RunQuillset(options);
    platform::shutdown();
    return status;
}
