// Imports a 30 MiB avatar pack through the pure import function and prints the time and the peak memory the
// import needed beyond the pack itself (targets: under 1 s, under 4 x the pack).
#include "avatars/pack_import.h"
#include "support/temp_dir.h"
#include "zip_builder.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

using namespace moxtail;

namespace {

// Reads a field such as VmRSS from /proc/self/status (Linux only). stol skips the spaces after the
// colon and stops at the unit, so the value is in KiB. A missing field gives -1.
long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Resets the peak resident size (VmHWM) to the current one.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string random_bytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run, and random data barely compresses, so the
    // deflated entry stays close to 30 MiB. A tail shorter than 8 bytes would stay zero; that does
    // not happen here, since 30 MiB minus the 16-byte header is a multiple of 8.
    std::mt19937_64 random(42);
    std::string data(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t value = random();
        data.replace(i, 8, reinterpret_cast<const char*>(&value), 8);
    }
    return data;
}

void run(const char* what, const std::string& zip) {
    test::TempDir root;
    // The pack is copied into bytes before the baseline is read, so its own memory is already in
    // before, and the peak difference counts only what the import needs.
    std::vector<std::uint8_t> bytes(zip.begin(), zip.end());
    long before = status_kib("VmRSS");
    reset_peak();
    auto start = std::chrono::steady_clock::now();
    auto result = avatars::import_avatar_pack(root / "avatars", "pack.zip", bytes, 33554432);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long peak = status_kib("VmHWM");
    double pack_mib = static_cast<double>(bytes.size()) / 1048576.0;
    // Both readings are in KiB, hence the division by 1024 for MiB.
    double extra_mib = static_cast<double>(peak - before) / 1024.0;
    std::printf("%-28s pack %.1f MiB  %s  time %.3f s  peak extra memory %.1f MiB (%.2f x pack)\n", what, pack_mib,
                result ? "installed" : result.error_text().c_str(), seconds, extra_mib, extra_mib / pack_mib);
}

} // namespace

int main() {
    // The explicit length keeps the four zero bytes, which would otherwise end the string literal.
    const std::string header = std::string("RIFF\0\0\0\0WEBPVP8L", 16);
    const std::string pet = R"({"id":"bench","displayName":"Bench","spritesheetPath":"spritesheet.webp"})";
    std::string sheet = header + random_bytes((30u << 20) - header.size());
    // The third field of an entry picks the ZIP compression method: 0 stores the sheet as is, 8
    // deflates it.
    run("stored 30 MiB sheet", test::build_zip({{"pet.json", pet}, {"spritesheet.webp", sheet, 0}}));
    run("deflated 30 MiB sheet", test::build_zip({{"pet.json", pet}, {"spritesheet.webp", sheet, 8}}));
    return 0;
}
