/*
 * Reads and changes INI files made of bracketed sections and key=value lines. Each call loads the
 * whole file into a vector of lines, finds the section and then the key, and works on those lines;
 * nothing is cached, so the next call sees a change on disk. Reads return trimmed, unquoted copies
 * or fill a caller's buffer. Writes edit the lines in memory, join them and swap the new file in
 * through replaceFile, but skip this when the lines are unchanged.
 */
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/codepage.h"

namespace {

constexpr char kEndOfFile = 0x1A; // DOS end-of-file mark

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into the argument, so the text behind it must outlive the result.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares without regard to case by the ANSI code page, so umlauts match too. One byte is one
// character there, which is why different lengths can be ruled out at once.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (codepage::ansiLower(static_cast<BYTE>(a[i])) !=
            codepage::ansiLower(static_cast<BYTE>(b[i])))
            return false;
    }
    return true;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool isQuotedText(std::string_view text) {
    // The size test keeps a lone quote from serving as both ends.
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

// ---------------------------------------------------------------------------------------------
// Lines of a file and what they are.

using Lines = std::vector<std::string>;

bool isComment(std::string_view line) {
    line = trim(line);
    return !line.empty() && line.front() == ';';
}

// "[name]" (the closing bracket may be missing); `name` is trimmed.
bool sectionHeader(std::string_view line, std::string_view& name) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    // Without a bracket this is npos and the name runs to the end of the line. The first bracket
    // ends it: "[a]b]" is section "a".
    std::size_t close = line.find(']');
    name = trim(line.substr(0, close));
    return true;
}

// "key=value" with both parts trimmed; comments and headers are not entries.
bool entry(std::string_view line, std::string_view& key, std::string_view& value) {
    if (isComment(line)) return false;
    std::string_view ignored;
    if (sectionHeader(line, ignored)) return false;
    // Only the first '=' divides, so "a=b=c" is key "a" with value "b=c".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = trim(line.substr(0, equals));
    value = trim(line.substr(equals + 1));
    return true;
}

std::string_view unquoted(std::string_view value) {
    // Takes off one pair only, which lets storedValue protect a value that has quotes of its own.
    if (isQuotedText(value)) return value.substr(1, value.size() - 2);
    return value;
}

// The lines [header + 1, end) belong to the section.
struct SectionSpan {
    std::size_t header = std::string::npos;
    std::size_t end = 0;
    bool found() const { return header != std::string::npos; }
};

// The first section of that name counts and ends at the next header of any name; a later section
// with the same name is not looked at. If none matches, `header` stays npos.
SectionSpan findSection(const Lines& lines, std::string_view name) {
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view found;
        if (!sectionHeader(lines[i], found)) continue;
        if (span.found()) {
            span.end = i;
            return span;
        }
        if (sameName(found, name)) span.header = i;
    }
    span.end = lines.size();
    return span;
}

// The first matching entry wins when a key is repeated.
std::size_t findKey(const Lines& lines, const SectionSpan& span, std::string_view name) {
    if (!span.found()) return std::string::npos;
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view key, value;
        if (entry(lines[i], key, value) && sameName(key, name)) return i;
    }
    return std::string::npos;
}

// Keeps the first spelling and the order of the file. An empty name, as from "[]" or "=x", is
// dropped.
void addUnique(std::vector<std::string>& names, std::string_view name) {
    if (name.empty()) return;
    for (const std::string& known : names)
        if (sameName(known, name)) return;
    names.emplace_back(name);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing whole files.

// A missing file reads as no lines; false only when the file exists and cannot be read.
bool loadLines(const std::string& path, Lines& lines) {
    lines.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // ENOTDIR means that part of the path is not a folder, so the file cannot exist either.
    if (!f) return errno == ENOENT || errno == ENOTDIR;
    std::string content;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        content.append(chunk, got);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A partly read file must not pass as complete: a write based on it would drop the rest.
    if (failed) return false;

    // Content from the mark onwards is ignored, as it was under DOS.
    if (std::size_t eof = content.find(kEndOfFile); eof != std::string::npos) content.resize(eof);
    // An editor may have put a UTF-8 byte-order mark in front; it would hide the first line.
    std::size_t start = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        // Files with CR LF line ends read the same as those with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // Steps over the line feed, so a final one does not produce an extra empty line.
        start = end + 1;
    }
    return true;
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // A signal interrupted the call before anything was written, so the same piece is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, as the loop might otherwise never end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes into a temporary file beside the target and renames it over the target, so readers
// and a crash see either the old or the new file, never a part. A symbolic link is followed so
// that the file it names is replaced, not the link.
bool replaceFile(const std::string& path, const std::string& content) {
    std::string target = path;
    // Fails for a file that does not exist yet; the path is then used as given.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    // mkstemp fills in the six X's in place. The file has to lie in the target's folder because
    // rename cannot cross file systems.
    std::string temporary = target + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    struct stat old {};
    // mkstemp gives rights to the owner only, so the old file's permissions are copied; a new file
    // keeps the narrow ones.
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; losing it only loses the newest change.
    int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// loadLines took off any '\r', so a rewritten file has plain LF line ends and ends with one.
std::string joinLines(const Lines& lines) {
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += '\n';
    }
    return content;
}

// ---------------------------------------------------------------------------------------------
// Changing the lines.

bool hasLineBreak(std::string_view text) {
    // The end-of-file mark counts as well, since loadLines would cut the file there.
    return text.find_first_of("\r\n") != std::string_view::npos ||
           text.find(kEndOfFile) != std::string_view::npos;
}

bool storableSection(std::string_view name) {
    // A ']' inside the name would end it early on reading, and the section would not be found
    // again.
    return !name.empty() && !hasLineBreak(name) && name.find(']') == std::string_view::npos;
}

bool storableKey(std::string_view key) {
    // "a=b" as a key would read back as key "a", and a leading ';' or '[' would turn the entry
    // into a comment or a header.
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != ';' && key.front() != '[';
}

// A value that would lose its outer blanks or quotes on reading is written inside quotes,
// which reading removes again.
std::string storedValue(std::string_view value) {
    // The value 'x' with its quotes is stored as "'x'", and a leading blank is kept the same way.
    // A value with no outer blanks and no matching outer quotes goes out as it is.
    bool needsQuotes =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuotedText(value));
    if (!needsQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool isBlankLine(std::string_view line) {
    return trim(line).empty();
}

void removeSection(Lines& lines, const SectionSpan& span) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span.header),
                lines.begin() + static_cast<std::ptrdiff_t>(span.end));
    // Removing the last section leaves its separating blank lines at the end of the file; they go
    // too.
    while (!lines.empty() && isBlankLine(lines.back()))
        lines.pop_back();
}

// New keys go after the last entry (or other content) of the section, before the blank lines
// that separate it from the next one.
std::size_t insertionPoint(const Lines& lines, const SectionSpan& span) {
    std::size_t at = span.header + 1;
    // Comments do not move the point, so a new key goes before those that follow the last entry.
    // In a section without entries it goes right below the header.
    for (std::size_t i = span.header + 1; i < span.end; ++i)
        if (!isBlankLine(lines[i]) && !isComment(lines[i])) at = i + 1;
    return at;
}

void setEntry(Lines& lines, std::string_view section, std::string_view key,
              std::string_view value) {
    SectionSpan span = findSection(lines, section);
    std::string stored = "=" + storedValue(value);
    if (std::size_t at = findKey(lines, span, key); at != std::string::npos) {
        // Keep the spelling the file already uses for the key.
        std::string_view oldKey, oldValue;
        entry(lines[at], oldKey, oldValue);
        // oldKey points into the line being replaced; the right side builds a new string first, so
        // the view is still valid when it is read.
        lines[at] = std::string(oldKey) + stored;
        return;
    }
    if (span.found()) {
        std::size_t at = insertionPoint(lines, span);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + stored);
        return;
    }
    // Separates the new section from earlier text by one blank line, unless one is already there.
    if (!lines.empty() && !isBlankLine(lines.back())) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::string(key) + stored);
}

void removeEntry(Lines& lines, std::string_view section, std::string_view key) {
    SectionSpan span = findSection(lines, section);
    if (std::size_t at = findKey(lines, span, key); at != std::string::npos)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
}

// ---------------------------------------------------------------------------------------------
// Copying into callers' buffers.

int copyText(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // One byte is kept for the terminator: size 4 holds three characters, and the returned count
    // leaves the terminator out.
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Names each ended by a zero, the list ended by another zero.
int copyList(const std::vector<std::string>& names, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // There is no room for two terminators, so an empty string is the best that fits.
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // "ab" and "c" make five bytes with their zeros; the closing zero brings that to six. Size 6
    // therefore holds the whole list and returns 5.
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        // An empty list has no name to supply the first of the two zeros. Size is at least 2 here.
        if (list.empty()) buffer[1] = '\0';
        return static_cast<int>(list.size());
    }
    // Cuts the list but still ends it with two zeros. The same names in size 5 keep "ab" and its
    // zero and return 3; a smaller size can cut a name in the middle.
    std::size_t kept = static_cast<std::size_t>(size - 2);
    std::memcpy(buffer, list.data(), kept);
    buffer[kept] = '\0';
    buffer[kept + 1] = '\0';
    return static_cast<int>(kept);
}

// An optional sign and decimal digits at the start; false when there are no digits.
bool leadingNumber(std::string_view text, INT& number) {
    std::size_t i = 0;
    bool negative = false;
    // The sign is stepped over in either case, but only '-' sets the flag.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at one above INT_MAX, which keeps long digit strings from overflowing and still
        // lets -2147483648 through exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // Only a positive number can still be too large by that one.
    if (value > INT_MAX) value = INT_MAX;
    // Written only on success, so the caller's default survives text without digits.
    number = static_cast<INT>(value);
    return true;
}

bool validFile(const char* file) {
    return file && *file;
}

} // namespace

namespace kernel {

// `value` changes only when the key is found. An entry such as "key=" counts as found and gives an
// empty string.
bool readProfileValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string& value) {
    Lines lines;
    if (!loadLines(file, lines)) return false;
    SectionSpan span = findSection(lines, trim(section));
    std::size_t at = findKey(lines, span, trim(key));
    if (at == std::string::npos) return false;
    std::string_view foundKey, foundValue;
    entry(lines[at], foundKey, foundValue);
    // Copied because the view points into `lines`, which ends with this function.
    value = std::string(unquoted(foundValue));
    return true;
}

std::vector<std::string> profileKeys(const std::string& file, std::string_view section) {
    std::vector<std::string> keys;
    Lines lines;
    // An unreadable file gives the same empty list as a missing one.
    if (!loadLines(file, lines)) return keys;
    SectionSpan span = findSection(lines, trim(section));
    if (!span.found()) return keys;
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view key, value;
        if (entry(lines[i], key, value)) addUnique(keys, key);
    }
    return keys;
}

std::vector<std::string> profileSections(const std::string& file) {
    std::vector<std::string> sections;
    Lines lines;
    if (!loadLines(file, lines)) return sections;
    for (const std::string& line : lines) {
        std::string_view name;
        if (sectionHeader(line, name)) addUnique(sections, name);
    }
    return sections;
}

} // namespace kernel

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* file) {
    if (!buffer || size <= 0) return 0;
    std::string path = validFile(file) ? file : "";
    // A null section asks for the section names and a null key for the keys of the section. An
    // unusable file name gives an empty list.
    if (!section)
        return copyList(path.empty() ? std::vector<std::string>{} : kernel::profileSections(path),
                        buffer, size);
    if (!key)
        return copyList(path.empty() ? std::vector<std::string>{}
                                     : kernel::profileKeys(path, trim(section)),
                        buffer, size);
    std::string value;
    // An entry with an empty value is returned as empty; the default is only for a missing one.
    if (!path.empty() && kernel::readProfileValue(path, trim(section), trim(key), value))
        return copyText(value, buffer, size);
    std::string_view fallback = defaultValue ? defaultValue : "";
    // Trailing blanks of the default are dropped, while leading ones stay.
    while (!fallback.empty() && isBlank(fallback.back()))
        fallback.remove_suffix(1);
    return copyText(fallback, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue,
                          const char* file) {
    std::string value;
    INT number = defaultValue;
    if (section && key && validFile(file) &&
        kernel::readProfileValue(file, trim(section), trim(key), value))
        leadingNumber(value, number);
    // A negative number comes back as its unsigned equivalent; converting the result to INT
    // restores it.
    return static_cast<UINT>(number);
}

// A null key removes the whole section and a null value removes the key. Names and value are
// checked before the file is loaded, so a refused call does not touch it.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!validFile(file) || !section) return FALSE;
    std::string_view sectionName = trim(section);
    if (!storableSection(sectionName)) return FALSE;
    std::string_view keyName = key ? trim(key) : std::string_view();
    if (key && !storableKey(keyName)) return FALSE;
    if (value && hasLineBreak(value)) return FALSE;

    Lines lines;
    // A file that exists but cannot be read stops the write; going on would replace its content
    // with just the new entry.
    if (!loadLines(file, lines)) return FALSE;
    Lines before = lines;
    if (!key) {
        SectionSpan span = findSection(lines, sectionName);
        if (span.found()) removeSection(lines, span);
    } else if (!value) {
        removeEntry(lines, sectionName, keyName);
    } else {
        setEntry(lines, sectionName, keyName, value);
    }
    // Removing something that is not there, or storing the same text again, succeeds without
    // writing or creating the file.
    if (lines == before) return TRUE;
    return replaceFile(file, joinLines(lines)) ? TRUE : FALSE;
}

BOOL WritePrivateProfileInt(const char* section, const char* key, INT value, const char* file) {
    // The longest 32-bit number, -2147483648, needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    return WritePrivateProfileString(section, key, text, file);
}
