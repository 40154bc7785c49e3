/*
 * Builds ZIP archives in memory, byte by byte, so tests can give entries wrong CRCs, false sizes,
 * flag bits or unusual methods. build_zip writes each entry's local header and then its stored
 * bytes into the output, and builds the matching central-directory header in a second buffer.
 * After the last entry it appends that buffer and an end record that points back at it.
 * deflate_raw supplies the compressed bytes for method 8, and put16/put32 write every multi-byte
 * field little-endian.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace moxtail::test {

namespace {

// Writes the low 16 bits, low byte first: 0x0201 becomes the bytes 0x01, 0x02.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Writes the low half first, so 0x04034b50 becomes the bytes 0x50 0x4b 0x03 0x04.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

} // namespace

// windowBits -15 gives a raw Deflate stream with no zlib header or trailer, which is the form a
// ZIP entry stores. The buffer is sized by deflateBound, so a single Z_FINISH call can hold the
// whole stream; the string is then cut to total_out.
std::string deflate_raw(const std::string& data) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string build_zip(const std::vector<ZipEntry>& entries) {
    std::string out;
    std::string central;
    for (const auto& entry : entries) {
        // The CRC is taken over the uncompressed data, as ZIP requires, unless the entry sets its
        // own value.
        std::uint32_t crc = entry.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
        // Any method other than 8 keeps the data unchanged, so the archive claims that method for
        // bytes that were never transformed.
        std::string stored = entry.method == 8 ? deflate_raw(entry.data) : entry.data;
        std::uint32_t size = entry.size.value_or(static_cast<std::uint32_t>(entry.data.size()));
        // Taken before the local header is written, so the central record holds the offset of this
        // entry's header.
        auto offset = static_cast<std::uint32_t>(out.size());
        // Writes the shared layout once for both header kinds. The central form adds the made-by
        // field before version-needed, and after the extra-length field it adds comment length,
        // disk number, internal attributes, external attributes and this entry's offset.
        auto header = [&](std::string& to, bool is_central) {
            put32(to, is_central ? 0x02014b50 : 0x04034b50);
            if (is_central)
                put16(to, 0x031e); // made by Unix, 3.0
            put16(to, 20);
            put16(to, entry.flags);
            put16(to, entry.method);
            // Modification time 0 followed by a fixed date value.
            put16(to, 0);
            put16(to, 0x21);
            put32(to, crc);
            // Compressed size comes from the stored bytes; the uncompressed size on the next line
            // may be the entry's false value.
            put32(to, static_cast<std::uint32_t>(stored.size()));
            put32(to, size);
            put16(to, static_cast<std::uint32_t>(entry.name.size()));
            put16(to, 0);
            if (is_central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, entry.external_attributes);
                put32(to, offset);
            }
            to += entry.name;
        };
        header(out, false);
        out += stored;
        header(central, true);
    }
    // The central directory begins right after the last entry's data, and the end record must name
    // this offset.
    auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    // End-of-central-directory record: two disk numbers of 0, the entry count for this disk and in
    // total, the directory size and offset, and an empty comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace moxtail::test
