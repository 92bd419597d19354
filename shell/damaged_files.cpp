#include "shell/damaged_files.h"

#include <cstdio>
#include <vector>

#include "document/page_file.h"
#include "platform/dialogs/messagebox.h"
#include "shell/show_message.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kPageReadInPart = 2501; // "Die Datei %s ist beschädigt: auf Seite %ld ..."

std::string idList(const std::vector<LONG>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += i + 1 == ids.size() ? " und " : ", ";
        out += std::to_string(ids[i]);
    }
    return out;
}

void reportInBox(const char* path, LONG number, const PageReadReport& report) {
    ShowMessage(kPageReadInPart, kCaption, MB_OK | MB_ICONEXCLAMATION,
                {DisplayPath(path), number, DescribePageOmissions(report)});
}

bool batchReadIncomplete = false;

void reportOnStderr(const char* path, LONG number, const PageReadReport& report) {
    batchReadIncomplete = true;
    std::fprintf(stderr, "quillset: %s: Seite %ld ist beschädigt. %s\n", path,
                 static_cast<long>(number), DescribePageOmissions(report).c_str());
}

} // namespace

std::string DescribePageOmissions(const PageReadReport& report) {
    std::string out;
    auto sentence = [&out](const std::string& s) {
        if (!out.empty()) out += ' ';
        out += s;
    };
    if (!report.droppedObjects.empty())
        sentence((report.droppedObjects.size() == 1 ? "Weggelassen: das Objekt "
                                                    : "Weggelassen: die Objekte ") +
                 idList(report.droppedObjects) + ".");
    if (!report.partlyReadObjects.empty())
        sentence((report.partlyReadObjects.size() == 1 ? "Nur zum Teil gelesen: der Textkasten "
                                                       : "Nur zum Teil gelesen: die Textkästen ") +
                 idList(report.partlyReadObjects) + ".");
    if (report.droppedLinks) sentence("Weggelassen: die Zuordnung der Stammseiten.");
    if (report.droppedGuides) sentence("Weggelassen: die Hilfslinien.");
    return out;
}

void NoteBatchReadIncomplete() {
    batchReadIncomplete = true;
}

bool BatchReadWasIncomplete() {
    return batchReadIncomplete;
}

void InstallPartlyReadReporter() {
    SetPartlyReadPageReporter(reportInBox);
}

void InstallPartlyReadReporterOnStderr() {
    SetPartlyReadPageReporter(reportOnStderr);
}
