/*
 * Delivers an event to a surface page only after the manager records it as ready. It polls
 * readiness on the app's monotonic clock. The two task helpers run that wait on a spawned task so
 * their caller never blocks.
 */
#include "surface_windows/ready_delivery.h"

#include "core/events.h"
#include "core/warning.h"
#include "surface_windows/surface_windows.h"

#include <thread>

namespace moxtail::surface_windows {

Result<void> emit_when_ready(const App& app, const std::string& label, const std::string& event,
                             const OrderedJson& payload, const ReadyWait& wait) {
    auto& manager = surface_window_manager(app);
    const auto now = app.clock().monotonic;
    const auto start = now();
    for (;;) {
        auto ready = manager.is_surface_window_ready(label);
        if (!ready)
            return ready.error();
        if (ready.value()) {
            app.emit_to(label, event, payload);
            // The event is emitted before note_event_delivered checks again. A reset in between
            // yields "surface_not_ready" even though the event went out.
            return manager.note_event_delivered(label);
        }
        // Once shutdown began nothing can be delivered any more: do not hold the exit up.
        if (now() - start >= wait.limit || app.shutting_down())
            return fail(not_ready_text);
        if (wait.pause)
            wait.pause(wait.poll);
        else
            std::this_thread::sleep_for(wait.poll);
    }
}

void emit_open_settings_panel(const App& app) {
    app.spawn_task([app] {
        (void)emit_when_ready(app, quib_menu_label, events::quib_open_settings_panel, OrderedJson(ai_chat_panel_id));
    });
}

void emit_screen_osd_show(const App& app, OrderedJson payload) {
    app.spawn_task([app, payload = std::move(payload)] {
        // The error is turned into a warning here because no caller waits on the task.
        if (auto sent = emit_when_ready(app, screen_osd_label, events::moxtail_screen_osd_show, payload); !sent)
            warn("failed to emit screen OSD event: " + sent.error_text());
    });
}

} // namespace moxtail::surface_windows
