#include "platform/user/help_window.h"

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/kernel/paths.h"
#include "platform/user/input_translation.h"
#include "platform/user/observers.h"

namespace platform {
namespace {

// Keys pressed and released while the help window has the focus still change the key state:
// F1 let go there is no longer held down for the program.
class KeysFollowed : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            input::qtKeyOutsideProgram(*static_cast<QKeyEvent*>(e),
                                       e->type() == QEvent::KeyPress);
        return false;
    }
};

// The QPointer turns null when the window is deleted, also when the user closes it, so a null
// check tells whether one exists.
QPointer<QTextBrowser>& helpWindow() {
    static auto* w = new QPointer<QTextBrowser>;
    return *w;
}

bool isFile(const std::string& path) {
    // With an error code the check does not throw on a file system error; such a path counts as no
    // file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void closeHelp() {
    if (QTextBrowser* w = helpWindow().data()) {
        w->close();
        // Because of WA_DeleteOnClose, close() only schedules the deletion. Deleting at once makes
        // the window gone when WinHelp returns, and Qt drops the scheduled one.
        delete w;
    }
}

void showPage(const std::string& page) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QTextBrowser* w = helpWindow().data();
    if (!w) {
        // Closing it with the desktop's close button only hides it, so the next request
        // shows it again.
        w = new QTextBrowser;
        auto* keys = new KeysFollowed(w);
        w->installEventFilter(keys);
        w->viewport()->installEventFilter(keys);
        w->setWindowTitle(QStringLiteral("Quillset Hilfe"));
        w->setOpenExternalLinks(true);
        w->resize(560, 640);
        helpWindow() = w;
    }
    w->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    w->showNormal();
    w->raise();
    w->activateWindow();
}

} // namespace

std::string helpFolder() {
    std::string data = kernel::dataFolder();
    if (data.empty()) return {};
    // Installed: share/quillset/help; in the source tree the pages sit in docs/help.
    for (const std::string& candidate : {data + "/help", data + "/../docs/help"}) {
        // The first candidate that exists wins, so installed pages come before those of the source
        // tree.
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec))
            return std::filesystem::weakly_canonical(candidate, ec).string();
    }
    return {};
}

std::string topicPage(const std::string& folder, DWORD command) {
    std::ifstream topics(folder + "/themen.txt");
    std::string line;
    while (std::getline(topics, line)) {
        unsigned long first = 0, last = 0;
        char page[128] = "";
        if (line.empty() || line[0] == '#') continue;
        if (std::sscanf(line.c_str(), "%lu-%lu %127s", &first, &last, page) == 3 ||
            (std::sscanf(line.c_str(), "%lu %127s", &first, page) == 2 && (last = first, true))) {
            if (command >= first && command <= last) return folder + "/" + page;
        }
    }
    return {};
}

std::string helpPageFor(UINT command, DWORD data) {
    std::string folder = helpFolder();
    if (folder.empty()) return {};
    std::string page = folder + "/index.html";
    if (command == HELP_HELPONHELP) page = folder + "/hilfe.html";
    if (command == HELP_CONTEXT) {
        // A command has a page of its own, or shares one with its neighbours (the line widths,
        // the zoom levels) through the topics list.
        std::string topic = folder + "/" + std::to_string(data) + ".html";
        if (!isFile(topic)) topic = topicPage(folder, data);
        if (!topic.empty() && isFile(topic)) page = topic;
    }
    return isFile(page) ? page : std::string();
}

std::string shownHelpPage() {
    QTextBrowser* w = helpWindow().data();
    if (!w || !w->isVisible()) return {};
    return w->source().toLocalFile().toStdString();
}

} // namespace platform

BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD data) {
    // Reported before anything else, so observers also see quit requests and calls that find no
    // page.
    platform::noteHelpCall(helpFile ? helpFile : "", command, data);
    if (command == HELP_QUIT) {
        platform::closeHelp();
        return TRUE;
    }
    std::string page = platform::helpPageFor(command, data);
    if (page.empty()) return FALSE;
    platform::showPage(page);
    return TRUE;
}
