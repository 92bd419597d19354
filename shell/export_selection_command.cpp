/*
 * Writes the current selection to a file as text, bitmap or metafile. The command determines the
 * kind from the selection, asks for a name with the dialog that belongs to the kind, and hands
 * both to ExportSelectionTo. That function looks the selection up again, so the selection must not
 * change between the two steps. Text marked in the box being edited takes precedence over a
 * selected object.
 */
#include "shell/export_selection_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "document/document.h"
#include "document/records.h"
#include "foundation/file_dialogs.h"
#include "foundation/settings.h"
#include "pictures/bmp_writer.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/global_memory.h"
#include "shell/show_message.h"
#include "text/editing.h"
#include "text/storage.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kCannotSave = 13; // "Die Datei %s kann nicht gesichert werden!"

struct KindDialog {
    UINT text;
    const char* section;
    const char* extension; // added when the name has none
};

// The default branch serves text, whose file name stays exactly as entered because it has no
// extension to add.
KindDialog dialogOf(ExportKind kind) {
    switch (kind) {
    case ExportKind::Bitmap:
        return {707, setting::kBmpDir, "BMP"};
    case ExportKind::Metafile:
        return {708, setting::kMetaDir, "WMF"};
    default:
        return {706, setting::kTxtDir, nullptr};
    }
}

// The last selected object, after recounting the selection.
const BYTE* lastSelectedObject() {
    RecountSelection();
    return Doc().lastSelected;
}

// Puts the range in ascending order, since the caret may stand before the anchor: anchor 12 and
// caret 5 give 5 and 12. A bare caret selects nothing and returns false, but still fills both
// values.
bool editedSelection(LONG* first, LONG* end) {
    HGLOBAL state = text::EditedText();
    if (!state) return false;
    LONG anchor = 0, caret = 0;
    text::GetSelection(state, &anchor, &caret);
    *first = std::min(anchor, caret);
    *end = std::max(anchor, caret);
    return *first != *end;
}

// A dot counts only in the last path component: "/a.b/name" has no extension. A trailing dot, as
// in "name.", counts as one.
bool hasExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// write may accept fewer bytes than offered, so the loop goes on with the rest; an error or a
// count of 0 ends it as a failure.
bool writeAll(int fd, const BYTE* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The text of the edited selection, else the whole text of the selected text box, as stored.
bool writeText(int fd) {
    HGLOBAL state = text::EditedText();
    LONG first = 0, end = 0;
    if (!editedSelection(&first, &end)) {
        const BYTE* record = lastSelectedObject();
        if (!record || obj::type(record) != obj::kTextBox) return false;
        state = obj::dataHandle(record);
        // Both values are reset because a bare caret has left its position in them; -1 stands for
        // the end of the text.
        first = 0;
        end = -1;
    }
    HGLOBAL chars = 0, runs = 0;
    if (!state || !text::ExtractText(state, &chars, &runs) || !chars) return false;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(chars));
    const LONG length = static_cast<LONG>(std::strlen(reinterpret_cast<const char*>(p)));
    // Keeps the range within the extracted text: with 10 bytes, a range of 8 to 14 becomes 8 to
    // 10, and -1 becomes 10.
    if (end < 0 || end > length) end = length;
    if (first > end) first = end;
    const bool ok = writeAll(fd, p + first, static_cast<std::size_t>(end - first));
    GlobalUnlock(chars);
    GlobalFree(chars);
    if (runs) GlobalFree(runs);
    return ok;
}

} // namespace

// A picture object without data has nothing to write and counts as no selection.
ExportKind SelectionExportKind() {
    LONG first = 0, end = 0;
    if (editedSelection(&first, &end)) return ExportKind::Text;
    const BYTE* record = lastSelectedObject();
    if (!record) return ExportKind::Nothing;
    switch (obj::type(record)) {
    case obj::kMetafile:
        return obj::dataHandle(record) ? ExportKind::Metafile : ExportKind::Nothing;
    case obj::kTextBox:
        return ExportKind::Text;
    case obj::kBitmap:
        return obj::dataHandle(record) ? ExportKind::Bitmap : ExportKind::Nothing;
    default:
        return ExportKind::Nothing;
    }
}

bool ExportSelectionTo(ExportKind kind, const std::string& path) {
    if (kind == ExportKind::Metafile) {
        // The metafile copy writes the file itself.
        const BYTE* record = lastSelectedObject();
        if (!record) return false;
        HMETAFILE copy = CopyMetaFile(obj::dataHandle(record), path.c_str());
        if (copy == 0) return false;
        // Frees only the handle; the metafile on disk stays.
        DeleteMetaFile(copy);
        return true;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    bool ok = false;
    if (kind == ExportKind::Text) {
        ok = writeText(fd);
    } else if (kind == ExportKind::Bitmap) {
        const BYTE* record = lastSelectedObject();
        ok = record && WriteBmpFile(obj::dataHandle(record), fd) == 1;
    }
    // close stands first so that the descriptor is closed even after a failed write. Its own
    // failure also counts, since a write error may surface only then.
    return ::close(fd) == 0 && ok;
}

void ExportSelectionCommand() {
    const ExportKind kind = SelectionExportKind();
    if (kind == ExportKind::Nothing) return;
    const KindDialog d = dialogOf(kind);
    std::string path;
    // A cancelled dialog and an empty name both end the command without a message.
    if (!SaveFileDialog(d.text, d.section, "", path, Doc().frameWindow) || path.empty()) return;
    if (d.extension && !hasExtension(path)) path += std::string(".") + d.extension;
    if (!ExportSelectionTo(kind, path))
        ShowMessage(kCannotSave, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(path.c_str())});
}
