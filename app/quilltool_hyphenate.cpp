// quilltool hyphenate: the hyphenation points the layout's German rules give each word.
#include <iostream>
#include <string>

#include "app/quilltool_commands.h"
#include "platform/kernel/codepage.h"
#include "text/hyphenation.h"

namespace quilltool {
namespace {

void hyphenateLine(const std::string& utf8) {
    std::string word = utf8;
    // getline removes the line feed but leaves the carriage return of Windows text, which would
    // otherwise be treated as part of the word.
    while (!word.empty() && (word.back() == '\r' || word.back() == '\n'))
        word.pop_back();
    // The rules work on ANSI text, so the word is converted for them and back for printing.
    std::string ansi = codepage::ansiFromUtf8(word);
    std::cout << codepage::utf8FromAnsi(text::HyphenatedForm(ansi)) << '\n';
}

} // namespace

int runHyphenate(const Arguments& arguments) {
    if (!arguments.empty()) {
        for (std::string_view a : arguments)
            hyphenateLine(std::string(a));
        return 0;
    }
    std::string line;
    // An empty line gives an empty output line, so input and output lines correspond.
    while (std::getline(std::cin, line))
        hyphenateLine(line);
    return 0;
}

} // namespace quilltool
