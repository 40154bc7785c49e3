/*
 * Pins the shape and the serialized forms of the configuration model: the key count and section
 * order, the default YAML file that load_config writes into an empty directory, the JSON form, and
 * how config_to_yaml and parse_config_yaml round-trip floats and texts. Default outputs are
 * compared with shared fixture files, so a change to any default or to the formatting shows up
 * here. JSON carries non-finite floats as null, while YAML writes them as .inf, -.inf and .nan and
 * reads them back. A text that is not valid UTF-8 makes the YAML writer fail and name the dotted
 * key.
 */
#include "config/config_file.h"
#include "config_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace moxtail;
using namespace moxtail::config;

TEST(ConfigModel, HasSeventyThreeKeysInThirteenSectionsInDeclaredOrder) {
    EXPECT_EQ(config_keys().size(), 73u);
    std::vector<std::string> expected{"avatar", "frame",   "layout", "platform",    "motion",  "animation", "behavior",
                                      "spawn",  "storage", "play",   "preferences", "privacy", "onboarding"};
    EXPECT_EQ(config_sections(), expected);
}

TEST(ConfigModel, DefaultFileIsByteExact) {
    test::EnglishLocale english;
    test::TempDir dir;
    // Loading from an empty directory creates config.yaml there and returns the defaults; the test
    // checks both the written bytes and the returned value.
    auto config = load_config(dir.path());
    ASSERT_TRUE(config) << config.error_text();
    EXPECT_EQ(test::read_file(dir / "config.yaml"), test::read_file(test::fixture_path("config-default.yaml")));
    EXPECT_EQ(*config, default_app_config());
}

TEST(ConfigModel, JsonFormMatchesTheSharedDefaultsInOrder) {
    test::EnglishLocale english;
    std::ifstream in(test::fixture_path("config-default.json"));
    OrderedJson expected = OrderedJson::parse(in);
    OrderedJson actual = config_to_json(default_app_config());
    // Comparing the dumped text rather than the parsed values makes key order and number
    // formatting part of the check.
    EXPECT_EQ(actual.dump(), expected.dump());
}

TEST(ConfigModel, JsonSendsNonFiniteFloatsAsNull) {
    AppConfig config = default_app_config();
    config.motion.attach_speed = INFINITY;
    config.layout.margin = NAN;
    OrderedJson json = config_to_json(config);
    EXPECT_TRUE(json["motion"]["attach_speed"].is_null());
    EXPECT_TRUE(json["layout"]["margin"].is_null());
    // Finite fields take their JSON type from the field: unsigned counts stay unsigned integers,
    // and float fields stay floats even when the value is whole.
    EXPECT_TRUE(json["frame"]["columns"].is_number_unsigned());
    EXPECT_TRUE(json["frame"]["width"].is_number_float());
}

TEST(ConfigModel, FloatsAndTextsSurviveYamlRoundTrips) {
    // The values cover huge and tiny magnitudes, the smallest subnormal, a negative zero and a
    // whole number; each must be written with enough digits to read back exactly.
    const std::vector<double> floats{0.1, 1e-7, 1.5e300, -0.0, 123456789.123, 5e-324, 1e21, 0.30000000000000004, 192};
    // Each text is one that a plain YAML scalar would read as a boolean, null, number, comment,
    // tag, anchor, alias, flow collection or block indicator, or one that holds control
    // characters, line breaks or non-ASCII characters. Every one must come back as the same
    // string.
    const std::vector<std::string> texts{"plain",
                                         "",
                                         " padded ",
                                         "yes",
                                         "No",
                                         "null",
                                         "~",
                                         "123",
                                         "0x1F",
                                         "1e5",
                                         ".inf",
                                         "a: b",
                                         "a #b",
                                         "#x",
                                         "-dash",
                                         "quote\"and\\back",
                                         "line\nbreak\ttab",
                                         "控制\x01",
                                         "中文",
                                         "emoji 🐾",
                                         "\xC2\x85nel",
                                         "\xE2\x80\xA8",
                                         "[x]",
                                         "'single'",
                                         "trailing:",
                                         "@at",
                                         "%p",
                                         "*star",
                                         "&amp",
                                         "!bang",
                                         "|pipe",
                                         ">fold",
                                         "`tick`",
                                         "1:20",
                                         "1_000",
                                         "on",
                                         "y",
                                         "=",
                                         "<<"};
    for (double value : floats) {
        AppConfig config = default_app_config();
        config.motion.attach_speed = value;
        auto yaml = config_to_yaml(config);
        ASSERT_TRUE(yaml);
        auto back = parse_config_yaml(*yaml);
        ASSERT_TRUE(back) << back.error_text();
        // Under EXPECT_EQ, -0.0 equals 0.0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(back->motion.attach_speed), std::signbit(value));
        EXPECT_EQ(back->motion.attach_speed, value) << *yaml;
        // Writing the parsed result again must give the same text, so the output stays stable
        // across a save, load and save cycle.
        EXPECT_EQ(*config_to_yaml(*back), *yaml);
    }
    for (const auto& text : texts) {
        AppConfig config = default_app_config();
        config.avatar.active_id = text;
        auto back = parse_config_yaml(*config_to_yaml(config));
        ASSERT_TRUE(back) << back.error_text() << " for " << text;
        EXPECT_EQ(back->avatar.active_id, text);
    }
}

TEST(ConfigModel, NonFiniteFloatsAreWrittenInTheirYamlForms) {
    AppConfig config = default_app_config();
    config.motion.attach_speed = INFINITY;
    config.motion.wall_climb_speed = -INFINITY;
    config.motion.standby_teleport_ms = NAN;
    std::string yaml = *config_to_yaml(config);
    // The exact lines, with two-space indentation under motion, fix the spelling of each
    // non-finite form.
    EXPECT_NE(yaml.find("  attach_speed: .inf\n"), std::string::npos);
    EXPECT_NE(yaml.find("  wall_climb_speed: -.inf\n"), std::string::npos);
    EXPECT_NE(yaml.find("  standby_teleport_ms: .nan\n"), std::string::npos);
    auto back = parse_config_yaml(yaml);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isinf(back->motion.attach_speed));
    // NaN never equals itself, so only its class is checked after reading back.
    EXPECT_TRUE(std::isnan(back->motion.standby_teleport_ms));
}

TEST(ConfigModel, TextThatIsNotUtf8IsAWriterError) {
    AppConfig config = default_app_config();
    config.avatar.active_id = "bad\xFF";
    auto yaml = config_to_yaml(config);
    ASSERT_FALSE(yaml);
    EXPECT_EQ(yaml.error_text(), "cannot write the configuration: avatar.active_id is not valid UTF-8");
}
