/*
 * Feeds malformed and hostile ZIP archives to import_avatar_pack and checks two things for each:
 * the exact error text, and what is left on disk. After a failure only the avatars folder may
 * remain, and after a success only one installed avatar may be added. The archives come from the
 * in-process zip_builder, from the zip command-line tool and from Python's zipfile module run
 * through std::system. A replacement global operator new tracks live and peak heap bytes, so the
 * bomb test can show that decompression memory is bounded by the limit rather than by an entry's
 * real size.
 */
#include "avatars/pack_import.h"
#include "support/temp_dir.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

using namespace moxtail;
using namespace moxtail::avatars;
namespace fs = std::filesystem;
using test::ZipEntry;

namespace {

// Live and peak heap bytes of this test program, to show that reads stay bounded.
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

const std::string webp = std::string("RIFF\x10\0\0\0WEBPVP8L", 16) + std::string(64, 'w');
// A minimal manifest with only the two fields it needs, naming the sheet entry sheet.webp.
const std::string pet_json = R"({"id":"fox","spritesheetPath":"sheet.webp"})";

// Lists everything below folder, recursively, as sorted relative paths. If the folder is missing
// or unreadable, the error_code overload yields an empty list instead of throwing.
std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Imports into a fresh root/avatars and checks that nothing but the avatars folder was created.
std::string import_error(const std::string& zip, std::uint64_t limit = 33554432) {
    test::TempDir root;
    auto result = import_avatar_pack(root / "avatars", "pack.zip", test::bytes_of(zip), limit);
    auto written = entries_of(root.path());
    if (result) {
        EXPECT_EQ(written, (std::vector<std::string>{"avatars", "avatars/fox", "avatars/fox/description.txt",
                                                     "avatars/fox/name.txt", "avatars/fox/spritesheet.webp"}));
        return "installed " + result->id;
    }
    EXPECT_EQ(written, std::vector<std::string>{"avatars"}) << result.error_text();
    return result.error_text();
}

// Runs a shell line in folder (the fixture tools are Info-ZIP and Debian's Python) and answers out.zip.
std::string tool_zip(const test::TempDir& folder, const std::string& line) {
    // Output and errors are discarded, so a failing tool shows up only through the nonzero exit
    // status checked here.
    std::string command = "cd '" + folder.path().string() + "' && " + line + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << line;
    return test::read_file(folder / "out.zip");
}

std::string python_zip(const test::TempDir& folder, const std::string& body) {
    // The script opens out.zip, runs body, which writes through z, and closes the archive so its
    // central directory is written before the file is read back.
    test::write_file(folder / "make.py",
                     "import zipfile\nz = zipfile.ZipFile('out.zip', 'w')\n" + body + "z.close()\n");
    return tool_zip(folder, "/usr/bin/python3 make.py");
}

} // namespace

// Each block starts with a header the size of max_align_t that stores the requested size. The
// pointer handed out therefore keeps fundamental alignment, and delete can subtract the size
// again.
void* operator new(std::size_t size) {
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    std::size_t now = live_bytes += size;
    std::size_t peak = peak_bytes.load();
    // Compare-and-swap loop. A failed exchange reloads peak, so the loop ends once peak is at
    // least now, even if another thread raised it in the meantime.
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* block) noexcept {
    if (!block)
        return;
    // Steps back over the header written by operator new to reach the malloc block and the size
    // recorded in it.
    void* start = static_cast<char*>(block) - sizeof(std::max_align_t);
    live_bytes -= *static_cast<std::size_t*>(start);
    std::free(start);
}

// Sized delete forwards to the plain form, so the stored size is used rather than the caller's.
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

TEST(HostileZip, HandMadeEntriesAnswerTheReadersText) {
    auto entry = [](std::string name, std::string data, std::uint16_t method = 8) {
        return ZipEntry(std::move(name), std::move(data), method);
    };
    ZipEntry encrypted = entry("pet.json", pet_json, 0);
    // General-purpose flag bit 0 is the ZIP encryption flag. The reader refuses the entry with its
    // own no-password text.
    encrypted.flags = 1;
    ZipEntry wrong_crc = entry("sheet.webp", webp);
    // A CRC that does not match the data is reported for deflated and stored entries alike.
    wrong_crc.crc = 0x12345678;
    ZipEntry stored_wrong_crc = entry("sheet.webp", webp, 0);
    stored_wrong_crc.crc = 0x12345678;
    ZipEntry symlink = entry("sheet.webp", "/etc/passwd", 0);
    // Unix file type and permission bits sit in the high 16 bits of the external attributes, and
    // 0120777 marks a symbolic link. The importer reads a link entry's bytes, which are the link
    // target text, as ordinary data. So the sheet fails the WebP check and the manifest fails to
    // parse at its first '.'.
    symlink.external_attributes = 0120777u << 16;
    ZipEntry symlink_manifest = entry("pet.json", "../../etc/passwd", 0);
    symlink_manifest.external_attributes = 0120777u << 16;
    struct Case {
        std::string what;
        std::vector<ZipEntry> entries;
        std::string expected;
    };
    // Method codes 12, 14, 93 and 95 are the ZIP ids for bzip2, LZMA, Zstandard and xz, and none
    // of them is accepted. In the escaping-names case every candidate pet.json is rooted, uses ..,
    // a drive prefix or a backslash, so none counts and the manifest is reported missing.
    const std::vector<Case> cases = {
        {"plain", {entry("pet.json", pet_json), entry("sheet.webp", webp)}, "installed fox"},
        {"encrypted before the manifest", {entry("a.txt", "x", 0), encrypted}, "No password provided"},
        {"bzip2", {entry("pet.json", pet_json, 12)}, "Compression method not supported"},
        {"lzma", {entry("pet.json", pet_json, 14)}, "Compression method not supported"},
        {"zstd", {entry("pet.json", pet_json, 93)}, "Compression method not supported"},
        {"xz", {entry("pet.json", pet_json), entry("sheet.webp", webp, 95)}, "Compression method not supported"},
        {"wrong CRC", {entry("pet.json", pet_json), wrong_crc}, "CRC error"},
        {"stored wrong CRC", {entry("pet.json", pet_json), stored_wrong_crc}, "CRC error"},
        {"symlink sheet", {entry("pet.json", pet_json), symlink}, "spritesheetPath 必须指向 WebP spritesheet 文件"},
        {"symlink manifest",
         {symlink_manifest},
         "pet.json 解析失败: parse error at line 1, column 1: syntax error while parsing value - invalid literal; "
         "last read: '.'"},
        {"names that escape",
         {entry("../pet.json", pet_json), entry("/pet.json", pet_json), entry("..\\pet.json", pet_json),
          entry("C:/pet.json", pet_json), entry("sub\\pet.json", pet_json), entry("C:pet.json", pet_json)},
         "ZIP 中必须包含有效的 pet.json；也兼容 quib.json"},
        {"escaping sheet path",
         {entry("pet.json", R"({"id":"fox","spritesheetPath":"../../x.webp"})"), entry("../../x.webp", webp)},
         "pet.json 的 spritesheetPath 必须是非空相对路径"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(import_error(test::build_zip(c.entries)), c.expected) << c.what;
}

TEST(HostileZip, BrokenArchivesAreNotRead) {
    std::string zip = test::build_zip({{"pet.json", pet_json}, {"sheet.webp", webp}});
    // Cutting the last 10 bytes damages the 22-byte end-of-central-directory record, so the data
    // is not recognised as a ZIP. Keeping the first half plus that record leaves a directory whose
    // offsets do not match the data, which is reported as inconsistent. A lone local-header
    // signature followed by junk has no directory at all.
    EXPECT_EQ(import_error(zip.substr(0, zip.size() - 10)), "ZIP 读取失败: Not a zip archive");
    EXPECT_EQ(import_error(zip.substr(0, zip.size() / 2) + zip.substr(zip.size() - 22)),
              "ZIP 读取失败: Zip archive inconsistent");
    EXPECT_EQ(import_error("PK\x03\x04garbage"), "ZIP 读取失败: Not a zip archive");
}

TEST(HostileZip, ABombStopsAtTheLimitWithBoundedMemory) {
    // A 1 MiB limit. The entry declares a size of 100 bytes but inflates to over 64 MiB, so the
    // limit has to be enforced on the bytes actually produced, not on the header.
    const std::uint64_t limit = 1 << 20;
    ZipEntry bomb("sheet.webp", webp + std::string(64u << 20, '\0'));
    bomb.size = 100;
    std::string zip = test::build_zip({{"pet.json", pet_json}, bomb});
    // The builder received a copy of the entry. Releasing this one as well keeps its 64 MiB out of
    // the baseline measured next.
    bomb.data.clear();
    bomb.data.shrink_to_fit();
    ASSERT_LT(zip.size(), limit);
    std::size_t before = live_bytes.load();
    // Resetting the peak to the current live count makes the later difference measure only the
    // import.
    peak_bytes = before;
    EXPECT_EQ(import_error(zip, limit), "spritesheetPath 指向的文件 太大");
    // The growing buffer and its predecessor (under 2 x limit), the copy of the pack, the read chunk and small change.
    EXPECT_LT(peak_bytes.load() - before, 2 * limit + zip.size() + 256 * 1024);
}

TEST(HostileZip, InfoZipArchives) {
    test::TempDir folder;
    test::write_file(folder / "pet.json", pet_json);
    test::write_file(folder / "sheet.webp", webp);
    EXPECT_EQ(import_error(tool_zip(folder, "zip -q out.zip pet.json sheet.webp")), "installed fox");
    // zip adds to an existing out.zip, so each later run deletes it first to start a fresh
    // archive.
    EXPECT_EQ(import_error(tool_zip(folder, "rm -f out.zip && zip -q -P secret out.zip pet.json sheet.webp")),
              "No password provided");
    EXPECT_EQ(import_error(tool_zip(folder, "rm -f out.zip && zip -q -Z bzip2 out.zip pet.json sheet.webp")),
              "Compression method not supported");
    fs::create_directories(folder / "link");
    test::write_file(folder / "link" / "pet.json", pet_json);
    // With -y, zip stores the link itself rather than the file it points to, so the entry's data
    // is the target path.
    fs::create_symlink("/etc/hostname", folder / "link" / "sheet.webp");
    EXPECT_EQ(import_error(tool_zip(folder, "rm -f out.zip && cd link && zip -q -y ../out.zip pet.json sheet.webp")),
              "spritesheetPath 必须指向 WebP spritesheet 文件");
}

TEST(HostileZip, PythonZipfileArchives) {
    test::TempDir folder;
    // The doubled backslashes reach Python as \x10 and \0 escapes, so the written sheet has the
    // same bytes as webp.
    const std::string write_sheet = "z.writestr('sheet.webp', b'RIFF\\x10\\0\\0\\0WEBPVP8L' + b'w' * 64)\n";
    const std::string write_pet = "z.writestr('pet.json', '" + pet_json + "')\n";
    EXPECT_EQ(import_error(python_zip(folder, write_pet + write_sheet)), "installed fox");
    EXPECT_EQ(import_error(python_zip(folder, "z.writestr('pet.json', '" + pet_json +
                                                  "', compress_type=zipfile.ZIP_BZIP2)\n" + write_sheet)),
              "Compression method not supported");
    EXPECT_EQ(import_error(python_zip(folder, write_pet + "z.writestr('sheet.webp', b'RIFF0000WEBP', "
                                                          "compress_type=zipfile.ZIP_LZMA)\n")),
              "Compression method not supported");
    // The four C++ backslashes become two in the script source and one in the archive name.
    for (const std::string name : {"../pet.json", "/pet.json", "a\\\\pet.json", "C:/pet.json", "./../pet.json"})
        EXPECT_EQ(import_error(python_zip(folder, "z.writestr(zipfile.ZipInfo('" + name + "'), '" + pet_json + "')\n" +
                                                      write_sheet)),
                  "ZIP 中必须包含有效的 pet.json；也兼容 quib.json")
            << name;
    // Dot segments and the doubled slash are dropped, so this name resolves to pet.json and the
    // pack installs.
    EXPECT_EQ(import_error(python_zip(folder, "z.writestr(zipfile.ZipInfo('././/pet.json'), '" + pet_json + "')\n" +
                                                  write_sheet)),
              "installed fox");
}
