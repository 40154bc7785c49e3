#pragma once

#include "core/result.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace moxtail::host {

// The folders whose files the asset route may serve. A file is served only when its canonical path (after
// ".." and symlinks are resolved) lies inside one of the folders' canonical paths.
class AssetScope {
public:
    // Thread: any.
    void allow(const std::filesystem::path& folder);
    // Resolves a requested path to the canonical file to serve.
    // Failures: "asset path is not absolute", "asset not found: <path>", "asset outside the allowed folders: <path>".
    Result<std::filesystem::path> resolve(const std::string& requested) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_folders;
};

// The path carried by an asset URL's path ("/__asset__/<percent-encoded path>"), decoded exactly once.
// Failure: "not an asset address".
Result<std::string> asset_path_from_url_path(const std::string& encoded_url_path);

inline constexpr const char* asset_route_prefix = "/__asset__/";

} // namespace moxtail::host
