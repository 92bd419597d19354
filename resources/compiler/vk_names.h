// The names of the virtual keys ("VK_F1"), for accelerator sources.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace quillrc {

bool virtualKeyByName(const std::string& name, WORD& code);

} // namespace quillrc
