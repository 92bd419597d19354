// German hyphenation by syllable rules: a break before a consonant followed by a vowel, with
// the consonant clusters that stay together.
#include <algorithm>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "text/layout.h"

namespace text {
namespace {

constexpr int kMaxWordLength = 46; // words of this length or longer are never hyphenated
constexpr int kMaxFit = 32768;

bool isVowel(BYTE c) {
    switch (c) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 228:
    case 246:
    case 252:
    case 196:
    case 214:
    case 220: // umlauts
        return true;
    default:
        return false;
    }
}

BYTE lower(BYTE c) {
    return codepage::ansiLower(c);
}

bool oneOf(BYTE c, const char* set) {
    return c != 0 && std::strchr(set, c) != nullptr;
}

// pattern[i] is true for a consonant (every byte that is not a vowel).
int syllableBreak(const BYTE* w, const bool* consonant, int s) {
    int r = s;
    while (r >= 0 && !(consonant[r] && !consonant[r + 1]))
        --r;
    if (r <= 0) return 0;
    // b-r, t-r: the consonant before an r goes with it, except after h, l, m, n, r, s, z.
    if ((w[r] == 'r' || w[r] == 'R') && consonant[r - 1] && !oneOf(lower(w[r - 1]), "hlmnrsz")) --r;
    if (r == 0) return 0;
    // bl, fl, gl, kl, pl stay together.
    if ((w[r] == 'l' || w[r] == 'L') && consonant[r - 1] && oneOf(lower(w[r - 1]), "bfgkp")) --r;
    if (r == 0) return 0;
    // st and sp stay together, except after n.
    if (oneOf(w[r], "tTpP") && (w[r - 1] == 's' || w[r - 1] == 'S') &&
        (r < 2 || (w[r - 2] != 'n' && w[r - 2] != 'N')))
        --r;
    if (r == 0) return 0;
    // ph, th.
    if ((w[r] == 'h' || w[r] == 'H') && oneOf(w[r - 1], "PTpt")) --r;
    if (r == 0) return 0;
    // ch and sch stay together; nothing before the word is read.
    if ((w[r] == 'h' || w[r] == 'H') && (w[r - 1] == 'c' || w[r - 1] == 'C')) {
        int h = r;
        r = h - 1;
        if (h >= 2 && (w[h - 2] == 's' || w[h - 2] == 'S')) r = h - 2;
    }
    if (r == 0) return 0;
    if (r > 2 && oneOf(lower(w[r]), "lmnrw") && lower(w[r - 3]) == 's' && lower(w[r - 2]) == 'c' &&
        lower(w[r - 1]) == 'h')
        r -= 3;
    if (r == 0) return 0;
    // ck is never divided.
    if (lower(w[r]) == 'k' && lower(w[r - 1]) == 'c') return 0;
    return r;
}

} // namespace

int HyphenateWord(const BYTE* word, int length, int fit) {
    if (!word || length >= kMaxWordLength || length < 1 || fit < 3 || fit > kMaxFit) return 0;
    bool consonant[kMaxWordLength];
    for (int i = 0; i < length; ++i)
        consonant[i] = !isVowel(word[i]);
    for (int s = length - 2; s >= 2; --s) {
        int r = syllableBreak(word, consonant, s);
        if (r > 1 && r <= fit - 1) return r;
    }
    return 0;
}

} // namespace text

#include "text/hyphenation.h"

namespace text {

std::vector<int> HyphenationPoints(const std::string& ansiWord) {
    std::vector<int> points;
    const BYTE* w = reinterpret_cast<const BYTE*>(ansiWord.data());
    int length = static_cast<int>(ansiWord.size());
    for (int fit = 3; fit <= length; ++fit) {
        int r = HyphenateWord(w, length, fit);
        if (r > 0 && (points.empty() || points.back() != r)) {
            bool known = false;
            for (int p : points)
                known = known || p == r;
            if (!known) points.push_back(r);
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

std::string HyphenatedForm(const std::string& ansiWord) {
    std::string out;
    std::size_t from = 0;
    for (int p : HyphenationPoints(ansiWord)) {
        out.append(ansiWord, from, static_cast<std::size_t>(p) - from);
        out += '-';
        from = static_cast<std::size_t>(p);
    }
    out.append(ansiWord, from, std::string::npos);
    return out;
}

} // namespace text
