// The spell check ("Rechtschreibung", commands 411 to 413): the words of the edited box are
// looked up in the user's dictionary and in the words ignored for this run; at every unknown
// word the dialog "ORT" offers to change it, add it to the dictionary or ignore it.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

constexpr UINT kSpellCheckFirst = 411;
constexpr UINT kSpellCheckLast = 413;

// 411, 412 and 413; false for other ids.
bool SpellCheckCommand(UINT id);
// Checks the edited box (or the first text box of the current page): its selection, or from
// the caret to the end of its text.
void SpellCheck();
// The words ignored in this run are forgotten (the program ends).
void ForgetIgnoredWords();

} // namespace text
