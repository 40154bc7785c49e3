// CPU time of the global input polling thread with no input, on a private Xvfb.
// Usage: bench_pet_window [seconds]   (default 60)
#include "pet_window/modifier_listener.h"
#include "support/fake_host.h"
#include "support/xvfb.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    explicit CountingKeys(std::string display) : m_keys(std::move(display)) {}
    platform::InputState read() override {
        if (++passes == 2)
            first_pass_cpu = thread_cpu_seconds();
        return m_keys.read();
    }
    long passes = 0;
    double first_pass_cpu = 0;
    bool wakes_on_change() const override { return m_keys.wakes_on_change(); }
    bool wait(std::chrono::milliseconds period, pet_window::StopSignal& stop) override {
        return m_keys.wait(period, stop);
    }

private:
    pet_window::PlatformKeySource m_keys;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: bench_pet_window [seconds]\n");
        return 2;
    }
    auto server = test::Xvfb::start(1280, 800);
    if (!server) {
        std::fprintf(stderr, "bench_pet_window: %s\n", server.error_text().c_str());
        return 1;
    }
    test::FakeHost host;
    App app(host, "/tmp/unused");
    CountingKeys keys((*server)->display());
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
    double percent = cpu / wall * 100;
    double later = keys.passes > 1 ? (cpu - keys.first_pass_cpu) * 1e6 / static_cast<double>(keys.passes - 1) : 0;
    std::printf("bench_pet_window: polling thread, no input, %.1f s: %ld passes (%.2f per second), CPU %.3f ms "
                "(first pass %.3f ms, then %.1f us per pass), %.4f%% of one core (target at most %.1f%%): %s\n",
                wall, keys.passes, keys.passes / wall, cpu * 1e3, keys.first_pass_cpu * 1e3, later, percent,
                target_percent, percent <= target_percent ? "met" : "NOT MET");
    return 0;
}
