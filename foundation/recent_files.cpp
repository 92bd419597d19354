/*
 * Keeps a list of file paths, newest first, and mirrors it into a menu and a settings section.
 * Adding or choosing an entry moves it to the front, while its id stays the same, so menu commands
 * still find it after reordering. Ids are unique within the fixed range, which also limits the
 * list's length. The menu does not follow by itself: ShowRecentFiles has to run after a change.
 */
#include "foundation/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/settings.h"
#include "platform/kernel/codepage.h"
#include "platform/user/menu.h"

namespace {

// weakly_canonical also accepts paths whose last parts do not exist, so entries of deleted files
// still compare. On an error the path is compared as given.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    return ec ? path : c.string();
}

} // namespace

// Case names different files here: the list shows the path as it is.
std::string RecentFiles::displayForm(const std::string& path) {
    return path;
}

std::string RecentFiles::menuText(const std::string& path) {
    std::string ansi = codepage::ansiFromUtf8(displayForm(path));
    std::string out;
    for (char c : ansi) {
        out.push_back(c);
        if (c == '&') out.push_back('&');
    }
    return out;
}

UINT RecentFiles::add(const std::string& path) {
    if (path.empty()) return 0;
    std::string key = canonical(path);
    UINT id = 0;
    auto same = std::find_if(entries_.begin(), entries_.end(),
                             [&](const RecentFile& e) { return canonical(e.path) == key; });
    if (same != entries_.end()) {
        id = same->id;
        entries_.erase(same);
    } else {
        for (UINT candidate = recent_files::kFirstId; candidate <= recent_files::kLastId;
             ++candidate) {
            if (!find(candidate)) {
                id = candidate;
                break;
            }
        }
        // Still 0 means that every id is taken, so the list cannot be empty here and back() is
        // valid.
        if (id == 0) {
            id = entries_.back().id;
            entries_.pop_back();
        }
    }
    entries_.insert(entries_.begin(), RecentFile{path, id});
    return id;
}

const RecentFile* RecentFiles::find(UINT id) const {
    for (const RecentFile& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

const RecentFile* RecentFiles::choose(UINT id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RecentFile& e) { return e.id == id; });
    if (it == entries_.end()) return nullptr;
    // Only the entries before the chosen one shift: A, B, C with C chosen becomes C, A, B.
    std::rotate(entries_.begin(), it, it + 1);
    return &entries_.front();
}

bool RecentFiles::remove(UINT id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RecentFile& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

bool RecentFiles::save(const char* file) const {
    // Without this, keys of a longer list saved earlier would remain and load would read them as
    // well.
    RemoveSettingSection(setting::kLast, file);
    bool ok = true;
    int key = 0;
    // Written backwards because load puts each key on top: C, B, A is stored as 0=A, 1=B, 2=C and
    // comes back as C, B, A. The write stands before "&& ok" so that one failure does not skip the
    // rest.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it, ++key)
        ok = WriteSettingString(setting::kLast, std::to_string(key).c_str(), it->path.c_str(),
                                file) &&
             ok;
    return ok;
}

void RecentFiles::load(const char* file) {
    for (int key = 0;; ++key) {
        // A key that is missing ends the list; an empty value is skipped over.
        const char* kMissing = "\x01";
        std::string value =
            ReadSettingString(setting::kLast, std::to_string(key).c_str(), kMissing, file);
        if (value == kMissing) break;
        add(value);
    }
}

RecentFiles& RecentFileList() {
    static RecentFiles list;
    return list;
}

bool ShowRecentFiles(HMENU popup, const RecentFiles& list) {
    if (!IsMenu(popup)) return false;
    for (UINT id = recent_files::kFirstId; id <= recent_files::kLastId; ++id)
        while (DeleteMenu(popup, id, MF_BYCOMMAND)) {
        }
    int position = recent_files::kFirstPosition;
    int count = GetMenuItemCount(popup);
    for (const RecentFile& e : list.entries()) {
        std::string text = RecentFiles::menuText(e.path);
        // A popup with only 3 items has no position 4, so the entries are appended; both counters
        // grow together, which keeps the following entries in order.
        if (position <= count)
            InsertMenu(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, e.id,
                       text.c_str());
        else
            AppendMenu(popup, MF_STRING, e.id, text.c_str());
        ++position;
        ++count;
    }
    return true;
}
