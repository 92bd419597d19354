/*
 * Derives a frame's caption from the current document's record and sets it on the window. Building
 * a title can change state: the first one for a document with neither title nor path advances the
 * shell's counter and writes the number into the record. Asking for the number alone assigns none.
 */
#include "shell/window_title.h"

#include <cstring>
#include <vector>

#include "document/document.h"
#include "platform/kernel/bytes.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"

namespace {

constexpr UINT kUnnamedTitle = 2; // "Quillset - (Ohne Namen)"

// The number sits in the two bytes after the terminating zero of the empty path.
int storedUnnamedNumber() {
    // Meaningful only while the path is empty; otherwise these bytes belong to the path's text.
    return bytes::getU16(Doc().path.data() + 1);
}
void storeUnnamedNumber(int number) {
    bytes::putU16(Doc().path.data() + 1, static_cast<std::uint16_t>(number));
}

} // namespace

std::string ShortenPathForTitle(const std::string& path) {
    std::vector<std::size_t> slashes;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/') slashes.push_back(i);
    std::string shown = path;
    // "/home/docs/old/a.dtp" has slashes at 0, 5, 10 and 14, so it becomes "/../old/a.dtp".
    if (slashes.size() >= 3)
        shown =
            path.substr(0, slashes.front() + 1) + ".." + path.substr(slashes[slashes.size() - 2]);
    // Case names different files here: the path keeps its own.
    return shown;
}

int UnnamedNumber() {
    return Doc().path[0] == '\0' ? storedUnnamedNumber() : 0;
}

std::string BuildDocumentTitle() {
    DocumentRecord& d = Doc();
    // The length is bounded because a title may fill its array without a terminating zero.
    if (d.title[0] != '\0')
        return std::string(d.title.data(), strnlen(d.title.data(), d.title.size()));
    if (d.path[0] != '\0') return ShortenPathForTitle(DisplayPath(d.path.data()));

    // Zero means no number yet, so the counter is incremented before its value is stored.
    if (storedUnnamedNumber() == 0) storeUnnamedNumber(++Shell().unnamedCounter);
    char base[128];
    LoadString(Shell().instance, kUnnamedTitle, base, sizeof base);
    return FormatMessageText("%s %i", {base, storedUnnamedNumber()});
}

void SetDocumentTitle() {
    std::string title = BuildDocumentTitle();
    SetWindowText(Doc().frameWindow, title.c_str());
}
