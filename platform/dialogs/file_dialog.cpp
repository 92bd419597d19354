/*
 * Shows a modal open or save dialog and writes the chosen path back into the caller's
 * OPENFILENAME. GetOpenFileName and GetSaveFileName both go through runFileDialog, which turns the
 * structure into a FileDialogRequest, gets a FileDialogAnswer from the installed hook or else from
 * runQtDialog, and then checks the answer against the flags. runQtDialog opens the Qt dialog
 * without blocking and pumps messages in waitFor until it finishes. Titles and filter names arrive
 * as ANSI and are converted to UTF-8, while paths and patterns pass through unconverted.
 */
#include "platform/dialogs/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "platform/dialogs/messagebox.h"
#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window.h"
#include "platform/user/window_record.h"

namespace platform::dialogs {
namespace {

// Allocated once and not freed, so the function object stays usable while other statics are being
// destroyed.
std::function<FileDialogAnswer(const FileDialogRequest&)>& hook() {
    static auto* h = new std::function<FileDialogAnswer(const FileDialogRequest&)>;
    return *h;
}

// A current directory that cannot be read gives an empty string, not an exception.
std::string currentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

// Waits in the program's loop until the Qt dialog is done; false when the program quits.
bool waitFor(const bool& done) {
    while (!done) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // GetMessage has taken the quit message off the queue, so it is posted again for the
            // enclosing loop to end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

// German texts for Qt's own dialog (the desktop's dialog speaks the desktop's language).
void germanLabels(QFileDialog& d, bool save) {
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("Datei&name:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    d.setLabelText(QFileDialog::Accept,
                   save ? QStringLiteral("&Speichern") : QStringLiteral("\u00D6&ffnen"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Abbruch"));
}

FileDialogAnswer runQtDialog(HWND owner, const FileDialogRequest& r, OPENFILENAME* ofn) {
    FileDialogAnswer answer;
    // Without a QApplication no widget can be created, so the request counts as cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
    WindowRecord* top = owner ? topLevelOf(owner) : nullptr;
    QFileDialog dialog(top ? static_cast<QWidget*>(top->widget) : nullptr,
                       QString::fromStdString(r.title), QString::fromStdString(r.directory));
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is asked in German afterwards.
    QFileDialog::Options options = QFileDialog::DontConfirmOverwrite;
    if (ofn && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
        options |= QFileDialog::DontUseNativeDialog; // the preview needs Qt's own dialog
    dialog.setOptions(options);
    germanLabels(dialog, r.save);
    QStringList filters;
    for (const FileFilter& f : r.filters)
        filters << QString::fromStdString(qtFilter(f));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based and may be out of range: with two filters, 5 becomes 2 and
        // selects filters[1].
        int index = std::clamp(r.filterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    // A name such as "*.DTP" is a pattern, not a file to preselect.
    if (!r.initialName.empty() && r.initialName.find('*') == std::string::npos)
        dialog.selectFile(QString::fromStdString(r.initialName));
    // Shared with the deferred preview actions, which can still be queued when this function has
    // returned.
    auto open = std::make_shared<bool>(true); // the dialog is still up
    if (ofn && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, [ofn, open](const QString& path) {
            std::string p = path.toStdString();
            auto* hookProc = ofn->lpfnHook;
            // Program code runs from the loop, never from a Qt handler.
            deferAction([ofn, hookProc, p, open] {
                if (*open) hookProc(ofn, p.c_str());
            });
        });
    }
    // Clears the flag on each return from here on, so a preview action that runs late skips
    // hookProc. Declared after dialog, it is destroyed before it.
    struct Closed {
        std::shared_ptr<bool> flag;
        ~Closed() { *flag = false; }
    } closed{open};
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        // The empty message makes GetMessage return, so waitFor gets to look at done again.
        PostMessage(0, WM_NULL, 0, 0);
    });
    dialog.setWindowModality(top ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.open();
    if (!waitFor(done) || dialog.result() != QDialog::Accepted) {
        // indexOf gives -1 for an unknown filter, which makes this 0; runFileDialog raises it to
        // 1.
        answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return answer;
    }
    QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return answer;
    answer.accepted = true;
    answer.path = chosen.first().toStdString();
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1) answer.filterIndex = 1;
    return answer;
}

// MessageBox takes ANSI text, hence the conversion of the path. A null title becomes an empty one,
// because MessageBox would put its default caption in place of null. Only IDYES lets the file be
// replaced.
bool confirmOverwrite(HWND owner, const std::string& path, const char* title) {
    std::string text = "Die Datei " + codepage::ansiFromUtf8(path) +
                       " existiert bereits.\n\rSoll sie ersetzt werden?";
    return MessageBox(owner, text.c_str(), title ? title : "", MB_YESNO | MB_ICONEXCLAMATION) ==
           IDYES;
}

BOOL runFileDialog(OPENFILENAME* ofn, bool save) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    FileDialogRequest r;
    r.save = save;
    r.title = codepage::utf8FromAnsi(ofn->lpstrTitle ? ofn->lpstrTitle : "");
    r.filters = parseFilterList(ofn->lpstrFilter);
    r.filterIndex = ofn->nFilterIndex ? static_cast<int>(ofn->nFilterIndex) : 1;
    r.directory = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : currentDirectory();
    // At most nMaxFile characters are read, even if the buffer has no terminating zero.
    r.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    r.flags = ofn->Flags;
    FileDialogAnswer a;
    // Repeats while an existing file is chosen and the user declines to replace it. If the program
    // quits during that question, MessageBox answers IDNO and the re-posted quit message makes the
    // next Qt dialog return as cancelled, which ends the loop.
    for (;;) {
        a = hook() ? hook()(r) : runQtDialog(ofn->hwndOwner, r, ofn);
        if (!a.accepted || !save || !(ofn->Flags & OFN_OVERWRITEPROMPT)) break;
        std::error_code ec;
        if (!std::filesystem::exists(a.path, ec)) break;
        if (confirmOverwrite(ofn->hwndOwner, a.path, ofn->lpstrTitle)) break;
        r.initialName = a.path; // asked again, starting from the name chosen
    }
    // An open dialog reports the filter even when cancelled; a save dialog does so only once the
    // path has been stored below.
    if (!save) ofn->nFilterIndex = static_cast<DWORD>(std::max(1, a.filterIndex));
    // Cleared only now, after initialName took its copy, so that each FALSE below leaves an empty
    // text.
    ofn->lpstrFile[0] = 0;
    if (!a.accepted) return FALSE;
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) &&
        !QFileInfo(QString::fromStdString(a.path)).isFile())
        return FALSE;
    // The terminating zero counts: an nMaxFile of 128 takes a path of at most 127 bytes.
    if (a.path.size() + 1 > ofn->nMaxFile) return FALSE;
    std::memcpy(ofn->lpstrFile, a.path.c_str(), a.path.size() + 1);
    if (save) ofn->nFilterIndex = static_cast<DWORD>(std::max(1, a.filterIndex));
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        std::error_code ec;
        // A failed change is swallowed by ec and the call still returns TRUE.
        std::filesystem::current_path(std::filesystem::path(a.path).parent_path(), ec);
    }
    return TRUE;
}

} // namespace

std::vector<FileFilter> parseFilterList(const char* list) {
    std::vector<FileFilter> out;
    if (!list) return out;
    const char* p = list;
    // For "Bilder\0*.tif\0\0" p steps 7 characters to the pattern, then 6 to the closing zero, and
    // one filter comes out.
    while (*p) {
        FileFilter f;
        f.name = codepage::utf8FromAnsi(p);
        p += std::strlen(p) + 1;
        f.pattern = p;
        if (f.pattern.empty()) break; // a name without a pattern ends the list
        p += f.pattern.size() + 1;
        out.push_back(std::move(f));
    }
    return out;
}

std::string qtFilter(const FileFilter& f) {
    std::string patterns;
    std::size_t start = 0;
    // After the last piece end is the size, so start becomes size + 1 and the loop stops.
    // "*.tif;;*.bmp" gives "*.tif *.bmp", the empty piece being dropped.
    while (start <= f.pattern.size()) {
        std::size_t end = f.pattern.find(';', start);
        if (end == std::string::npos) end = f.pattern.size();
        std::string one = f.pattern.substr(start, end - start);
        // Read as a plain wildcard, "*.*" demands a dot and would leave out names without one.
        if (one == "*.*") one = "*";
        if (!one.empty()) {
            if (!patterns.empty()) patterns += ' ';
            patterns += one;
        }
        start = end + 1;
    }
    // An empty pattern, or one of nothing but separators, falls back to every file.
    if (patterns.empty()) patterns = "*";
    return f.name + " (" + patterns + ")";
}

// An empty function brings the real dialog back, as runFileDialog tests the hook before calling
// it.
void setFileDialogHook(std::function<FileDialogAnswer(const FileDialogRequest&)> h) {
    hook() = std::move(h);
}

} // namespace platform::dialogs

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    return platform::dialogs::runFileDialog(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME* ofn) {
    return platform::dialogs::runFileDialog(ofn, true);
}
