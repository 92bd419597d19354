/*
 * Keeps a single instance behind a reference; a reset drops its handles without releasing them.
 */
#include "shell/shell_state.h"

namespace {
ShellState state;
} // namespace

ShellState& Shell() {
    return state;
}

void ResetShellState() {
    state = ShellState{};
}

bool StripCarriesMenu() {
    return (state.shellFlags & (shellflag::kShellMode | shellflag::kMenuHost)) != 0;
}
