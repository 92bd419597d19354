// quilltool dictionary and spell: building the spell check's dictionary from a word list, and
// listing the words of a text that the dictionary does not know.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/quilltool_commands.h"
#include "platform/kernel/codepage.h"
#include "text/spell_words.h"
#include "text/word_store.h"

namespace quilltool {
namespace {

// Binary mode keeps line ends and control characters as they are in the file. An empty file is a
// success with empty text; false means that it could not be opened or that reading broke off.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

} // namespace

// Exit status 2 stands for a wrong call, 1 for a file that could not be read or written.
int runDictionary(const Arguments& arguments) {
    if (arguments.size() != 2) {
        std::cerr << "Aufruf: quilltool dictionary WORTLISTE AUS\n";
        return 2;
    }
    std::string list;
    if (!readText(std::string(arguments[0]), list)) {
        std::cerr << "quilltool: " << arguments[0] << " kann nicht gelesen werden\n";
        return 1;
    }
    const std::vector<std::string> keys = text::DictionaryKeys(list);
    if (!text::WriteFileAtomically(std::string(arguments[1]), text::BuildStoreImage(keys))) {
        std::cerr << "quilltool: " << arguments[1] << " kann nicht geschrieben werden\n";
        return 1;
    }
    // Counts the keys made from the list, which need not equal its number of lines.
    std::cout << keys.size() << " Wörter\n";
    return 0;
}

// Settles the arguments, then the dictionary, then the text, so a dictionary problem is reported
// even if the text file is missing too. Unlike the subcommands that use parseArguments, it takes a
// single file name and reads its options itself.
int runSpell(const Arguments& arguments) {
    std::string dictionary;
    std::string file;
    bool suggest = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A second file name empties `file` and moves the index past the end, which leads to the
        // usage message: `spell a.txt b.txt` ends the loop with no file.
        if (arguments[i] == "--dictionary" && i + 1 < arguments.size())
            dictionary = std::string(arguments[++i]);
        else if (arguments[i] == "--suggest")
            suggest = true;
        else if (file.empty())
            file = std::string(arguments[i]);
        else
            file.clear(), i = arguments.size();
    }
    if (file.empty()) {
        std::cerr << "Aufruf: quilltool spell [--dictionary DATEI] [--suggest] TEXT\n";
        return 2;
    }
    // An explicit --dictionary takes precedence; the installed one is looked up only without it.
    if (dictionary.empty()) dictionary = text::DictionaryToRead();
    if (dictionary.empty()) {
        std::cerr << "quilltool: kein Wörterbuch " << text::kDictionaryName << " installiert\n";
        return 1;
    }
    text::WordStore store;
    // A damaged dictionary gets its own message; every other result except kOpened is reported as
    // unreadable.
    switch (text::OpenStore(dictionary, store)) {
    case text::StoreOpened::kOpened:
        break;
    case text::StoreOpened::kDamaged:
        std::cerr << "quilltool: das Wörterbuch " << dictionary << " ist beschädigt\n";
        return 1;
    default:
        std::cerr << "quilltool: das Wörterbuch " << dictionary << " kann nicht gelesen werden\n";
        return 1;
    }
    std::string ansi;
    if (!readText(file, ansi)) {
        std::cerr << "quilltool: " << file << " kann nicht gelesen werden\n";
        return 1;
    }
    // A text file of the program ends at its first Ctrl-Z.
    if (const std::size_t eof = ansi.find('\x1A'); eof != std::string::npos) ansi.resize(eof);
    // Collected in full and written once at the end, one word per line.
    std::string out;
    for (const std::string& word : text::UnknownWords(store, ansi)) {
        // Checking works on ANSI text, so words are converted to UTF-8 only on their way out;
        // `word` itself stays ANSI for the suggestion lookup below.
        out += codepage::utf8FromAnsi(word);
        if (suggest) {
            out += '\t';
            for (const std::string& s : text::SpellingSuggestions(store, word, 10))
                out += codepage::utf8FromAnsi(s) + ' ';
            // Each suggestion adds a space after itself, so the last one is dropped. With no
            // suggestions the line ends in the tab, which stays.
            if (out.back() == ' ') out.pop_back();
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Unknown words are a result, not a failure, so the status is 0 whether or not some were
    // found.
    return 0;
}

} // namespace quilltool
