#pragma once

#include "core/text.h"

#include <string>
#include <string_view>

namespace moxtail::avatars {

using moxtail::is_valid_utf8;
using moxtail::trim_white_space;

// Unicode full lower-case mapping (final sigma included) of UTF-8 text.
std::string lower_case(std::string_view text);

} // namespace moxtail::avatars
