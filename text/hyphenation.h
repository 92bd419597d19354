// The hyphenation points of a whole word (for tools and tests; layout asks HyphenateWord).
#pragma once

#include <string>
#include <vector>

namespace text {

// Every split length HyphenateWord yields for some number of fitting characters, ascending.
std::vector<int> HyphenationPoints(const std::string& ansiWord);
// The word with a "-" at each of those points.
std::string HyphenatedForm(const std::string& ansiWord);

} // namespace text
