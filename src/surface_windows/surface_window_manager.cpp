/*
 * Thread-safe table of per-label surface window state behind one mutex. Every accessor goes
 * through locked, which fails with the poisoned text once any body has thrown or poison was
 * called. A row moves through record, ready, shown or hidden, and reset. For anchored positions,
 * anchor_pass stores a pending position and commits it for visible windows. show_check commits one
 * for a window being shown. commit_if_due skips moves smaller than anchor_epsilon unless a reapply
 * is due.
 */
#include "surface_windows/surface_window_manager.h"

#include <cmath>
#include <type_traits>

namespace moxtail::surface_windows {

namespace {

// A position is due when nothing was applied yet, when reapply is set, or when either axis moved
// by at least anchor_epsilon. A position that is not due stays pending.
bool commit_if_due(SurfaceWindowState& state) {
    if (!state.pending_anchored_position)
        return false;
    const SurfacePoint position = *state.pending_anchored_position;
    const auto& last = state.last_applied_anchored_position;
    const bool due = !last || state.reapply || std::fabs(last->x - position.x) >= anchor_epsilon ||
                     std::fabs(last->y - position.y) >= anchor_epsilon;
    if (!due)
        return false;
    state.last_applied_anchored_position = position;
    ++state.placement_counter;
    state.reapply = false;
    state.pending_anchored_position.reset();
    return true;
}

} // namespace

// Result<void> and void bodies both answer Result<void>; any other value V answers Result<V>. The
// poisoned flag is read under the lock, and any exception sets it for good.
template <class Self, class Body> auto SurfaceWindowManager::locked(Self& self, Body&& body) {
    using Value = std::invoke_result_t<Body, decltype((self.m_states))>;
    using Answer = std::conditional_t<std::is_same_v<Value, Result<void>>, Result<void>, Result<Value>>;
    std::lock_guard lock(self.m_mutex);
    if (self.m_poisoned.load())
        return Answer(fail(lock_poisoned_text));
    try {
        if constexpr (std::is_void_v<Value>) {
            body(self.m_states);
            return Answer();
        } else {
            return Answer(body(self.m_states));
        }
    } catch (...) {
        self.m_poisoned.store(true);
        return Answer(fail(lock_poisoned_text));
    }
}

Result<void> SurfaceWindowManager::record_surface_window(const SurfaceWindowSpec& spec) {
    return locked(*this, [&](auto& states) {
        // operator[] creates the row. Only the first record resets visible and ready; later
        // records just refresh the spec-driven fields.
        auto& state = states[spec.label];
        if (!state.known) {
            state.known = true;
            state.visible = false;
            state.ready = false;
        }
        state.visibility_notice = spec.visibility_notice;
        state.destroy_on_close = spec.destroy_on_close;
    });
}

Result<void> SurfaceWindowManager::mark_surface_window_ready(const std::string& label) {
    return locked(*this, [&](auto& states) {
        // An unrecorded label becomes known and ready here.
        auto& state = states[label];
        state.known = true;
        state.ready = true;
    });
}

Result<bool> SurfaceWindowManager::is_surface_window_ready(const std::string& label) const {
    return locked(*this, [&](const auto& states) {
        // find, not operator[], so an unknown label reads as not ready without creating a row.
        auto it = states.find(label);
        return it != states.end() && it->second.known && it->second.ready;
    });
}

Result<void> SurfaceWindowManager::note_event_delivered(const std::string& label) {
    auto delivered = locked(*this, [&](auto& states) {
        // Ready is checked again at delivery time. A reset since the poll gives
        // "surface_not_ready".
        const auto& state = states[label];
        return state.known && state.ready;
    });
    if (!delivered)
        return delivered.error();
    if (!delivered.value())
        return fail(not_ready_text);
    return success();
}

std::optional<VisibilityNotice> SurfaceWindowManager::surface_visibility_notice(const std::string& label) const {
    auto notice = locked(*this, [&](const auto& states) {
        auto it = states.find(label);
        return it == states.end() ? std::optional<VisibilityNotice>() : it->second.visibility_notice;
    });
    // A poisoned lock reads the same as no notice.
    return notice ? notice.value() : std::nullopt;
}

Result<std::optional<SurfacePoint>> SurfaceWindowManager::show_check(const std::string& label) {
    // A position is returned only when it was due and committed; the caller is then expected to
    // apply it.
    return locked(*this, [&](auto& states) -> std::optional<SurfacePoint> {
        auto it = states.find(label);
        if (it == states.end() || !it->second.pending_anchored_position)
            return std::nullopt;
        const SurfacePoint position = *it->second.pending_anchored_position;
        if (!commit_if_due(it->second))
            return std::nullopt;
        return position;
    });
}

Result<void> SurfaceWindowManager::record_shown(const std::string& label) {
    return locked(*this, [&](auto& states) {
        auto& state = states[label];
        state.known = true;
        state.visible = true;
        // A shown window with an applied anchor must get it again, even if the position is
        // unchanged.
        if (state.last_applied_anchored_position)
            state.reapply = true;
    });
}

Result<void> SurfaceWindowManager::record_hidden(const std::string& label) {
    return locked(*this, [&](auto& states) {
        auto& state = states[label];
        // The row is created but left unknown, so hiding an unrecorded label changes nothing else.
        if (!state.known)
            return;
        state.visible = false;
        if (state.last_applied_anchored_position)
            state.reapply = true;
    });
}

// Anchored positions and the placement counter survive a reset; only the flags are cleared.
Result<void> SurfaceWindowManager::reset(const std::string& label) {
    return locked(*this, [&](auto& states) {
        auto& state = states[label];
        state.known = false;
        state.visible = false;
        state.ready = false;
        state.reapply = false;
    });
}

Result<void> SurfaceWindowManager::anchor_pass(const std::string& label, SurfacePoint position) {
    return locked(*this, [&](auto& states) {
        // The pending position is stored even for a hidden or unknown label. The loop then commits
        // due positions of every known, visible row, not only this one.
        states[label].pending_anchored_position = position;
        for (auto& [name, state] : states)
            if (state.known && state.visible)
                commit_if_due(state);
    });
}

Result<std::uint64_t> SurfaceWindowManager::placement_counter(const std::string& label) const {
    return locked(*this, [&](const auto& states) -> std::uint64_t {
        auto it = states.find(label);
        // An unknown label reads 0.
        return it == states.end() ? 0 : it->second.placement_counter;
    });
}

Result<std::optional<SurfacePoint>> SurfaceWindowManager::last_applied_position(const std::string& label) const {
    return locked(*this, [&](const auto& states) -> std::optional<SurfacePoint> {
        auto it = states.find(label);
        return it == states.end() ? std::nullopt : it->second.last_applied_anchored_position;
    });
}

Result<std::optional<SurfaceWindowState>> SurfaceWindowManager::entry(const std::string& label) const {
    return locked(*this, [&](const auto& states) -> std::optional<SurfaceWindowState> {
        auto it = states.find(label);
        return it == states.end() ? std::nullopt : std::optional<SurfaceWindowState>(it->second);
    });
}

void SurfaceWindowManager::poison() {
    // This is not taken under the mutex, and it takes effect at the next locked call.
    m_poisoned.store(true);
}

} // namespace moxtail::surface_windows
