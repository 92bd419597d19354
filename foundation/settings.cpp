/*
 * Reads and writes the program's settings through the profile functions. Each read or write takes
 * an optional file name, and fileOrSettings replaces a null one with the platform's settings file,
 * so callers can use another file without a second set of functions.
 */
#include "foundation/settings.h"

#include "platform/kernel/profile.h"
#include "platform/user/win_ini.h"

namespace {

std::string fileOrSettings(const char* file) {
    return file ? std::string(file) : platform::settingsFile();
}

} // namespace

std::string SettingsFile() {
    return platform::settingsFile();
}

int ReadSettingInt(const char* section, const char* key, int defaultValue, const char* file) {
    // The string is held in a local because the profile call receives only a pointer into it.
    std::string path = fileOrSettings(file);
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, path.c_str()));
}

bool WriteSettingInt(const char* section, const char* key, int value, const char* file) {
    std::string path = fileOrSettings(file);
    return WritePrivateProfileInt(section, key, value, path.c_str()) != FALSE;
}

std::string ReadSettingString(const char* section, const char* key, const char* defaultValue,
                              const char* file) {
    std::string value;
    std::string path = fileOrSettings(file);
    // The default serves when the section, key or path is missing or the lookup reports failure. A
    // null default becomes an empty string, as std::string cannot be built from null.
    if (section && key && !path.empty() && kernel::readProfileValue(path, section, key, value))
        return value;
    return defaultValue ? defaultValue : "";
}

bool WriteSettingString(const char* section, const char* key, const char* value, const char* file) {
    if (!key) return false; // removing a section is RemoveSettingSection's business
    std::string path = fileOrSettings(file);
    return WritePrivateProfileString(section, key, value, path.c_str()) != FALSE;
}

bool RemoveSettingSection(const char* section, const char* file) {
    std::string path = fileOrSettings(file);
    // A null key asks the profile call to remove the whole section with all its keys.
    return WritePrivateProfileString(section, nullptr, nullptr, path.c_str()) != FALSE;
}
