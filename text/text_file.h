// Reading plain text files for import and for opening them as documents, and writing a text
// document back in the form its file had.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace textfile {
// The form of a text file, kept by a text document so that saving writes what was read.
constexpr BYTE kFormAnsi = 0;      // ANSI bytes, lines end with CR LF
constexpr BYTE kFormUtf8 = 0x01;   // UTF-8
constexpr BYTE kFormLfEnds = 0x02; // with kFormUtf8: lines end with a lone LF
constexpr BYTE kFormBom = 0x04;    // with kFormUtf8: the file starts with a byte-order mark

// What reading found out about a file.
struct TextFileInfo {
    BYTE form = kFormAnsi;
    DWORD replaced = 0; // characters of a UTF-8 file the ANSI code page lacks (now '?')
};
} // namespace textfile

// Reads the rest of an open file into a new block holding the cleaned ANSI text, followed by two
// zero bytes (the block has 34 bytes of slack for the inserter).
// - OEM files (`oem`) are converted from code page 850.
// - Otherwise a file that starts with a UTF-8 byte-order mark, or that is valid UTF-8 and holds
//   bytes above 127, is read as UTF-8 (the mark is dropped; characters without an ANSI code
//   become '?' and are counted). A file of plain ASCII whose first line ends with a lone LF
//   counts as UTF-8 too (a file as Linux writes it). Any other file is ANSI.
// The text ends at the first Ctrl-Z; every other control byte except tab, LF and CR becomes a
// space; an LF that does not follow a CR becomes CR LF, so files with Unix line ends arrive as
// paragraphs. Returns 0 when the file cannot be read or no memory is left.
HGLOBAL ReadTextFile(std::FILE* file, bool oem, textfile::TextFileInfo* info = nullptr);

// The same for a path; 0 when the file cannot be opened.
HGLOBAL ReadTextFileAt(const char* path, bool oem, textfile::TextFileInfo* info = nullptr);

namespace textfile {
// Cleans `length` raw bytes into `out` (room for 2 × length bytes) and returns the cleaned length.
// The bytes are taken as ANSI; convert OEM text before.
DWORD CleanText(const BYTE* raw, DWORD length, BYTE* out);

// How a file of these bytes is read (without the OEM choice): its form.
BYTE DetectForm(const BYTE* raw, std::size_t length);

// The bytes of a text file in `form` for a document's ANSI text with CR LF line ends: ANSI
// as it is; UTF-8 with its mark when the file had one and with lone LF line ends when the file
// had them.
std::vector<BYTE> EncodeText(const BYTE* text, std::size_t length, BYTE form);
} // namespace textfile
