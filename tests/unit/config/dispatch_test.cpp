/*
 * Sends configuration commands through the dispatch table with JSON bodies and inspects the
 * answers recorded in the AnswerLog. The tests check argument type errors, and that setters
 * reached through the table save, answer and broadcast.
 */
#include "commands/dispatch.h"
#include "config/config_file.h"
#include "config_test_support.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "unit/commands/answer_log.h"

#include <gtest/gtest.h>

using namespace moxtail;

namespace {

struct DispatchHarness {
    test::EnglishLocale english;
    test::TempDir dir;
    test::FakeHost host;
    App app{host, dir.path()};
    test::AnswerLog log;
    ~DispatchHarness() { app.shutdown(); }

    bridge::Answer call(const std::string& name, const std::string& body) {
        auto call = log.make_call(name, Json::parse(body));
        EXPECT_TRUE(commands::dispatch_command(app, call));
        auto answers = log.answers();
        // The last recorded answer is used. An empty log yields an error answer, so the test's
        // checks fail instead of reading past the end.
        return answers.empty() ? bridge::Answer::error("no answer") : answers.back().answer;
    }
};

} // namespace

TEST(ConfigDispatch, ArgumentsOfTheWrongTypeAreRefusedBeforeTheBodyRuns) {
    DispatchHarness h;
    auto answer = h.call("set_liveliness", R"({"liveliness":"0.5"})");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "invalid args `liveliness` for command `set_liveliness`: invalid type: string \"0.5\", "
                           "expected a number");
    answer = h.call("set_onboarding_help_done", R"({"helpDone":1})");
    EXPECT_FALSE(answer.ok);
    // No config.yaml appears, so no load ran, since loading a missing file creates it.
    EXPECT_FALSE(std::filesystem::exists(h.dir / "config.yaml"));
    EXPECT_TRUE(h.host.events().empty());
}

TEST(ConfigDispatch, SettersAnswerAndBroadcastTheSavedConfigurationThroughTheTable) {
    DispatchHarness h;
    auto answer = h.call("set_bubble_style", R"({"bubbleScale":2,"bubbleTextSize":40})");
    ASSERT_TRUE(answer.ok) << answer.text;
    auto saved = config::load_config(h.dir.path());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->layout.bubble_scale, 1.6);
    EXPECT_EQ(saved->layout.bubble_text_size, 28);
    EXPECT_EQ(answer.text, dump_compact(config::config_to_json(*saved)));
    auto events = h.host.events_named("quib-config-changed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload, Json::parse(answer.text));
    // get_config returns the same compact text and adds no event, leaving the count at one.
    auto got = h.call("get_config", "{}");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.text, answer.text);
    EXPECT_EQ(h.host.events().size(), 1u);
}
