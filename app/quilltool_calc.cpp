// quilltool calc: evaluates a formula as "Berechnen" does and prints the result it would insert.
#include <array>
#include <cstdio>
#include <string>

#include "app/quilltool_commands.h"
#include "platform/kernel/codepage.h"
#include "text/formula.h"

namespace quilltool {
namespace {

// The calculator's messages (strings 400 to 405) as the program shows them.
constexpr std::array<const char*, 6> kMessages{
    "Syntax-Fehler",          "Division durch Null",
    "Falsche Klammerung",     "Mehrere Operatoren in Folge",
    "Illegaler Wertebereich", "Zu viele Parameter",
};

} // namespace

int runCalc(const Arguments& arguments) {
    if (arguments.size() != 1) {
        std::fputs("Aufruf: quilltool calc FORMEL\n", stderr);
        return 1;
    }
    const std::string formula = codepage::ansiFromUtf8(std::string(arguments[0]));
    const text::FormulaResult result = text::EvaluateFormula(text::PrepareFormula(formula));
    if (!result.ok) {
        std::printf("Fehler %d: %s\n", result.error,
                    kMessages[static_cast<std::size_t>(result.error)]);
        return 1;
    }
    std::printf("%s\n", text::FormatResult(result.value).c_str());
    return 0;
}

} // namespace quilltool
