// Messages of the text engine, which lies below the shell's ShowMessage: a message box with a
// string-table text formatted by the wsprintf rules and the program's caption (string 1).
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

// Shows string `textId` formatted with the wsprintf arguments in a box owned by `owner`;
// returns the box's answer.
int ShowStringMessage(HWND owner, UINT textId, UINT style, ...);

} // namespace text
