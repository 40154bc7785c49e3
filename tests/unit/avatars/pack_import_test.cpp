/*
 * Drives import_avatar_pack end to end with archives from zip_builder. It covers each manifest and
 * sheet failure, the size and name checks made before reading, the id rules, and the files written
 * on success. The Importer fixture runs every import in one temporary root. After each call it
 * checks that nothing was written beside the avatars folder, and that a failure leaves that folder
 * exactly as the last success left it. normalize_zip_path and remove_stale_staging are checked
 * directly as well.
 */
#include "avatars/pack_import.h"
#include "support/temp_dir.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace moxtail;
using namespace moxtail::avatars;
namespace fs = std::filesystem;
using test::ZipEntry;

namespace {

// 32 MiB, the limit used unless a test passes its own.
constexpr std::uint64_t default_limit = 33554432;
const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8L", 16) + std::string(64, 'w');

// A JSON manifest with all four fields. id and sheet are spliced in unescaped, so their text goes
// into the JSON exactly as written.
std::string manifest(const std::string& id = "Fox_1", const std::string& sheet = "sheet.webp") {
    return R"({"id":")" + id + R"(","displayName":"Fox","description":"A fox","spritesheetPath":")" + sheet + R"("})";
}

std::string pack(const std::string& pet = manifest(), const std::string& sheet = webp) {
    return test::build_zip({{"pet.json", pet}, {"sheet.webp", sheet}});
}

// Lists only the direct children of folder, by file name, sorted. A missing folder gives an empty
// list.
std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every import works in root/avatars; the root must hold nothing else afterwards.
struct Importer {
    test::TempDir root;
    fs::path avatars = root / "avatars";

    Result<AvatarInfo> run(const std::string& zip, const std::string& name = "pack.zip",
                           std::uint64_t limit = default_limit) {
        auto result = import_avatar_pack(avatars, name, test::bytes_of(zip), limit);
        auto top = entries_of(root.path());
        EXPECT_TRUE(top.empty() || top == std::vector<std::string>{"avatars"}) << "wrote outside the avatars folder";
        // installed is the snapshot taken after the last success. A failed import must leave
        // exactly that set, so a staging folder or partial avatar counts as a leftover.
        if (!result)
            EXPECT_EQ(entries_of(avatars), installed) << "a failed import left something behind";
        else
            installed = entries_of(avatars);
        return result;
    }
    std::string error(const std::string& zip, const std::string& name = "pack.zip",
                      std::uint64_t limit = default_limit) {
        auto result = run(zip, name, limit);
        // Folds success and failure into one string, so each case compares a single expected
        // value.
        return result ? "installed " + result->id : result.error_text();
    }
    // A test that puts files into avatars by hand must add them here in sorted order. Otherwise
    // the next failed run reports them as leftovers.
    std::vector<std::string> installed;
};

} // namespace

TEST(PackImport, InstallsTheAvatarFolder) {
    Importer importer;
    auto zip =
        test::build_zip({{"pet.json", R"({"id":" Fox_1 ","displayName":"  ","spritesheetPath":"./img//s.webp/"})"},
                         {"img/s.webp", webp, 0}});
    auto info = importer.run(zip);
    ASSERT_TRUE(info) << info.error_text();
    EXPECT_EQ(info->id, "Fox_1");
    EXPECT_EQ(info->name, "Fox_1");
    EXPECT_EQ(info->description, "");
    EXPECT_FALSE(info->built_in);
    EXPECT_EQ(*info->path, (importer.avatars / "Fox_1" / "spritesheet.webp").string());
    EXPECT_EQ(test::read_file(importer.avatars / "Fox_1" / "spritesheet.webp"), webp);
    EXPECT_EQ(test::read_file(importer.avatars / "Fox_1" / "name.txt"), "Fox_1");
    EXPECT_EQ(test::read_file(importer.avatars / "Fox_1" / "description.txt"), "");
    // Only these three files are written, whatever the sheet was called inside the pack.
    EXPECT_EQ(entries_of(importer.avatars / "Fox_1"),
              (std::vector<std::string>{"description.txt", "name.txt", "spritesheet.webp"}));
}

TEST(PackImport, WritesNamesAndFallsBackToQuibJson) {
    Importer importer;
    auto info = importer.run(
        test::build_zip({{"quib.json", R"(["duvi", " Duvi Fox ", " about ", "s.webp"])"}, {"s.webp", webp}}));
    ASSERT_TRUE(info) << info.error_text();
    EXPECT_EQ(info->id, "duvi");
    EXPECT_EQ(info->name, "Duvi Fox");
    EXPECT_EQ(info->description, "about");
    EXPECT_EQ(test::read_file(importer.avatars / "duvi" / "description.txt"), "about");
}

TEST(PackImport, ChecksSizeAndNameFirst) {
    Importer importer;
    // Empty data with a wrong name gets a different message from the nonempty data with wrong
    // names tested at the end.
    EXPECT_EQ(importer.error("", "wrong.txt"), "请选择一个 .zip 形象包");
    // Size is checked before the name, so 11 bytes over a limit of 10 is refused as too large
    // despite the wrong name. The limit is shown in MB with one decimal: 10 bytes reads 0.0MB and
    // 1572864 bytes reads 1.5MB.
    EXPECT_EQ(importer.error(std::string(11, 'x'), "wrong.txt", 10), "文件太大，请选择 0.0MB 以内的 .zip");
    // With a limit of 0, one byte still reaches the ZIP reader while two bytes are refused.
    EXPECT_EQ(importer.error("x", "a.zip", 0), "ZIP 读取失败: Not a zip archive");
    EXPECT_EQ(importer.error("xy", "a.zip", 0), "文件太大，请选择 0.0MB 以内的 .zip");
    EXPECT_EQ(importer.error(std::string(1572865, 'x'), "a.zip", 1572864), "文件太大，请选择 1.5MB 以内的 .zip");
    std::string big(default_limit + 1, '\0');
    // One byte over 32 MiB is refused as too large. Exactly 32 MiB passes on to the reader.
    EXPECT_EQ(importer.error(big, "a.txt"), "文件太大，请选择 32.0MB 以内的 .zip");
    big.pop_back();
    EXPECT_EQ(importer.error(big, "a.zip"), "ZIP 读取失败: Not a zip archive");
    // The .zip suffix is matched without regard to case on the last path component, whether it
    // follows a slash or a backslash. ..zip counts as having a name before the suffix.
    for (const std::string name : {"pack.ZIP", "C:\\Downloads\\a.b.zip", "dir/x.Zip", "..zip"})
        EXPECT_EQ(importer.error("not a zip", name), "ZIP 读取失败: Not a zip archive") << name;
    // All of these are refused before reading: a bare .zip, a suffix that is not at the very end,
    // a last component of .., a last component after a backslash, and an empty name.
    for (const std::string name : {"pack.zip.txt", ".zip", "packzip", "a.zip/..", "dir.zip\\pack", ""})
        EXPECT_EQ(importer.error("not a zip", name), "Upload 现在需要 .zip 文件") << name;
}

TEST(PackImport, AnswersEachManifestProblem) {
    auto padded = [](std::string text, std::size_t size) { return text + std::string(size - text.size(), ' '); };
    // The manifest limit is 64 KiB: 65537 bytes is too large, while 65536 bytes installs.
    const std::string too_big = padded(R"({"id":"a","spritesheetPath":"s.webp"})", 65537);
    const std::string just_fits = padded(R"({"id":"fits","spritesheetPath":"s.webp"})", 65536);
    struct Case {
        std::vector<ZipEntry> entries;
        std::string expected;
    };
    // Only a pet.json at the archive root counts. A broken pet.json is reported even when a valid
    // quib.json is present, and a pet.json/ folder entry is refused outright. A leading byte-order
    // mark or text after the object is a parse error. Duplicate keys are refused at the top level
    // but tolerated inside an unknown field.
    const std::vector<Case> cases = {
        {{{"images/pet.json", manifest()}}, "ZIP 中必须包含有效的 pet.json；也兼容 quib.json"},
        {{{"pet.json", "{"}, {"quib.json", manifest()}},
         "pet.json 解析失败: parse error at line 1, column 2: "
         "syntax error while parsing object key - unexpected end of "
         "input; expected string literal"},
        {{{"pet.json/", ""}, {"quib.json", manifest()}}, "pet.json 不能是文件夹"},
        {{{"pet.json", too_big}}, "pet.json 太大"},
        {{{"pet.json", just_fits}, {"s.webp", webp}}, "installed fits"},
        {{{"pet.json", R"({"id":"a"})"}}, "pet.json 解析失败: missing field `spritesheetPath`"},
        {{{"pet.json", R"({"spritesheetPath":"s"})"}}, "pet.json 解析失败: missing field `id`"},
        {{{"pet.json", R"({"id":"a","id":"b","spritesheetPath":"s"})"}}, "pet.json 解析失败: duplicate field `id`"},
        {{{"pet.json", R"({"id":5,"spritesheetPath":"s"})"}},
         "pet.json 解析失败: invalid type: integer `5`, expected a string"},
        {{{"pet.json", R"({"id":"a","displayName":true,"spritesheetPath":"s"})"}},
         "pet.json 解析失败: invalid type: boolean `true`, expected a string"},
        {{{"quib.json", R"("a")"}}, "quib.json 解析失败: invalid type: string \"a\", expected struct PetManifest"},
        {{{"pet.json", R"(["a","b","c"])"}},
         "pet.json 解析失败: invalid length 3, expected struct PetManifest with 4 elements"},
        {{{"pet.json", "\xEF\xBB\xBF" + manifest()}}, "pet.json 解析失败: expected value at line 1 column 1"},
        {{{"pet.json", manifest() + " x"}},
         "pet.json 解析失败: parse error at line 1, column 89: syntax error while parsing value - invalid literal; "
         "last read: '\"sheet.webp\"} x'; "
         "expected end of input"},
        {{{"pet.json", R"({"id":"a","extra":{"k":1,"k":2},"spritesheetPath":"s.webp"})"}, {"s.webp", webp}},
         "installed a"},
    };
    // Each case gets a fresh Importer, so an earlier success cannot turn a later case into a taken
    // id.
    for (const auto& c : cases) {
        Importer importer;
        EXPECT_EQ(importer.error(test::build_zip(c.entries)), c.expected) << c.entries[0].name;
    }
}

TEST(PackImport, AnswersEachSheetProblem) {
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(32, 'p');
    struct Case {
        std::string path;
        std::vector<ZipEntry> extra;
        std::string expected;
    };
    // In the manifest, the doubled backslash of img\\\\sheet.webp decodes to the single one in the
    // archive entry's name, and the path is still refused.
    const std::string bad_path = "pet.json 的 spritesheetPath 必须是非空相对路径";
    // The sheet path must normalize to a nonempty relative path with no .., drive prefix,
    // backslash or root, even when a matching entry exists. Lookup is exact and case-sensitive. A
    // directory entry is refused as a folder only when it ends in '/'. A file that is shorter than
    // the header or carries another signature fails the WebP check.
    const std::vector<Case> cases = {
        {"", {}, bad_path},
        {"  ", {}, bad_path},
        {"/sheet.webp", {{"/sheet.webp", webp}}, bad_path},
        {"//server/sheet.webp", {}, bad_path},
        {"img/../sheet.webp", {{"sheet.webp", webp}}, bad_path},
        {"../sheet.webp", {{"../sheet.webp", webp}}, bad_path},
        {"C:sheet.webp", {{"C:sheet.webp", webp}}, bad_path},
        {"img\\\\sheet.webp", {{"img\\sheet.webp", webp}}, bad_path},
        {".", {}, bad_path},
        {"./", {}, bad_path},
        {"img/x.webp", {}, "pet.json 的 spritesheetPath 指向 img/x.webp，但 ZIP 中不存在该文件"},
        {"Sheet.webp", {{"sheet.webp", webp}}, "pet.json 的 spritesheetPath 指向 Sheet.webp，但 ZIP 中不存在该文件"},
        {"img", {{"img/", ""}}, "spritesheetPath 指向的文件 不能是文件夹"},
        {"img", {{"img\\", ""}}, "pet.json 的 spritesheetPath 指向 img，但 ZIP 中不存在该文件"},
        {"s.png", {{"s.png", png}}, "spritesheetPath 必须指向 WebP spritesheet 文件"},
        {"short", {{"short", "RIFF\0\0\0\0WEB"}}, "spritesheetPath 必须指向 WebP spritesheet 文件"},
        {"dup.webp", {{"./dup.webp", webp}, {"dup.webp", png}}, "installed Fox_1"},
    };
    // In the dup case both entries normalize to dup.webp and the install succeeds, so the earlier
    // WebP entry is the one read.
    for (const auto& c : cases) {
        std::vector<ZipEntry> entries = {{"pet.json", manifest("Fox_1", c.path)}};
        entries.insert(entries.end(), c.extra.begin(), c.extra.end());
        Importer importer;
        EXPECT_EQ(importer.error(test::build_zip(entries)), c.expected) << c.path;
    }
}

TEST(PackImport, BoundsTheSheetAndThePackByTheLimit) {
    Importer importer;
    const std::uint64_t limit = 100000;
    std::string sheet = webp + std::string(limit + 1 - webp.size(), '\0');
    // A sheet one byte over the limit is refused as too large. At exactly the limit it installs,
    // so the bound is inclusive.
    EXPECT_EQ(importer.error(pack(manifest(), sheet), "a.zip", limit), "spritesheetPath 指向的文件 太大");
    sheet.pop_back();
    EXPECT_EQ(importer.error(pack(manifest(), sheet), "a.zip", limit), "installed Fox_1");
}

TEST(PackImport, RefusesBadIdsAndTakenIds) {
    const std::string id_message = "pet.json 的 id 必须是唯一的安全字符串，只能包含字母、数字、-、_";
    for (const auto& id :
         std::vector<std::string>{"dazo", "verovi", "default", "a b", "狐狸", std::string(65, 'a'), "../x", ""}) {
        Importer importer;
        // quib.json accepts the object form too, and bad ids there get the same message.
        EXPECT_EQ(importer.error(test::build_zip({{"quib.json", manifest(id)}, {"sheet.webp", webp}})), id_message)
            << id;
    }
    Importer importer;
    EXPECT_EQ(importer.error(pack()), "installed Fox_1");
    EXPECT_EQ(importer.error(pack()), "已经存在 id 为 Fox_1 的形象，请换一个唯一 id");
    // Taken ids are compared after trimming and without regard to case. The message quotes the
    // trimmed id from the manifest.
    EXPECT_EQ(importer.error(pack(manifest(" fox_1 "))), "已经存在 id 为 fox_1 的形象，请换一个唯一 id");
    // Any existing entry with that name blocks the id, even a plain file. The file is added to the
    // snapshot by hand because no import wrote it.
    test::write_file(importer.avatars / "Plain", "a file blocks the id too");
    importer.installed.push_back("Plain");
    std::sort(importer.installed.begin(), importer.installed.end());
    EXPECT_EQ(importer.error(pack(manifest("PLAIN"))), "已经存在 id 为 PLAIN 的形象，请换一个唯一 id");
}

TEST(PackImport, AFailedWriteLeavesNoFolder) {
    Importer importer;
    fs::create_directories(importer.avatars);
    // Ignoring SIGXFSZ makes a write past the file-size limit fail with EFBIG, reported as File
    // too large, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // A 4096-byte cap lets the small files through but stops the sheet of more than 8 KiB partway.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = importer.run(pack(manifest(), webp + std::string(8192, 'w')));
    // The old limit is restored before any assertion can leave the test early.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error_text(), "File too large");
    EXPECT_TRUE(entries_of(importer.avatars).empty());
    // Nothing was left to block the id, so a normal retry installs.
    EXPECT_EQ(importer.error(pack()), "installed Fox_1");
}

TEST(PackImport, StaleStagingFoldersAreRemoved) {
    test::TempDir root;
    // A staging folder with content in it is removed whole, while a normal avatar folder stays.
    test::write_file(root / "avatars" / ".install-abc123" / "spritesheet.webp", webp);
    test::write_file(root / "avatars" / "kept" / "spritesheet.webp", webp);
    remove_stale_staging(root / "avatars");
    EXPECT_EQ(entries_of(root / "avatars"), std::vector<std::string>{"kept"});
}

TEST(ZipPath, Normalizes) {
    struct Case {
        std::string text;
        std::optional<std::string> normalized;
    };
    // Normalizing drops . segments, empty segments and a trailing slash, but keeps spaces. These
    // give nullopt: empty or whitespace-only text, a leading slash, a backslash, a letter followed
    // by a colon, any .. segment, and text left empty after dropping. ..b is an ordinary name, and
    // a digit before a colon is not a drive.
    const std::vector<Case> cases = {
        {"a/b", "a/b"},         {"./img//sheet.webp/", "img/sheet.webp"},
        {" a /b ", " a /b "},   {"a/./b/.", "a/b"},
        {"", std::nullopt},     {" \t", std::nullopt},
        {"/a", std::nullopt},   {"//h/a", std::nullopt},
        {"a\\b", std::nullopt}, {"c:/a", std::nullopt},
        {"Z:a", std::nullopt},  {"a/../b", std::nullopt},
        {"..", std::nullopt},   {"./.", std::nullopt},
        {"a/..b", "a/..b"},     {"1:/a", "1:/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_zip_path(c.text), c.normalized) << c.text;
}
