#pragma once

#include <string_view>

namespace moxtail {

// Writes one "warning: <text>" line to standard error. Thread: any.
void warn(std::string_view text);

} // namespace moxtail
