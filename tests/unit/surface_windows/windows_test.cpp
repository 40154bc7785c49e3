/*
 * Drives the surface window functions against the fake host from SurfaceTest and checks window
 * creation, pet moves, following, close handling, recreation and the visibility toggle. The
 * SurfaceWindows fixture adds the pet window "main" before preparing the surfaces, so those
 * windows start out existing and hidden. Tests that need another start, such as a refused creation
 * or no pet at all, use the bare SurfaceTest fixture and call prepare_surface_windows themselves.
 * Host counters like moves_of and events_named show what the code under test asked the host to do.
 */
#include "surface_fixture.h"
#include "surface_windows/commands.h"
#include "surface_windows/surface_actions.h"
#include "surface_windows/surface_windows.h"

#include <cmath>

using namespace moxtail;
using namespace moxtail::surface_windows;
using moxtail::test::SurfaceTest;

namespace {

class SurfaceWindows : public SurfaceTest {
protected:
    void SetUp() override {
        add_pet_window();
        prepare_surface_windows(app);
    }
    // Always moves the pet window "main", the one window the chat is anchored to.
    Result<OrderedJson> move_pet(double x, double y, double width, double height) {
        return commands::move_pet_window(app, "main", x, y, width, height);
    }
};

} // namespace

TEST_F(SurfaceWindows, PrepareCreatesEverySurfaceWindowHiddenFromItsRow) {
    for (const auto& spec : surface_window_table()) {
        SCOPED_TRACE(spec.label);
        ASSERT_TRUE(host.windows.count(spec.label));
        const WindowDescription& made = host.windows.at(spec.label).description;
        EXPECT_EQ(made.title, spec.title);
        EXPECT_EQ(made.page, spec.page);
        EXPECT_EQ(made.width, spec.width);
        EXPECT_EQ(made.height, spec.height);
        EXPECT_EQ(made.min_width, spec.min_width);
        EXPECT_EQ(made.min_height, spec.min_height);
        EXPECT_EQ(made.resizable, spec.resizable);
        EXPECT_FALSE(made.decorations);
        EXPECT_TRUE(made.transparent);
        EXPECT_FALSE(made.shadow);
        EXPECT_TRUE(made.always_on_top);
        EXPECT_TRUE(made.skip_taskbar);
        EXPECT_FALSE(made.visible);
        EXPECT_TRUE(state(spec.label).known);
    }
}

// refuse_create must be set before prepare runs; the refused window is warned about and skipped,
// and the last row is still made, giving 6 of 7.
TEST_F(SurfaceTest, PrepareWarnsAboutAFailingWindowAndGoesOn) {
    host.refuse_create = {"deda-chat"};
    testing::internal::CaptureStderr();
    prepare_surface_windows(app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: failed to prepare deda-chat surface window: cannot create window deda-chat\n");
    EXPECT_EQ(host.windows.size(), 6u);
    EXPECT_TRUE(host.windows.count("moxtail-notifications"));
}

// Bad input is repaired rather than refused: x 250000 becomes 100000, y -7 is kept, NaN width
// becomes 1 and height 5000 becomes 4096. Non-finite values do not take the limit: -inf and NaN
// become 0 and infinite height becomes 1.
TEST_F(SurfaceWindows, MovePetWindowRepairsTheRectangle) {
    ASSERT_TRUE(move_pet(250000, -7, NAN, 5000));
    EXPECT_EQ(geometry("main").x, 100000);
    EXPECT_EQ(geometry("main").y, -7);
    EXPECT_EQ(geometry("main").width, 1);
    EXPECT_EQ(geometry("main").height, 4096);
    ASSERT_TRUE(move_pet(-INFINITY, NAN, 0, INFINITY));
    EXPECT_EQ(geometry("main").x, 0);
    EXPECT_EQ(geometry("main").y, 0);
    EXPECT_EQ(geometry("main").width, 1);
    EXPECT_EQ(geometry("main").height, 1);
}

TEST_F(SurfaceWindows, MovePetWindowAnswersTheHostsError) {
    host.refuse_move = {"main"};
    auto moved = move_pet(1, 2, 3, 4);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error_text(), "cannot move window main");

    host.refuse_move = {"deda-chat"};
    testing::internal::CaptureStderr();
    // The chat move runs as a posted action, so its failure only becomes a stderr warning.
    ASSERT_TRUE(commands::show_deda_chat_surface(app, 0, 0, 10, 10)) << "the posted action fails, not the call";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: surface action failed: show deda chat: cannot move window deda-chat\n");
    // The chat must be shown successfully here, since only a visible chat is moved along with the
    // pet.
    host.refuse_move.clear();
    ASSERT_TRUE(commands::show_deda_chat_surface(app, 0, 0, 10, 10));
    host.refuse_move = {"deda-chat"};
    moved = move_pet(100, 100, 10, 10);
    ASSERT_FALSE(moved);
    // With the chat shown, its failed follow-up move is reported as the error of the pet move.
    EXPECT_EQ(moved.error_text(), "cannot move window deda-chat");
}

TEST_F(SurfaceWindows, HiddenChatWaitsAndIsPlacedWhenNextShown) {
    ASSERT_TRUE(move_pet(100, 500, 200, 300));
    EXPECT_EQ(host.moves, (std::vector<std::string>{"main"}));
    ASSERT_TRUE(move_pet(400, 600, 200, 300));
    // A hidden chat is not moved; only "main" appears in the host's moves.
    EXPECT_EQ(host.moves_of("deda-chat"), 0u);

    ASSERT_TRUE(show_surface_window(app, surface_window_spec(deda_chat_label)));
    EXPECT_TRUE(visible("deda-chat"));
    // Showing places it from the last pet rectangle, centred and above: x = 400 + (200 - 360) / 2
    // = 320 and y = 600 - 260 - 18 = 322.
    EXPECT_EQ(geometry("deda-chat").x, 400 + (200 - 360) / 2.0);
    EXPECT_EQ(geometry("deda-chat").y, 600 - 260 - 18);
}

TEST_F(SurfaceWindows, ShownChatFollowsThePetOncePerChange) {
    ASSERT_TRUE(commands::show_deda_chat_surface(app, 100, 500, 200, 300));
    ASSERT_TRUE(visible("deda-chat"));
    const std::size_t after_show = host.moves_of("deda-chat");

    ASSERT_TRUE(move_pet(300, 500, 200, 300));
    ASSERT_TRUE(move_pet(300, 500, 200, 300));
    // The same rectangle twice moves the chat once. From pet (300, 500, 200, 300): x = 300 - 80 =
    // 220 and y = 500 - 260 - 18 = 222.
    EXPECT_EQ(host.moves_of("deda-chat"), after_show + 1) << "two identical calls move the chat window once";
    EXPECT_EQ(geometry("deda-chat").x, 220);
    EXPECT_EQ(geometry("deda-chat").y, 222);

    ASSERT_TRUE(hide_surface_window(app, surface_window_spec(deda_chat_label)));
    ASSERT_TRUE(show_surface_window(app, surface_window_spec(deda_chat_label)));
    const std::size_t after_second_show = host.moves_of("deda-chat");
    ASSERT_TRUE(move_pet(300, 500, 200, 300));
    // Hide and show mark the place to be applied again, so an unchanged pet rectangle still moves
    // the chat.
    EXPECT_EQ(host.moves_of("deda-chat"), after_second_show + 1) << "a show in between re-applies the same place";
}

TEST_F(SurfaceWindows, OnlyWindowsAnchoredToTheCallerFollowIt) {
    ASSERT_TRUE(commands::show_deda_chat_surface(app, 100, 500, 200, 300));
    const std::size_t after_show = host.moves_of("deda-chat");
    // Moving a different window leaves the chat alone, because it follows only its anchor parent
    // "main".
    ASSERT_TRUE(commands::move_pet_window(app, "quib-menu", 0, 0, 520, 420));
    EXPECT_EQ(host.moves_of("deda-chat"), after_show);
}

TEST_F(SurfaceWindows, CloseRequestHidesASurfaceWindowAndKeepsIt) {
    ASSERT_TRUE(commands::show_play_game_menu(app));
    ASSERT_TRUE(commands::surface_window_ready(app, "play-menu"));
    // Cleared so that only the notice raised by the close request is counted.
    host.clear_events();

    // True means the event was handled. The window is hidden, not destroyed, and "main" is told
    // the menu is no longer visible.
    EXPECT_TRUE(handle_surface_window_event(app, "play-menu", WindowEvent::CloseRequested));
    ASSERT_TRUE(host.windows.count("play-menu"));
    EXPECT_FALSE(visible("play-menu"));
    EXPECT_FALSE(state("play-menu").visible);
    EXPECT_TRUE(state("play-menu").ready) << "the page survives with its readiness";
    auto notices = host.events_named("quib-play-game-menu-visibility");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].target, "main");
    EXPECT_EQ(notices[0].payload, false);
}

TEST_F(SurfaceWindows, EventsOfThePetWindowAreIgnored) {
    // A delivery or ready report for "main" leaves an entry under its label.
    ASSERT_TRUE(commands::surface_window_ready(app, "main"));
    // False is returned for the pet window, for unknown labels and for events other than close on
    // a surface.
    EXPECT_FALSE(handle_surface_window_event(app, "main", WindowEvent::CloseRequested));
    EXPECT_TRUE(visible("main"));
    EXPECT_FALSE(handle_surface_window_event(app, "unknown", WindowEvent::CloseRequested));
    EXPECT_FALSE(handle_surface_window_event(app, "quib-menu", WindowEvent::Focused));
}

TEST_F(SurfaceWindows, DestroyedWindowIsForgottenAndMadeAgain) {
    ASSERT_TRUE(commands::surface_window_ready(app, "moxtail-help"));
    // Erasing it from the host stands for the window being gone when Destroyed arrives.
    host.windows.erase("moxtail-help");
    EXPECT_FALSE(handle_surface_window_event(app, "moxtail-help", WindowEvent::Destroyed));
    EXPECT_FALSE(state("moxtail-help").known);
    EXPECT_FALSE(state("moxtail-help").ready);

    auto made = ensure_surface_window(app, surface_window_spec(help_label));
    ASSERT_TRUE(made);
    // The value is true because the window had to be made again; readiness stays false until its
    // page reports again.
    EXPECT_TRUE(made.value());
    EXPECT_TRUE(state("moxtail-help").known);
    EXPECT_FALSE(state("moxtail-help").ready);
}

TEST_F(SurfaceWindows, HidingAMissingWindowOnlyResetsItsState) {
    ASSERT_TRUE(commands::show_play_game_menu(app));
    host.windows.erase("play-menu");
    host.clear_events();
    ASSERT_TRUE(hide_surface_window(app, surface_window_spec(play_menu_label)));
    // No visibility notice is sent for a window that no longer exists, and every state flag is
    // cleared.
    EXPECT_TRUE(host.events().empty());
    auto left = state("play-menu");
    EXPECT_FALSE(left.known || left.visible || left.ready || left.reapply);
}

TEST_F(SurfaceWindows, ToggleHidesEverythingThenShowsOnlyThePet) {
    ASSERT_TRUE(commands::open_about_window(app));
    ASSERT_TRUE(commands::show_play_game_menu(app));
    host.windows.at("main").always_on_top = false;

    // The first toggle hides the pet and every surface window. The second shows only the pet and
    // sets it always on top again, undoing the false set above.
    toggle_quib_visibility(app);
    EXPECT_FALSE(visible("main"));
    for (const auto& spec : surface_window_table())
        EXPECT_FALSE(visible(spec.label)) << spec.label;

    toggle_quib_visibility(app);
    EXPECT_TRUE(visible("main"));
    EXPECT_TRUE(host.windows.at("main").always_on_top);
    for (const auto& spec : surface_window_table())
        EXPECT_FALSE(visible(spec.label)) << spec.label;
}

TEST_F(SurfaceTest, ToggleWithoutAPetWindowStillHidesTheSurfaces) {
    prepare_surface_windows(app);
    ASSERT_TRUE(open_about_surface(app));
    // Without a pet window the toggle still hides the surfaces and does not create "main".
    toggle_quib_visibility(app);
    EXPECT_FALSE(visible("moxtail-about"));
    EXPECT_FALSE(host.windows.count("main"));
}
