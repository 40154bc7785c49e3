/*
 * Checks how the UI language is picked from locale variables and how free-form setting texts are
 * reduced to a fixed set of values. The detect helper hands detect_ui_language_from a lookup over
 * a plain map, so most cases never touch the process environment. One test drives
 * detect_ui_language through real variables set with ScopedEnv. The other tests cover the four
 * normalizers, each of which falls back to a single default for anything it does not recognise,
 * and the UTF-8 trimming and validation helpers.
 */
#include "config/language.h"
#include "config_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace moxtail;
using namespace moxtail::config;

namespace {

// Answers each variable lookup from the map; a name missing from the map reads as unset (nullopt),
// as an absent environment variable would.
std::string detect(const std::map<std::string, std::string>& env) {
    return detect_ui_language_from([&](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    });
}

} // namespace

TEST(UiLanguage, TheFirstPresentVariableDecides) {
    EXPECT_EQ(detect({}), "en-US");
    EXPECT_EQ(detect({{"LANG", "zh_CN.UTF-8"}}), "zh-CN");
    // LC_ALL outranks LANG, and the C locale maps to en-US.
    EXPECT_EQ(detect({{"LC_ALL", "C"}, {"LANG", "zh_CN"}}), "en-US");
    EXPECT_EQ(detect({{"LC_ALL", ""}, {"LANG", "zh_CN"}}), "en-US");
    // This LC_ALL value is passed over rather than deciding, so LC_MESSAGES decides; its
    // upper-case, region-qualified form still maps to zh-CN.
    EXPECT_EQ(detect({{"LC_ALL", "\xFF"}, {"LC_MESSAGES", "ZH_tw"}}), "zh-CN");
    EXPECT_EQ(detect({{"LC_MESSAGES", "zh"}, {"LANGUAGE", "en"}}), "zh-CN");
    EXPECT_EQ(detect({{"LANGUAGE", "en:zh"}, {"LANG", "zh_CN"}}), "en-US");
    EXPECT_EQ(detect({{"UILANGUAGE", "zh-Hans"}}), "zh-CN");
    EXPECT_EQ(detect({{"USERLANGUAGE", "zh"}}), "zh-CN");
    // Unlike normalize_language, detection does not trim, so the leading space makes this value
    // fall back to en-US.
    EXPECT_EQ(detect({{"USERLANGUAGE", " zh"}}), "en-US");
}

TEST(UiLanguage, ReadsTheProcessEnvironment) {
    test::ScopedEnv lc_all("LC_ALL", std::nullopt);
    test::ScopedEnv lc_messages("LC_MESSAGES", std::nullopt);
    test::ScopedEnv language("LANGUAGE", std::nullopt);
    // Clearing the three higher-ranked variables leaves LANG to decide; setting LC_MESSAGES
    // afterwards overrides it.
    test::ScopedEnv lang("LANG", std::string("zh_CN.UTF-8"));
    EXPECT_EQ(detect_ui_language(), "zh-CN");
    test::ScopedEnv messages("LC_MESSAGES", std::string("C"));
    EXPECT_EQ(detect_ui_language(), "en-US");
}

struct Normalized {
    std::string (*normalize)(const std::string&);
    std::string input;
    std::string output;
};

// Matching ignores case throughout, but only the language and appearance normalizers trim white
// space first, so a padded left or bell falls to the default. Appearance must match whole words,
// so lights becomes dark. The fallbacks are en-US, dark, right and coin.
TEST(UiLanguage, NormalizersReduceEveryText) {
    const std::vector<Normalized> cases{
        {normalize_language, "zh_TW", "zh-CN"},         {normalize_language, "ZH", "zh-CN"},
        {normalize_language, " zh", "zh-CN"},           {normalize_language, "\xE3\x80\x80zh-hk\t", "zh-CN"},
        {normalize_language, "chinese", "en-US"},       {normalize_language, "", "en-US"},
        {normalize_appearance, " Light ", "light"},     {normalize_appearance, "LIGHT", "light"},
        {normalize_appearance, "lights", "dark"},       {normalize_appearance, "", "dark"},
        {normalize_base_facing, "LEFT", "left"},        {normalize_base_facing, " left", "right"},
        {normalize_base_facing, "up", "right"},         {normalize_collectible_skin, "Bell", "bell"},
        {normalize_collectible_skin, "sPaRk", "spark"}, {normalize_collectible_skin, " bell", "coin"},
        {normalize_collectible_skin, "gem", "coin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.normalize(c.input), c.output) << "[" << c.input << "]";
}

TEST(UiLanguage, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_white_space("\xC2\xA0 a b\xE2\x80\xA9\n"), "a b");
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));     // an overlong form
    EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x90\xBE"));
}
