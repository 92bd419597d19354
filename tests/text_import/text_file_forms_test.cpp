// Text files as they come: UTF-8 (with and without a byte-order mark, LF or CR LF), ANSI and
// OEM; what is read, the form kept for saving, and that saving gives back the file's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kernel/global_memory.h"
#include "text/text_file.h"

namespace {

using textfile::kFormAnsi;
using textfile::kFormBom;
using textfile::kFormLfEnds;
using textfile::kFormUtf8;

// Holds the bytes in a temporary file that vanishes when it is closed. The object is used where it
// is made and not copied, since a copy would close the same FILE again.
struct TempFile {
    std::FILE* file = std::tmpfile();
    explicit TempFile(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Without the rewind the reader would start at the end of the bytes just written.
        std::rewind(file);
    }
    ~TempFile() { std::fclose(file); }
};

struct Read {
    std::string text;
    textfile::TextFileInfo info;
};

// The returned block belongs to the caller and is freed here after its zero-terminated text has
// been copied. When no block comes back, the check fails and the result has an empty text, so the
// tests need no null check of their own.
Read readBytes(const std::string& bytes, bool oem = false) {
    TempFile f(bytes);
    Read r;
    HGLOBAL block = ReadTextFile(f.file, oem, &r.info);
    EXPECT_NE(block, 0);
    if (!block) return r;
    r.text = static_cast<const char*>(GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return r;
}

// The length is passed along, so the text needs no terminator and an empty one gives empty output.
std::string encoded(const std::string& ansi, BYTE form) {
    const auto bytes =
        textfile::EncodeText(reinterpret_cast<const BYTE*>(ansi.data()), ansi.size(), form);
    return std::string(bytes.begin(), bytes.end());
}

// Must stay above kForms, whose entries are built from it: objects in one source file are
// initialised in the order they are defined.
const std::string kBom = "\xEF\xBB\xBF";

// One file as its bytes, the ANSI text with CR LF expected from it, the form to be kept for saving
// and the number of characters that became "?".
struct FormCase {
    const char* name;
    std::string file;
    std::string text; // ANSI
    BYTE form;
    DWORD replaced;
};

// The ANSI codes: ä E4, ö F6, ü FC, ß DF, Ä C4, € 80, é E9.
const FormCase kForms[] = {
    {"UTF-8 umlauts, LF",
     "Stra\xC3\x9F"
     "enfest in K\xC3\xB6ln\nam Rhein\n",
     "Stra\xDF"
     "enfest in K\xF6ln\r\nam Rhein\r\n",
     kFormUtf8 | kFormLfEnds, 0},
    {"UTF-8 euro, CR LF", "Preis: 5 \xE2\x82\xAC\r\n\xC3\x84pfel\r\n",
     "Preis: 5 \x80\r\n\xC4pfel\r\n", kFormUtf8, 0},
    {"UTF-8 with a mark, LF", kBom + "caf\xC3\xA9\nx", "caf\xE9\r\nx",
     kFormUtf8 | kFormBom | kFormLfEnds, 0},
    {"a mark before plain ASCII, CR LF", kBom + "abc\r\n", "abc\r\n", kFormUtf8 | kFormBom, 0},
    {"characters outside the code page", "\xCE\xA9 und \xE6\x97\xA5\xE6\x9C\xAC \xC3\xBC\n",
     "? und ?? \xFC\r\n", kFormUtf8 | kFormLfEnds, 3},
    {"ANSI umlauts are no UTF-8",
     "Gr\xF6\xDF"
     "e\r\n",
     "Gr\xF6\xDF"
     "e\r\n",
     kFormAnsi, 0},
    {"ANSI with LF ends",
     "Gr\xF6\xDF"
     "e\nx\n",
     "Gr\xF6\xDF"
     "e\r\nx\r\n",
     kFormAnsi, 0},
    {"malformed UTF-8 is ANSI", "\xC3(\xC3\xA4", "\xC3(\xC3\xA4", kFormAnsi, 0},
    {"an overlong form is ANSI",
     "a\xC0\xAF"
     "b",
     "a\xC0\xAF"
     "b",
     kFormAnsi, 0},
    {"a surrogate is ANSI", "\xED\xA0\x80", "\xED\xA0\x80", kFormAnsi, 0},
    {"plain ASCII with LF, as Linux writes it", "eins\nzwei\n", "eins\r\nzwei\r\n",
     kFormUtf8 | kFormLfEnds, 0},
    {"plain ASCII with CR LF", "eins\r\nzwei", "eins\r\nzwei", kFormAnsi, 0},
    {"the first line end decides", "a\r\nb\nc\n", "a\r\nb\r\nc\r\n", kFormAnsi, 0},
    {"an empty file", "", "", kFormAnsi, 0},
    {"UTF-8 ends at Ctrl-Z",
     "\xC3\xA4\x1A"
     "rest",
     "\xE4", kFormUtf8, 0},
};

TEST(TextFileForms, FilesAreReadInTheirForm) {
    for (const FormCase& c : kForms) {
        const Read r = readBytes(c.file);
        EXPECT_EQ(r.text, c.text) << c.name;
        // Plain ASCII fits both character sets, so its line end decides: "eins\nzwei\n" is kept as
        // UTF-8 with LF ends, "eins\r\nzwei" as ANSI. For text that is certainly ANSI the LF flag
        // is not set.
        EXPECT_EQ(r.info.form, c.form) << c.name;
        // Counts characters, not bytes: the Omega and the two Japanese characters take eight bytes
        // and count as 3, while "ü" has an ANSI code and is not counted.
        EXPECT_EQ(r.info.replaced, c.replaced) << c.name;
    }
}

TEST(TextFileForms, OemFilesAreReadAsOemWhateverTheyLookLike) {
    // Code page 850: 0x84 ä, 0x94 ö, 0x81 ü, 0xE1 ß, 0x8E Ä; 0xC3 is a box piece ('+' in ANSI)
    // and 0xA4 is ñ (ANSI F1).
    const Read umlauts = readBytes("\x84\x94\x81\xE1\x8E\r\n", true);
    EXPECT_EQ(umlauts.text, "\xE4\xF6\xFC\xDF\xC4\r\n");
    // OEM is not kept as a form: such a file would be saved as ANSI.
    EXPECT_EQ(umlauts.info.form, kFormAnsi);
    // C3 A4 would be "ä" in UTF-8. With the OEM flag the bytes are not tested for that, and each
    // gives one character.
    const Read utf8Looking = readBytes("\xC3\xA4", true);
    EXPECT_EQ(utf8Looking.text, "+\xF1");
    // The box piece that turned into "+" does not count as replaced.
    EXPECT_EQ(utf8Looking.info.replaced, 0u);
}

// The list holds only files that can come back unchanged. ANSI with bare LF, mixed line ends,
// characters outside the code page and text behind Ctrl-Z are left out, because reading them
// already loses something.
TEST(TextFileForms, SavingGivesBackTheBytesThatWereRead) {
    const std::string files[] = {
        "Stra\xC3\x9F"
        "enfest in K\xC3\xB6ln\nam Rhein\n",
        "Preis: 5 \xE2\x82\xAC\r\n\xC3\x84pfel\r\n",
        kBom + "caf\xC3\xA9\nx",
        kBom + "abc\r\n",
        "Gr\xF6\xDF"
        "e\r\n",
        "eins\nzwei\n",
        "",
    };
    for (const std::string& file : files) {
        const Read first = readBytes(file);
        const std::string written = encoded(first.text, first.info.form);
        EXPECT_EQ(written, file);
        // A second reading must find the same text and form, so repeated saving does not drift.
        const Read again = readBytes(written);
        EXPECT_EQ(again.text, first.text);
        EXPECT_EQ(again.info.form, first.info.form);
    }
}

TEST(TextFileForms, TextsAreWrittenInTheFormAsked) {
    const std::string text = "Gr\xFC\xDF"
                             "e \x80\r\nzwei\r\n";
    // In the ANSI form the text passes through byte for byte.
    EXPECT_EQ(encoded(text, kFormAnsi), text);
    EXPECT_EQ(encoded(text, kFormUtf8), "Gr\xC3\xBC\xC3\x9F"
                                        "e \xE2\x82\xAC\r\nzwei\r\n");
    // Only the LF flag drops the CR of each pair; the UTF-8 form alone, checked above, keeps it.
    EXPECT_EQ(encoded(text, kFormUtf8 | kFormLfEnds), "Gr\xC3\xBC\xC3\x9F"
                                                      "e \xE2\x82\xAC\nzwei\n");
    EXPECT_EQ(encoded("a\r\n", kFormUtf8 | kFormBom | kFormLfEnds), kBom + "a\n");
    // A lone CR is no line end and stays.
    EXPECT_EQ(encoded("a\rb", kFormUtf8 | kFormLfEnds), "a\rb");
}

// The three bytes of the arrow become one "?", and the text keeps no trace of the original. Saving
// therefore writes a plain "?", though the LF end is still restored.
TEST(TextFileForms, ReplacedCharactersDoNotComeBack) {
    const Read r = readBytes("x \xE2\x86\x92 y\n"); // an arrow
    EXPECT_EQ(r.text, "x ? y\r\n");
    EXPECT_EQ(r.info.replaced, 1u);
    EXPECT_EQ(encoded(r.text, r.info.form), "x ? y\n");
}

} // namespace
