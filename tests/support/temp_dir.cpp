/*
 * Creates and removes the TempDir folder and provides helpers that write and read whole files.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace moxtail::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moxtail-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the edited buffer becomes the unique folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temp folder");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(m_path, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A missing or unreadable file yields an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace moxtail::test
