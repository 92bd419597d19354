// The formula language: the grammar, every function and its range, the business functions
// against their textbook formulas, every error code, and how results are written.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "platform/user/clock.h"
#include "text/formula.h"

namespace {

using text::EvaluateFormula;
using text::FormatResult;

constexpr double kPi = 3.14159265358979323846;

struct Case {
    const char* formula;
    double expected;
};

// Results worked out by hand.
const Case kValues[] = {
    {"", 0},
    {"   ", 0},
    {"7", 7},
    {"3.5 * 2", 7},
    {"10/4", 2.5},
    {"12 / 2 * 3", 18},     // same level: left to right
    {"2 + 12 / 2 * 3", 20}, // products before sums
    {"2 + 3 * (4 + 5) + 6", 35},
    {"2*(3+4)", 14},
    {"((2))", 2},
    {"()", 0}, // an empty formula is 0
    {"8 - 2 - 1", 5},
    {"-5+2", -3}, // a leading minus subtracts from 0
    {"-2*3", -6},
    {"(-2)*3", -6},
    {"2*-3", -6}, // a minus right after an operator is a sign
    {"2--3", 5},
    {"6/-2", -3},
    {"2 * - 3", -1}, // after a space the later operator replaces the earlier one
    {"2 * * 3", 6},
    {"2 (3)", 3},   // an operand after an operand replaces it
    {"1.2.3", 1.2}, // the longest leading decimal number
    {"1.2.3+1", 2.2},
    {"5.", 5},
    {"0012.50", 12.5},
    {"pi()", kPi},
    {"PI()*2", 2 * kPi},
    {"pi(12345)", kPi}, // the argument is not used
    {"LOG10(1000)", 3},
    {"log10(1)", 0},
    {"log(1)", 0},
    {"exp(0)", 1},
    {"sqr(16)", 4},
    {"Sqr(2.25)", 1.5},
    {"sqr(abs(-16))", 4},
    {"abs(-2.5)", 2.5},
    {"fak(0)", 1},
    {"fak(5)", 120},
    {"fak(5.9)", 120}, // of the integer part
    {"fak(10)", 3628800},
    {"int(2.7)", 2},
    {"int(-2.5)", -3},
    {"round(2.5)", 3},
    {"round(-2.5)", -2},
    {"round(2.49)", 2},
    {"sin(0)", 0},
    {"cos(0)", 1},
    {"tan(0)", 0},
    {"atan(1)*4", kPi},
    {"asin(1)*2", kPi},
    {"acos(-1)", kPi},
    {"cos[0)", 1}, // the character after the name is not checked
    {"sin (0)+1", 1},
    {"sin()", 0}, // a missing argument counts as 0
    {"afalin(1000;100;9)", 100},
    {"afadig(1000;100;4;1)", 360},
    {"afadig(1000;100;4;4)", 90}, // 900 * 1 / 10
    {"zukwert(100;5;2)", 205},
    {"afadeg(1000;0;5;1)", 400}, // 2 * 1000 / 5
    {"afadeg(1000;0;5;2)", 240}, // 2 * 600 / 5
    {"afadeg(1000;0;5;5)", 5},   // year not below the life: the year itself
    {"afadeg(1000;0;5;0)", 0},
    {"zins(1210;1000;2)", 0.1}, // a fraction, not percent
    {"lauf(10;1210;1000)", 2},
    {"ann(100;10;210)", 2}, // 100 + 110 = 210 after two periods
    {"2+afalin(10;0;5)*3", 8},
};

TEST(Formula, GrammarAndFunctionsGiveTheirValues) {
    for (const Case& c : kValues) {
        const text::FormulaResult r = EvaluateFormula(c.formula);
        EXPECT_TRUE(r.ok) << c.formula << " error " << r.error;
        EXPECT_NEAR(r.value, c.expected, 1e-12 * (1 + std::fabs(c.expected))) << c.formula;
    }
}

// The business functions against the standard formulas, written out here.
TEST(Formula, BusinessFunctionsFollowTheTextbookFormulas) {
    const double i = 0.05;
    const double presentValue = 100 * (1 - 1 / (1.05 * 1.05 * 1.05)) / i; // 3 payments of 100
    const double annuity = 10000 * i / (1 - 1 / std::pow(1.05, 10));
    const double futureValue = 250 * (std::pow(1.05, 7) - 1) / i;
    const double periods = std::log(1 + i * 5000 / 250) / std::log(1.05);
    const double term = std::log(2.0) / std::log(1.05);
    const double interest = std::pow(2.0, 1.0 / 12) - 1;
    // Double declining balance in closed form: the book value falls by 2/n each year.
    const double declining = 50000 * (2.0 / 8) * std::pow(1 - 2.0 / 8, 3);
    const double digits = (50000 - 2000) * (8 - 3 + 1) / (8 * 9 / 2.0);
    const Case cases[] = {
        {"aktwert(100;5;3)", presentValue}, {"rate(10000;5;10)", annuity},
        {"rate(10000;5;10)", 1295.0457496}, {"zukwert(250;5;7)", futureValue},
        {"ann(250;5;5000)", periods},       {"lauf(5;2000;1000)", term},
        {"zins(2;1;12)", interest},         {"afadeg(50000;0;8;4)", declining},
        {"afadig(50000;2000;8;3)", digits},
    };
    for (const Case& c : cases) {
        const text::FormulaResult r = EvaluateFormula(c.formula);
        EXPECT_TRUE(r.ok) << c.formula;
        EXPECT_NEAR(r.value, c.expected, 1e-7) << c.formula;
    }
}

// The results the business functions are known by come out exactly, not one unit in the last
// place off.
TEST(Formula, BusinessResultsKeepTheirLastDigits) {
    const struct {
        const char* formula;
        const char* text;
    } cases[] = {
        {"zukwert(100;5;2)", "205"},
        {"afalin(1000;100;9)", "100"},
        {"afadig(1000;100;4;1)", "360"},
        {"zins(1210;1000;2)", "0.1"},
        {"rate(10000;5;10)", "1295.04574965456686"}, // the exact value's nearest double
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatResult(EvaluateFormula(c.formula).value), c.text) << c.formula;
}

TEST(Formula, RndUsesTheClassicGenerator) {
    crt::srand(7);
    // The classic runtime generator: seed = seed * 214013 + 2531011, value = bits 16..30.
    std::uint32_t seed = 7;
    for (int k = 0; k < 3; ++k) {
        seed = seed * 214013u + 2531011u;
        const double expected = static_cast<double>((seed >> 16) & 0x7FFF) / 32767;
        const text::FormulaResult r = EvaluateFormula("rnd(0)");
        ASSERT_TRUE(r.ok);
        EXPECT_DOUBLE_EQ(r.value, expected);
    }
}

struct ErrorCase {
    const char* formula;
    int error;
};

const ErrorCase kErrors[] = {
    {"foo(1)", text::kFormulaSyntax}, // unknown name
    {"2 & 3", text::kFormulaSyntax},  // stray character
    {".5", text::kFormulaSyntax},
    {"3,5", text::kFormulaSyntax}, // a comma is only a point after PrepareFormula
    {"2*", text::kFormulaSyntax},  // nothing after the operator
    {"*2", text::kFormulaSyntax},
    {"afalin(1;2", text::kFormulaSyntax}, // arguments still missing at the end
    {"1\r\n2", text::kFormulaSyntax},
    {"5/0", text::kFormulaDivisionByZero},
    {"1 + 5/(2-2)", text::kFormulaDivisionByZero},
    {"1/0.0*0", text::kFormulaDivisionByZero},
    {"(1+2", text::kFormulaParentheses},
    {"1+2)", text::kFormulaParentheses},
    {"sin(1", text::kFormulaParentheses},
    {"pi", text::kFormulaParentheses},
    {"afalin(1;2)", text::kFormulaParentheses}, // closed before all arguments
    {"2**3", text::kFormulaOperators},
    {"2-*3", text::kFormulaOperators},
    {"2+/3", text::kFormulaOperators},
    {"sin(2000)", text::kFormulaRange},
    {"cos(-1000.5)", text::kFormulaRange},
    {"atan(1001)", text::kFormulaRange},
    {"asin(2)", text::kFormulaRange},
    {"acos(-1.5)", text::kFormulaRange},
    {"sqr(-1)", text::kFormulaRange},
    {"log(0)", text::kFormulaRange},
    {"log10(-1)", text::kFormulaRange},
    {"fak(171)", text::kFormulaRange},
    {"fak(-1)", text::kFormulaRange},
    {"exp(1000)", text::kFormulaRange},
    {"aktwert(100;0;2)", text::kFormulaRange}, // a zero rate divides by zero
    {"zukwert(100;0;2)", text::kFormulaRange},
    {"rate(1000;0;5)", text::kFormulaRange},
    {"ann(100;0;5)", text::kFormulaRange},
    {"lauf(5;-1;1)", text::kFormulaRange},
    {"zins(-8;1;3)", text::kFormulaRange},
    {"afalin(1;0;0)", text::kFormulaRange},
    {"afadeg(1;0;1e9;5000000)", text::kFormulaSyntax}, // no exponents: "e9" is no name
    {"afadeg(1;0;9000000000;5000000)", text::kFormulaRange},
    {"sin(1;2)", text::kFormulaParameters},
    {"1;2", text::kFormulaParameters},
    {"(1;2)", text::kFormulaParameters},
    {"afalin(1;2;3;4)", text::kFormulaParameters},
};

TEST(Formula, ErrorsGiveTheirCodes) {
    for (const ErrorCase& c : kErrors) {
        const text::FormulaResult r = EvaluateFormula(c.formula);
        EXPECT_FALSE(r.ok) << c.formula;
        EXPECT_EQ(r.error, c.error) << c.formula;
    }
}

TEST(Formula, ResultsOutsideTheDoubleRangeAreRangeErrors) {
    const std::string huge = "1" + std::string(200, '0');
    EXPECT_EQ(EvaluateFormula(huge + "*" + huge).error, text::kFormulaRange);
    EXPECT_EQ(EvaluateFormula(std::string(400, '9')).error, text::kFormulaRange);
    const text::FormulaResult big = EvaluateFormula(huge + "*" + std::string(100, '9'));
    EXPECT_TRUE(big.ok);
}

TEST(Formula, TheFirstErrorEndsTheEvaluation) {
    EXPECT_EQ(EvaluateFormula("5/0 + (1").error, text::kFormulaDivisionByZero);
    EXPECT_EQ(EvaluateFormula("sqr(-1) ** 2").error, text::kFormulaRange);
}

TEST(Formula, PreparingTakesTheGermanCommaAndAThousandCharacters) {
    EXPECT_EQ(text::PrepareFormula("3,5 * 2,25"), "3.5 * 2.25");
    const std::string longer(1500, '1');
    EXPECT_EQ(text::PrepareFormula(longer).size(), 1000u);
    EXPECT_EQ(text::PrepareFormula(std::string("1+2\0+3", 6)), "1+2");
}

TEST(Formula, ResultsAreWrittenWithoutTrailingZeros) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},
        {3, "3"},
        {0, "0"},
        {-0.125, "-0.125"},
        {-0.0, "0"},
        {-1e-20, "0"},
        {1e-15, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.33333333333333"},
        {2.0 / 3, "0.66666666666667"},
        {1295.5, "1295.5"},
        {1295.0457496, "1295.04574959999991"}, // the nearest double, to fourteen places
        {1e15, "1000000000000000"},
        {-42, "-42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatResult(c.value), c.text) << c.value;
    EXPECT_EQ(FormatResult(std::ldexp(1.0, 100)), "1267650600228229401496703205376");
}

TEST(Formula, TheLargestResultFitsItsText) {
    const std::string largest =
        "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
        "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
        "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
        "168738177180919299881250404026184124858368";
    EXPECT_EQ(FormatResult(DBL_MAX), largest);
    EXPECT_EQ(FormatResult(-DBL_MAX), "-" + largest);
}

} // namespace
