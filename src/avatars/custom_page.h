#pragma once

#include "core/result.h"

#include <string>
#include <vector>

#ifndef MOXTAIL_CUSTOM_AVATAR_URL
#define MOXTAIL_CUSTOM_AVATAR_URL "https://moxtail.app"
#endif

namespace moxtail::avatars {

// The custom avatar generator page: the root of the product's web service (override with
// -DMOXTAIL_CUSTOM_AVATAR_URL=... at build time).
inline constexpr const char* custom_avatar_url = MOXTAIL_CUSTOM_AVATAR_URL;

// The program that opens an address in the user's browser.
inline constexpr const char* url_opener = "xdg-open";

// Starts argv[0] (looked up on PATH) with argv as its arguments, in its own session, without a shell and without
// waiting for it; a detached thread reaps it. Thread: any. Failure: the system's description of the error.
Result<void> launch_detached(const std::vector<std::string>& argv);

} // namespace moxtail::avatars
