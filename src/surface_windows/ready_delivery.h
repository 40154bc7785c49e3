#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <chrono>
#include <functional>
#include <string>

namespace moxtail::surface_windows {

// The settings panel that the core asks the settings page to open.
inline constexpr const char* ai_chat_panel_id = "deda-chat";

// How a delivery waits for a page: one poll at once, then one every poll interval until limit has passed on the
// app's monotonic clock. Tests replace pause to step a fake clock.
struct ReadyWait {
    std::chrono::milliseconds poll{20};
    std::chrono::milliseconds limit{1500};
    std::function<void(std::chrono::milliseconds)> pause;
};

// Sends event with payload to the window labelled label once its page has reported ready.
// Thread: any but the event loop (it blocks while it waits).
// Failure: "surface_not_ready" (not ready in time, or reset between the poll and the delivery note, the event
// having gone out), "surface window manager lock poisoned".
Result<void> emit_when_ready(const App& app, const std::string& label, const std::string& event,
                             const OrderedJson& payload, const ReadyWait& wait = {});

// Starts a task that asks the settings page to open its AI chat panel once it is ready; its error is dropped.
// Thread: any.
void emit_open_settings_panel(const App& app);

// Starts a task that hands the overlay page its points once it is ready; an error becomes the line
// "warning: failed to emit screen OSD event: <error>". Thread: any.
void emit_screen_osd_show(const App& app, OrderedJson payload);

} // namespace moxtail::surface_windows
