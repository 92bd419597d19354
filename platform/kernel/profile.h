// Initialisation files ("profiles") read and written with the classic rules:
//
// - "[section]" lines start sections; "key=value" lines inside them are entries. Section and key
//   names compare without regard to case (ANSI case mapping); the first matching section and
//   the first matching key in it win, later duplicates are never seen.
// - Blanks (spaces and tabs) around section names, keys and values are ignored. A value that is
//   enclosed in a pair of matching single or double quotes is returned without them; values
//   that would otherwise lose blanks or quotes are written quoted, so every written value reads
//   back unchanged.
// - Lines starting with ';' are comments. Comments, blank lines and every line the writer does
//   not change are kept as they are when the file is rewritten.
// - A missing file reads as an empty one; writing creates the file and the section. Files are
//   rewritten as a whole into a temporary file that then replaces the old one, so a crash never
//   leaves half a file. Lines end in LF when written; LF and CR LF are both read; a Ctrl-Z ends
//   the file as on DOS.
// - Values are byte strings in the ANSI code page, never converted.
//
// Every call reads the file again, so changes made by other programs are seen at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/wintypes.h"

// Copies the value of `key` in `section` (or `defaultValue` without its trailing blanks when
// there is none; null counts as "") into buffer and returns the number of characters copied.
// The text is cut to size - 1 characters; a cut value returns size - 1.
// With a null key the buffer receives the section's key names, each ended by a zero and the
// list by a second zero; a list that does not fit is cut and ended by two zeros and returns
// size - 2. A null section lists the section names the same way. Size 0 copies nothing.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* file);

// The decimal number at the start of the value (an optional sign, then digits; what follows
// is ignored; out-of-range values are limited to the int range). When the key is missing or
// its value does not start with a number, `defaultValue`. Negative numbers are returned as
// their unsigned pattern, as the classic function does; callers cast back to int.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* file);

// Sets `key` in `section` to `value`, creating the file and the section when needed. A null
// value removes the key; a null key removes the whole section (its header and every line up to
// the next section). Returns FALSE when the file cannot be written or a name or value cannot be
// stored in the file (line breaks; '=' in a key; ']' in a section name; empty names); the file
// is then unchanged.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// Not a system function: writes `value` as a decimal number ("%i").
BOOL WritePrivateProfileInt(const char* section, const char* key, INT value, const char* file);

namespace kernel {

// Unbounded forms for callers that hold strings.
// The value of `key` in `section`; false (and `value` unchanged) when there is none.
bool readProfileValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string& value);
// The key names of the first section named `section`, in file order, first spellings only.
std::vector<std::string> profileKeys(const std::string& file, std::string_view section);
// The section names of the file, in file order, first spellings only.
std::vector<std::string> profileSections(const std::string& file);

} // namespace kernel
