// Prints p50 and p99 of get_config and of one setter round trip (load, repair, save, broadcast) through the
// command bodies with an in-memory host, on a real config.yaml in a temporary folder.
#include "config/commands.h"
#include "core/app.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace moxtail;

namespace {

void report(const char* name, const std::function<bool(int)>& call, int rounds) {
    std::vector<double> micros;
    micros.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!call(i)) {
            std::printf("%s failed\n", name);
            return;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[std::min<std::size_t>(micros.size() - 1, std::size_t(q * micros.size()))];
    };
    std::printf("%-28s n=%d p50=%.1f us p99=%.1f us\n", name, rounds, at(0.50), at(0.99));
}

} // namespace

int main() {
    test::TempDir dir;
    test::FakeHost host;
    App app(host, dir.path(), 1);
    const int rounds = 1000;
    (void)config::commands::get_config(app);
    report(
        "get_config", [&](int) { return bool(config::commands::get_config(app)); }, rounds);
    report(
        "set_avatar_size round trip",
        [&](int i) {
            host.clear_events();
            return bool(config::commands::set_avatar_size(app, 0.5 + (i % 20) * 0.1));
        },
        rounds);
    app.shutdown();
    return 0;
}
