/*
 * Covers the avatar library: the id rule, listing installed avatar folders as AvatarInfo records,
 * and removing a folder by id. Avatars are built directly on disk with make_avatar. The tests pin
 * down which folder shapes listing and removal accept, how name.txt and description.txt are
 * trimmed or replaced, and the sort order.
 */
#include "avatars/library.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moxtail;
using namespace moxtail::avatars;
namespace fs = std::filesystem;

namespace {

void make_avatar(const fs::path& avatars, const std::string& id, const std::optional<std::string>& name = {},
                 const std::optional<std::string>& description = {}) {
    // Listing and removal accept this 12-byte placeholder as a sheet.
    test::write_file(avatars / id / "spritesheet.webp", "RIFF0000WEBP");
    // A missing optional leaves the text file out entirely, which exercises the fallback rather
    // than an empty file.
    if (name)
        test::write_file(avatars / id / "name.txt", *name);
    if (description)
        test::write_file(avatars / id / "description.txt", *description);
}

std::vector<std::string> ids_of(const std::vector<AvatarInfo>& list) {
    std::vector<std::string> ids;
    for (const auto& info : list)
        ids.push_back(info.id);
    return ids;
}

} // namespace

TEST(AvatarId, FollowsTheIdRule) {
    struct Case {
        std::string id;
        bool valid;
    };
    // Ids are trimmed first, including Unicode spaces such as U+3000 and U+00A0. They must then be
    // 1 to 64 ASCII letters, digits, '-' or '_'. The reserved check is case-sensitive, so Dazo
    // passes while dazo does not.
    const std::vector<Case> cases = {
        {"Fox_1", true},
        {" mypet \n", true},
        {"a-b_C9", true},
        {std::string(64, 'a'), true},
        {"duvi", true},
        {"davud", true},
        {"Dazo", true},
        {"dazo", false},
        {"verovi", false},
        {"default", false},
        {"", false},
        {"   ", false},
        {"a b", false},
        {"a/b", false},
        {"a.b", false},
        {"..", false},
        {"狐狸", false},
        {"é", false},
        {std::string(65, 'a'), false},
        {"\u3000fox\u00a0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validate_avatar_id(c.id), c.valid) << c.id;
}

TEST(AvatarList, MissingFolderListsNothing) {
    test::TempDir root;
    // A missing avatars folder gives an empty list, not an error.
    EXPECT_TRUE(list_avatar_folders(root / "avatars").empty());
}

TEST(AvatarList, ReadsOneFolderWithoutTextFiles) {
    test::TempDir root;
    make_avatar(root / "avatars", "a");
    auto list = list_avatar_folders(root / "avatars");
    ASSERT_EQ(list.size(), 1u);
    auto json = to_json(list[0]);
    // Without name.txt the name is the id and the description is empty. Fields appear in this
    // order, and path is the absolute sheet path.
    EXPECT_EQ(json.dump(), std::string(R"({"id":"a","name":"a","description":"","path":")") +
                               (root / "avatars" / "a" / "spritesheet.webp").string() +
                               R"(","built_in":false,"version":)" + std::to_string(list[0].version) + "}");
    // version differs between runs, so it is spliced in from the record above and only checked
    // against a lower bound here.
    EXPECT_GT(list[0].version, 1600000000000u);
}

TEST(AvatarList, TrimsAndFallsBackForTextFiles) {
    struct Case {
        std::string file;
        std::string name;
    };
    // Names are trimmed. Content that is only whitespace, or is invalid UTF-8, falls back to the
    // id. A UTF-8 byte-order mark is neither stripped nor treated as whitespace. Its literal is
    // split so that F, a hex digit, does not extend the \xBF escape.
    const std::vector<Case> cases = {
        {"  Fox \n", "Fox"},
        {"   ", "id"},
        {"\xff\xfe", "id"},
        {"\xEF\xBB\xBF"
         "Fox",
         "\xEF\xBB\xBF"
         "Fox"},
    };
    for (const auto& c : cases) {
        test::TempDir root;
        // The description is trimmed of the trailing CR LF as well.
        make_avatar(root / "avatars", "id", c.file, "  about \r\n");
        auto list = list_avatar_folders(root / "avatars");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, c.name) << c.file;
        EXPECT_EQ(list[0].description, "about");
    }
}

TEST(AvatarList, SortsByLowerCasedNameThenId) {
    test::TempDir root;
    auto avatars = root / "avatars";
    make_avatar(avatars, "x", "beta");
    make_avatar(avatars, "y", "Alpha");
    make_avatar(avatars, "c2", "Cat");
    make_avatar(avatars, "c1", "Cat");
    make_avatar(avatars, "s", "ΟΔΟΣ");
    make_avatar(avatars, "t", "Al");
    // Al sorts before alpha as its prefix. c1 and c2 share the name Cat and fall back to id order.
    // The Greek name sorts after every ASCII name.
    EXPECT_EQ(ids_of(list_avatar_folders(avatars)), (std::vector<std::string>{"t", "y", "x", "c1", "c2", "s"}));
    auto list = list_avatar_folders(avatars);
    // The sort key is lower-cased, but the stored name keeps its capitals.
    EXPECT_EQ(list.back().name, "ΟΔΟΣ");
}

TEST(AvatarList, SkipsFilesLinksAndFoldersWithoutASheet) {
    test::TempDir root;
    auto avatars = root / "avatars";
    make_avatar(avatars, "real");
    test::write_file(avatars / "loose.webp", "x");
    fs::create_directories(avatars / "empty");
    fs::create_directories(avatars / "sheet_is_folder" / "spritesheet.webp");
    fs::create_directory_symlink(avatars / "real", avatars / "linked");
    make_avatar(root / "elsewhere", "outside");
    fs::create_directory_symlink(root / "elsewhere" / "outside", avatars / "outside");
    fs::create_directories(avatars / "sheet_link");
    fs::create_symlink(avatars / "real" / "spritesheet.webp", avatars / "sheet_link" / "spritesheet.webp");
    // Only real directories that directly hold a spritesheet.webp file are listed. Loose files,
    // empty directories, directories whose sheet is a folder, and directory links, whether they
    // point inside or outside avatars, are all skipped. A real folder whose sheet is a file link
    // is kept.
    EXPECT_EQ(ids_of(list_avatar_folders(avatars)), (std::vector<std::string>{"real", "sheet_link"}));
}

TEST(AvatarRemove, RefusesBadIdsWithoutTouchingFiles) {
    test::TempDir root;
    auto avatars = root / "avatars";
    for (const auto& id : {"verovi", "dazo", "default"})
        make_avatar(avatars, id);
    for (const auto& id :
         std::vector<std::string>{"verovi", "dazo", "default", "", "  ", "a/b", "a.b", "..", std::string(65, 'a')}) {
        auto removed = remove_avatar_folder(avatars, id);
        ASSERT_FALSE(removed) << id;
        EXPECT_EQ(removed.error_text(), "无效的形象 id");
    }
    EXPECT_TRUE(fs::exists(avatars / "verovi" / "spritesheet.webp"));
}

TEST(AvatarRemove, NeedsAFolderWithASheet) {
    test::TempDir root;
    auto avatars = root / "avatars";
    fs::create_directories(avatars / "nosheet");
    fs::create_directories(avatars / "folder" / "spritesheet.webp");
    test::write_file(avatars / "file", "x");
    // A folder without a sheet, a sheet that is a folder, a plain file and an absent id all get
    // the not-found text, and nothing is deleted.
    for (const std::string id : {"nosheet", "folder", "file", "missing"}) {
        auto removed = remove_avatar_folder(avatars, id);
        ASSERT_FALSE(removed) << id;
        EXPECT_EQ(removed.error_text(), "未找到这个已安装形象");
    }
    EXPECT_TRUE(fs::exists(avatars / "nosheet"));
}

TEST(AvatarRemove, RemovesTrimmedIdAndLinksInsideWithoutFollowingThem) {
    test::TempDir root;
    auto avatars = root / "avatars";
    make_avatar(avatars, "mypet");
    make_avatar(avatars, "duvi");
    test::write_file(root / "keep" / "precious.txt", "x");
    // A directory link inside the avatar must be removed as a link, leaving its target's files
    // intact.
    fs::create_directory_symlink(root / "keep", avatars / "mypet" / "link");
    auto removed = remove_avatar_folder(avatars, " mypet ");
    ASSERT_TRUE(removed) << removed.error_text();
    // The answer is the trimmed id that was actually removed.
    EXPECT_EQ(*removed, "mypet");
    EXPECT_FALSE(fs::exists(avatars / "mypet"));
    EXPECT_TRUE(fs::exists(root / "keep" / "precious.txt"));
    ASSERT_TRUE(remove_avatar_folder(avatars, "duvi"));
}

TEST(AvatarRemove, RemovesALinkedAvatarFolderAsALink) {
    test::TempDir root;
    auto avatars = root / "avatars";
    make_avatar(root / "elsewhere", "pet");
    fs::create_directories(avatars);
    fs::create_directory_symlink(root / "elsewhere" / "pet", avatars / "pet");
    // Removal accepts a linked avatar folder even though listing skips it, and deletes only the
    // link.
    ASSERT_TRUE(remove_avatar_folder(avatars, "pet"));
    EXPECT_FALSE(fs::exists(avatars / "pet"));
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "pet" / "spritesheet.webp"));
}
