// The calculator's formula language: the four basic operations, parentheses, the mathematical
// functions and the German business functions, evaluated in doubles; and the text a result is
// written as. No window or text-state code, so the command-line tool uses it as it is.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Error codes; the message of code c is string 400 + c.
constexpr int kFormulaSyntax = 0;         // "Syntax-Fehler"
constexpr int kFormulaDivisionByZero = 1; // "Division durch Null"
constexpr int kFormulaParentheses = 2;    // "Falsche Klammerung"
constexpr int kFormulaOperators = 3;      // "Mehrere Operatoren in Folge"
constexpr int kFormulaRange = 4;          // "Illegaler Wertebereich"
constexpr int kFormulaParameters = 5;     // "Zu viele Parameter"
constexpr unsigned kFormulaFirstMessage = 400;

// The longest formula taken from a selection.
constexpr std::size_t kFormulaMaxLength = 1000;

struct FormulaResult {
    bool ok = false;
    double value = 0;
    int error = kFormulaSyntax; // meaningful when !ok
};

// Evaluates a formula (ANSI text; evaluation stops at a zero byte). An empty formula is 0. A
// result that is not a finite number fails with kFormulaRange.
FormulaResult EvaluateFormula(std::string_view formula);

// The formula the command evaluates for a selected text: at most kFormulaMaxLength characters,
// every German decimal comma made a point.
std::string PrepareFormula(std::string_view selected);

// "%.14f" without trailing zeros and without a trailing point: 2.5, 3, 0, -0.125. A negative
// value that rounds to zero is written 0.
std::string FormatResult(double value);

} // namespace text
