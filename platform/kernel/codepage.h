// The ANSI code page (Windows-1252) and the OEM code page (850). All text in documents and
// resources is held in the ANSI code page; conversion to Unicode happens only at the Qt
// boundary. File names are never converted.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

namespace codepage {

char32_t ansiToUnicode(BYTE c);
int unicodeToAnsi(char32_t u); // -1 when the character has no ANSI code
char32_t oemToUnicode(BYTE c);
int unicodeToOem(char32_t u); // -1 when the character has no OEM code

// UTF-8 <-> ANSI strings; characters without an ANSI code become '?'.
std::string ansiFromUtf8(std::string_view utf8);
std::string utf8FromAnsi(std::string_view ansi);

// Letter tests and case mapping of the ANSI code page (the umlauts count as letters).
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
char* AnsiUpper(char* text);
char* AnsiLower(char* text);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);
