// The rules every object payload must meet before a handler may read it. One set of rules for
// everything that brings records in from outside (document files, undo copies, the clipboard,
// records dropped from another window) and for `quilltool check`, so that what the checker
// calls sound is exactly what the program reads, and what it calls damaged is what the program
// leaves out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

// Why the payload of an object of `type` cannot be used (a short English sentence fragment for
// the checker), or nullptr when it is sound. `data` holds `length` bytes; the block's slack
// beyond what its format needs is allowed.
const char* PayloadFault(std::int16_t type, const BYTE* data, std::size_t length);
// The same for a global block (its whole allocated size).
const char* PayloadBlockFault(std::int16_t type, HGLOBAL block);
// Whether objects of `type` keep their payload in a point chain.
bool HasPointChain(std::int16_t type);
