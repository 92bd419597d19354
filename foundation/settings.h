// The program's settings file "quillset.ini" in the configuration folder: its sections, keys
// and defaults, and reading and writing single values. Numbers are stored as "%i".
#pragma once

#include <string>

namespace setting {

// Sections.
constexpr const char* kDefs = "Defs";
constexpr const char* kLast = "Last";   // recent files, keys "0", "1", ... oldest first
constexpr const char* kFonts = "fonts"; // font menu entries, keys "0" ... "7"
constexpr const char* kMal = "mal";     // the tool windows
constexpr const char* kWerk = "werk";
constexpr const char* kColor = "color";
constexpr const char* kPal = "pal";
constexpr const char* kBru = "bru";
constexpr const char* kBox = "box";       // movable dialogs that keep their place
constexpr const char* kDocDir = "docdir"; // file dialogs of documents, text, pictures, metafiles
constexpr const char* kTxtDir = "txtdir";
constexpr const char* kBmpDir = "bmpdir";
constexpr const char* kMetaDir = "metadir";
constexpr const char* kPrev = "prev";

// Keys of [Defs].
constexpr const char* kShell = "Shell";
constexpr const char* kDesk = "Desk";
constexpr const char* kHolz = "Holz";
constexpr const char* kPaperRed = "pr";
constexpr const char* kPaperGreen = "pg";
constexpr const char* kPaperBlue = "pb";
// Keys of the tool-window sections.
constexpr const char* kOn = "on";
constexpr const char* kX = "x";
constexpr const char* kY = "y";
constexpr const char* kOwnCaption = "h";
// Keys of the file-dialog sections ("x" and "y" also serve [box]).
constexpr const char* kDir = "Dir";
constexpr const char* kFilterIndex = "Fi";

// Defaults.
constexpr int kDefaultShell = 0;
constexpr int kDefaultDesk = 0;
constexpr int kDefaultHolz = 0;
constexpr int kDefaultPaperComponent = 192; // pr, pg and pb each
constexpr int kDefaultToolWindowOn = 0;     // 0 closed, 1 open, 2 open and rolled up
constexpr int kDefaultToolWindowX = 2000;   // far right: limited to the screen when placed
constexpr int kDefaultToolWindowYAlone = 1; // without the menu in the strip
constexpr int kDefaultToolWindowOwnCaption = 0;
constexpr int kDefaultBoxX = 180;
constexpr int kDefaultBoxY = 80;
constexpr int kDefaultFilterIndex = 1;

// A tool window's default top edge: below the strip, which is taller when it carries the menu.
constexpr int defaultToolWindowY(bool menuInStrip, int menuHeight) {
    return menuInStrip ? 2 * (menuHeight + 1) : kDefaultToolWindowYAlone;
}

} // namespace setting

// The settings file's path; empty when the configuration folder cannot be made.
std::string SettingsFile();

// `file` null means the settings file. A missing file, section or key gives the default, and
// so does a value that does not start with a decimal number.
int ReadSettingInt(const char* section, const char* key, int defaultValue,
                   const char* file = nullptr);
bool WriteSettingInt(const char* section, const char* key, int value, const char* file = nullptr);

std::string ReadSettingString(const char* section, const char* key, const char* defaultValue = "",
                              const char* file = nullptr);
// A null value removes the key.
bool WriteSettingString(const char* section, const char* key, const char* value,
                        const char* file = nullptr);
// Removes a whole section.
bool RemoveSettingSection(const char* section, const char* file = nullptr);
