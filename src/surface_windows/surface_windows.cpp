/*
 * Drives the host windows for the table's rows and keeps the SurfaceWindowManager entries in step
 * with them. Creating a window records its entry. Showing asks the manager for a pending anchored
 * position, moves there, shows, notifies and records. Hiding notifies first, then hides or closes,
 * and records the window as hidden or resets it. When the pet moves, each anchored child's
 * position is computed, and place_one moves the child only if the manager's placement counter
 * shows that the pass committed a new position.
 */
#include "surface_windows/surface_windows.h"

#include "core/warning.h"
#include "surface_windows/placement.h"

#include <cstdio>
#include <cstdlib>

namespace moxtail::surface_windows {

namespace {

WindowDescription describe(const SurfaceWindowSpec& spec) {
    WindowDescription description;
    description.label = spec.label;
    description.title = spec.title;
    description.page = spec.page;
    description.width = spec.width;
    description.height = spec.height;
    description.min_width = spec.min_width;
    description.min_height = spec.min_height;
    description.resizable = spec.resizable;
    description.decorations = !spec.undecorated;
    description.transparent = spec.transparent;
    description.shadow = spec.shadow;
    description.always_on_top = spec.always_on_top;
    description.skip_taskbar = spec.skip_taskbar;
    description.visible = false;
    return description;
}

// Does nothing for rows without a notice; the payload is the bare boolean.
void send_notice(const App& app, const std::optional<VisibilityNotice>& notice, bool shown) {
    if (notice)
        app.emit_to(notice->target_label, notice->event, OrderedJson(shown));
}

// Expects spec.anchor to be set, which callers check first. The side picks a base point, then both
// offsets are added. Example: parent at (100, 200) sized 400 x 300, and the 360 x 260 chat above
// it with offset (0, -18): x = 100 + (400 - 360) / 2 = 120, y = 200 - 260 = -60, answer (120,
// -78).
SurfacePoint anchored_position(const SurfaceWindowSpec& spec, const SurfaceRect& parent) {
    const SurfaceAnchor& anchor = *spec.anchor;
    SurfacePoint position;
    switch (anchor.side) {
    case SurfaceAnchorSide::left:
        position = {parent.x - spec.width, parent.y};
        break;
    case SurfaceAnchorSide::right:
        position = {parent.x + parent.width, parent.y};
        break;
    case SurfaceAnchorSide::above:
        position = {parent.x + (parent.width - spec.width) / 2, parent.y - spec.height};
        break;
    case SurfaceAnchorSide::below:
        position = {parent.x + (parent.width - spec.width) / 2, parent.y + parent.height};
        break;
    }
    return {position.x + anchor.offset_x, position.y + anchor.offset_y};
}

// Moves the window when this pass committed its position. Failure: the host's move error, or a lock error.
Result<void> place_one(const App& app, const SurfaceWindowSpec& spec, SurfacePoint position) {
    auto& manager = surface_window_manager(app);
    // The counter grows by one at each commit, so comparing it before and after the pass tells
    // whether this label was committed just now. An unchanged position leaves it equal, and no
    // move is made.
    auto before = manager.placement_counter(spec.label);
    if (!before)
        return before.error();
    if (auto pass = manager.anchor_pass(spec.label, position); !pass)
        return pass;
    auto after = manager.placement_counter(spec.label);
    if (!after)
        return after.error();
    auto last = manager.last_applied_position(spec.label);
    if (!last)
        return last.error();
    // The move goes to the committed position the manager now holds, not to the argument.
    if (after.value() > before.value() && last.value())
        return app.host().move_window(spec.label, last.value()->x, last.value()->y);
    return success();
}

} // namespace

SurfaceWindowManager& surface_window_manager(const App& app) {
    auto manager = app.state<SurfaceWindowManager>();
    if (!manager) {
        std::fputs("the SurfaceWindowManager was not registered before the application ran\n", stderr);
        std::abort();
    }
    // The handle's state map keeps the manager alive for the life of the process.
    return *manager;
}

Result<bool> ensure_surface_window(const App& app, const SurfaceWindowSpec& spec) {
    bool created = false;
    if (!app.host().window_exists(spec.label)) {
        if (auto made = app.host().create_window(describe(spec)); !made)
            return made.error();
        created = true;
    }
    // The entry is recorded even when the window already existed, so a window the manager had
    // reset becomes known again. A failed create returns before anything is recorded.
    if (auto recorded = surface_window_manager(app).record_surface_window(spec); !recorded)
        return recorded.error();
    return created;
}

// Steps run in this order and the first failure stops the rest, so a failed flag leaves the window
// unmoved and unresized.
Result<void> apply_surface_geometry(const App& app, const SurfaceWindowSpec& spec, const SurfaceRect& rect) {
    HostPort& host = app.host();
    if (auto done = host.set_always_on_top(spec.label, spec.always_on_top); !done)
        return done;
    if (auto done = host.set_skip_taskbar(spec.label, spec.skip_taskbar); !done)
        return done;
    if (auto done = host.set_decorations(spec.label, !spec.undecorated); !done)
        return done;
    if (auto done = host.move_window(spec.label, rect.x, rect.y); !done)
        return done;
    return host.resize_window(spec.label, rect.width, rect.height);
}

Result<void> show_surface_window(const App& app, const SurfaceWindowSpec& spec) {
    auto& manager = surface_window_manager(app);
    // Moving before show_window keeps the window from appearing briefly at its old place. The
    // notice and record_shown follow only a successful show.
    auto position = manager.show_check(spec.label);
    if (!position)
        return position.error();
    if (position.value())
        if (auto moved = app.host().move_window(spec.label, position.value()->x, position.value()->y); !moved)
            return moved;
    if (auto shown = app.host().show_window(spec.label); !shown)
        return shown;
    send_notice(app, spec.visibility_notice, true);
    return manager.record_shown(spec.label);
}

Result<void> hide_surface_window(const App& app, const SurfaceWindowSpec& spec) {
    auto& manager = surface_window_manager(app);
    // A window the host no longer has only gets its state reset; no notice is sent.
    if (!app.host().window_exists(spec.label))
        return manager.reset(spec.label);
    // The notice goes out before the host call, so it is sent even when hiding or closing then
    // fails.
    send_notice(app, spec.visibility_notice, false);
    if (spec.destroy_on_close) {
        if (auto closed = app.host().close_window(spec.label); !closed)
            return closed;
        return manager.reset(spec.label);
    }
    if (auto hidden = app.host().hide_window(spec.label); !hidden)
        return hidden;
    return manager.record_hidden(spec.label);
}

Result<void> place_anchored_surfaces(const App& app, const std::vector<SurfaceWindowSpec>& specs,
                                     const std::string& parent_label, const SurfaceRect& parent) {
    for (const auto& spec : specs) {
        // Rows not anchored to this parent are skipped. The first placement failure ends the walk,
        // and later rows are not placed.
        if (!spec.anchor || spec.anchor->parent_label != parent_label)
            continue;
        const SurfacePoint position = anchored_position(spec, parent);
        // A row whose window does not exist is skipped without touching its manager entry.
        if (!app.host().window_exists(spec.label))
            continue;
        if (auto placed = place_one(app, spec, position); !placed)
            return placed;
    }
    return success();
}

bool handle_surface_window_event(const App& app, const std::string& label, WindowEvent event) {
    // Only the table's windows: an entry for another label (a ready report or a delivery for "main") must not
    // turn the pet window's close into a hide.
    if (!find_surface_window_spec(label))
        return false;
    auto& manager = surface_window_manager(app);
    // A lock error or a missing entry counts as not ours, so the host goes on with its default
    // handling.
    auto entry = manager.entry(label);
    if (!entry || !entry.value())
        return false;
    // Destroyed resets the entry but returns false, since there is nothing left to keep.
    if (event == WindowEvent::Destroyed) {
        (void)manager.reset(label);
        return false;
    }
    if (event != WindowEvent::CloseRequested)
        return false;
    // The notice comes from the manager's copy, taken when the window was recorded. A
    // destroy-on-close row lets the close through (false) and resets its entry; any other row is
    // hidden instead, and true keeps the window.
    if (entry.value()->destroy_on_close) {
        send_notice(app, manager.surface_visibility_notice(label), false);
        (void)manager.reset(label);
        return false;
    }
    (void)app.host().hide_window(label);
    send_notice(app, manager.surface_visibility_notice(label), false);
    (void)manager.record_hidden(label);
    return true;
}

void prepare_surface_windows(const App& app) {
    for (const auto& spec : surface_window_table())
        if (auto ensured = ensure_surface_window(app, spec); !ensured)
            warn("failed to prepare " + spec.label + " surface window: " + ensured.error_text());
}

void toggle_quib_visibility(const App& app) {
    HostPort& host = app.host();
    // show defaults to true, so a missing pet or a failed geometry query leads to showing it. The
    // pet's visibility is read before the surface windows are hidden.
    bool show = true;
    if (host.window_exists(pet_window_label))
        if (auto geometry = host.window_geometry(pet_window_label))
            show = !geometry->visible;
    for (const auto& spec : surface_window_table())
        (void)hide_surface_window(app, spec);
    // Existence is checked again after the hides; a missing pet simply ends the toggle.
    if (!host.window_exists(pet_window_label))
        return;
    if (show) {
        (void)host.show_window(pet_window_label);
        (void)host.set_always_on_top(pet_window_label, true);
    } else {
        (void)host.hide_window(pet_window_label);
    }
}

Result<void> move_pet_window(const App& app, const std::string& window, const SurfaceRect& rect) {
    // The anchored windows are placed against this repaired rectangle, the same one the host is
    // asked to apply.
    const SurfaceRect repaired{repair_coordinate(rect.x), repair_coordinate(rect.y), repair_size(rect.width, 1),
                               repair_size(rect.height, 1)};
    if (auto moved = app.host().move_window(window, repaired.x, repaired.y); !moved)
        return moved;
    if (auto resized = app.host().resize_window(window, repaired.width, repaired.height); !resized)
        return resized;
    // The caller is the parent: only windows anchored to it follow (for the pet page, the chat window).
    return place_anchored_surfaces(app, surface_window_table(), window, repaired);
}

} // namespace moxtail::surface_windows
