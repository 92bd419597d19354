// The registered window classes (inside the layer).
#pragma once

#include <memory>
#include <string_view>

#include "platform/user/window_record.h"

namespace platform {

std::shared_ptr<ClassRecord> findClass(std::string_view name);
bool sameName(std::string_view a, std::string_view b); // ANSI, without regard to case
void forgetAllClasses();

} // namespace platform
