/*
 * Wraps a libzip archive opened read-only over an in-memory buffer. Every entry access first goes
 * through open_entry, which refuses entries without a name, encrypted ones, and any compression
 * other than stored or deflate. find and read therefore fail on such an entry instead of skipping
 * it. find compares entry names after normalize_zip_path, and read copies an entry's data under a
 * hard byte cap. normalize_zip_path also brings manifest paths into the same form so the two can
 * be compared.
 */
#include "avatars/zip_archive.h"
#include "avatars/library.h"

#include <zip.h>

#include <algorithm>

namespace moxtail::avatars {

namespace {

// Turns a libzip error code into its message, for failures that open_entry detects itself.
std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, FileCloser>;

bool is_folder_name(const std::string& name) {
    // An entry name ending in a separator marks a folder entry.
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

} // namespace

void ZipArchive::Closer::operator()(zip* archive) const {
    // zip_discard closes without writing anything back, which is all a read-only archive needs.
    zip_discard(archive);
}

Result<ZipArchive> ZipArchive::open(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source neither copies nor frees bytes, so the caller's buffer must outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening.
    zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // When the open fails the source still belongs to this code and is freed here; on success
        // the archive owns it.
        zip_source_free(source);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(text);
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
}

std::size_t ZipArchive::entry_count() const {
    // A negative count from libzip is treated as an empty archive.
    zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

// Opens the entry as a check and answers its name. libzip would decode bzip2, xz and zstd when built with them,
// so the method is checked before opening.
Result<std::string> ZipArchive::open_entry(std::size_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), index, 0, &stat) != 0)
        return fail(zip_strerror(m_archive.get()));
    if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_COMP_METHOD))
        return fail(error_text(ZIP_ER_INCONS));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return fail(error_text(ZIP_ER_NOPASSWD));
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
        return fail(error_text(ZIP_ER_COMPNOTSUPP));
    // The entry is opened and closed at once, only to prove that it can be opened.
    ZipFile file(zip_fopen_index(m_archive.get(), index, 0));
    if (!file)
        return fail(zip_strerror(m_archive.get()));
    return std::string(stat.name);
}

Result<std::optional<std::size_t>> ZipArchive::find(std::string_view wanted) const {
    // Entries are scanned in index order and the first normalized match wins. A bad entry before
    // the match fails the whole search.
    for (std::size_t index = 0, count = entry_count(); index < count; ++index) {
        auto name = open_entry(index);
        if (!name)
            return name.error();
        auto normalized = normalize_zip_path(*name);
        // Names that cannot be normalized never match: an entry "./pet.json" matches "pet.json",
        // but "/pet.json" matches nothing.
        if (normalized && *normalized == wanted)
            return std::optional<std::size_t>(index);
    }
    return std::optional<std::size_t>();
}

Result<std::vector<std::uint8_t>> ZipArchive::read(std::size_t index, std::size_t limit, std::string_view label) const {
    auto name = open_entry(index);
    if (!name)
        return name.error();
    if (is_folder_name(*name))
        return fail(std::string(label) + " 不能是文件夹");
    ZipFile file(zip_fopen_index(m_archive.get(), index, 0));
    if (!file)
        return fail(zip_strerror(m_archive.get()));
    zip_stat_t stat;
    zip_stat_init(&stat);
    std::vector<std::uint8_t> content;
    // The header's size only sizes the first allocation; the read itself stops at limit + 1 bytes.
    if (zip_stat_index(m_archive.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        content.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, limit) + 1));
    // Reads go through a small buffer, so the content only grows by what really arrived.
    std::vector<std::uint8_t> chunk(64 * 1024);
    // Reading stops once limit + 1 bytes have arrived, and that extra byte is what reveals
    // oversize. With limit 10 and an 11-byte entry, want is 11, all 11 arrive, and the check below
    // fails.
    while (content.size() <= limit) {
        std::size_t want = std::min(chunk.size(), limit + 1 - content.size());
        zip_int64_t got = zip_fread(file.get(), chunk.data(), want);
        if (got < 0)
            return fail(zip_file_strerror(file.get()));
        // A read of zero bytes means the entry's data has ended.
        if (got == 0)
            break;
        std::size_t size = content.size() + static_cast<std::size_t>(got);
        if (size > content.capacity())
            content.reserve(std::min(limit + 1, std::max(content.capacity() * 2, size)));
        content.insert(content.end(), chunk.begin(), chunk.begin() + got);
    }
    if (content.size() > limit)
        return fail(std::string(label) + " 太大");
    return content;
}

std::optional<std::string> normalize_zip_path(std::string_view text) {
    // Blank text and any backslash are refused outright rather than converted.
    if (trim_white_space(text).empty() || text.find('\\') != std::string_view::npos)
        return std::nullopt;
    // A leading drive letter such as "C:" marks an absolute Windows path, which is refused just
    // like a leading '/'.
    bool drive = text.size() >= 2 && text[1] == ':' &&
                 ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
    if (drive || text.front() == '/')
        return std::nullopt;
    std::string joined;
    std::size_t start = 0;
    // Uses start <= size so the part after the last '/' is also visited, even when it is empty.
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        std::string_view part = text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
        // A ".." part anywhere is refused, not resolved, so no result can climb out of the
        // archive's root.
        if (part == "..")
            return std::nullopt;
        // Empty and "." parts are dropped: "a//./b/" becomes "a/b".
        if (!part.empty() && part != ".") {
            if (!joined.empty())
                joined += '/';
            joined += part;
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    // Text made only of separators and dots, such as "./", leaves nothing and is refused.
    if (joined.empty())
        return std::nullopt;
    return joined;
}

} // namespace moxtail::avatars
