/*
 * Tests emit_when_ready, which holds an event until the target page reports ready, and the
 * commands built on it. The fixture replaces the app clock with a counter that only the pause
 * callback moves. That makes the number of pauses and the elapsed time exact, and a scripted step
 * can change readiness between polls.
 */
#include "surface_fixture.h"
#include "surface_windows/commands.h"
#include "surface_windows/ready_delivery.h"

#include <atomic>

using namespace moxtail;
using namespace moxtail::surface_windows;
using moxtail::test::SurfaceTest;
using std::chrono::milliseconds;

namespace {

// Deliveries on a fake clock: each pause moves it on by the pause's length and may run a scripted step.
class Delivery : public SurfaceTest {
protected:
    Delivery() {
        Clock clock;
        // The monotonic clock reads the counter, so time only passes inside pause.
        clock.monotonic = [this] { return std::chrono::steady_clock::time_point(now); };
        app.set_clock(clock);
        // Counts the pause, advances the counter by the requested length, then runs the scripted
        // step, which therefore sees the time after the pause.
        wait.pause = [this](milliseconds pause) {
            ++pauses;
            now += pause;
            if (at_pause)
                at_pause();
        };
    }
    Result<void> deliver(const std::string& label) {
        // Every test sends the same settings-panel event with the chat label as payload.
        return emit_when_ready(app, label, "quib-open-settings-panel", OrderedJson("deda-chat"), wait);
    }

    std::chrono::steady_clock::duration now{};
    int pauses = 0;
    std::function<void()> at_pause;
    ReadyWait wait;
};

} // namespace

TEST_F(Delivery, AReadyPageGetsTheEventAtOnce) {
    ASSERT_TRUE(commands::surface_window_ready(app, "quib-menu"));
    ASSERT_TRUE(deliver("quib-menu"));
    EXPECT_EQ(pauses, 0);
    auto events = host.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "quib-menu");
    EXPECT_EQ(events[0].event, "quib-open-settings-panel");
    EXPECT_EQ(events[0].payload, "deda-chat");
}

TEST_F(Delivery, TheEventIsHeldUntilThePageReportsReady) {
    at_pause = [this] {
        EXPECT_TRUE(host.events().empty()) << "nothing goes out before the report";
        // The report is made after the pause that reaches 300 ms; with 15 pauses counted at that
        // point, each pause is 20 ms, and the next poll delivers without pausing again.
        if (now >= milliseconds(300)) {
            ASSERT_TRUE(manager->mark_surface_window_ready("quib-menu"));
        }
    };
    ASSERT_TRUE(deliver("quib-menu"));
    EXPECT_EQ(pauses, 15) << "delivered at the first poll after the report";
    EXPECT_EQ(host.events().size(), 1u);
}

TEST_F(Delivery, APageThatNeverGetsReadyGivesUpAfterTheLimit) {
    auto delivered = deliver("never-seen");
    ASSERT_FALSE(delivered);
    EXPECT_EQ(delivered.error_text(), "surface_not_ready");
    // 1500 ms at 20 ms per pause matches the 75 pauses counted below.
    EXPECT_EQ(now, milliseconds(1500));
    EXPECT_EQ(pauses, 75);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(Delivery, AWindowResetBetweenPollAndNoteIsReportedNotReady) {
    ASSERT_TRUE(manager->mark_surface_window_ready("deda-chat"));
    // The emission itself resets the entry, as a window destroyed right after it would.
    host.on_emit = [this] { ASSERT_TRUE(manager->reset("deda-chat")); };
    auto delivered = deliver("deda-chat");
    ASSERT_FALSE(delivered);
    EXPECT_EQ(delivered.error_text(), "surface_not_ready");
    EXPECT_EQ(host.events().size(), 1u) << "the event went out all the same";
}

TEST_F(Delivery, APoisonedManagerStopsAtTheFirstPoll) {
    // A poisoned manager fails the first readiness poll, so no pause is taken, and the ready
    // command returns the same text.
    manager->poison();
    auto delivered = deliver("quib-menu");
    ASSERT_FALSE(delivered);
    EXPECT_EQ(delivered.error_text(), "surface window manager lock poisoned");
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(commands::surface_window_ready(app, "quib-menu").error_text(), "surface window manager lock poisoned");
}

TEST_F(SurfaceTest, EmitSurfaceWindowEventCarriesAnyPayload) {
    ASSERT_TRUE(commands::surface_window_ready(app, "screen-osd"));
    // The payload is passed through as given; the command answers null, and the second call shows
    // that a null payload is delivered too.
    auto answered = commands::emit_surface_window_event(app, "screen-osd", "moxtail-screen-osd-show",
                                                        Json{{"points", Json::array({1, 2})}, {"durationMs", 800}});
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered.value().is_null());
    auto events = host.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "screen-osd");
    EXPECT_EQ(events[0].payload["durationMs"], 800);
    ASSERT_TRUE(commands::emit_surface_window_event(app, "screen-osd", "x", nullptr));
    EXPECT_TRUE(host.events()[1].payload.is_null());
}

TEST_F(SurfaceTest, ScreenOsdShowTaskWarnsWhenThePageNeverGetsReady) {
    // Each reading of the clock is a second later, so the task gives up after one pause.
    auto seconds = std::make_shared<std::atomic<int>>(0);
    Clock clock;
    clock.monotonic = [seconds] { return std::chrono::steady_clock::time_point(std::chrono::seconds((*seconds)++)); };
    app.set_clock(clock);
    testing::internal::CaptureStderr();
    emit_screen_osd_show(app, OrderedJson{{"points", OrderedJson::array()}});
    // shutdown waits up to 5000 ms for the background task, which must have given up and printed
    // its warning by then.
    ASSERT_TRUE(app.shutdown(std::chrono::milliseconds(5000))) << "the task ends within the wait";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: failed to emit screen OSD event: surface_not_ready\n");
}
