#pragma once

namespace moxtail {

// The process entry of our own code: builds the host, runs the event loop, returns the exit status
// (0 after Quit, 101 when start-up fails). Thread: main.
int app_main(int argc, char** argv);

} // namespace moxtail
