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
#include "platform/user/observers.h"

namespace platform {
namespace {

QPointer<QTextBrowser>& helpWindow() {
    static auto* w = new QPointer<QTextBrowser>;
    return *w;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void closeHelp() {
    if (QTextBrowser* w = helpWindow().data()) {
        w->close();
        delete w;
    }
}

void showPage(const std::string& page) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QTextBrowser* w = helpWindow().data();
    if (!w) {
        w = new QTextBrowser;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("Quillset Hilfe"));
        w->setOpenExternalLinks(true);
        w->resize(560, 640);
        helpWindow() = w;
    }
    w->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    w->show();
    w->raise();
}

} // namespace

std::string helpFolder() {
    std::string data = kernel::dataFolder();
    if (data.empty()) return {};
    // Installed: share/quillset/help; in the source tree the pages sit in docs/help.
    for (const std::string& candidate : {data + "/help", data + "/../docs/help"}) {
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
