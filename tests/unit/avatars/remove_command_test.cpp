/*
 * Checks the remove_avatar command on top of library removal: it updates the saved configuration
 * and broadcasts the change, and it leaves the configuration and host untouched when it refuses.
 * One more case shows that upload_avatar takes its size limit from the saved configuration.
 */
#include "avatars/commands.h"
#include "config/config_file.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moxtail;
namespace fs = std::filesystem;

namespace {

void install(const fs::path& data, const std::string& id) {
    test::write_file(data / "avatars" / id / "spritesheet.webp", "RIFF0000WEBP");
}

// Loads the configuration from the data folder, sets the active id and writes it back as
// config.yaml. An ASSERT inside this void helper ends only the helper, not the calling test.
void set_active(const fs::path& data, const std::string& id) {
    auto config = config::load_config(data);
    ASSERT_TRUE(config);
    config->avatar.active_id = id;
    ASSERT_TRUE(config::save_config(data / "config.yaml", *config));
}

struct RemoveAvatarCommand : ::testing::Test {
    test::FakeHost host;
    test::TempDir root;
    // Members are built in declaration order, so host and root exist before app receives them.
    App app{host, root.path()};
};

} // namespace

TEST_F(RemoveAvatarCommand, ResetsTheActiveAvatarAndBroadcasts) {
    install(root.path(), "fox");
    install(root.path(), "cat");
    set_active(root.path(), "fox");
    // The id is trimmed before use. Removing the active avatar resets active_id to verovi, and the
    // answer is the saved configuration.
    auto answer = avatars::commands::remove_avatar(app, " fox ");
    ASSERT_TRUE(answer) << answer.error_text();
    EXPECT_EQ((*answer)["avatar"]["active_id"], "verovi");
    EXPECT_FALSE(fs::exists(root / "avatars" / "fox"));
    EXPECT_EQ(config::load_config(root.path())->avatar.active_id, "verovi");
    // A single quib-config-changed event is sent with target * and carries the same configuration.
    auto events = host.events_named("quib-config-changed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "*");
    EXPECT_EQ(events[0].payload["avatar"]["active_id"], "verovi");
}

TEST_F(RemoveAvatarCommand, KeepsAnotherActiveAvatarButStillSavesAndBroadcasts) {
    install(root.path(), "cat");
    set_active(root.path(), "duvi");
    // The active id is not the removed one, yet the configuration is still saved and broadcast
    // once.
    auto answer = avatars::commands::remove_avatar(app, "cat");
    ASSERT_TRUE(answer) << answer.error_text();
    EXPECT_EQ((*answer)["avatar"]["active_id"], "duvi");
    EXPECT_EQ(host.events_named("quib-config-changed").size(), 1u);
}

TEST_F(RemoveAvatarCommand, RefusesWithoutTouchingTheConfiguration) {
    struct Case {
        std::string id;
        std::string expected;
    };
    for (const auto& c : std::vector<Case>{
             {"verovi", "无效的形象 id"}, {"a/b", "无效的形象 id"}, {"missing", "未找到这个已安装形象"}}) {
        auto answer = avatars::commands::remove_avatar(app, c.id);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error_text(), c.expected);
    }
    EXPECT_TRUE(host.events().empty());
    // A refused removal neither broadcasts nor creates config.yaml.
    EXPECT_FALSE(fs::exists(root / "config.yaml"));
}

TEST_F(RemoveAvatarCommand, UploadReadsTheConfiguredLimit) {
    auto config = config::load_config(root.path());
    ASSERT_TRUE(config);
    // With max_sprite_bytes at 0, even a two-byte upload is refused as too large, which shows the
    // limit is read from config.yaml.
    config->storage.max_sprite_bytes = 0;
    ASSERT_TRUE(config::save_config(root / "config.yaml", *config));
    auto answer = avatars::commands::upload_avatar(app, "a.zip", {1, 2});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error_text(), "文件太大，请选择 0.0MB 以内的 .zip");
}
