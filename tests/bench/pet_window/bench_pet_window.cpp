// CPU time of the global input polling thread with no input, on a private Xvfb.
// Usage: bench_pet_window [seconds] [--plain-polling]
//   seconds: how long to measure (default 60)
//   --plain-polling: a pass every 12 ms throughout, ignoring the display's change notices, for comparison
#include "pet_window/modifier_listener.h"
#include "support/fake_host.h"
#include "support/xvfb.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

using namespace moxtail;

namespace {

constexpr double target_percent = 0.1;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the passes of the loop and notes the CPU time spent once the first pass (which opens the display
// connection and reads the keyboard mapping) is done.
class CountingKeys : public pet_window::KeySource {
public:
    CountingKeys(std::string display, bool plain_polling)
        : m_keys(std::move(display)), m_plain_polling(plain_polling) {}
    platform::InputState read() override {
        if (++passes == 2)
            first_pass_cpu = thread_cpu_seconds();
        return m_keys.read();
    }
    long passes = 0;
    double first_pass_cpu = 0;
    bool wakes_on_change() const override { return !m_plain_polling && m_keys.wakes_on_change(); }
    bool wait(std::chrono::milliseconds period, pet_window::StopSignal& stop) override {
        return m_plain_polling ? stop.wait(period) : m_keys.wait(period, stop);
    }

private:
    pet_window::PlatformKeySource m_keys;
    bool m_plain_polling;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    bool plain_polling = argc > 2 && std::string(argv[2]) == "--plain-polling";
    if (!(seconds > 0) || (argc > 2 && !plain_polling)) {
        std::fprintf(stderr, "usage: bench_pet_window [seconds] [--plain-polling]\n");
        return 2;
    }
    auto server = test::Xvfb::start(1280, 800);
    if (!server) {
        std::fprintf(stderr, "bench_pet_window: %s\n", server.error_text().c_str());
        return 1;
    }
    test::FakeHost host;
    App app(host, "/tmp/unused");
    CountingKeys keys((*server)->display(), plain_polling);
    pet_window::StopSignal stop;
    double cpu = 0;
    auto started = std::chrono::steady_clock::now();
    std::thread polling([&] {
        pet_window::modifier_key_watch_loop(app, keys, stop);
        cpu = thread_cpu_seconds();
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop.request();
    polling.join();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double first = keys.passes > 1 ? keys.first_pass_cpu : cpu;
    double percent = cpu / wall * 100;
    // The connection and keyboard mapping of the first pass are paid once per process, not per second.
    double steady_percent = (cpu - first) / wall * 100;
    double later = keys.passes > 1 ? (cpu - first) * 1e6 / static_cast<double>(keys.passes - 1) : 0;
    std::printf("bench_pet_window: polling thread%s, no input, %.1f s: %ld passes (%.2f per second), CPU %.3f ms "
                "(first pass %.3f ms, then %.1f us per pass); %.4f%% of one core, %.4f%% after the first pass "
                "(target at most %.1f%%): %s\n",
                plain_polling ? " (plain 12 ms polling)" : "", wall, keys.passes, keys.passes / wall, cpu * 1e3,
                first * 1e3, later, percent, steady_percent, target_percent,
                steady_percent <= target_percent ? "met" : "NOT MET");
    return 0;
}
