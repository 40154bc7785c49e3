#pragma once

#include <string>
#include <string_view>

namespace moxtail::avatars {

// True when text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Unicode full lower-case mapping (final sigma included) of UTF-8 text.
std::string lower_case(std::string_view text);

} // namespace moxtail::avatars
