// quillset [DATEI]: the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "document/document.h"
#include "document/page_file.h"
#include "document/recovery.h"
#include "pictures/bitmap_object.h"
#include "pictures/metafile_object.h"
#include "platform/kernel/paths.h"
#include "platform/user/application.h"
#include "platform/user/window.h"
#include "shapes/shape_handlers.h"
#include "shell/damaged_files.h"
#include "shell/open_document.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/subsystem_calls.h"
#include "text/text_box_tool.h"
#include "print/print_document.h"
#include "view/page_export.h"

#ifndef QUILLSET_VERSION
// Parses the command line into one Arguments value, then runs either a batch job without windows
// or the program with its windows. Parsing, help, version and the checks of option combinations
// come before Qt starts, so they need no display. Batch jobs share startBatch, which forces the
// offscreen platform and registers the object types; the exports and printing also share
// runOnDocument, which opens the document, runs the given output and shuts the platform down. The
// windowed way has to choose its display before platform::initialise, because Qt reads
// QT_QPA_PLATFORM as it starts.
#define QUILLSET_VERSION "0"
#endif

namespace {

// Exit status for a command line that cannot be parsed or combines options wrongly; 1 is used for
// work that failed or read its document only in part.
constexpr int kUsageError = 2;

// Nothing ties this text to the comparisons in parseArguments: a new option needs an entry in
// both.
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
    "Batch-Optionen (ohne grafische Anzeige und ohne Fenster):\n"
    "      --export-png ORDNER [DATEI]\n"
    "                       jede Seite von DATEI (ohne DATEI: eines neuen Dokuments) als\n"
    "                       page-NNN.png in ORDNER schreiben\n"
    "      --page N         nur Seite N schreiben\n"
    "      --zoom PROZENT   Maßstab 25 bis 800 (Vorgabe 100)\n"
    "      --export-pdf AUS.pdf [DATEI]\n"
    "                       DATEI über den Druck in die PDF-Datei AUS.pdf drucken, jedes\n"
    "                       gedruckte Blatt (auch Bandseiten und Farbauszüge) eine PDF-Seite\n"
    "      --print-to DRUCKER [DATEI]\n"
    "                       DATEI über den Druck auf der CUPS-Warteschlange DRUCKER drucken,\n"
    "                       auf dem Papier des Dokuments\n"
    "      --pages A-B      nur die Seiten A bis B drucken (mit --export-pdf, --print-to)\n"
    "      --separations    farbsepariert drucken: je Seite Cyan, Magenta, Gelb und Schwarz\n"
    "                       als Graustufen mit Passkreuzen (mit --export-pdf, --print-to)\n"
    "      --resave EIN AUS das Dokument EIN öffnen und mit allen Seiten neu geschrieben als\n"
    "                       AUS sichern; nicht lesbare Seiten und Objekte werden ausgelassen\n"
    "                       und gemeldet (Status 1); fehlen Seitenverzeichnis oder Dateiende,\n"
    "                       werden die unversehrten Seiten gerettet\n"
    "\n"
    "Umgebung:\n"
    "  QUILLSET_CONFIG_DIR  Konfigurationsordner (sonst $XDG_CONFIG_HOME/quillset oder\n"
    "                       ~/.config/quillset)\n"
    "  QUILLSET_DATA_DIR    Ordner der mitgelieferten Dateien\n"
    "  QT_QPA_PLATFORM      Anzeigesystem: xcb, wayland oder offscreen (ohne Bildschirm)\n";

// The defaults mean "not given", and main picks the job by comparing with them.
struct Arguments {
    bool help = false;
    bool version = false;
    bool quitWhenShown = false;
    bool exportPng = false;
    bool resave = false;
    bool exportPdf = false;
    std::string pdfPath;
    bool printTo = false;
    std::string queue;
    // Both ends stay 0 without --pages. A valid range cannot give 0, since parsePageRange wants at
    // least 1.
    long firstPage = 0;
    long lastPage = 0;
    // Kept apart from the numbers so that main can refuse --pages when nothing is printed.
    bool pagesGiven = false;
    bool separations = false;
    std::string resaveOutput;
    std::string exportFolder;
    // 0 stands for no single page chosen; exportPng lets it pass and refuses negative numbers.
    long page = 0;
    long zoom = 100;
    // The one file operand, or EIN of --resave. Empty means a new document.
    std::string file;
    // Parsing goes on after an error, so the last one found is the one main shows.
    std::string error;
};

// The whole text must be a decimal number. On failure out keeps its old value, so a default
// survives.
bool parseNumber(const char* text, long& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The first test catches text without digits, such as "", the second catches a rest: "12a"
    // stops at the a.
    if (end == text || *end != '\0') return false;
    out = value;
    return true;
}

// "A-B" or "A", both at least 1.
bool parsePageRange(const char* text, long& first, long& last) {
    std::string_view t = text;
    // Without a dash this is npos, and substr(0, npos) below yields the whole text.
    const size_t dash = t.find('-');
    const std::string a(t.substr(0, dash));
    // "3-7" gives 3 and 7, and "5" gives 5 and 5. "-5" and "3-" fail because one side is empty,
    // "2--4" because its second part is -4.
    const std::string b(dash == std::string_view::npos ? a : std::string(t.substr(dash + 1)));
    return parseNumber(a.c_str(), first) && parseNumber(b.c_str(), last) && first >= 1 &&
           last >= 1;
}

// One pass from left to right. An option that needs a value takes the next word whatever it looks
// like, so a folder may begin with a dash.
Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            // From here on each word counts as a file, which is how a name beginning with a dash
            // can be given.
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            args.help = true;
        } else if (!optionsEnded && arg == "--version") {
            args.version = true;
        } else if (!optionsEnded && arg == "--quit-when-shown") {
            args.quitWhenShown = true;
        } else if (!optionsEnded && arg == "--export-png") {
            args.exportPng = true;
            if (i + 1 < argc)
                args.exportFolder = argv[++i];
            else
                args.error = "--export-png braucht einen Ordner";
        } else if (!optionsEnded && arg == "--export-pdf") {
            args.exportPdf = true;
            if (i + 1 < argc)
                args.pdfPath = argv[++i];
            else
                args.error = "--export-pdf braucht eine Datei";
        } else if (!optionsEnded && arg == "--print-to") {
            args.printTo = true;
            if (i + 1 < argc)
                args.queue = argv[++i];
            else
                args.error = "--print-to braucht einen Drucker";
        } else if (!optionsEnded && arg == "--pages") {
            args.pagesGiven = true;
            if (i + 1 >= argc || !parsePageRange(argv[i + 1], args.firstPage, args.lastPage))
                args.error = "--pages braucht einen Bereich A-B";
            // Steps over the range. If it was missing, i has now reached argc and the loop ends.
            ++i;
        } else if (!optionsEnded && arg == "--separations") {
            args.separations = true;
        } else if (!optionsEnded && arg == "--resave") {
            args.resave = true;
            // Both names must be there before either is taken; AUS is never looked for among the
            // ordinary operands.
            if (i + 2 < argc) {
                args.file = argv[++i];
                args.resaveOutput = argv[++i];
            } else {
                args.error = "--resave braucht zwei Dateien";
            }
        } else if (!optionsEnded && (arg == "--page" || arg == "--zoom")) {
            // A local value keeps the default of page or zoom intact when the number is bad.
            long value = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], value))
                args.error = std::string(arg) + " braucht eine Zahl";
            else
                (arg == "--page" ? args.page : args.zoom) = value;
            // A bad number is skipped too, otherwise it would be taken for the file name in the
            // next round.
            ++i;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here: the size test leaves it to the file branch.
            args.error = "unbekannte Option '" + std::string(arg) + "'";
        } else if (args.file.empty()) {
            args.file = std::string(arg);
        } else {
            args.error = "nur eine Datei kann angegeben werden";
        }
    }
    return args;
}

// A variable that is set but empty counts as not set.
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
        // The user's own choice is left as it is; for xcb and wayland only the matching display
        // variable is checked.
        std::string_view platform = chosen;
        // A prefix is compared because Qt's platform names can carry more behind them, as in
        // "xcb:..." or "wayland-egl".
        if (platform.starts_with("xcb")) return x11;
        if (platform.starts_with("wayland")) return wayland;
        return true; // offscreen and the other display-less platforms
    }
    // X11 is tested first, so a Wayland session that also sets DISPLAY gets xcb. If setenv fails,
    // the answer is the same as for no display.
    if (x11) return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
    if (wayland) return setenv("QT_QPA_PLATFORM", "wayland", 1) == 0;
    return false;
}

// The object types whose records documents hold, as start-up registers them.
void registerObjectTypes() {
    // Only startBatch calls this; the windowed way goes to RunQuillset without it.
    RegisterShapeHandlers();
    text::InstallTextEngine();
    RegisterBitmapObjects();
    RegisterMetafileObjects();
}

// The work without windows (exports, resaving): Qt on its offscreen platform, the object types
// registered. False, with the message shown, when Qt cannot start.
bool startBatch(int argc, char** argv) {
    // Replaces even a platform the user has set, and must come before initialise, where Qt reads
    // it.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef QUILLSET_SOURCE_DATA_DIR
    kernel::setBuiltInDataFolder(QUILLSET_SOURCE_DATA_DIR);
#endif
    // When this fails, the callers return 1 without calling platform::shutdown.
    if (!platform::initialise(argc, argv)) {
        std::fprintf(stderr, "quillset: Qt kann nicht gestartet werden.\n");
        return false;
    }
    registerObjectTypes();
    return true;
}

// A named file must be readable; no file (a new document) is fine.
bool readableOrNone(const std::string& file) {
    // An empty name ends the test before access is asked. This is an early check for a clear
    // message; opening can still fail later and reports through its own error text.
    if (file.empty() || access(file.c_str(), R_OK) == 0) return true;
    std::fprintf(stderr, "quillset: Die Datei %s kann nicht gelesen werden.\n", file.c_str());
    return false;
}

// Opens the document without windows or a display (never handing over to a running program)
// and runs one batch output on it; 1 with its message on stderr when it fails.
int runOnDocument(const Arguments& args, int argc, char** argv,
                  const std::function<bool(std::string&)>& output) {
    // Checked before Qt starts, so a mistyped name is answered at once.
    if (!readableOrNone(args.file)) return 1;
    if (!startBatch(argc, argv)) return 1;
    std::string error;
    // The output runs only on a document that was opened. Both steps write to the same error text,
    // and the one that failed is shown below.
    const bool ok = OpenDocumentForBatch(args.file, error) && output(error);
    // Comes after the output, which may still need the platform, and on failure as well as
    // success. The error text is a plain string and outlives it.
    platform::shutdown();
    if (!ok) {
        std::fprintf(stderr, "quillset: %s\n", error.c_str());
        return 1;
    }
    // What was read in part was named on standard error as it was read.
    return BatchReadWasIncomplete() ? 1 : 0;
}

// Renders the document through the view's painter into PNG files.
int exportPng(const Arguments& args, int argc, char** argv) {
    if (args.page < 1 && args.page != 0) {
        std::fprintf(stderr, "quillset: Seitennummern beginnen mit 1.\n");
        return 1;
    }
    // The lambda may hold args by reference because runOnDocument calls it before returning and
    // does not store it.
    return runOnDocument(args, argc, argv, [&](std::string& error) {
        PngExport request;
        request.folder = args.exportFolder;
        request.onlyPage = args.page;
        request.percent = static_cast<int>(args.zoom);
        return ExportPagesAsPng(request, error);
    });
}

// Prints the document through the print job into a PDF file.
int exportPdf(const Arguments& args, int argc, char** argv) {
    return runOnDocument(args, argc, argv, [&](std::string& error) {
        PdfExport request;
        request.path = args.pdfPath;
        // Both page numbers are 0 when --pages was not given.
        request.firstPage = args.firstPage;
        request.lastPage = args.lastPage;
        request.separations = args.separations;
        return ExportPagesAsPdf(request, error);
    });
}

// Prints the document through the print job onto a CUPS queue.
int printToQueue(const Arguments& args, int argc, char** argv) {
    // The same page range and separations as exportPdf passes on; only the target differs.
    return runOnDocument(args, argc, argv, [&](std::string& error) {
        QueuePrint request;
        request.queue = args.queue;
        request.firstPage = args.firstPage;
        request.lastPage = args.lastPage;
        request.separations = args.separations;
        return PrintPagesToQueue(request, error);
    });
}

// Both callers have already ruled out FileWriteResult::Saved, so every result other than
// ReadOnlyFile gets the general message.
void reportSaveFailure(const std::string& output, FileWriteResult result) {
    if (result == FileWriteResult::ReadOnlyFile)
        std::fprintf(stderr, "quillset: Die Datei %s ist schreibgeschützt.\n", output.c_str());
    else
        std::fprintf(stderr, "quillset: %s kann nicht gesichert werden.\n", output.c_str());
}

// A file without a readable tail or index: the intact page sections are written as a new
// document when there are any. The status is 1 either way (the file was not read completely).
int resaveRecoveredPages(const std::string& input, const std::string& output) {
    RecoveredPages pages;
    // A search that succeeds but finds no page counts as failure, so no empty document is written.
    // The pages are freed on both ways out of the function.
    if (!RecoverPagesFromFile(input, pages) || pages.pages.empty()) {
        FreeRecoveredPages(pages);
        std::fprintf(stderr, "quillset: %s ist kein lesbares Quill-Dokument.\n", input.c_str());
        return 1;
    }
    // The settings of the damaged document are not recovered, so the new file gets those of a new
    // document.
    DocumentRecord info;
    ApplyNewDocumentDefaults(info, opencmd::kNewDocument, SW_SHOWNORMAL);
    const FileWriteResult result = WriteRecoveredDocument(pages, output, info);
    // The pages are numbered afresh: 3 recovered pages are reported as pages 1 to 3, whatever
    // their numbers were before.
    std::fprintf(stderr,
                 "quillset: %s ist beschädigt (Seitenverzeichnis oder Dateiende fehlen): %zu "
                 "Seiten aus unversehrten Abschnitten gerettet, als Seiten 1 bis %zu; die "
                 "Einstellungen des Dokumentes fehlen.%s%s\n",
                 input.c_str(), pages.pages.size(), pages.pages.size(),
                 pages.sectionsLost ? " Beschädigte Abschnitte fehlen." : "",
                 pages.textsLost ? " Texte einiger Textkästen fehlen." : "");
    // Must wait until the message is printed, which still reads the page count and the two loss
    // flags.
    FreeRecoveredPages(pages);
    if (result != FileWriteResult::Saved)
        reportSaveFailure(output, result);
    return 1;
}

// Opens and saves a document through the program's own reader and save path, every page
// written anew, without windows or a display.
int resaveDocument(const Arguments& args, int argc, char** argv) {
    if (!startBatch(argc, argv)) return 1;
    std::vector<LONG> unreadable;
    std::vector<PartlyReadPage> partlyRead;
    // Decides between the two ways below: if it is still false after the call, the file goes to
    // recovery instead of being reported page by page.
    bool isDocument = false;
    FileWriteResult result =
        ResaveDocumentFile(args.file, args.resaveOutput, unreadable, isDocument, &partlyRead);
    if (!isDocument) {
        // The status is kept so that the platform is shut down after the recovery has written its
        // file.
        const int status = resaveRecoveredPages(args.file, args.resaveOutput);
        platform::shutdown();
        return status;
    }
    platform::shutdown();
    // These messages use only the local lists and args, so they can follow the shutdown.
    for (LONG page : unreadable)
        std::fprintf(stderr, "quillset: %s: Seite %ld kann nicht gelesen werden und fehlt.\n",
                     args.file.c_str(), static_cast<long>(page));
    for (const PartlyReadPage& page : partlyRead)
        std::fprintf(stderr, "quillset: %s: Seite %ld ist beschädigt. %s\n", args.file.c_str(),
                     static_cast<long>(page.number), DescribePageOmissions(page.report).c_str());
    // Tested after the page messages, so a failed save does not hide which pages were damaged.
    if (result != FileWriteResult::Saved) {
        reportSaveFailure(args.resaveOutput, result);
        return 1;
    }
    // Saving alone is not enough for 0: a file written with one page missing or damaged still
    // gives 1.
    return unreadable.empty() && partlyRead.empty() ? 0 : 1;
}

} // namespace

// The order of the tests decides what wins: a parse error beats --help, and --help beats
// --version.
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
    // Returns ahead of the combination checks below, which therefore do not apply to --resave.
    if (args.resave) return resaveDocument(args, argc, argv);
    if ((args.pagesGiven || args.separations) && !args.exportPdf && !args.printTo) {
        std::fprintf(stderr, "quillset: --pages und --separations gelten nur mit --export-pdf "
                             "und --print-to\n");
        return kUsageError;
    }
    // Each batch branch returns, so the ones below need not test for it again: at exportPdf,
    // printTo is known to be false.
    if (args.printTo) {
        if (args.exportPdf || args.exportPng) {
            std::fprintf(stderr, "quillset: --print-to schließt --export-pdf und --export-png "
                                 "aus\n");
            return kUsageError;
        }
        return printToQueue(args, argc, argv);
    }
    if (args.exportPdf) {
        if (args.exportPng) {
            std::fprintf(stderr, "quillset: --export-pdf und --export-png schließen sich aus\n");
            return kUsageError;
        }
        return exportPdf(args, argc, argv);
    }
    // Also entered for --page or --zoom alone, to refuse them instead of opening a window that
    // ignores them.
    if (args.exportPng || args.page != 0 || args.zoom != 100) {
        if (!args.exportPng) {
            std::fprintf(stderr, "quillset: --page und --zoom gelten nur mit --export-png\n");
            return kUsageError;
        }
        return exportPng(args, argc, argv);
    }
    // Every batch job has returned by now, so only the windowed program needs a display.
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
    // Only a warning: the program starts with an empty folder name.
    if (options.configFolder.empty())
        std::fprintf(stderr, "quillset: Der Konfigurationsordner kann nicht angelegt werden.\n");

    if (!platform::initialise(argc, argv)) {
        std::fprintf(stderr, "quillset: Die grafische Anzeige kann nicht geöffnet werden.\n");
        return 1;
    }
    // The status is held back so that the shutdown runs before main returns it.
    int status = RunQuillset(options);
    platform::shutdown();
    return status;
}
