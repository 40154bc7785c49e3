#pragma once

#include "core/result.h"
#include "surface_windows/surface_window_table.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace moxtail::surface_windows {

inline constexpr const char* lock_poisoned_text = "surface window manager lock poisoned";
inline constexpr const char* not_ready_text = "surface_not_ready";
// Two anchored positions closer than this in both coordinates are the same place.
inline constexpr double anchor_epsilon = 2.220446049250313e-16;

// What the system knows of one surface window.
struct SurfaceWindowState {
    std::optional<SurfacePoint> pending_anchored_position; // computed, not yet committed
    std::optional<SurfacePoint> last_applied_anchored_position;
    std::uint64_t placement_counter = 0; // one more at every commit
    std::optional<VisibilityNotice> visibility_notice;
    bool known = false;   // the window exists, as far as the system knows
    bool visible = false; // shown and not hidden since
    bool ready = false;   // the page reported ready since the window was last recorded as new
    bool reapply = false; // the next commit check commits even an unchanged position
    bool destroy_on_close = false;
};

// Managed state: the per-label state of the surface windows behind one lock. Each operation takes the lock
// once, for map work only. A fault while the lock is held poisons the manager for the rest of the process:
// every operation with a result then answers "surface window manager lock poisoned".
// Thread: any, for every member.
class SurfaceWindowManager {
public:
    // Known again (visible and ready cleared) when it was not; copies the notice and destroy-on-close.
    Result<void> record_surface_window(const SurfaceWindowSpec& spec);
    // Known and ready; visible is left alone.
    Result<void> mark_surface_window_ready(const std::string& label);
    // Never inserts an entry.
    Result<bool> is_surface_window_ready(const std::string& label) const;
    // Failure: "surface_not_ready" when the entry is not known and ready (the entry is inserted).
    Result<void> note_event_delivered(const std::string& label);
    // None when there is no entry or the lock is poisoned.
    std::optional<VisibilityNotice> surface_visibility_notice(const std::string& label) const;

    // Before a show: commits a pending position when due and answers it (the window moves there first).
    Result<std::optional<SurfacePoint>> show_check(const std::string& label);
    Result<void> record_shown(const std::string& label);
    // Only a known entry changes.
    Result<void> record_hidden(const std::string& label);
    // The window is gone: known, visible, ready and re-apply cleared; positions and counter stay.
    Result<void> reset(const std::string& label);
    // Stores position as the label's pending one, then commits every known, visible entry that is due.
    Result<void> anchor_pass(const std::string& label, SurfacePoint position);
    // 0 / none when there is no entry.
    Result<std::uint64_t> placement_counter(const std::string& label) const;
    Result<std::optional<SurfacePoint>> last_applied_position(const std::string& label) const;
    // A copy of the entry; none when there is none.
    Result<std::optional<SurfaceWindowState>> entry(const std::string& label) const;

    // Marks the manager unusable, as a fault under the lock does.
    void poison();

private:
    template <class Self, class Body> static auto locked(Self& self, Body&& body);

    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_poisoned{false};
    std::map<std::string, SurfaceWindowState> m_states;
};

} // namespace moxtail::surface_windows
