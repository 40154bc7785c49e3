#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moxtail::test {

// One entry of a hand-made ZIP archive.
struct ZipEntry {
    ZipEntry(std::string entry_name, std::string entry_data, std::uint16_t entry_method = 8)
        : name(std::move(entry_name)), data(std::move(entry_data)), method(entry_method) {}

    std::string name;
    std::string data;
    std::uint16_t method = 8;              // 0 stored, 8 Deflate; other codes keep data as the "compressed" bytes
    std::uint16_t flags = 0;               // bit 0: encrypted
    std::optional<std::uint32_t> crc;      // a wrong CRC when set
    std::optional<std::uint32_t> size;     // a lying uncompressed size when set
    std::uint32_t external_attributes = 0; // Unix mode in the high 16 bits (symlinks: 0120777)
};

// Builds a ZIP archive (local headers, central directory, end record) from the entries.
std::string build_zip(const std::vector<ZipEntry>& entries);

// Raw Deflate of data.
std::string deflate_raw(const std::string& data);

std::vector<std::uint8_t> bytes_of(const std::string& text);

} // namespace moxtail::test
