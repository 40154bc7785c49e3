#pragma once

#include "core/text.h"

#include <functional>
#include <optional>
#include <string>

namespace moxtail::config {

// Reads one environment variable; nothing when it is not set.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// Thread: any. "zh-CN" or "en-US" from the user's UI language (Windows) or the locale variables.
std::string detect_ui_language();
// The same from the given variables: the first of LC_ALL, LC_MESSAGES, LANGUAGE, LANG, UILANGUAGE,
// USERLANGUAGE that is set and valid UTF-8 decides, even when empty.
std::string detect_ui_language_from(const EnvReader& env);

// Thread: any. Never fail.
std::string normalize_language(const std::string& text);
std::string normalize_appearance(const std::string& text);
std::string normalize_base_facing(const std::string& text);
std::string normalize_collectible_skin(const std::string& text);

// The text helpers the configuration shares with the rest of the core.
using moxtail::is_valid_utf8;
using moxtail::trim_white_space;

} // namespace moxtail::config
