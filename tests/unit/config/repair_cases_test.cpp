/*
 * Replays the shared repair cases from config-repair-cases.json against load_config. Each case
 * lists dotted keys with raw values under set and, optionally, under native, what loading must
 * turn them into; cases without native are skipped. The set values are written into a version-11
 * config.yaml grouped by section, the file is loaded, and every native key is compared.
 */
#include "config/config_file.h"
#include "config_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace moxtail;
using namespace moxtail::config;

namespace {

// An object marks a non-finite float: a $float of nan or inf maps to .nan or .inf, and any other
// $float text maps to -.inf.
std::string yaml_scalar(const Json& value) {
    if (value.is_object())
        return value["$float"] == "nan" ? ".nan" : value["$float"] == "inf" ? ".inf" : "-.inf";
    return value.dump(); // JSON numbers, booleans, null and double-quoted strings are YAML too
}

Json expected_value(const Json& value) {
    return value.is_object() ? value["$float"] : value;
}

} // namespace

TEST(ConfigRepair, SharedCasesHoldOnLoad) {
    std::ifstream in(test::fixture_path("config-repair-cases.json"));
    Json fixture = Json::parse(in);
    int checked = 0;
    for (const auto& item : fixture["cases"]) {
        if (!item.contains("native"))
            continue;
        std::map<std::string, std::string> sections;
        for (const auto& [dotted, value] : item["set"].items()) {
            auto dot = dotted.find('.');
            // Splits at the first dot, so layout.margin appends an indented margin line to the
            // body of the layout section.
            sections[dotted.substr(0, dot)] += "  " + dotted.substr(dot + 1) + ": " + yaml_scalar(value) + "\n";
        }
        std::string text = "version: 11\n";
        for (const auto& [section, body] : sections)
            text += section + ":\n" + body;
        test::TempDir dir;
        test::write_file(dir / "config.yaml", text);
        auto config = load_config(dir.path());
        ASSERT_TRUE(config) << item["name"] << ": " << config.error_text();
        for (const auto& [dotted, value] : item["native"].items()) {
            Json actual = test::config_value(*config, dotted);
            Json expected = expected_value(value);
            // Numbers compare as doubles, so an integer in the fixture can match a float field.
            if (actual.is_number() && expected.is_number())
                EXPECT_DOUBLE_EQ(actual.get<double>(), expected.get<double>()) << item["name"] << " " << dotted;
            else
                EXPECT_EQ(actual, expected) << item["name"] << " " << dotted;
        }
        ++checked;
    }
    // Requiring more than forty checked cases keeps an emptied or mis-keyed fixture from passing
    // with no checks at all.
    EXPECT_GT(checked, 40);
}
