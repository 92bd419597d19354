// quilltool: command-line tools on the program's own formats. Each subcommand is a thin layer
// over the code the program itself uses; the dispatch table lists them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilltool {

using Arguments = std::vector<std::string_view>;

struct Subcommand {
    std::string_view name;
    std::string_view summary; // one line for the overview
    std::string_view usage;   // the full text of `quilltool NAME --help`
    int (*run)(const Arguments& arguments);
};

// Every subcommand, in the order the overview lists them.
std::span<const Subcommand> subcommands();

// Subcommands (each in its own file).
int runPack(const Arguments& arguments);
int runUnpack(const Arguments& arguments);
int runImplode(const Arguments& arguments);
int runExplode(const Arguments& arguments);
int runInfo(const Arguments& arguments);
int runCheck(const Arguments& arguments);
int runResave(const Arguments& arguments);
int runPicture(const Arguments& arguments);
int runBitmap(const Arguments& arguments);
int runHyphenate(const Arguments& arguments);
int runCalc(const Arguments& arguments);
int runDictionary(const Arguments& arguments);
int runSpell(const Arguments& arguments);
int runMetafile(const Arguments& arguments);

} // namespace quilltool
