/*
 * Exercises the avatar commands against a FakeHost and a temporary data folder: granting the host
 * access to the avatars folder, uploading a pack and listing it back as JSON, and starting an
 * external opener without a shell. Each test builds its own App over a new fake host, so the
 * recorded folders and events start empty.
 */
#include "avatars/commands.h"
#include "avatars/custom_page.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moxtail;
namespace fs = std::filesystem;

namespace {

// Sixteen header bytes followed by 64 filler bytes. The explicit length keeps the embedded zero
// bytes, where a C-string constructor would stop.
const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8L", 16) + std::string(64, 'w');

} // namespace

TEST(AvatarCommands, AllowAvatarFolderCreatesClearsAndAllows) {
    test::FakeHost host;
    test::TempDir root;
    App app(host, root / "data" / "com.moxtail.mvp");
    auto avatars = root / "data" / "com.moxtail.mvp" / "avatars";
    // A leftover staging folder must be gone after the call. The avatars folder itself stays and
    // is the single path handed to the host.
    test::write_file(avatars / ".install-x1y2z3" / "spritesheet.webp", webp);
    ASSERT_TRUE(avatars::allow_avatar_folder(app));
    EXPECT_TRUE(fs::is_directory(avatars));
    EXPECT_FALSE(fs::exists(avatars / ".install-x1y2z3"));
    EXPECT_EQ(host.allowed_folders, std::vector<std::string>{avatars.string()});
}

TEST(AvatarCommands, AllowAvatarFolderAnswersTheFileSystemsText) {
    test::FakeHost host;
    test::TempDir root;
    // A plain file where the data folder belongs makes folder creation fail. The answer carries
    // the operating system's message, and the host is never asked to allow anything.
    test::write_file(root / "data", "a file where the app data folder should be");
    App app(host, root / "data");
    auto allowed = avatars::allow_avatar_folder(app);
    ASSERT_FALSE(allowed);
    EXPECT_EQ(allowed.error_text(), "Not a directory");
    EXPECT_TRUE(host.allowed_folders.empty());
}

TEST(AvatarCommands, UploadThenListAnswerAvatarInfoJson) {
    test::FakeHost host;
    test::TempDir root;
    App app(host, root.path());
    EXPECT_EQ(avatars::commands::list_avatars(app)->dump(), "[]");
    auto pack = test::build_zip(
        {{"pet.json", R"({"id":"fox","displayName":"Fox","spritesheetPath":"s.webp"})"}, {"s.webp", webp}});
    auto uploaded = avatars::commands::upload_avatar(app, "fox.zip", test::bytes_of(pack));
    ASSERT_TRUE(uploaded) << uploaded.error_text();
    auto list = avatars::commands::list_avatars(app);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0], *uploaded);
    std::vector<std::string> keys;
    for (const auto& item : uploaded->items())
        keys.push_back(item.key());
    // The key order is part of the answer, so the keys are collected in sequence rather than
    // looked up.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "description", "path", "built_in", "version"}));
    EXPECT_EQ((*uploaded)["path"], (root / "avatars" / "fox" / "spritesheet.webp").string());
    // Uploading a pack sends no host events.
    EXPECT_TRUE(host.events().empty());
    // Uploading the same pack again collides with the installed id fox and is refused.
    auto again = avatars::commands::upload_avatar(app, "fox.zip", test::bytes_of(pack));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error_text(), "已经存在 id 为 fox 的形象，请换一个唯一 id");
}

TEST(AvatarCommands, LaunchesWithoutAShell) {
    // The arguments reach the program unchanged. Under a shell the space and semicolon would split
    // or chain commands, yet true still exits successfully here.
    EXPECT_TRUE(avatars::launch_detached({"true", "https://example.invalid/a b;c"}));
    auto missing = avatars::launch_detached({"moxtail-no-such-opener", avatars::custom_avatar_url});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error_text(), "No such file or directory");
    // A prefix check: rfind starting at position 0 can only match at the start.
    EXPECT_EQ(std::string(avatars::custom_avatar_url).rfind("https://", 0), 0u);
}
