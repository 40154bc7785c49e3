/*
 * Checks the static surface window table against the expected copy kept in `rows`. Each entry's
 * label, title, page, sizes and two flags must match in order, and every entry must carry the same
 * fixed style flags and be found by its own label. The second test checks that only the play menu
 * carries a visibility notice and only the chat window an anchor.
 */
#include "surface_windows/surface_window_table.h"

#include <gtest/gtest.h>

using namespace moxtail::surface_windows;

namespace {

// Holds just the fields that differ between windows; the flags shared by every window are checked
// directly in the loop.
struct Row {
    const char* label;
    const char* title;
    const char* page;
    double width, height, min_width, min_height;
    bool resizable, accept_first_mouse;
};

// Order matters, because entry i of the table is compared with rows[i]; a new window needs a row
// here at the same position.
const Row rows[] = {
    {"quib-menu", "Moxtail Menu", "menu.html", 520, 420, 420, 320, false, true},
    {"play-menu", "Moxtail Play", "play-menu.html", 520, 430, 380, 280, false, true},
    {"deda-chat", "Moxtail Deda Chat", "deda-chat.html", 360, 260, 320, 220, true, true},
    {"screen-osd", "Moxtail Screen OSD", "screen-osd.html", 300, 168, 1, 1, false, false},
    {"moxtail-help", "Moxtail Help", "help.html", 460, 480, 360, 320, false, true},
    {"moxtail-about", "Moxtail About", "about.html", 400, 270, 340, 240, false, true},
    {"moxtail-notifications", "Moxtail Notifications", "notifications.html", 480, 520, 380, 360, false, true},
};

} // namespace

TEST(SurfaceWindowTable, HoldsTheSevenRowsInOrder) {
    const auto& table = surface_window_table();
    // ASSERT rather than EXPECT, so that a size mismatch stops the loop before rows is indexed
    // past its end.
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SurfaceWindowSpec& spec = table[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.label);
        EXPECT_EQ(spec.label, row.label);
        EXPECT_EQ(spec.title, row.title);
        EXPECT_EQ(spec.page, row.page);
        EXPECT_EQ(spec.width, row.width);
        EXPECT_EQ(spec.height, row.height);
        EXPECT_EQ(spec.min_width, row.min_width);
        EXPECT_EQ(spec.min_height, row.min_height);
        EXPECT_EQ(spec.resizable, row.resizable);
        EXPECT_EQ(spec.accept_first_mouse, row.accept_first_mouse);
        // Every surface window is frameless, transparent, shadowless, on top, off the taskbar, hidden on close.
        EXPECT_TRUE(spec.undecorated);
        EXPECT_TRUE(spec.transparent);
        EXPECT_FALSE(spec.shadow);
        EXPECT_TRUE(spec.always_on_top);
        EXPECT_TRUE(spec.skip_taskbar);
        EXPECT_FALSE(spec.destroy_on_close);
        // Lookup must return the address of the table entry itself, not an equal copy.
        EXPECT_EQ(find_surface_window_spec(row.label), &spec);
    }
    // "main" is the pet window's label and is not in the table, so lookup yields null.
    EXPECT_EQ(find_surface_window_spec("main"), nullptr);
}

TEST(SurfaceWindowTable, OnlyThePlayMenuNotifiesAndOnlyTheChatIsAnchored) {
    for (const auto& spec : surface_window_table()) {
        SCOPED_TRACE(spec.label);
        if (spec.label == "play-menu")
            EXPECT_EQ(spec.visibility_notice, (VisibilityNotice{"main", "quib-play-game-menu-visibility"}));
        else
            EXPECT_FALSE(spec.visibility_notice);
        if (spec.label != "deda-chat") {
            EXPECT_FALSE(spec.anchor);
            continue;
        }
        // ASSERT so that an empty anchor is never dereferenced below.
        ASSERT_TRUE(spec.anchor);
        EXPECT_EQ(spec.anchor->parent_label, "main");
        EXPECT_EQ(spec.anchor->offset_x, 0);
        // The -18 is the vertical gap that the placement tests in windows_test.cpp see, with the
        // chat sitting 18 above the pet's top edge.
        EXPECT_EQ(spec.anchor->offset_y, -18);
        EXPECT_EQ(spec.anchor->side, SurfaceAnchorSide::above);
    }
}
