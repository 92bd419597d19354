/*
 * Makes sure win.ini exists and gives access to it. Each access asks winIniFile for the path,
 * which creates a missing file from the seed: date and time formats of a locale and an entry for
 * the default printer. The seed setters therefore have to run before the first access, since an
 * existing file is not seeded again. The settings file is different: it is only named here, and
 * ensureProfiles creates it empty.
 */
#include "platform/user/win_ini.h"

#include <QLocale>
#include <QPrinterInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

namespace {

constexpr const char* kWinIniName = "win.ini";
constexpr const char* kSettingsName = "quillset.ini";

struct Seed {
    std::string localeName;
    std::function<std::string()> printer;
};

// A local static is built on first use, so the setters work even when called while other static
// objects are still being constructed.
Seed& seed() {
    static Seed s;
    return s;
}

std::string ansi(const QString& text) {
    return codepage::ansiFromUtf8(text.toStdString());
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a missing target still counts as an
    // existing file and is not replaced.
    return ::lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------------------------
// Locale formats as [intl] pictures.

// Qt's date formats use the same letters and quoting as the [intl] pictures; only two-digit
// years are widened so that dates stay unambiguous.
std::string datePicture(const QString& format) {
    QString picture;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u'y') {
            picture += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == u'y')
            ++run;
        picture += run == 2 ? QStringLiteral("yyyy") : QString(run, u'y');
        i += run;
    }
    return ansi(picture);
}

struct TimeShape {
    bool twelveHour = false;
    int hourDigits = 0;
    QString separator;
};

// Reads the hour field, the text between hours and minutes, and whether an AM/PM mark appears.
TimeShape timeShape(const QString& format) {
    TimeShape shape;
    bool quoted = false;
    bool afterHours = false;
    bool separatorDone = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            if (afterHours && !separatorDone) shape.separator += c;
            continue;
        }
        if (c == u'a' || c == u'A') shape.twelveHour = true;
        if ((c == u'h' || c == u'H') && shape.hourDigits == 0) {
            while (i < format.size() && format[i] == c) {
                ++shape.hourDigits;
                ++i;
            }
            // The inner loop stops one past the hour field; stepping back makes up for the outer
            // loop's increment, which would otherwise skip the first separator character.
            --i;
            afterHours = true;
        } else if (c == u'm') {
            separatorDone = afterHours;
        } else if (afterHours && !separatorDone) {
            shape.separator += c;
        }
    }
    return shape;
}

std::string defaultPrinterName() {
    // A callback that is set has the last word: an empty name from it does not fall back to Qt's
    // answer, and deviceEntryFor then picks the PDF printer.
    if (seed().printer) return seed().printer();
    return QPrinterInfo::defaultPrinterName().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Making the files.

bool writeSeed(const std::string& path) {
    platform::IntlFormats intl = platform::intlFormatsFor(seed().localeName);
    const char* file = path.c_str();
    // The chain stops at the first write that fails, and the false result keeps makeWinIni from
    // publishing a partly filled file.
    return WritePrivateProfileString("intl", "sShortDate", intl.shortDate.c_str(), file) &&
           WritePrivateProfileString("intl", "sLongDate", intl.longDate.c_str(), file) &&
           WritePrivateProfileInt("intl", "iTime", intl.clock24, file) &&
           WritePrivateProfileInt("intl", "iTLZero", intl.leadingZero, file) &&
           WritePrivateProfileString("intl", "sTime", intl.separator.c_str(), file) &&
           WritePrivateProfileString("intl", "s1159", intl.amText.c_str(), file) &&
           WritePrivateProfileString("intl", "s2359", intl.pmText.c_str(), file) &&
           WritePrivateProfileString("windows", "device",
                                     platform::deviceEntryFor(defaultPrinterName()).c_str(), file);
}

// The seed is written into a temporary file that is then linked under the final name, so the
// file appears complete or not at all, and a program that made it first is not overwritten.
bool makeWinIni(const std::string& path) {
    // The temporary file sits beside the final one because a hard link cannot cross file systems.
    // mkstemp needs the six X at the end and replaces them in place.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::close(fd);
    bool ok = writeSeed(temporary);
    // link refuses to replace an existing name. EEXIST means another program was first, and its
    // file serves as well, so that counts as success.
    if (ok && ::link(temporary.c_str(), path.c_str()) != 0) ok = errno == EEXIST;
    ::unlink(temporary.c_str());
    return ok;
}

bool makeEmptyFile(const std::string& path) {
    // O_EXCL makes the check and the creation one step. An existing file keeps its contents and
    // counts as success; a new one is open to its owner only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) return ::close(fd) == 0;
    return errno == EEXIST;
}

} // namespace

namespace platform {

IntlFormats intlFormatsFor(const std::string& localeName) {
    QLocale locale =
        localeName.empty() ? QLocale::system() : QLocale(QString::fromStdString(localeName));
    IntlFormats intl;
    intl.shortDate = datePicture(locale.dateFormat(QLocale::ShortFormat));
    intl.longDate = datePicture(locale.dateFormat(QLocale::LongFormat));
    TimeShape shape = timeShape(locale.timeFormat(QLocale::ShortFormat));
    intl.clock24 = shape.twelveHour ? 0 : 1;
    // "HH" sets the leading zero and "H" does not. A format without any separator falls back to a
    // colon below.
    intl.leadingZero = shape.hourDigits >= 2 ? 1 : 0;
    intl.separator = shape.separator.isEmpty() ? ":" : ansi(shape.separator);
    // With a 24-hour clock the two texts keep the defaults of IntlFormats.
    if (shape.twelveHour) {
        intl.amText = ansi(locale.amText());
        intl.pmText = ansi(locale.pmText());
    }
    return intl;
}

std::string deviceEntryFor(const std::string& printerName) {
    // The entry is made of three fields split by commas on one line, so a name holding a comma or
    // line break would spoil it. Such a name, or an empty one, selects the PDF printer; "Office"
    // becomes "Office,CUPS,CUPS:".
    if (printerName.empty() || printerName.find(',') != std::string::npos ||
        printerName.find_first_of("\r\n") != std::string::npos)
        return std::string(kPdfPrinterName) + ",PDF,FILE:";
    return printerName + ",CUPS,CUPS:";
}

void setProfileSeedLocale(const std::string& localeName) {
    seed().localeName = localeName;
}
void setProfileSeedPrinter(std::function<std::string()> defaultPrinter) {
    seed().printer = std::move(defaultPrinter);
}

std::string winIniFile() {
    std::string path = kernel::configFile(kWinIniName);
    if (path.empty()) return {};
    // The result is not looked at, so the path comes back even when the file could not be made.
    // ensureProfiles checks for that separately.
    if (!fileExists(path)) makeWinIni(path);
    return path;
}

std::string settingsFile() {
    return kernel::configFile(kSettingsName);
}

bool ensureProfiles() {
    std::string settings = settingsFile();
    // Asked for before the tests below, so win.ini is attempted even when the settings file fails.
    std::string winIni = winIniFile();
    return !settings.empty() && makeEmptyFile(settings) && !winIni.empty() && fileExists(winIni);
}

// A null section or key goes straight to the default, and a null default counts as empty. Trailing
// blanks and tabs are cut from the default only; a value found in the file is returned as it was
// read.
std::string profileString(const char* section, const char* key, const char* defaultValue) {
    std::string value;
    std::string file = winIniFile();
    if (section && key && !file.empty() && kernel::readProfileValue(file, section, key, value))
        return value;
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.pop_back();
    return fallback;
}

} // namespace platform

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    std::string file = platform::winIniFile();
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, file.c_str());
}

UINT GetProfileInt(const char* section, const char* key, INT defaultValue) {
    std::string file = platform::winIniFile();
    return GetPrivateProfileInt(section, key, defaultValue, file.c_str());
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    // Fetching the path first seeds a missing win.ini, so that the new value joins the locale and
    // printer entries instead of starting a file without them.
    std::string file = platform::winIniFile();
    return WritePrivateProfileString(section, key, value, file.c_str());
}
