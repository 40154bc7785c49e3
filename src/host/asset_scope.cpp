/*
 * Keeps the allowed folders under a mutex and decides whether a requested absolute path may be
 * served. The path is made canonical, must name a regular file and must lie strictly below the
 * canonical form of some allowed folder. Asset URL paths are percent-decoded once, and a decoded
 * NUL byte is refused.
 */
#include "host/asset_scope.h"

#include <system_error>

namespace moxtail::host {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, not characters, so /data/app2/x is not inside /data/app. The
// last check needs at least one component past the folder, so the folder itself does not count as
// inside.
bool inside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        if (part->empty())
            continue; // a trailing separator
        if (f == file.end() || *f != *part)
            return false;
    }
    return f != file.end();
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void AssetScope::allow(const fs::path& folder) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(folder);
}

Result<fs::path> AssetScope::resolve(const std::string& requested) const {
    fs::path path(requested);
    if (!path.is_absolute())
        return fail("asset path is not absolute");
    std::error_code error;
    fs::path file = fs::canonical(path, error);
    if (error || !fs::is_regular_file(file, error))
        return fail("asset not found: " + requested);
    std::lock_guard lock(m_mutex);
    for (const auto& folder : m_folders) {
        // Each folder is made canonical at lookup time, and folders that cannot be resolved are
        // skipped.
        fs::path root = fs::canonical(folder, error);
        if (!error && inside(file, root))
            return file;
    }
    return fail("asset outside the allowed folders: " + requested);
}

Result<std::string> asset_path_from_url_path(const std::string& encoded_url_path) {
    std::string prefix = asset_route_prefix;
    if (encoded_url_path.compare(0, prefix.size(), prefix) != 0)
        return fail("not an asset address");
    std::string decoded;
    for (std::size_t i = prefix.size(); i < encoded_url_path.size(); ++i) {
        char c = encoded_url_path[i];
        // A % not followed by two hex digits is kept as it is; for /__asset__/%2Ftmp the decoded
        // text is /tmp.
        if (c == '%' && i + 2 < encoded_url_path.size() && hex_value(encoded_url_path[i + 1]) >= 0 &&
            hex_value(encoded_url_path[i + 2]) >= 0) {
            decoded.push_back(char(hex_value(encoded_url_path[i + 1]) * 16 + hex_value(encoded_url_path[i + 2])));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    if (decoded.find('\0') != std::string::npos)
        return fail("not an asset address");
    return decoded;
}

} // namespace moxtail::host
