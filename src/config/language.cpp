/*
 * Maps free-form settings and locale text onto the fixed values the app uses. Each normalizer
 * compares ASCII-lowercased text against known words and falls back to a default. Detection checks
 * the Windows UI language, then the locale variables, through the same "zh" prefix rule.
 */
#include "config/language.h"

#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace moxtail::config {

namespace {

// Lowers only A-Z, leaving every other byte, including UTF-8 sequences, untouched.
std::string ascii_lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

bool equals_ignoring_case(const std::string& text, const char* word) {
    return ascii_lower(text) == word;
}

// Any text starting with "zh" counts as Chinese: "zh_TW.UTF-8" gives "zh-CN", while "" and "fr_FR"
// give "en-US".
std::string language_of(const std::string& lowered) {
    return lowered.rfind("zh", 0) == 0 ? "zh-CN" : "en-US";
}

} // namespace

std::string normalize_language(const std::string& text) {
    return language_of(ascii_lower(trim_white_space(text)));
}

std::string normalize_appearance(const std::string& text) {
    return equals_ignoring_case(trim_white_space(text), "light") ? "light" : "dark";
}

// Unlike language and appearance, there is no trimming here, so " left" becomes "right".
std::string normalize_base_facing(const std::string& text) {
    return equals_ignoring_case(text, "left") ? "left" : "right";
}

std::string normalize_collectible_skin(const std::string& text) {
    if (equals_ignoring_case(text, "spark"))
        return "spark";
    if (equals_ignoring_case(text, "bell"))
        return "bell";
    return "coin";
}

std::string detect_ui_language_from(const EnvReader& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG", "UILANGUAGE", "USERLANGUAGE"}) {
        auto value = env(name);
        if (!value || !is_valid_utf8(*value))
            continue;
        return language_of(ascii_lower(*value));
    }
    return "en-US";
}

std::string detect_ui_language() {
#ifdef _WIN32
    // The low ten bits of the language ID hold the primary language. Any other language falls
    // through to the variables.
    if ((GetUserDefaultUILanguage() & 0x3FF) == LANG_CHINESE)
        return "zh-CN";
#endif
    return detect_ui_language_from([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value)
            return std::nullopt;
        return std::string(value);
    });
}

} // namespace moxtail::config
