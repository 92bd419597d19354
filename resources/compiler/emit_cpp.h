// Writes a compiled module as C++ source: one byte array a resource and the table the registry
// reads (programResourceTable).
#pragma once

#include <string>

#include "resources/compiler/module.h"

namespace quillrc {

std::string emitCpp(const Module& module);

// A make-style dependency list: `target` depends on every file the module read.
std::string emitDepfile(const Module& module, const std::string& target);

} // namespace quillrc
