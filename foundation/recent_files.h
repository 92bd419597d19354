// The list of recently used files, shown in the "&Fenster" menu at positions 4 to 14 with the
// command ids 1900 to 1910, newest first, and kept in the settings file's [Last] section.
//
// Entries hold the real path; the display form (the first character kept, the rest in lower
// case, each character after a '/' in upper case) is only the menu text, so that a file on a
// case-sensitive file system is found again. Two paths are the same entry when their canonical
// forms are equal.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace recent_files {
constexpr UINT kFirstId = 1900;
constexpr UINT kLastId = 1910;
constexpr int kFirstPosition = 4; // in the "&Fenster" popup
constexpr int kCapacity = static_cast<int>(kLastId - kFirstId + 1);
} // namespace recent_files

struct RecentFile {
    std::string path; // as given (native bytes)
    UINT id = 0;
};

class RecentFiles {
public:
    // In menu order: the first entry is at position 4.
    const std::vector<RecentFile>& entries() const { return entries_; }
    // Puts the path at the top: an entry of the same file moves up and keeps its id; else the
    // first free id is taken, and with none free the last entry goes and lends its id.
    // Returns the entry's id (0 for an empty path).
    UINT add(const std::string& path);
    const RecentFile* find(UINT id) const;
    // Choosing an entry moves it to the top before it is opened; null for an unknown id.
    const RecentFile* choose(UINT id);
    // Removes an entry (a file that could not be opened); false for an unknown id.
    bool remove(UINT id);
    void clear() { entries_.clear(); }

    // [Last]: keys "0", "1", ... from the last position up to the first, so the oldest first.
    bool save(const char* file = nullptr) const;
    // Reads the keys in order until one is missing, each going to the top.
    void load(const char* file = nullptr);

    // The menu text of a path: the display form, in the ANSI code page, '&' doubled.
    static std::string menuText(const std::string& path);
    static std::string displayForm(const std::string& path);

private:
    std::vector<RecentFile> entries_;
};

// The program's list.
RecentFiles& RecentFileList();

// Rewrites the list's items of a "&Fenster" popup: removes the items with the list's ids and
// inserts the entries from position 4 on. Returns false when the popup is no menu.
bool ShowRecentFiles(HMENU windowPopup, const RecentFiles& list = RecentFileList());
