/*
 * Exercises parse_config_yaml and load_config on hand-written YAML. Missing sections and keys take
 * their defaults, unknown keys are ignored, and a missing preferences.language is filled from the
 * detected UI language. Scalars may use any YAML style, tag or number notation, and whole files
 * may be in flow style, use CRLF, start with a BOM, use anchors or use folded blocks. Anything
 * that breaks the schema or YAML itself is refused with a message naming the dotted key and a
 * 1-based line and column. load_config adds its own prefix and leaves the file untouched. A last
 * test checks that PyYAML reads the file save_config writes to the same values.
 */
#include "config/config_file.h"
#include "config_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace moxtail;
using namespace moxtail::config;

namespace {

// Records a failure together with the text but still returns an AppConfig, so the caller's
// remaining expectations run instead of dereferencing a missing value.
AppConfig parsed(const std::string& text) {
    auto config = parse_config_yaml(text);
    if (!config)
        ADD_FAILURE() << config.error_text() << "\nin\n" << text;
    return config ? *config : AppConfig{};
}

} // namespace

TEST(ConfigYaml, MissingKeysAndSectionsTakeTheirDefaults) {
    test::EnglishLocale english;
    EXPECT_EQ(parsed("{}"), default_app_config());
    EXPECT_EQ(parsed(""), default_app_config());
    EXPECT_EQ(parsed("# only a comment\n"), default_app_config());
    AppConfig config = parsed("avatar:\n  size: 1.5\n");
    EXPECT_EQ(config.avatar.size, 1.5);
    EXPECT_EQ(config.avatar.min_size, 0.2);
    EXPECT_EQ(config.avatar.active_id, "verovi");
    EXPECT_EQ(config.frame, FrameConfig{});
    EXPECT_EQ(config.version, 11u);
    // A section key with no value counts as an empty section and takes its defaults, unlike an
    // explicit null, which is refused.
    EXPECT_EQ(parsed("avatar:\nframe:\n  rows: 3\n").avatar, default_avatar_config());
    // Section names are case-sensitive, so Avatar is an unknown key and is ignored.
    EXPECT_EQ(parsed("Avatar:\n  size: 3\n").avatar, default_avatar_config());
    // Unknown keys at either level are skipped whatever their nested shape.
    EXPECT_EQ(parsed("unknown: [1, {a: b}]\nlayout:\n  margin: 30\n  other: {x: [1]}\n").layout.margin, 30);
}

TEST(ConfigYaml, PreferencesWithoutLanguageTakeTheDetectedOne) {
    test::ScopedEnv lc_all("LC_ALL", std::string("zh_CN.UTF-8"));
    EXPECT_EQ(parsed("preferences:\n  appearance: light\n").preferences.language, "zh-CN");
    // The detected language is used both when the preferences section lacks a language and when
    // the section is absent.
    EXPECT_EQ(parsed("{}").preferences.language, "zh-CN");
}

TEST(ConfigYaml, ReadsLeavesOfEveryTypeAndStyle) {
    // Each leaf uses a different notation: signed and case-varied .inf, exponent, hexadecimal and
    // leading-dot numbers, the largest unsigned 64-bit integer, a capitalised False, both quote
    // styles, and explicit !!str and !!int tags.
    AppConfig config = parsed("version: 7\n"
                              "motion: {attach_speed: .inf, wall_climb_speed: -.Inf, jump_velocity_y: -1e3}\n"
                              "layout:\n  margin: 0x10\n  bubble_gap: .5\n"
                              "frame: {columns: 18446744073709551615, rows: 0}\n"
                              "privacy: {allow_screen_capture: False}\n"
                              "avatar: {active_id: 'dazo', base_facing: \"left\"}\n"
                              "play:\n  collectible_skin: !!str bell\n"
                              "storage: {max_sprite_bytes: !!int 5}\n");
    EXPECT_EQ(config.version, 7u);
    EXPECT_TRUE(std::isinf(config.motion.attach_speed) && config.motion.attach_speed > 0);
    EXPECT_TRUE(std::isinf(config.motion.wall_climb_speed) && config.motion.wall_climb_speed < 0);
    EXPECT_EQ(config.motion.jump_velocity_y, -1000);
    // 0x10 is read as a hexadecimal integer, so the float field margin becomes 16.
    EXPECT_EQ(config.layout.margin, 16);
    EXPECT_EQ(config.layout.bubble_gap, 0.5);
    EXPECT_EQ(config.frame.columns, 18446744073709551615ull);
    EXPECT_EQ(config.frame.rows, 0u);
    EXPECT_FALSE(config.privacy.allow_screen_capture);
    EXPECT_EQ(config.avatar.active_id, "dazo");
    EXPECT_EQ(config.avatar.base_facing, "left");
    EXPECT_EQ(config.play.collectible_skin, "bell");
    EXPECT_EQ(config.storage.max_sprite_bytes, 5u);
    EXPECT_TRUE(std::isnan(parsed("motion: {attach_speed: .NaN}").motion.attach_speed));
}

TEST(ConfigYaml, ReadsOtherStylesOfTheSameFile) {
    AppConfig flow = parsed("{version: 11, avatar: {size: 2, active_id: \"a b\"}, layout: {margin: 5}}");
    EXPECT_EQ(flow.avatar.size, 2);
    EXPECT_EQ(flow.avatar.active_id, "a b");
    // CRLF line ends, trailing comments and a value placed on the next, deeper-indented line all
    // parse.
    AppConfig crlf = parsed("# comment\r\nversion: 11\r\navatar:\r\n  size: 1.25 # trailing\r\n  active_id: x\r\n"
                            "layout:\r\n  margin:\r\n    30\r\n");
    EXPECT_EQ(crlf.avatar.size, 1.25);
    EXPECT_EQ(crlf.avatar.active_id, "x");
    EXPECT_EQ(crlf.layout.margin, 30);
    // A leading byte-order mark is skipped and four-space indentation works. A section that is
    // empty or holds only a comment keeps its defaults.
    AppConfig bom = parsed("\xEF\xBB\xBFversion: 11\navatar:\n    size: 3.5\nframe:\nlayout: # nothing\n");
    EXPECT_EQ(bom.avatar.size, 3.5);
    EXPECT_EQ(bom.layout, LayoutConfig{});
    // The anchored base mapping is an unknown key, yet its alias still supplies avatar; a scalar
    // alias copies width into height.
    AppConfig anchors = parsed("base: &b {size: 2.5}\navatar: *b\nframe: {width: &w 7, height: *w}\n");
    EXPECT_EQ(anchors.avatar.size, 2.5);
    EXPECT_EQ(anchors.frame.height, 7);
    // A folded block with the strip indicator joins the lines with a space and drops the final
    // newline.
    AppConfig folded = parsed("avatar:\n  active_id: >-\n    two\n    words\n");
    EXPECT_EQ(folded.avatar.active_id, "two words");
}

struct Refusal {
    std::string text;
    std::string message;
};

TEST(ConfigYaml, RefusesWhatTheFormatDoesNotAllowWithItsPlace) {
    // Columns point at the offending value; in avatar: null the value starts at column 9. Sections
    // must be mappings, so an explicit null, a null tag, a sequence or a number is refused,
    // although an empty section is not. Duplicate keys are refused even when they are unknown.
    // Integers must fit their field: 0 to 2^64−1 for frame counts and 0 to 2^32−1 for version.
    // Numbers must be unquoted numeric scalars, booleans only true or false, and texts non-null
    // scalars.
    const std::vector<Refusal> cases{
        {"avatar: null\n", "avatar: expected a mapping at line 1, column 9"},
        {"avatar: ~\n", "avatar: expected a mapping at line 1, column 9"},
        {"\xEF\xBB\xBF# c\r\navatar: null\r\n", "avatar: expected a mapping at line 2, column 9"},
        {"avatar: !!null\n", "avatar: expected a mapping at line 1, column 9"},
        {"avatar: [1]\n", "avatar: expected a mapping at line 1, column 9"},
        {"avatar: 3\n", "avatar: expected a mapping at line 1, column 9"},
        {"- 1\n", "the configuration is not a mapping at line 1, column 1"},
        {"avatar: {}\navatar: {}\n", "duplicate key avatar at line 2, column 1"},
        {"layout:\n  margin: 1\n  margin: 2\n", "duplicate key layout.margin at line 3, column 3"},
        {"other: 1\nother: 2\n", "duplicate key other at line 2, column 1"},
        {"frame:\n  columns: 8.5\n", "frame.columns: expected an integer from 0 to 18446744073709551615, found \"8.5\" "
                                     "at line 2, column 12"},
        {"frame:\n  columns: -1\n",
         "frame.columns: expected an integer from 0 to 18446744073709551615, found \"-1\" at line 2, column 12"},
        {"frame:\n  rows: 18446744073709551616\n",
         "frame.rows: expected an integer from 0 to 18446744073709551615, found \"18446744073709551616\" at line 2, "
         "column 9"},
        {"version: 4294967296\n", "version: expected an integer from 0 to 4294967295, found \"4294967296\" at line 1, "
                                  "column 10"},
        {"avatar:\n  size: \"1.5\"\n", "avatar.size: expected a number, found \"1.5\" at line 2, column 9"},
        {"avatar:\n  size:\n", "avatar.size: expected a number, found no number at line 3, column 1"},
        {"avatar:\n  size: null\n", "avatar.size: expected a number, found no number at line 2, column 9"},
        {"avatar:\n  size: big\n", "avatar.size: expected a number, found \"big\" at line 2, column 9"},
        {"privacy:\n  allow_screen_capture: \"true\"\n",
         "privacy.allow_screen_capture: expected true or false, found \"true\" at line 2, column 25"},
        {"privacy:\n  allow_screen_capture: yes\n",
         "privacy.allow_screen_capture: expected true or false, found \"yes\" at line 2, column 25"},
        {"avatar:\n  active_id: [a]\n", "avatar.active_id: expected a text at line 2, column 14"},
        {"avatar:\n  active_id: ~\n", "avatar.active_id: expected a text at line 2, column 14"},
        {"version: 11\n---\nversion: 12\n", "more than one document, the second at line 3, column 1"},
        {"avatar: [1\n", "end of sequence flow not found at line 2, column 1"},
        {"avatar:\n  size: 1\n bad\n", "end of map not found at line 3, column 2"},
    };
    for (const auto& refusal : cases) {
        auto config = parse_config_yaml(refusal.text);
        ASSERT_FALSE(config) << refusal.text;
        EXPECT_EQ(config.error_text(), refusal.message) << refusal.text;
    }
}

TEST(ConfigYaml, LoadPrefixesTheReaderMessageAndLeavesTheFileAlone) {
    test::TempDir dir;
    const std::string broken = "avatar:\n  size: \"1.5\"\n";
    test::write_file(dir / "config.yaml", broken);
    // Loading twice gives the same error, so a failed load neither repairs nor replaces the broken
    // file. The message is the reader's text after a fixed lead-in that names config.yaml.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto config = load_config(dir.path());
        ASSERT_FALSE(config);
        EXPECT_EQ(config.error_text(), "config.yaml 解析失败: avatar.size: expected a number, found \"1.5\" at line 2, "
                                       "column 9");
    }
    EXPECT_EQ(test::read_file(dir / "config.yaml"), broken);
    EXPECT_EQ(current_language(dir.path()), "en-US");
}

TEST(ConfigYaml, PythonReadsTheFileTheCoreWrites) {
    test::TempDir dir;
    AppConfig config = default_app_config();
    config.avatar.active_id = "yes";
    config.play.collectible_skin = "1e5";
    config.preferences.appearance = "a: b #c";
    config.motion.attach_speed = 1e21;
    config.motion.wall_climb_speed = INFINITY;
    config.motion.standby_teleport_ms = NAN;
    config.layout.margin = 5e-7;
    config.avatar.base_facing = "中文 \"q\"\n";
    ASSERT_TRUE(save_config(dir / "config.yaml", config));
    // The script loads the file with PyYAML's safe_load and turns non-finite floats into their
    // repr strings, such as inf and nan, because JSON has no form for them.
    const std::string script = "import json, math, sys, yaml\n"
                               "d = yaml.safe_load(open(sys.argv[1], encoding='utf-8'))\n"
                               "def fix(v):\n"
                               "    if isinstance(v, dict): return {k: fix(x) for k, x in v.items()}\n"
                               "    if isinstance(v, float) and not math.isfinite(v): return repr(v)\n"
                               "    return v\n"
                               "print(json.dumps(fix(d)))\n";
    test::write_file(dir / "read.py", script);
    // Needs python3 with the yaml module at this path; if the script fails, pclose returns nonzero
    // and the output is shown.
    std::string command = "/usr/bin/python3 " + (dir / "read.py").string() + " " + (dir / "config.yaml").string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << out;
    Json read = Json::parse(out);
    OrderedJson mine = config_to_json(config);
    EXPECT_EQ(read["avatar"]["active_id"], "yes");
    EXPECT_EQ(read["play"]["collectible_skin"], "1e5");
    EXPECT_EQ(read["preferences"]["appearance"], "a: b #c");
    EXPECT_EQ(read["avatar"]["base_facing"], "中文 \"q\"\n");
    EXPECT_EQ(read["motion"]["attach_speed"], 1e21);
    EXPECT_EQ(read["motion"]["wall_climb_speed"], "inf");
    EXPECT_EQ(read["motion"]["standby_teleport_ms"], "nan");
    EXPECT_EQ(read["layout"]["margin"], 5e-7);
    EXPECT_TRUE(read["frame"]["width"].is_number_float());
    EXPECT_TRUE(read["frame"]["columns"].is_number_integer());
    // Every numeric and boolean field must read back as the core's JSON value. The non-finite
    // fields are null in that JSON, so they are skipped here and checked above instead.
    for (const auto& section : config_sections()) {
        for (const auto& [key, value] : mine[section].items()) {
            if (value.is_number() || value.is_boolean()) {
                EXPECT_EQ(read[section][key], Json(value)) << section << "." << key;
            }
        }
    }
}
