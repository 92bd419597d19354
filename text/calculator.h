// "Berechnen": the selected text of the edited box is evaluated as a formula and replaced by
// the result; an error shows its message and leaves the text as it was.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

constexpr UINT kCalculateCommand = 224;

// The command on the box of `state` (the edited box).
void Calculate(HGLOBAL state);

} // namespace text
