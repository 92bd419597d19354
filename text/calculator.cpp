/*
 * Evaluates the selected characters of the edited box as a formula and puts the formatted result
 * in their place. Calculate() copies the selection into a string first and touches the text only
 * after the evaluation succeeded; otherwise showError() reports the code.
 */
#include "text/calculator.h"

#include <algorithm>
#include <string>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/resources.h"
#include "text/editing.h"
#include "text/formula.h"
#include "text/storage.h"

namespace text {
namespace {

constexpr UINT kCaption = 1;

void showError(int code) {
    char message[256] = {};
    char caption[64] = {};
    // The error messages lie in the string resources in the order of their codes, counted from
    // kFormulaFirstMessage.
    LoadString(0, kFormulaFirstMessage + static_cast<UINT>(code), message, sizeof message);
    LoadString(0, kCaption, caption, sizeof caption);
    MessageBox(Doc().viewWindow, message, caption, MB_OK | MB_ICONEXCLAMATION);
}

std::string selectedCharacters(HGLOBAL state) {
    ActivateText(state);
    const TextState& t = ActiveText();
    // A selection made backwards has selStart after selEnd: 9 and 4 still give first = 4 and end =
    // 9.
    const LONG first = std::clamp<LONG>(std::min(t.selStart, t.selEnd), 0, t.length);
    const LONG end = std::clamp<LONG>(std::max(t.selStart, t.selEnd), 0, t.length);
    const LONG count = std::min<LONG>(end - first, static_cast<LONG>(kFormulaMaxLength));
    return std::string(reinterpret_cast<const char*>(t.charPtr) + first,
                       static_cast<std::size_t>(count));
}

} // namespace

void Calculate(HGLOBAL state) {
    if (!state || state != EditedText() || !EditedBoxWritable()) return;
    const FormulaResult result = EvaluateFormula(PrepareFormula(selectedCharacters(state)));
    if (!result.ok) {
        showError(result.error);
        return;
    }
    ReplaceEditedSelection(FormatResult(result.value).c_str(), 0, kReplaceInteractive);
}

} // namespace text
