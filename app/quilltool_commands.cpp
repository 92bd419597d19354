// The dispatch table. A new subcommand is a file with its run function and one entry here.
#include "app/quilltool_commands.h"

namespace quilltool {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"pack", "pack a file as the program packs document sections",
     "usage: quilltool pack IN OUT\n"
     "\n"
     "Writes IN in the packed block format: the length of IN as 3 bytes little-endian, then\n"
     "an implode stream (binary literal coding, 4096-byte dictionary). Data that does not\n"
     "shrink, which the program would store unpacked, is packed all the same, so that `unpack`\n"
     "restores every file. The length field holds 24 bits: files of 16 MiB (16777216 bytes)\n"
     "or more cannot be packed.\n",
     runPack},
    {"unpack", "restore a file from the packed block format",
     "usage: quilltool unpack IN OUT\n"
     "\n"
     "Reads a packed block (3-byte length, then an implode stream) and writes the data it\n"
     "holds. Fails when the stream is damaged or does not yield exactly the stored length.\n",
     runUnpack},
    {"implode", "compress a file into a raw implode stream",
     "usage: quilltool implode [--ascii] [--dict 1024|2048|4096] IN OUT\n"
     "\n"
     "Writes IN as an implode stream of the PKWARE Data Compression Library format.\n"
     "  --ascii      code literals for text (default: binary coding)\n"
     "  --dict SIZE  dictionary size in bytes: 1024, 2048 or 4096 (default 4096)\n",
     runImplode},
    {"explode", "decompress a raw implode stream",
     "usage: quilltool explode IN OUT\n"
     "\n"
     "Decodes an implode stream (any literal coding and dictionary size) and writes the data.\n",
     runExplode},
    {"info", "describe a document file as JSON",
     "usage: quilltool info FILE\n"
     "\n"
     "Prints one JSON object: \"info\" (the 156-byte information block, its fields by name),\n"
     "\"index\" (number, textStart, textEnd and section of every index entry) and \"pages\"\n"
     "(number, masterLinks, guides and objects of every stored page; each object with its\n"
     "record's fields and, by type, text, boxRecord, runs, points, corner, angles or bitmap).\n"
     "A damaged file gives exit status 1 and what is wrong on standard error, after what\n"
     "could be read.\n",
     runInfo},
    {"check", "check every structural rule of a document file",
     "usage: quilltool check FILE\n"
     "\n"
     "Checks the tail, the page index, every page section and every object in it, and lists\n"
     "what is wrong, one line each. Exit status 0 when nothing is wrong, else 1.\n",
     runCheck},
    {"resave", "open a document and save every page of it under a new name",
     "usage: quilltool resave IN OUT\n"
     "\n"
     "Opens IN as the program does, loads every page and saves the document as OUT through\n"
     "the program's save path, every page written anew. Pages and objects that cannot be\n"
     "read are left out with a message (exit status 1), so this also keeps what can be read\n"
     "of a damaged file; when its page index or tail is lost, the intact page sections are\n"
     "found without it and saved as pages 1, 2, ...\n",
     runResave},
    {"picture", "read a picture file as the import command does and write it as BMP",
     "usage: quilltool picture IN OUT.bmp\n"
     "\n"
     "Reads IN with the reader its extension names (BMP, DIB, RLE, ICO, TIF or TIFF, PCX,\n"
     "GIF, TGA, IFF, and PNG, JPEG or JPG, WebP through Qt's image readers; compared\n"
     "without regard to case) and writes the picture as an\n"
     "uncompressed BMP file of depth 1, 4, 8 or 24. A file the reader refuses gives exit\n"
     "status 1 and the program's message; so does a file with no picture extension, which\n"
     "the program would import as text. PCD files are always refused.\n",
     runPicture},
    {"bitmap", "apply one operation of the picture menu to a picture file, write it as BMP",
     "usage: quilltool bitmap OPERATION [ARGUMENT...] IN OUT.bmp\n"
     "\n"
     "Reads IN as `picture` does (an 8-bit picture becomes true colour, as when it is placed\n"
     "on a page), applies one operation with the code of the \"Bild\" menu and writes the\n"
     "result as an uncompressed BMP file. Operations:\n"
     "  mirror, flip        left-right, top-bottom (every depth)\n"
     "  replace R,G,B R,G,B pixels of the first colour become the second\n"
     "  invert              depths 1, 4 and 24\n"
     "  grey                grey at the picture's own depth\n"
     "  sharpen 1|2|3       as the menu's light, medium, strong (true colour only)\n"
     "  smooth 1|2|3        likewise\n"
     "  posterize LEVELS    2..256 levels per channel (true colour only)\n"
     "  blur WINDOW         mean over WINDOW x WINDOW pixels (true colour only)\n"
     "  contour 4|8         edges at threshold 128 by 4 or 8 neighbours (true colour only)\n"
     "  relief              difference to the right neighbour (true colour only)\n"
     "  rotate ANGLE        tenths of a degree, clockwise, by three shears, white corners\n"
     "  rotate-smooth ANGLE tenths of a degree, counter-clockwise, interpolated (true colour)\n"
     "  depth 1|4|8|24      the colour modes of the bitmap popup\n"
     "  dither16            error diffusion into the 16-colour table\n"
     "  scale W H           nearest-neighbour resampling\n"
     "An operation the picture's depth does not allow gives exit status 1 and writes nothing.\n",
     runBitmap},
    {"hyphenate", "show where the German hyphenation rules break each word",
     "usage: quilltool hyphenate [WORD...]\n"
     "Prints each word on a line of its own with a \"-\" at every point where the layout\n"
     "may break it when hyphenation is on (for some number of characters fitting on the\n"
     "line): \"Fens-ter\", \"Ka-sten\", \"Zucker\". Without arguments the words are read\n"
     "from standard input, one per line. Words are read and printed in UTF-8; characters\n"
     "outside the ANSI code page become \"?\".\n",
     runHyphenate},
    {"calc", "evaluate a formula as the calculator does",
     "usage: quilltool calc FORMULA\n"
     "\n"
     "Evaluates FORMULA as \"Berechnen\" (F7) evaluates the selected text: the four basic\n"
     "operations, parentheses, the mathematical and the business functions, a comma as the\n"
     "decimal point. Prints the result as the program inserts it and exits 0, or prints\n"
     "\"Fehler N: MESSAGE\" with the error code and the program's message and exits 1.\n"
     "The formula is read in UTF-8; characters outside the ANSI code page become \"?\".\n",
     runCalc},
    {"dictionary", "build the spell check's dictionary from a word list",
     "usage: quilltool dictionary WORDLIST OUT\n"
     "\n"
     "Reads a word list in UTF-8, one word a line, and writes the dictionary file (QUILL4.WB)\n"
     "that adding its words one at a time would give. Lines with characters outside the ANSI\n"
     "code page, or with anything but letters and hyphens between letters, are left out, and\n"
     "so is a word whose stored form (without hyphens, in upper case) is already there.\n",
     runDictionary},
    {"spell", "list the words of a text that the dictionary does not know",
     "usage: quilltool spell [--dictionary FILE] [--suggest] TEXT\n"
     "\n"
     "Reads TEXT (ANSI, up to its first Ctrl-Z) and prints every word that the spell check\n"
     "would stop at, one a line in UTF-8, in text order. Words of 1 or 3 letters are not\n"
     "looked up. The dictionary is the user's own (in the configuration folder) when there is\n"
     "one, else the one installed with the program, unless --dictionary names another.\n"
     "With --suggest each word is followed by a tab and the suggestions that the dialog\n"
     "offers for it, separated by blanks.\n",
     runSpell},
    {"metafile", "read a vector picture as the import command does; write PNG or WMF",
     "usage: quilltool metafile [--width N] IN OUT.png|OUT.wmf\n"
     "\n"
     "Reads IN as \"Metafile einfügen...\" reads it: CGM and CLP by their extension, every\n"
     "other file as a Windows metafile with or without placeable header. OUT.png gets the\n"
     "picture played N pixels wide (1000 unless --width gives N), its height following the\n"
     "metafile's window; OUT.wmf gets the metafile the reader made. A file no reader takes\n"
     "gives exit status 1 and the program's message.\n",
     runMetafile},
};

} // namespace

std::span<const Subcommand> subcommands() {
    return kSubcommands;
}

} // namespace quilltool
