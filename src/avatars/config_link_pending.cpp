#include "avatars/config_link.h"

// Stands in for the configuration subsystem until it is built: the default limit, and no removal answer.

namespace moxtail::avatars {

namespace {
constexpr std::uint64_t default_max_sprite_bytes = 33554432;
}

std::uint64_t configured_sprite_limit(const App&) {
    return default_max_sprite_bytes;
}

Result<OrderedJson> release_active_avatar(const App&, const std::string&) {
    return fail("configuration is not available yet");
}

} // namespace moxtail::avatars
