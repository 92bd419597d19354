// The formula evaluator: one recursive descent over the text with a shared read position. The
// first error ends the evaluation.
#include "text/formula.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/user/clock.h"

namespace text {
namespace {

// Turns a formula text into a number or an error code, and a number back into text.
// EvaluateFormula hands the text to an Evaluator, whose formula() feeds operands and operators to
// one Terms object per nesting level. Parentheses and function arguments call formula() again,
// which leaves the closing character for its caller to judge. Functions come from a table and
// report range errors through an int that stays negative while nothing is wrong. PrepareFormula
// readies a selection beforehand, and FormatResult needs just the finished value.
constexpr double kPi = 3.14159265358979323846;
// afadeg walks the years one by one; beyond this many it refuses rather than keep the user
// waiting for a depreciation over a million years.
constexpr double kMaxDepreciationYears = 1e6;

using Function = double (*)(const double* args, int& error);

// Both comparisons are false for a NaN, so a NaN counts as outside and ends as a range error in
// the callers.
bool within(double x, double low, double high) {
    return x >= low && x <= high;
}

// Catches overflow and undefined results after the fact. The value is passed on even when the
// error is set, so the caller must look at the error first.
double checked(double value, int& error) {
    if (!std::isfinite(value)) error = kFormulaRange;
    return value;
}

double ranged(double x, double low, double high, double (*f)(double), int& error) {
    if (!within(x, low, high)) {
        error = kFormulaRange;
        return 0;
    }
    return checked(f(x), error);
}

// Written as !(x > 0) so that a NaN is refused together with zero and negative numbers.
double positive(double x, double (*f)(double), int& error) {
    if (!(x > 0)) {
        error = kFormulaRange;
        return 0;
    }
    return checked(f(x), error);
}

// Angles are in radians, as std::sin takes them; beyond 1000 either way the call is a range error.
double fSin(const double* a, int& e) {
    return ranged(
        a[0], -1000, 1000, [](double x) { return std::sin(x); }, e);
}
double fCos(const double* a, int& e) {
    return ranged(
        a[0], -1000, 1000, [](double x) { return std::cos(x); }, e);
}
double fTan(const double* a, int& e) {
    return ranged(
        a[0], -1000, 1000, [](double x) { return std::tan(x); }, e);
}
double fAsin(const double* a, int& e) {
    return ranged(
        a[0], -1, 1, [](double x) { return std::asin(x); }, e);
}
double fAcos(const double* a, int& e) {
    return ranged(
        a[0], -1, 1, [](double x) { return std::acos(x); }, e);
}
double fAtan(const double* a, int& e) {
    return ranged(
        a[0], -1000, 1000, [](double x) { return std::atan(x); }, e);
}
// The table gives pi one argument, which is ignored here. In "pi()" the empty argument evaluates
// to 0, so the empty parentheses are enough.
double fPi(const double*, int&) {
    return kPi;
}
double fLog(const double* a, int& e) {
    return positive(
        a[0], [](double x) { return std::log(x); }, e);
}
double fLog10(const double* a, int& e) {
    return positive(
        a[0], [](double x) { return std::log10(x); }, e);
}
// No limit on the argument: exp(710) exceeds the largest double, becomes infinite and is refused
// by checked().
double fExp(const double* a, int& e) {
    return checked(std::exp(a[0]), e);
}
double fSqr(const double* a, int& e) {
    return ranged(
        a[0], 0, HUGE_VAL, [](double x) { return std::sqrt(x); }, e);
}
double fAbs(const double* a, int& e) {
    return checked(std::fabs(a[0]), e);
}
double fRnd(const double*, int&) {
    return crt::rand() * (1.0 / 32767.0);
}
// Rounds towards minus infinity, so int(-2.5) is -3 and not -2.
double fInt(const double* a, int& e) {
    return checked(std::floor(a[0]), e);
}
// Halves go upwards: round(2.5) is 3, round(-2.5) is -2.
double fRound(const double* a, int& e) {
    return checked(std::floor(a[0] + 0.5), e);
}

// 170! is the largest factorial a double can hold. A fraction is cut off, so fak(4.9) is 24; for 0
// and 1 the loop does not run and the product stays 1.
double fFak(const double* a, int& e) {
    if (!within(a[0], 0, 170)) {
        e = kFormulaRange;
        return 0;
    }
    double product = 1;
    for (int k = 2; k <= static_cast<int>(a[0]); ++k)
        product *= k;
    return product;
}

// Business functions: percentages are given in percent. Their intermediate values are kept in
// extended precision, as the floating-point unit keeps them within one expression, so that a
// result such as zukwert(100;5;2) comes out as the 205 it is and not 205.00000000000006.
using Extended = long double;

Extended rateOf(double percent) {
    return static_cast<Extended>(percent) / 100;
}

double result(Extended value, int& error) {
    return checked(static_cast<double>(value), error);
}

double fAfadeg(const double* a, int& e) {
    const double cost = a[0], life = a[2], year = a[3];
    const double y = std::floor(year), n = std::floor(life);
    if (!(y >= 1 && y < n)) return year;
    if (y > kMaxDepreciationYears) {
        e = kFormulaRange;
        return 0;
    }
    // Each year takes 2 / life of what is not yet written off. With cost 1000 and life 5, year 1
    // takes 400 and year 2 takes 2 * 600 / 5 = 240.
    Extended written = 0, depreciation = 0;
    for (double k = 1; k <= y; ++k) {
        depreciation = 2 * (cost - written) / life;
        written += depreciation;
    }
    return result(depreciation, e);
}
// The years are weighted in falling order. For afadig(1000;100;5;2) the weights 5 to 1 add up to
// 15 and year 2 has weight 4, giving 900 * 4 / 15 = 240.
double fAfadig(const double* a, int& e) {
    const Extended n = a[2];
    return result((a[0] - static_cast<Extended>(a[1])) * (n - a[3] + 1) / (n * (n + 1) / 2), e);
}
double fAfalin(const double* a, int& e) {
    return result((a[0] - static_cast<Extended>(a[1])) / a[2], e);
}
// Present value of a[2] equal payments. A rate of 0 makes this 0 / 0, a NaN, which result()
// reports as a range error.
double fAktwert(const double* a, int& e) {
    const Extended i = rateOf(a[1]);
    return result(a[0] * (1 - std::pow(1 + i, static_cast<Extended>(-a[2]))) / i, e);
}
// Number of payments of a[0] that grow to a[2], the inverse of zukwert: ann(100;5;205) is
// log(1.1025) / log(1.05) = 2.
double fAnn(const double* a, int& e) {
    const Extended i = rateOf(a[1]);
    return result(std::log(1 + i * a[2] / a[0]) / std::log(1 + i), e);
}
// Here the rate comes first, then the final and the initial amount: lauf(5;110.25;100) is 2
// periods.
double fLauf(const double* a, int& e) {
    return result(std::log(static_cast<Extended>(a[1]) / a[2]) / std::log(1 + rateOf(a[0])), e);
}
// The equal payment that pays off a[0] in a[2] periods: rate(1000;10;1) is 1100.
double fRate(const double* a, int& e) {
    const Extended i = rateOf(a[1]);
    return result(a[0] * i / (1 - std::pow(1 + i, static_cast<Extended>(-a[2]))), e);
}
// The result is a fraction: zins(121;100;2) is 0.1.
double fZins(const double* a, int& e) {
    return result(std::pow(static_cast<Extended>(a[0]) / a[1], 1 / static_cast<Extended>(a[2])) - 1,
                  e);
}
double fZukwert(const double* a, int& e) {
    const Extended i = rateOf(a[1]);
    return result(a[0] * (std::pow(1 + i, static_cast<Extended>(a[2])) - 1) / i, e);
}

// The name must be in lower case, since matchName() lowers just the text. The argument count may
// not exceed 4, the size of the array in functionCall().
struct FunctionEntry {
    const char* name;
    int arguments;
    Function apply;
};

constexpr std::array<FunctionEntry, 25> kFunctions{{
    {"sin", 1, fSin},         {"cos", 1, fCos},         {"tan", 1, fTan},
    {"asin", 1, fAsin},       {"acos", 1, fAcos},       {"atan", 1, fAtan},
    {"pi", 1, fPi},           {"log", 1, fLog},         {"log10", 1, fLog10},
    {"exp", 1, fExp},         {"sqr", 1, fSqr},         {"abs", 1, fAbs},
    {"rnd", 1, fRnd},         {"fak", 1, fFak},         {"int", 1, fInt},
    {"round", 1, fRound},     {"afadeg", 4, fAfadeg},   {"afadig", 4, fAfadig},
    {"afalin", 3, fAfalin},   {"aktwert", 3, fAktwert}, {"ann", 3, fAnn},
    {"lauf", 3, fLauf},       {"rate", 3, fRate},       {"zins", 3, fZins},
    {"zukwert", 3, fZukwert},
}};

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One formula level: a sum of terms, each a product or quotient of operands, taken from left
// to right. An operand that follows an operand without an operator replaces it.
class Terms {
public:
    // Combines an operand with the operator before it (0: none). False for a divisor of 0.
    bool add(char op, double v) {
        // The first operand has nothing to combine with, so its operator is ignored.
        if (!have_) {
            have_ = true;
            last_ = v;
            return true;
        }
        switch (op) {
        case '*':
        case '/':
            // The product so far becomes the left side of the new operator, which gives
            // left-to-right order: in 8/2*3 the prefix is 4 when the 3 arrives.
            prefix_ = term();
            productOp_ = op;
            break;
        case '+':
        case '-':
            // A plus or minus closes the current product and adds it to the sum. For 2+3*4 the sum
            // is 2 while 3*4 is built up, and total() gives 14.
            sum_ += sign_ * term();
            sign_ = op == '-' ? -1 : 1;
            productOp_ = 0;
            break;
        default: // the operand is replaced
            break;
        }
        last_ = v;
        // Tests the operator in force, not the one passed in, so a 0 that replaces an earlier
        // divisor is caught too.
        return !(productOp_ == '/' && v == 0);
    }
    bool empty() const { return !have_; }
    double total() const { return have_ ? sum_ + sign_ * term() : 0; }

private:
    double term() const {
        if (productOp_ == '*') return prefix_ * last_;
        if (productOp_ == '/') return prefix_ / last_;
        return last_;
    }
    // The level's value is sum_ + sign_ * term(). The sign belongs to the whole running product,
    // and last_ stays apart from prefix_ so that it can still be replaced.
    bool have_ = false;
    double sum_ = 0;
    double sign_ = 1;
    double prefix_ = 0;
    char productOp_ = 0;
    double last_ = 0;
};

// Good for one run: neither the position nor the error is ever reset.
class Evaluator {
public:
    explicit Evaluator(std::string_view text) : s_(text.substr(0, text.find('\0'))) {}

    FormulaResult run() {
        const double v = formula();
        // The outermost level has no caller to take a ")" or ";", so one left over here is an
        // error.
        if (ok() && pos_ < s_.size())
            fail(s_[pos_] == ';' ? kFormulaParameters : kFormulaParentheses);
        // Terms does not check its sums and products for overflow; it shows up here.
        if (ok() && !std::isfinite(v)) fail(kFormulaRange);
        FormulaResult r;
        r.ok = ok();
        r.value = r.ok ? v : 0;
        r.error = r.ok ? 0 : error_;
        return r;
    }

private:
    // Zero is a real code (kFormulaSyntax), so "no error" has to be negative.
    bool ok() const { return error_ < 0; }
    void fail(int code) {
        if (ok()) error_ = code;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    void skipSpaces() {
        while (!atEnd() && s_[pos_] == ' ')
            ++pos_;
    }

    // Reads operands and operators up to the end, a ")" or a ";" (not taken).
    double formula() {
        Terms terms;
        char pending = 0;
        bool negate = false;
        for (;;) {
            skipSpaces();
            if (atEnd() || !ok()) break;
            const char c = s_[pos_];
            if (c == ')' || c == ';') break;
            if (isOperator(c)) {
                // Looks at the character directly before, so a sign counts as one only when it
                // touches the operator: in 2*-3 the minus negates the 3 and the "*" stays pending.
                const bool afterOperator = pos_ > 0 && isOperator(s_[pos_ - 1]);
                ++pos_;
                if (afterOperator) {
                    if (c != '-') fail(kFormulaOperators);
                    negate = !negate; // the sign of the next operand
                } else if (terms.empty() && pending == 0) {
                    if (c != '-') fail(kFormulaSyntax);
                    // The 0 is an operand of its own, so -3*2 is computed as 0 - (3*2).
                    terms.add(0, 0); // a leading minus subtracts from 0
                    pending = '-';
                } else {
                    pending = c; // after a space a later operator replaces an earlier one
                }
                continue;
            }
            double v = operand();
            if (!ok()) break;
            if (negate) v = -v;
            negate = false;
            if (!terms.add(pending, v)) fail(kFormulaDivisionByZero);
            pending = 0;
        }
        // An operator or sign is still waiting for its operand, as in "2+" or "(2*)".
        if (ok() && (pending != 0 || negate)) fail(kFormulaSyntax);
        return terms.total();
    }

    // Expects a character that is no space, operator, ")" or ";"; formula() has dealt with those.
    // A number must begin with a digit, so ".5" is looked up as a function name and fails.
    double operand() {
        const char c = s_[pos_];
        if (isDigit(c)) return number();
        if (c == '(') return parenthesised();
        return functionCall();
    }

    // Digits and points; the value is that of the longest leading decimal number.
    double number() {
        const std::size_t start = pos_;
        // The whole run is consumed even if only its beginning counts: 1.5.2 is read to its end
        // and gives 1.5.
        while (!atEnd() && (isDigit(s_[pos_]) || s_[pos_] == '.'))
            ++pos_;
        std::size_t end = start;
        while (end < pos_ && isDigit(s_[end]))
            ++end;
        if (end < pos_ && s_[end] == '.') {
            std::size_t fraction = end + 1;
            while (fraction < pos_ && isDigit(s_[fraction]))
                ++fraction;
            // A point without digits behind it is left out of the conversion, so "3." is 3.
            end = fraction > end + 1 ? fraction : end;
        }
        double v = 0;
        const auto [ptr, ec] =
            std::from_chars(s_.data() + start, s_.data() + end, v, std::chars_format::fixed);
        if (ec != std::errc() || ptr != s_.data() + end) fail(kFormulaRange);
        return v;
    }

    double parenthesised() {
        ++pos_;
        const double v = formula();
        if (!ok()) return 0;
        if (atEnd())
            fail(kFormulaParentheses);
        else if (s_[pos_] == ';')
            fail(kFormulaParameters); // not the argument list of a call
        else
            ++pos_;
        return v;
    }

    const FunctionEntry* matchName() const {
        const FunctionEntry* best = nullptr;
        std::size_t bestLength = 0;
        // The longest match wins whatever the table order; otherwise "log10" could be taken for
        // "log" followed by "10".
        for (const FunctionEntry& f : kFunctions) {
            const std::size_t n = std::strlen(f.name);
            if (n <= bestLength || pos_ + n > s_.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < n && same; ++k)
                same = lower(s_[pos_ + k]) == f.name[k];
            if (same) {
                best = &f;
                bestLength = n;
            }
        }
        return best;
    }

    double functionCall() {
        const FunctionEntry* f = matchName();
        if (!f) {
            fail(kFormulaSyntax);
            return 0;
        }
        pos_ += std::strlen(f->name);
        skipSpaces();
        if (!atEnd()) ++pos_; // the character after the name stands for "(", unchecked
        double args[4] = {0, 0, 0, 0};
        for (int k = 0; k < f->arguments; ++k) {
            // An argument left empty is 0, because formula() returns 0 when it meets the separator
            // at once.
            args[k] = formula();
            if (!ok()) return 0;
            const bool lastArgument = k == f->arguments - 1;
            if (atEnd()) {
                fail(lastArgument ? kFormulaParentheses : kFormulaSyntax);
                return 0;
            }
            // With no error and text left, formula() can only have stopped at ")" or ";", so these
            // two cases are all there is to tell apart.
            const char c = s_[pos_++];
            if (c == ';' && lastArgument) {
                fail(kFormulaParameters);
                return 0;
            }
            if (c == ')' && !lastArgument) {
                fail(kFormulaParentheses);
                return 0;
            }
        }
        int error = -1;
        const double v = f->apply(args, error);
        if (error >= 0) fail(error);
        return v;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int error_ = -1;
};

} // namespace

// The evaluator keeps a view, not a copy, of the text; it lives only for this expression.
FormulaResult EvaluateFormula(std::string_view formula) {
    return Evaluator(formula).run();
}

std::string PrepareFormula(std::string_view selected) {
    std::string formula(selected.substr(0, std::min(selected.size(), kFormulaMaxLength)));
    formula = formula.substr(0, formula.find('\0'));
    // Arguments are separated by ";", so a comma can be changed without breaking a call.
    for (char& c : formula)
        if (c == ',') c = '.';
    return formula;
}

std::string FormatResult(double value) {
    // The largest double has 309 digits before the point; fourteen follow it.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 14);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // Zeros are stripped only behind a point, so that those of a whole number survive.
    // 2.50000000000000 becomes 2.5, and 3.00000000000000 becomes "3." and then 3.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value is printed as -0.00000000000000 and has been stripped to "-0" by now,
    // so this test must follow the stripping.
    if (text == "-0") text = "0";
    return text;
}

} // namespace text
