// The ANSI code page (Windows-1252) and the OEM code page (850). All text in documents and
// resources is held in the ANSI code page; conversion to Unicode happens only at the Qt
// boundary. File names are never converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

namespace codepage {

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 control characters of the same number, so that every byte survives a round trip.
char32_t ansiToUnicode(BYTE c);
int unicodeToAnsi(char32_t u); // -1 when the character has no ANSI code
char32_t oemToUnicode(BYTE c);
int unicodeToOem(char32_t u); // -1 when the character has no OEM code

// Byte-for-byte conversion between the two code pages. A character missing from the target
// becomes a look-alike ('"' for typographic quotes, '-' for dashes, '+' for box corners, the
// base letter for a few accented letters) or '?' when there is none.
BYTE ansiToOemChar(BYTE c);
BYTE oemToAnsiChar(BYTE c);

// UTF-8 <-> ANSI strings; characters without an ANSI code become '?', and so does each byte of
// a malformed UTF-8 sequence.
std::string ansiFromUtf8(std::string_view utf8);
std::string utf8FromAnsi(std::string_view ansi);
// Strict form for texts that must convert exactly (resource sources): false when the UTF-8 is
// malformed or a character has no ANSI code; `failedAt` then receives the byte offset.
bool ansiFromUtf8Exact(std::string_view utf8, std::string& ansi, std::size_t* failedAt = nullptr);
void appendUtf8(std::string& out, char32_t u);

// Letter tests and case mapping of the ANSI code page (the umlauts count as letters; ß, µ and
// ƒ are lower-case letters with no upper case here and map to themselves; ª and º are letters
// without case).
bool isAnsiAlpha(BYTE c);
bool isAnsiUpper(BYTE c);
bool isAnsiLower(BYTE c);
BYTE ansiUpper(BYTE c);
BYTE ansiLower(BYTE c);

} // namespace codepage

// The keyboard driver's conversions, in place or into a destination of the same length.
void AnsiToOem(const char* source, char* destination);
void OemToAnsi(const char* source, char* destination);
void AnsiToOemBuff(const char* source, char* destination, UINT length);
void OemToAnsiBuff(const char* source, char* destination, UINT length);
// Convert a zero-terminated string in place and return it. As on Windows, an "address" below
// 0x10000 is a single character in its low byte, and the converted character is returned the
// same way.
char* AnsiUpper(char* text);
char* AnsiLower(char* text);
// Convert `length` bytes in place; returns length.
UINT AnsiUpperBuff(char* text, UINT length);
UINT AnsiLowerBuff(char* text, UINT length);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);
