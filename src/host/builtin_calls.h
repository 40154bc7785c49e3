#pragma once

#include "bridge/call.h"
#include "core/json.h"

#include <functional>
#include <string>

namespace moxtail::host {

class WebWindow;

// The framework's own calls that pages make ("plugin:<group>|<name>"): page-to-page events, a window drag, a
// few read-only window queries and the file-open dialog. Everything else is refused.
// respond may be called later (the dialog answers when it closes). Thread: event loop.
void handle_builtin_call(WebWindow& window, const std::string& name, const Json& args,
                         const std::function<void(const std::string& event, const std::string& payload)>& emit_all,
                         std::function<void(bridge::Answer)> respond);

// The framework's rule for event names: letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(const std::string& name);

} // namespace moxtail::host
