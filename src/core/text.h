#pragma once

#include <string>
#include <string_view>

namespace moxtail {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF). Thread: any.
bool is_valid_utf8(std::string_view text);

// text without leading and trailing Unicode white space (the White_Space property). Thread: any.
std::string trim_white_space(std::string_view text);

} // namespace moxtail
