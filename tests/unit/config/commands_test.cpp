/*
 * Drives each configuration command against a real App in a temporary folder with a fake host.
 * Each test checks three things together: the values parsed back from config.yaml, the command's
 * answer, and the events the host received. A table of setter cases pairs a stored YAML starting
 * point with a call and the values expected afterwards. Further tests cover repeated calls,
 * migration through get_config, save and parse failures, and how set_language relabels a tray menu
 * registered with the App.
 */
#include "config/commands.h"
#include "config/config_file.h"
#include "config_test_support.h"
#include "core/app.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace moxtail;
using namespace moxtail::config;

namespace {

// Members are built in declaration order and destroyed in reverse. So the English locale and the
// temporary folder exist before the App starts, and they outlive its shutdown in the destructor.
struct CommandHarness {
    test::EnglishLocale english;
    test::TempDir dir;
    test::FakeHost host;
    App app{host, dir.path()};
    ~CommandHarness() { app.shutdown(); } // joins the task pool

    void store(const std::string& yaml) const { test::write_file(dir / "config.yaml", yaml); }
    std::string file() const { return test::read_file(dir / "config.yaml"); }
    // The parse result is dereferenced without a check, so call this only after a command has
    // succeeded and the file is known to parse.
    AppConfig on_disk() const { return *parse_config_yaml(file()); } // as saved, before any repair

    // Creates the fake tray with English labels for the given unread count. It then registers the
    // menu item ids with the App, so that set_language has a menu to relabel.
    void build_tray(std::optional<std::uint64_t> unread) {
        ASSERT_TRUE(host.create_tray(tray::tray_id, tray::tray_tooltip, tray::menu_entries("en-US", unread)));
        app.manage(std::make_shared<tray::TrayMenuItems>(tray::TrayMenuItems{tray::item_ids()}));
    }
    std::vector<std::string> tray_labels() const {
        std::vector<std::string> labels;
        for (const auto& entry : host.tray_entries)
            if (!entry.id.empty())
                labels.push_back(entry.label);
        return labels;
    }
};

using Call = std::function<Result<OrderedJson>(const App&)>;

// One row of the setter table. stored is YAML written before the call, and an empty text writes no
// file. expected lists dotted keys with the values read back from the saved file.
struct SetterCase {
    std::string name;
    std::string stored;
    Call call;
    std::vector<std::pair<std::string, Json>> expected;
};

const double inf = INFINITY;
const double nan_value = NAN;

// Rows show the setters' rules by example. Out-of-range numbers clamp: liveliness -3 gives 0 and
// avatar size 100 gives 4.0. A NaN liveliness falls back to 0.5 rather than the stored 0.9, but an
// infinite avatar size keeps the stored 1.5. Appearance text is trimmed and lowercased, while the
// active avatar id is stored untrimmed.
std::vector<SetterCase> setter_cases() {
    using namespace config::commands;
    // Limits stored in the file take part. A stored min_size of 0.5 lifts a size of 0 to 0.5. A
    // stored teleport_min_ms of 5000 is pulled down to 3000, which drags the maximum and the
    // requested 600 ms to 3000. A stored normal_max_speed of 9 becomes 3.0, while speed 2 stays.
    return {
        {"language zh_TW", "", [](auto& a) { return set_language(a, "zh_TW"); }, {{"preferences.language", "zh-CN"}}},
        {"language fr", "", [](auto& a) { return set_language(a, "fr"); }, {{"preferences.language", "en-US"}}},
        {"appearance", "", [](auto& a) { return set_appearance(a, " LIGHT "); }, {{"preferences.appearance", "light"}}},
        {"appearance other",
         "preferences: {appearance: light}\n",
         [](auto& a) { return set_appearance(a, "sepia"); },
         {{"preferences.appearance", "dark"}}},
        {"liveliness low", "", [](auto& a) { return set_liveliness(a, -3); }, {{"behavior.liveliness", 0.0}}},
        {"liveliness high", "", [](auto& a) { return set_liveliness(a, 7); }, {{"behavior.liveliness", 1.0}}},
        {"liveliness nan",
         "behavior: {liveliness: 0.9}\n",
         [](auto& a) { return set_liveliness(a, nan_value); },
         {{"behavior.liveliness", 0.5}}},
        {"avatar size 100", "", [](auto& a) { return set_avatar_size(a, 100); }, {{"avatar.size", 4.0}}},
        {"avatar size -1", "", [](auto& a) { return set_avatar_size(a, -1); }, {{"avatar.size", 0.2}}},
        {"avatar size 0",
         "avatar: {min_size: 0.5}\n",
         [](auto& a) { return set_avatar_size(a, 0); },
         {{"avatar.size", 0.5}}},
        {"avatar size inf keeps",
         "avatar: {size: 1.5}\n",
         [](auto& a) { return set_avatar_size(a, inf); },
         {{"avatar.size", 1.5}, {"avatar.min_size", 0.2}, {"avatar.max_size", 4.0}}},
        {"bubble style clamps",
         "",
         [](auto& a) { return set_bubble_style(a, 2, 40); },
         {{"layout.bubble_scale", 1.6}, {"layout.bubble_text_size", 28.0}}},
        {"bubble style keeps",
         "",
         [](auto& a) { return set_bubble_style(a, 0.55, 9.5); },
         {{"layout.bubble_scale", 0.55}, {"layout.bubble_text_size", 9.5}}},
        {"bubble style non-finite",
         "",
         [](auto& a) { return set_bubble_style(a, nan_value, -inf); },
         {{"layout.bubble_scale", 0.7}, {"layout.bubble_text_size", 12.0}}},
        {"active avatar blank",
         "",
         [](auto& a) { return set_active_avatar(a, " \t "); },
         {{"avatar.active_id", "verovi"}}},
        {"active avatar padded",
         "",
         [](auto& a) { return set_active_avatar(a, " dazo "); },
         {{"avatar.active_id", " dazo "}}},
        {"active avatar default",
         "",
         [](auto& a) { return set_active_avatar(a, "default"); },
         {{"avatar.active_id", "default"}}},
        {"base facing",
         "",
         [](auto& a) { return set_avatar_base_facing(a, "Left"); },
         {{"avatar.base_facing", "left"}}},
        {"teleport 50", "", [](auto& a) { return set_teleport_animation(a, 50); }, {{"animation.teleport_ms", 100.0}}},
        {"teleport min 5000",
         "animation: {teleport_min_ms: 5000}\n",
         [](auto& a) { return set_teleport_animation(a, 600); },
         {{"animation.teleport_min_ms", 3000.0},
          {"animation.teleport_max_ms", 3000.0},
          {"animation.teleport_ms", 3000.0}}},
        {"teleport nan limits",
         "animation: {teleport_min_ms: .nan, teleport_max_ms: .inf, teleport_ms: 800}\n",
         [](auto& a) { return set_teleport_animation(a, nan_value); },
         {{"animation.teleport_min_ms", 100.0},
          {"animation.teleport_max_ms", 3000.0},
          {"animation.teleport_ms", 800.0}}},
        {"normal speed 10",
         "",
         [](auto& a) { return set_normal_animation_speed(a, 10); },
         {{"animation.normal_speed", 3.0}}},
        {"normal speed max 9",
         "animation: {normal_max_speed: 9}\n",
         [](auto& a) { return set_normal_animation_speed(a, 2); },
         {{"animation.normal_max_speed", 3.0}, {"animation.normal_speed", 2.0}}},
        {"help done", "", [](auto& a) { return set_onboarding_help_done(a, true); }, {{"onboarding.help_done", true}}},
        {"collectible skin",
         "",
         [](auto& a) { return set_play_collectible_skin(a, "SPARK"); },
         {{"play.collectible_skin", "spark"}}},
        {"screen capture",
         "",
         [](auto& a) { return set_screen_capture_allowed(a, false); },
         {{"privacy.allow_screen_capture", false}}},
    };
}

} // namespace

// Each case gets a fresh harness, so no file or event from an earlier row reaches the next one.
TEST(ConfigCommands, EachSetterClampsSavesBroadcastsOnceAndAnswersTheWholeConfiguration) {
    for (const auto& c : setter_cases()) {
        CommandHarness s;
        if (!c.stored.empty())
            s.store(c.stored);
        auto answer = c.call(s.app);
        ASSERT_TRUE(answer) << c.name << ": " << answer.error_text();
        AppConfig saved = s.on_disk();
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(test::config_value(saved, key), value) << c.name << " " << key;
        // Comparing dumped text rather than parsed JSON also checks that the answer keeps the key
        // order of the serialized saved configuration.
        EXPECT_EQ(answer->dump(), config_to_json(saved).dump()) << c.name;
        auto events = s.host.events();
        // The setter broadcasts exactly once, with the target "*", carrying the same configuration
        // it answered.
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].target, "*");
        EXPECT_EQ(events[0].event, "quib-config-changed");
        EXPECT_EQ(events[0].payload, Json::parse(answer->dump())) << c.name;
    }
}

TEST(ConfigCommands, SetterCalledTwiceWithTheSameValueSavesAndBroadcastsTwice) {
    CommandHarness s;
    ASSERT_TRUE(commands::set_appearance(s.app, "dark"));
    std::filesystem::remove(s.dir / "config.yaml");
    ASSERT_TRUE(commands::set_appearance(s.app, "dark"));
    EXPECT_TRUE(std::filesystem::exists(s.dir / "config.yaml"));
    EXPECT_EQ(s.host.events_named("quib-config-changed").size(), 2u);
}

// Version 1 text is migrated on the way in. The menu width 220 becomes 240, the stored avatar id
// default is replaced by verovi, and the unknown key extra is dropped.
TEST(ConfigCommands, GetConfigRewritesAMigratedFileAndSendsNoEvent) {
    CommandHarness s;
    s.store("version: 1\nlayout: {avatar_menu_width: 220}\navatar: {active_id: default}\nextra: 1\n");
    auto answer = commands::get_config(s.app);
    ASSERT_TRUE(answer) << answer.error_text();
    EXPECT_EQ((*answer)["version"], 11);
    EXPECT_EQ((*answer)["layout"]["avatar_menu_width"], 240.0);
    EXPECT_EQ((*answer)["avatar"]["active_id"], "verovi");
    // The file now holds exactly the header followed by the YAML of its own content, so get_config
    // saved the migrated form, yet it emits no event.
    EXPECT_EQ(s.file(), std::string(config_header) + *config_to_yaml(s.on_disk()));
    EXPECT_TRUE(s.host.events().empty());
}

TEST(ConfigCommands, AFailedSaveAnswersTheErrorAndEmitsNothing) {
    CommandHarness s;
    const std::string old = "version: 11\navatar: {size: 2}\n";
    s.store(old);
    // Registering WriteFaults on the App makes its save fail at the sync step with EIO.
    s.app.manage(std::make_shared<WriteFaults>(WriteFaults{WriteStep::sync, EIO}));
    auto answer = commands::set_avatar_size(s.app, 3);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error_text(), "cannot save config.yaml: Input/output error");
    // get_config ends in the same save error, so with this stored text it writes the file too. The
    // fault still applies to it, and the original text stays in place.
    auto got = commands::get_config(s.app);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error_text(), "cannot save config.yaml: Input/output error");
    EXPECT_TRUE(s.host.events().empty());
    EXPECT_EQ(s.file(), old);
}

// A duplicate avatar key makes parsing fail. Reads and setters alike answer the parser's message,
// and none of them rewrites the file or broadcasts.
TEST(ConfigCommands, AFileThatDoesNotParseFailsEveryCommandAndStaysUntouched) {
    CommandHarness s;
    const std::string broken = "avatar: {}\navatar: {}\n";
    s.store(broken);
    const std::string text = "config.yaml 解析失败: duplicate key avatar at line 2, column 1";
    EXPECT_EQ(commands::get_config(s.app).error_text(), text);
    EXPECT_EQ(commands::set_language(s.app, "zh").error_text(), text);
    EXPECT_EQ(commands::set_screen_capture_allowed(s.app, true).error_text(), text);
    EXPECT_EQ(s.file(), broken);
    EXPECT_TRUE(s.host.events().empty());
}

// The setter stores "default" as given, but the next load swaps it for verovi.
TEST(ConfigCommands, StoredDefaultAvatarIdIsReplacedByTheNextLoad) {
    CommandHarness s;
    ASSERT_EQ((*commands::set_active_avatar(s.app, "default"))["avatar"]["active_id"], "default");
    EXPECT_EQ((*commands::get_config(s.app))["avatar"]["active_id"], "verovi");
}

// With 150 unread, the notifications label shows 99, and switching to zh_TW relabels every item.
// When the count source then fails, the English labels show notifications without any count and
// set_language still succeeds.
TEST(ConfigCommands, SetLanguageRelabelsEveryTrayItemAndKeepsTheCappedCount) {
    CommandHarness s;
    s.build_tray(150);
    s.app.manage(std::make_shared<tray::UnreadCountSource>(
        tray::UnreadCountSource{[]() -> Result<std::uint64_t> { return std::uint64_t(150); }}));
    ASSERT_TRUE(commands::set_language(s.app, "zh_TW"));
    EXPECT_EQ(s.tray_labels(), (std::vector<std::string>{"设置", "通知 (99)", "帮助", "关于", "显示 / 隐藏", "退出"}));
    s.app.manage(std::make_shared<tray::UnreadCountSource>(
        tray::UnreadCountSource{[]() -> Result<std::uint64_t> { return fail("cache unreadable"); }}));
    ASSERT_TRUE(commands::set_language(s.app, "fr"));
    EXPECT_EQ(s.tray_labels(),
              (std::vector<std::string>{"Settings", "Notifications", "Help", "About", "Toggle Quib", "Quit"}));
}

// No TrayMenuItems is registered, so there is no menu to relabel. The new language is still saved,
// and current_language reports it.
TEST(ConfigCommands, SetLanguageWithoutATraySucceedsAndTouchesNoMenu) {
    CommandHarness s;
    auto answer = commands::set_language(s.app, "zh-CN");
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["preferences"]["language"], "zh-CN");
    EXPECT_TRUE(s.host.tray_entries.empty());
    EXPECT_EQ(current_language(s.app), "zh-CN");
}

// The rename step fails with ENOSPC, so the setter reports failure and the tray keeps its English
// labels.
TEST(ConfigCommands, AFailedSetLanguageLeavesTheTrayAlone) {
    CommandHarness s;
    s.build_tray(std::nullopt);
    s.app.manage(std::make_shared<WriteFaults>(WriteFaults{WriteStep::rename, ENOSPC}));
    EXPECT_FALSE(commands::set_language(s.app, "zh-CN"));
    EXPECT_EQ(s.tray_labels()[0], "Settings");
}
