/*
 * Holds the fixed descriptions of the seven secondary windows and finds them by label. build_table
 * fills each row's sizes through row, then sets the few per-window extras. surface_window_table
 * builds the vector once, on first call, as a function-local static, so the pointers and
 * references the lookups hand out stay valid for the rest of the process. Lookups scan the rows in
 * table order and return the first row whose label matches.
 */
#include "surface_windows/surface_window_table.h"

#include "core/events.h"

#include <cstdlib>

namespace moxtail::surface_windows {

namespace {

// Sets only the label, texts and four sizes; every other field keeps the SurfaceWindowSpec
// defaults (undecorated, transparent, always on top, no anchor, no notice).
SurfaceWindowSpec row(std::string label, std::string title, std::string page, double width, double height,
                      double min_width, double min_height) {
    SurfaceWindowSpec spec;
    spec.label = std::move(label);
    spec.title = std::move(title);
    spec.page = std::move(page);
    spec.width = width;
    spec.height = height;
    spec.min_width = min_width;
    spec.min_height = min_height;
    return spec;
}

std::vector<SurfaceWindowSpec> build_table() {
    std::vector<SurfaceWindowSpec> table;
    table.push_back(row(quib_menu_label, "Moxtail Menu", "menu.html", 520, 420, 420, 320));

    auto play = row(play_menu_label, "Moxtail Play", "play-menu.html", 520, 430, 380, 280);
    // Showing or hiding the play menu tells the pet window through this event.
    play.visibility_notice = VisibilityNotice{pet_window_label, events::quib_play_game_menu_visibility};
    table.push_back(play);

    auto chat = row(deda_chat_label, "Moxtail Deda Chat", "deda-chat.html", 360, 260, 320, 220);
    // The chat sits centred above the pet and 18 pixels higher still, because the offset is added
    // after the above-side position is computed.
    chat.anchor = SurfaceAnchor{pet_window_label, 0, -18, SurfaceAnchorSide::above};
    chat.resizable = true;
    table.push_back(chat);

    // The overlay lets every click through to what lies under it.
    auto osd = row(screen_osd_label, "Moxtail Screen OSD", "screen-osd.html", 300, 168, 1, 1);
    osd.accept_first_mouse = false;
    table.push_back(osd);

    table.push_back(row(help_label, "Moxtail Help", "help.html", 460, 480, 360, 320));
    table.push_back(row(about_label, "Moxtail About", "about.html", 400, 270, 340, 240));
    table.push_back(row(notifications_label, "Moxtail Notifications", "notifications.html", 480, 520, 380, 360));
    return table;
}

} // namespace

const std::vector<SurfaceWindowSpec>& surface_window_table() {
    static const std::vector<SurfaceWindowSpec> table = build_table();
    return table;
}

const SurfaceWindowSpec* find_surface_window_spec(const std::string& label) {
    for (const auto& spec : surface_window_table())
        if (spec.label == label)
            return &spec;
    return nullptr;
}

const SurfaceWindowSpec& surface_window_spec(const std::string& label) {
    const SurfaceWindowSpec* spec = find_surface_window_spec(label);
    if (!spec)
        std::abort(); // only the table's own label constants are passed here
    return *spec;
}

} // namespace moxtail::surface_windows
