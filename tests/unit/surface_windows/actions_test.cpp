/*
 * Tests the surface window commands against a fake host that can refuse to create or move chosen
 * windows. They cover error reporting, queuing from other threads, placement of centred and
 * cursor-anchored windows, show and hide pairs, play-game selection, settings-panel delivery and
 * the command table rows. Every test starts with a visible pet window labelled "main" and the
 * cursor at (100, 100) on one 1920x1080 primary screen, which fixes the expected coordinates
 * below.
 */
#include "commands/command_table.h"
#include "surface_fixture.h"
#include "surface_windows/commands.h"
#include "surface_windows/surface_actions.h"
#include "surface_windows/surface_windows.h"

#include <cmath>
#include <thread>

using namespace moxtail;
using namespace moxtail::surface_windows;
using moxtail::test::SurfaceTest;
namespace cmd = moxtail::surface_windows::commands;

namespace {

class SurfaceActions : public SurfaceTest {
protected:
    void SetUp() override {
        // The pet window is the target of the play-menu notices, so it must exist before any
        // action runs.
        add_pet_window();
        cursor = platform::PhysicalPoint{100, 100};
    }
};

} // namespace

TEST_F(SurfaceActions, AFailedActionIsPrintedAndSentToEveryWindow) {
    struct Row {
        const char* refuse_create;
        const char* refuse_move;
        Result<OrderedJson> (*run)(const App&);
        const char* message;
    };
    // Each row makes one window fail to create or move. The command must print one warning, still
    // answer a null success, and broadcast the message with target "*" as its only event.
    const Row rows[] = {
        {"moxtail-help", "", cmd::open_help_window, "open help window: cannot create window moxtail-help"},
        {"", "deda-chat", [](const App& handle) { return cmd::show_deda_chat_surface(handle, 0, 500, 200, 300); },
         "show deda chat: cannot move window deda-chat"},
        {"", "play-menu", cmd::show_play_game_menu, "show play menu: cannot move window play-menu"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        // Both refusal sets are replaced on every row, so a refusal never carries over to the next
        // row.
        host.refuse_create = {row.refuse_create};
        host.refuse_move = {row.refuse_move};
        host.clear_events();
        testing::internal::CaptureStderr();
        auto answered = row.run(app);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("warning: surface action failed: ") + row.message + "\n");
        ASSERT_TRUE(answered);
        EXPECT_TRUE(answered.value().is_null());
        auto events = host.events();
        ASSERT_EQ(events.size(), 1u) << "no visibility notice for a window that was not shown";
        EXPECT_EQ(events[0].event, "quib-surface-error");
        EXPECT_EQ(events[0].target, "*");
        EXPECT_EQ(events[0].payload, row.message);
    }
    // Neither refused move left its window shown.
    EXPECT_FALSE(visible("deda-chat"));
    EXPECT_FALSE(visible("play-menu"));
}

TEST_F(SurfaceActions, FromAnotherThreadTheActionIsQueuedToTheEventLoop) {
    // Called off the thread that runs the host's pending work, the command answers at once but
    // only queues the window, which appears after run_pending.
    std::thread([this] { ASSERT_TRUE(cmd::open_about_window(app)); }).join();
    EXPECT_FALSE(host.windows.count("moxtail-about"));
    host.run_pending();
    EXPECT_TRUE(visible("moxtail-about"));
}

TEST_F(SurfaceActions, PostingDuringShutdownFailsWithTheActionName) {
    // After shutdown the command cannot be posted, and the error text is prefixed with the
    // action's name.
    app.shutdown();
    auto answered = cmd::hide_deda_chat_surface(app);
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error_text(), "hide deda chat: Moxtail is shutting down");
}

TEST_F(SurfaceActions, CentredWindowsOpenOnTheCursorMonitor) {
    struct Row {
        Result<OrderedJson> (*open)(const App&);
        const char* label;
        double x, y, width, height;
    };
    // Each window is centred on the 1920x1080 monitor; for help, (1920 - 460) / 2 = 730 and (1080
    // - 480) / 2 = 300.
    const Row rows[] = {
        {cmd::open_help_window, "moxtail-help", 730, 300, 460, 480},
        {cmd::open_about_window, "moxtail-about", 760, 405, 400, 270},
        {cmd::open_notifications_window, "moxtail-notifications", 720, 280, 480, 520},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(row.open(app));
        ASSERT_TRUE(visible(row.label));
        const WindowGeometry placed = geometry(row.label);
        EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.height}),
                  (std::vector<double>{row.x, row.y, row.width, row.height}));
    }
    // Of the three windows, only help gets a guide reset, sent to the help window alone with a
    // null payload.
    auto resets = host.events_named("quib-guide-reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].target, "moxtail-help");
    EXPECT_TRUE(resets[0].payload.is_null());
}

TEST_F(SurfaceActions, HideCommandsHideTheirWindows) {
    struct Row {
        Result<OrderedJson> (*open)(const App&);
        Result<OrderedJson> (*hide)(const App&);
        const char* label;
    };
    const Row rows[] = {
        {cmd::open_help_window, cmd::hide_help_window, "moxtail-help"},
        {cmd::open_about_window, cmd::hide_about_window, "moxtail-about"},
        {cmd::open_notifications_window, cmd::hide_notifications_window, "moxtail-notifications"},
        {cmd::show_play_game_menu, cmd::hide_play_game_menu, "play-menu"},
        {[](const App& handle) { return cmd::show_quib_menu(handle, 0, 0, 520, 420); }, cmd::hide_quib_menu,
         "quib-menu"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(row.open(app));
        ASSERT_TRUE(visible(row.label));
        ASSERT_TRUE(row.hide(app));
        EXPECT_FALSE(visible(row.label));
        // The manager's entry must follow the host and record the window as hidden.
        EXPECT_FALSE(state(row.label).visible);
    }
}

TEST_F(SurfaceActions, PlayMenuOpensNearTheCursorAndTellsThePet) {
    ASSERT_TRUE(cmd::show_play_game_menu(app));
    // 112 is the cursor's 100 plus 12, the same offset the placement tests expect for
    // cursor-anchored windows.
    EXPECT_EQ(geometry("play-menu").x, 112);
    EXPECT_EQ(geometry("play-menu").width, 520);
    EXPECT_EQ(geometry("play-menu").height, 430);
    ASSERT_TRUE(cmd::hide_play_game_menu(app));
    auto notices = host.events_named("quib-play-game-menu-visibility");
    // Showing and hiding each send one notice to the pet window: true, then false.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].target, "main");
    EXPECT_EQ(notices[0].payload, true);
    EXPECT_EQ(notices[1].payload, false);
}

TEST_F(SurfaceActions, SelectPlayGameAcceptsTheSixIds) {
    for (const char* id : {"raw", "coinRush", "rainning", "bossDodge", "mouseTease", "basketToss"}) {
        SCOPED_TRACE(id);
        host.clear_events();
        ASSERT_TRUE(cmd::show_play_game_menu(app));
        ASSERT_TRUE(cmd::select_play_game(app, id));
        EXPECT_FALSE(visible("play-menu"));
        auto events = host.events();
        // After clearing, the show's visibility notice comes first, then the selection, then the
        // hiding notice.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1].event, "quib-play-game-selected");
        EXPECT_EQ(events[1].target, "main");
        EXPECT_EQ(events[1].payload, id);
        EXPECT_EQ(events[2].event, "quib-play-game-menu-visibility");
        EXPECT_EQ(events[2].payload, false);
    }
}

TEST_F(SurfaceActions, SelectPlayGameRefusesOtherIds) {
    ASSERT_TRUE(cmd::show_play_game_menu(app));
    host.clear_events();
    // Matching is exact, so a change of case, a trailing space, an empty id and an unknown game
    // all fail; a refusal emits nothing and leaves the menu open.
    for (const char* id : {"Raw", "", "raw ", "snake"}) {
        auto answered = cmd::select_play_game(app, id);
        ASSERT_FALSE(answered) << id;
        EXPECT_EQ(answered.error_text(), "Unknown play game");
    }
    EXPECT_TRUE(host.events().empty());
    EXPECT_TRUE(visible("play-menu"));
}

TEST_F(SurfaceActions, DedaChatOpensCentredAboveThePet) {
    // The pet spans x 100 to 300, so the 360-wide chat is centred at 100 + (200 - 360) / 2 = 20,
    // and its bottom at 222 + 260 = 482 sits 18 above the pet's y of 500.
    ASSERT_TRUE(cmd::show_deda_chat_surface(app, 100, 500, 200, 300));
    ASSERT_TRUE(visible("deda-chat"));
    const WindowGeometry placed = geometry("deda-chat");
    EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.height}),
              (std::vector<double>{20, 222, 360, 260}));
    ASSERT_TRUE(cmd::show_deda_chat_surface(app, NAN, 500, NAN, 300));
    EXPECT_EQ(geometry("deda-chat").x, (1 - 360) / 2.0) << "non-finite: x 0 and width 1";
}

TEST_F(SurfaceActions, QuibMenuTakesTheCallersRepairedSize) {
    // A non-finite width falls back to 520, and a zero height is raised to 1.
    ASSERT_TRUE(cmd::show_quib_menu(app, 10, 20, NAN, 0));
    EXPECT_EQ(geometry("quib-menu").width, 520);
    EXPECT_EQ(geometry("quib-menu").height, 1);
    // A non-finite x becomes 0, a y of 250000 is capped at 100000, a width of 10000 is capped at
    // 4096, and a non-finite height falls back to 420.
    ASSERT_TRUE(cmd::show_quib_menu(app, NAN, 250000, 10000, NAN));
    const WindowGeometry placed = geometry("quib-menu");
    EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.height}),
              (std::vector<double>{0, 100000, 4096, 420}));
}

TEST_F(SurfaceActions, AiChatSettingsAsksForThePanelNowAndOnceThePageIsReady) {
    // Opening the chat settings shows the menu at the cursor and sends the panel request at once;
    // marking the page ready then triggers a second copy, which arrives asynchronously, hence
    // wait_for_events.
    ASSERT_TRUE(cmd::open_ai_chat_settings(app));
    ASSERT_TRUE(visible("quib-menu"));
    EXPECT_EQ(geometry("quib-menu").x, 112);
    ASSERT_EQ(host.events_named("quib-open-settings-panel").size(), 1u) << "the immediate event";
    ASSERT_TRUE(cmd::surface_window_ready(app, "quib-menu"));
    ASSERT_TRUE(host.wait_for_events(2));
    auto panels = host.events_named("quib-open-settings-panel");
    ASSERT_EQ(panels.size(), 2u);
    for (const auto& panel : panels) {
        EXPECT_EQ(panel.target, "quib-menu");
        EXPECT_EQ(panel.payload, "deda-chat");
    }
}

TEST_F(SurfaceActions, TrayRoutinesReportTheirErrorsToTheCaller) {
    host.refuse_create = {"quib-menu"};
    testing::internal::CaptureStderr();
    // Unlike the commands, this tray routine prints nothing and broadcasts nothing; it hands the
    // host's error back to the caller.
    auto opened = open_settings_surface(app);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error_text(), "cannot create window quib-menu");
    EXPECT_TRUE(host.events().empty());
    host.refuse_create.clear();
    ASSERT_TRUE(open_settings_surface(app));
    // Once creation is allowed, the menu opens at the cursor-anchored x with the default height of
    // 420.
    EXPECT_EQ(geometry("quib-menu").x, 112);
    EXPECT_EQ(geometry("quib-menu").height, 420);
}

// Each command name must resolve in the shared table to a row with a callable invoker; a missing
// or unbound row fails the test with the name.
TEST(SurfaceCommandRows, AreBoundToTheirBodies) {
    for (const char* name :
         {"move_pet_window", "show_quib_menu", "hide_quib_menu", "open_ai_chat_settings", "open_help_window",
          "hide_help_window", "open_about_window", "hide_about_window", "open_notifications_window",
          "hide_notifications_window", "show_play_game_menu", "hide_play_game_menu", "select_play_game",
          "show_deda_chat_surface", "hide_deda_chat_surface", "surface_window_ready", "emit_surface_window_event"}) {
        const auto* row = moxtail::commands::command_table().find(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(row->invoker.run) << name;
    }
}

// The host's flags are changed by hand between two shows; the second show must restore the values
// the first one set.
TEST_F(SurfaceActions, EveryShowPutsTheRowsFlagsBack) {
    ASSERT_TRUE(cmd::show_quib_menu(app, 0, 0, 520, 420));
    auto& window = host.windows.at("quib-menu");
    window.always_on_top = false;
    window.skip_taskbar = false;
    window.decorations = true;
    ASSERT_TRUE(cmd::show_quib_menu(app, 0, 0, 520, 420));
    EXPECT_TRUE(window.always_on_top);
    EXPECT_TRUE(window.skip_taskbar);
    EXPECT_FALSE(window.decorations);
}
