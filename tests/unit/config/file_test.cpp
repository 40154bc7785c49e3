/*
 * Exercises load_config and save_config directly on temporary folders. A table of older files
 * checks that migration reaches version 11 step by step. Other tests cover newer versions, that
 * loading leaves an existing file as it is, the text that save writes, failure at each write step,
 * and how missing, unreadable or misplaced files are answered.
 */
#include "config/config_file.h"
#include "config_test_support.h"
#include "core/app.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace moxtail;
using namespace moxtail::config;

namespace {

// Records any load error as a test failure and returns a default AppConfig, so the remaining
// checks of the case still run.
AppConfig loaded(const test::TempDir& dir, const std::string& text) {
    test::write_file(dir / "config.yaml", text);
    auto config = load_config(dir.path());
    if (!config)
        ADD_FAILURE() << config.error_text();
    return config ? *config : AppConfig{};
}

struct Migration {
    std::string text;
    std::vector<std::pair<std::string, Json>> expected;
};

} // namespace

TEST(ConfigFile, MigratesEachOlderVersionStepByStep) {
    // Rows trace steps. Version 1 widens the menu from 220 to 240 and raises a height of 252 to
    // 380. Version 2 keeps the width but raises 336 to 380, and version 3 keeps 336. A version 2
    // standby_teleport_ms moves to animation.teleport_ms, clamped to 100 and 3000, and NaN there
    // gives 520 over the stored 9. At version 3 that old key no longer replaces teleport_ms.
    const std::vector<Migration> cases{
        {"version: 1\nlayout: {avatar_menu_width: 220, avatar_menu_height: 252}\n",
         {{"layout.avatar_menu_width", 240.0}, {"layout.avatar_menu_height", 380.0}}},
        {"version: 2\nlayout: {avatar_menu_width: 220, avatar_menu_height: 336}\n",
         {{"layout.avatar_menu_width", 220.0}, {"layout.avatar_menu_height", 380.0}}},
        {"version: 3\nlayout: {avatar_menu_height: 336}\n", {{"layout.avatar_menu_height", 336.0}}},
        {"version: 2\nmotion: {standby_teleport_ms: 50}\n", {{"animation.teleport_ms", 100.0}}},
        {"version: 2\nmotion: {standby_teleport_ms: 5000}\n", {{"animation.teleport_ms", 3000.0}}},
        {"version: 2\nmotion: {standby_teleport_ms: .nan}\nanimation: {teleport_ms: 9}\n",
         {{"animation.teleport_ms", 520.0}}},
        {"version: 3\nmotion: {standby_teleport_ms: 50}\nanimation: {teleport_ms: 900, normal_speed: 2, "
         "normal_min_speed: 1, normal_max_speed: 2.5, normal_speed_step: 0.5}\n",
         {{"animation.teleport_ms", 900.0},
          {"animation.normal_speed", 1.0},
          {"animation.normal_min_speed", 0.1},
          {"animation.normal_max_speed", 3.0},
          {"animation.normal_speed_step", 0.05}}},
        {"version: 4\nanimation: {normal_speed: 2}\nbehavior: {free_rest_chatter_probability: 0.9, "
         "free_rest_chatter_min_gap_ms: 1, free_rest_chatter_jitter_ms: 2}\n",
         {{"animation.normal_speed", 2.0},
          {"behavior.free_rest_chatter_probability", 0.36},
          {"behavior.free_rest_chatter_min_gap_ms", 9000.0},
          {"behavior.free_rest_chatter_jitter_ms", 18000.0}}},
        {"version: 6\navatar: {base_facing: left}\nbehavior: {free_rest_chatter_probability: 0.9}\n",
         {{"avatar.base_facing", "right"}, {"behavior.free_rest_chatter_probability", 0.9}}},
        {"version: 7\navatar: {base_facing: left}\nplay: {collectible_skin: bell}\n",
         {{"avatar.base_facing", "left"}, {"play.collectible_skin", "coin"}}},
        {"version: 8\nplay: {collectible_skin: bell}\nonboarding: {help_done: true}\n",
         {{"play.collectible_skin", "bell"}, {"onboarding.help_done", false}}},
        {"version: 10\navatar: {size: 0.72, min_size: 0.4}\nlayout: {bubble_scale: 1.2, bubble_text_size: 20}\n"
         "onboarding: {help_done: true}\n",
         {{"avatar.size", 0.8},
          {"avatar.min_size", 0.2},
          {"layout.bubble_scale", 0.7},
          {"layout.bubble_text_size", 12.0},
          {"onboarding.help_done", true}}},
        {"version: 10\navatar: {size: 0.7200000000000001}\n", {{"avatar.size", 0.8}}},
        {"version: 10\navatar: {size: 0.73}\n", {{"avatar.size", 0.73}}},
        {"version: 11\nlayout: {bubble_scale: 1.2}\n", {{"layout.bubble_scale", 1.2}}},
        {"layout: {bubble_scale: 1.2}\navatar: {base_facing: up}\n",
         {{"layout.bubble_scale", 1.2}, {"avatar.base_facing", "right"}}},
        {"version: 0\nlayout: {avatar_menu_width: 220, bubble_scale: 1.2}\nonboarding: {help_done: true}\n",
         {{"layout.avatar_menu_width", 240.0}, {"layout.bubble_scale", 0.7}, {"onboarding.help_done", false}}},
    };
    // Later rows show more steps. Version 6 resets a left base_facing to right, version 7 resets
    // the bell skin to coin, and version 8 clears help_done. Version 10 turns a size of 0.72, even
    // with floating-point noise, into 0.8, while 0.73 stays. A file without a version keeps
    // bubble_scale 1.2, whereas version 0 is migrated and gets 0.7.
    for (const auto& migration : cases) {
        test::TempDir dir;
        AppConfig config = loaded(dir, migration.text);
        EXPECT_EQ(config.version, 11u) << migration.text;
        for (const auto& [key, value] : migration.expected)
            EXPECT_EQ(test::config_value(config, key), value) << key << " in\n" << migration.text;
    }
}

// A version above 11 is kept and not migrated, but values are still clamped: bubble_text_size 40
// becomes 28.
TEST(ConfigFile, KeepsANewerVersionAndOnlyRepairsIt) {
    test::TempDir dir;
    AppConfig config = loaded(dir, "version: 12\nlayout: {bubble_scale: 1.2, bubble_text_size: 40}\n"
                                   "onboarding: {help_done: true}\n");
    EXPECT_EQ(config.version, 12u);
    EXPECT_EQ(config.layout.bubble_scale, 1.2);
    EXPECT_EQ(config.layout.bubble_text_size, 28);
    EXPECT_TRUE(config.onboarding.help_done);
}

// The load migrates in memory; the version 1 text stays on disk byte for byte.
TEST(ConfigFile, LoadNeverWritesAnExistingFile) {
    test::TempDir dir;
    const std::string old = "version: 1\nlayout: {avatar_menu_width: 220}\nextra: 1\n";
    loaded(dir, old);
    EXPECT_EQ(test::read_file(dir / "config.yaml"), old);
}

TEST(ConfigFile, SaveDropsUnknownKeysAndCommentsAndWritesTheHeader) {
    test::TempDir dir;
    // Keys are case sensitive, so Avatar is unknown and dropped along with the comment. margin is
    // kept and written as a float.
    AppConfig config = loaded(dir, "# mine\nAvatar: {size: 3}\nlayout:\n  margin: 30\n");
    ASSERT_TRUE(save_config(dir / "config.yaml", config));
    std::string text = test::read_file(dir / "config.yaml");
    // rfind from position 0 can match only at the start, so this checks that the file begins with
    // the header.
    EXPECT_EQ(text.rfind(config_header, 0), 0u);
    EXPECT_EQ(text.find("Avatar"), std::string::npos);
    EXPECT_EQ(text.find("# mine"), std::string::npos);
    EXPECT_NE(text.find("  margin: 30.0\n"), std::string::npos);
}

TEST(ConfigFile, SaveCreatesMissingFolders) {
    test::TempDir dir;
    ASSERT_TRUE(save_config(dir / "a" / "b" / "config.yaml", default_app_config()));
    EXPECT_TRUE(parse_config_yaml(test::read_file(dir / "a" / "b" / "config.yaml")));
}

TEST(ConfigFile, AFailedSaveAtAnyStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // At every write step, an ENOSPC fault must report the error and keep the old text. The folder
    // must hold just config.yaml, so no temporary file remains.
    for (auto step : {WriteStep::create_temp, WriteStep::write, WriteStep::sync, WriteStep::close, WriteStep::rename}) {
        test::TempDir dir;
        const std::string old = "version: 11\navatar: {size: 2}\n";
        test::write_file(dir / "config.yaml", old);
        WriteFaults faults{step, ENOSPC};
        auto saved = save_config(dir / "config.yaml", default_app_config(), &faults);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error_text(), "cannot save config.yaml: No space left on device");
        EXPECT_EQ(test::read_file(dir / "config.yaml"), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

// With no file, load_config saves the defaults, so a rename fault turns the load into a save error
// and no file appears. current_language still answers en-US.
TEST(ConfigFile, NoFileAndAFailingSaveAnswersTheSaveError) {
    test::TempDir dir;
    WriteFaults faults{WriteStep::rename, EACCES};
    auto config = load_config(dir.path(), &faults);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error_text(), "cannot save config.yaml: Permission denied");
    EXPECT_FALSE(std::filesystem::exists(dir / "config.yaml"));
    test::FakeHost host;
    App app(host, dir.path());
    app.manage(std::make_shared<WriteFaults>(faults));
    EXPECT_EQ(current_language(app), "en-US");
    app.shutdown();
}

// A folder at the file's path is reported as a save error, and its contents stay.
TEST(ConfigFile, AFolderInPlaceOfTheFileFailsAsASave) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "config.yaml" / "inside");
    auto config = load_config(dir.path());
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error_text(), "cannot save config.yaml: Is a directory");
    EXPECT_TRUE(std::filesystem::exists(dir / "config.yaml" / "inside"));
}

// Invalid UTF-8 is a read error, without the save prefix, and the file is not replaced. An empty
// folder path fails with its own message.
TEST(ConfigFile, ReadErrorsAreAnsweredWithoutPrefixAndTheFileIsLeftAlone) {
    test::TempDir dir;
    test::write_file(dir / "config.yaml", "avatar:\n  active_id: \xFF\n");
    auto config = load_config(dir.path());
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error_text(), "cannot read config.yaml: stream did not contain valid UTF-8");
    EXPECT_EQ(test::read_file(dir / "config.yaml"), "avatar:\n  active_id: \xFF\n");
    EXPECT_EQ(load_config(std::filesystem::path()).error_text(), "cannot find the app data folder");
}

// A file that fails to load is not repaired, but once removed it is recreated and equals the
// defaults. EnglishLocale keeps the detected language the same on both sides.
TEST(ConfigFile, ARemovedFileIsRecreatedWithTheDefaults) {
    test::EnglishLocale english;
    test::TempDir dir;
    test::write_file(dir / "config.yaml", "avatar: null\n");
    EXPECT_FALSE(load_config(dir.path()));
    std::filesystem::remove(dir / "config.yaml");
    auto config = load_config(dir.path());
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, default_app_config());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "config.yaml"));
}
