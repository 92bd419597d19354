// The system profile (WIN.INI) and the program's own settings file, both kept in the
// configuration folder (kernel::configFolder) and read and written with the rules of
// platform/kernel/profile.h.
//
// WIN.INI is the program's own file, not shared with anything else. When it is first made it
// is seeded from the user's desktop settings:
//   [intl]    sShortDate, sLongDate, iTime, iTLZero, sTime, s1159, s2359 from the locale's
//             customary date and time formats (years always with four digits);
//   [windows] device= the default printer as "Name,Treiber,Anschluss": a CUPS queue is
//             "<queue>,CUPS,CUPS:", and without one the PDF printer "PDF-Datei,PDF,FILE:".
// Keys missing later (a file edited by hand) are covered by the defaults callers pass.
#pragma once

#include <functional>
#include <string>

#include "platform/kernel/wintypes.h"

// The profile functions on WIN.INI, with the rules of their private-file counterparts.
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size);
UINT GetProfileInt(const char* section, const char* key, INT defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

namespace platform {

// The printer that prints into PDF files; always present, and the default without CUPS.
constexpr const char* kPdfPrinterName = "PDF-Datei";

// WIN.INI's path, made and seeded when it does not exist yet; empty when the configuration
// folder cannot be made.
std::string winIniFile();
// The program's private settings file "quillset.ini" (not made here).
std::string settingsFile();
// Makes both files when missing (the settings file empty). Called once at every start, before
// anything reads a setting. False when a file cannot be made.
bool ensureProfiles();

// The unbounded form of GetProfileString.
std::string profileString(const char* section, const char* key, const char* defaultValue);

// The [intl] values a locale gives. `localeName` is a name as "de_DE"; empty means the
// user's locale (LC_ALL, LC_TIME, LANG).
struct IntlFormats {
    std::string shortDate; // sShortDate
    std::string longDate;  // sLongDate
    int clock24 = 1;       // iTime: 1 for the 24-hour clock, 0 for the 12-hour clock
    int leadingZero = 1;   // iTLZero: hours below 10 with a leading zero
    std::string separator; // sTime
    std::string amText;    // s1159 (empty with the 24-hour clock)
    std::string pmText;    // s2359
};
IntlFormats intlFormatsFor(const std::string& localeName);

// The [windows] device entry for a CUPS queue; the PDF printer for an empty name or a name the
// entry cannot hold (a comma).
std::string deviceEntryFor(const std::string& printerName);

// What a new WIN.INI is seeded from, for tests: a locale name (empty: the user's locale) and
// the default printer's name (null: ask CUPS).
void setProfileSeedLocale(const std::string& localeName);
void setProfileSeedPrinter(std::function<std::string()> defaultPrinter);

} // namespace platform
