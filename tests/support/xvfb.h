#pragma once

#include "core/result.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace moxtail::test {

// A private X server (Xvfb) on a free display, stopped at destruction. It keeps its state when its last
// client leaves (-noreset), so properties and mappings set by short-lived clients stay.
class Xvfb {
public:
    // True when an Xvfb executable is on PATH.
    static bool installed();
    // Starts one screen of width x height and returns once the server accepts connections (it reports its
    // display number through -displayfd). Fails with "cannot start Xvfb: <cause>".
    static Result<std::unique_ptr<Xvfb>> start(int width, int height);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return m_display; }

private:
    Xvfb(pid_t pid, std::string display) : m_pid(pid), m_display(std::move(display)) {}
    pid_t m_pid;
    std::string m_display;
};

// Runs an X client (xdotool, xmodmap, xrdb) on display and waits for it; argv[0] is looked up on PATH.
// Fails with "<program> failed: <cause>".
Result<void> run_x_client(const std::string& display, const std::vector<std::string>& argv);

} // namespace moxtail::test
