#pragma once

#include "core/host_port.h"

#include <string>
#include <vector>

namespace moxtail {

// The application's fixed description, built once before the event loop runs.
struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    WindowDescription main_window;
};

// Thread: the context thread. Performs no input or output.
AppContext generated_context();

} // namespace moxtail
