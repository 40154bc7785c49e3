#pragma once

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace moxtail::avatars {

// A ZIP archive read from a buffer that must outlive it. Only stored and Deflate entries without encryption
// can be opened; reads are bounded and check the entry's CRC.
class ZipArchive {
public:
    // Thread: any. Failure: the reader's description ("Not a zip archive").
    static Result<ZipArchive> open(std::span<const std::uint8_t> bytes);

    std::size_t entry_count() const;

    // The index of the first entry whose normalized name equals wanted, or none. Every entry before the match is
    // opened; the first that cannot be (encrypted, unsupported compression) ends the search with the reader's text.
    Result<std::optional<std::size_t>> find(std::string_view wanted) const;

    // The decompressed content, read until limit + 1 bytes at most. Failures: the reader's text,
    // "{label} 不能是文件夹", "{label} 太大".
    Result<std::vector<std::uint8_t>> read(std::size_t index, std::size_t limit, std::string_view label) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    explicit ZipArchive(zip* archive) : m_archive(archive) {}

    Result<std::string> open_entry(std::size_t index) const;

    std::unique_ptr<zip, Closer> m_archive;
};

// The entry path with "." and empty components dropped, or none for a blank path, one with a backslash, a root,
// a drive or network prefix, a ".." component, or nothing left.
std::optional<std::string> normalize_zip_path(std::string_view text);

} // namespace moxtail::avatars
