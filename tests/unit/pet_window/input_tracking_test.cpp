/*
 * Drives the pet window's input watcher through chosen timelines and checks the exact events it
 * emits. Timeline owns a fake host, an App whose monotonic clock reads a field set before each
 * pass, and the WatchState that carries press and hold tracking from one watch_pass call to the
 * next. Each test feeds InputState values at chosen milliseconds and compares the host's emitted
 * events as text lines. The InputState fields are control, alt, left and right, in that order. The
 * cases pin the 340 ms double-press window, the 70 ms bounce limit, Alt's three-second hold,
 * pointer reporting and the order of events within one pass.
 */
#include "pet_window/input_tracking.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace moxtail;
using namespace moxtail::pet_window;
using platform::InputState;

namespace {

// Passes of the polling loop at chosen instants of a fake clock, with the events they emit as
// "<target> <event> <payload>" lines.
class Timeline {
public:
    // The clock lambda captures this and reads m_now at every call, so the time a pass sees is
    // whatever pass_at set just before it.
    Timeline() : m_app(m_host, "/tmp/unused") {
        Clock clock;
        clock.monotonic = [this] { return m_now; };
        m_app.set_clock(clock);
    }

    // Moves the fake clock to ms first, then runs one pass with the same WatchState, so state from
    // earlier passes carries over.
    void pass_at(int ms, InputState input) {
        m_now = Instant(std::chrono::milliseconds(ms));
        watch_pass(m_app, m_state, input);
    }
    // A pass every 12 ms from from_ms up to and including to_ms.
    void hold(int from_ms, int to_ms, InputState input) {
        // The last pass can fall short of to_ms: hold(0, 2000) ends at 1992, since the next step,
        // 2004, would pass it.
        for (int ms = from_ms; ms <= to_ms; ms += 12)
            pass_at(ms, input);
    }

    // Payloads are rendered with dump(), so null and true appear bare and strings keep their
    // quotes, as in main quib-global-pointer "left-down".
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        for (const auto& emitted : m_host.events())
            lines.push_back(emitted.target + " " + emitted.event + " " + emitted.payload.dump());
        return lines;
    }
    // Counts exact whole-line matches among every event emitted so far, including those already
    // seen by earlier checks.
    std::size_t count(const std::string& line) const {
        auto all = events();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    // Empties the host's event list only; the WatchState and clock are kept, so a following pass
    // still continues the earlier presses.
    void clear() { m_host.clear_events(); }

private:
    test::FakeHost m_host;
    App m_app;
    WatchState m_state;
    Instant m_now{};
};

// Only Control held; alt() below holds only Alt.
InputState control() {
    return {true, false, false, false};
}
InputState alt() {
    return {false, true, false, false};
}
InputState nothing() {
    return {};
}

// Expected lines for events whose target is "*", with null or a boolean as the payload.
const std::string control_double = "* quib-control-double null";
const std::string play_toggle = "* quib-play-toggle null";
const std::string option_true = "* quib-option-state true";
const std::string option_false = "* quib-option-state false";
const std::string menu_request = "* quib-play-game-menu-request null";

struct PressRow {
    const char* name;
    std::vector<int> presses; // each press is released 10 ms later
    // Expected number of control_double lines over the whole timeline.
    std::size_t doubles;
};
// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const PressRow& row, std::ostream* out) {
    *out << row.name;
}

class ControlPresses : public ::testing::TestWithParam<PressRow> {};

TEST_P(ControlPresses, CountDoublePressesAfterTheDebounce) {
    Timeline timeline;
    for (int at : GetParam().presses) {
        timeline.pass_at(at, control());
        timeline.pass_at(at + 10, nothing());
    }
    EXPECT_EQ(timeline.count(control_double), GetParam().doubles);
    EXPECT_EQ(timeline.events().size(), GetParam().doubles) << "Control emits nothing but its double press";
}

// Presses at 0 and 340 make a double press, but 0 and 341 do not. A second press at 50 or 69 ms is
// dropped as a bounce, while one at 70 counts. With 0, 200 and 400, the third press opens a new
// sequence that the press at 600 completes, giving 2.
INSTANTIATE_TEST_SUITE_P(Timelines, ControlPresses,
                         ::testing::Values(PressRow{"within_340ms", {0, 200}, 1}, PressRow{"at_340ms", {0, 340}, 1},
                                           PressRow{"after_340ms", {0, 341}, 0}, PressRow{"after_400ms", {0, 400}, 0},
                                           PressRow{"triple_press_starts_a_new_sequence", {0, 200, 400}, 1},
                                           PressRow{"triple_then_fourth_completes_the_second", {0, 200, 400, 600}, 2},
                                           PressRow{"bounce_at_50ms_is_ignored", {0, 50, 250}, 1},
                                           PressRow{"bounce_at_69ms_is_ignored", {0, 69}, 0},
                                           PressRow{"press_at_70ms_counts", {0, 70}, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AltPresses, DoublePressEmitsStateToggleAndStateAgainInOrder) {
    Timeline timeline;
    // The press at 0 and the release at 100 report true and then false. The second press reports
    // true, then the toggle, then true again, and the release at 300 reports false.
    timeline.pass_at(0, alt());
    timeline.pass_at(100, nothing());
    timeline.pass_at(200, alt());
    timeline.pass_at(300, nothing());
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{option_true, option_false, option_true, play_toggle,
                                                           option_true, option_false}));
}

TEST(AltPresses, HoldingReportsTheStateOnceUntilRelease) {
    Timeline timeline;
    // Passes every 12 ms up to 1992 ms report Alt's state only on the first pass.
    timeline.hold(0, 2000, alt());
    EXPECT_EQ(timeline.events(), std::vector<std::string>{option_true});
}

TEST(AltHold, AsksForTheGameMenuAtThreeWholeSecondsOncePerPress) {
    Timeline timeline;
    // The hold is measured from the pass where Alt went down: 0 to 2990 is short of 3000, while
    // 4000 to 7000 is exactly 3000 and asks once.
    timeline.pass_at(0, alt());
    timeline.pass_at(2990, alt());
    timeline.pass_at(3000, nothing());
    EXPECT_EQ(timeline.count(menu_request), 0u) << "2.99 s is not yet a hold";

    timeline.pass_at(4000, alt());
    timeline.pass_at(6999, alt());
    EXPECT_EQ(timeline.count(menu_request), 0u);
    timeline.pass_at(7000, alt());
    EXPECT_EQ(timeline.count(menu_request), 1u);
    timeline.hold(7012, 12000, alt());
    EXPECT_EQ(timeline.count(menu_request), 1u) << "held longer, still once";

    timeline.pass_at(12100, nothing());
    // This hold reaches 16000 exactly (13000 + 250 × 12), which is 3000 ms into the new press.
    timeline.hold(13000, 16000, alt());
    EXPECT_EQ(timeline.count(menu_request), 2u) << "a new press holds again";
}

TEST(AltHold, SecondPressOfADoublePressStartsAHoldAfterTheToggle) {
    Timeline timeline;
    timeline.pass_at(0, alt());
    timeline.pass_at(100, nothing());
    // The second press at 200 is held through 3200. The events are true, false, true, the toggle,
    // true and, 3000 ms after the second press, the menu request.
    timeline.hold(200, 3200, alt());
    auto events = timeline.events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[3], play_toggle);
    EXPECT_EQ(events.back(), menu_request);
}

TEST(ControlHold, EmitsNothingAfterThePress) {
    Timeline timeline;
    timeline.hold(0, 5000, control());
    EXPECT_TRUE(timeline.events().empty());
}

TEST(PointerButtons, LeftHoldReportsDownDraggedAtEveryPassThenUp) {
    Timeline timeline;
    // Only the left button is held; the first release pass reports left-up and the second reports
    // nothing.
    timeline.pass_at(0, {false, false, true, false});
    timeline.pass_at(12, {false, false, true, false});
    timeline.pass_at(24, {false, false, true, false});
    timeline.pass_at(36, nothing());
    timeline.pass_at(48, nothing());
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{"main quib-global-pointer \"left-down\"",
                                                           "main quib-global-pointer \"left-dragged\"",
                                                           "main quib-global-pointer \"left-dragged\"",
                                                           "main quib-global-pointer \"left-up\""}));
}

TEST(PointerButtons, RightReportsOnlyItsPress) {
    Timeline timeline;
    // Right reports no up and no repeat while held. Passes 0 to 96 give one right-down, the
    // release passes give nothing, and the press at 212 gives a second right-down.
    timeline.hold(0, 100, {false, false, false, true});
    timeline.hold(112, 200, nothing());
    timeline.pass_at(212, {false, false, false, true});
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{"main quib-global-pointer \"right-down\"",
                                                           "main quib-global-pointer \"right-down\""}));
}

TEST(WatchPass, EmitsControlThenAltThenMenuRequestThenLeftThenRight) {
    Timeline timeline;
    // Control's first press emits nothing, while Alt's reports true and its release at 100 reports
    // false. clear() drops these, so only the pass at 200 is checked.
    timeline.pass_at(0, {true, true, false, false});
    timeline.pass_at(100, nothing());
    timeline.clear();
    // Both keys complete a double press, Alt's hold is due and both buttons go down in one pass.
    timeline.pass_at(200, {true, true, true, true});
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{control_double, option_true, play_toggle, option_true,
                                                           "main quib-global-pointer \"left-down\"",
                                                           "main quib-global-pointer \"right-down\""}));
    timeline.clear();
    // This pass is 3000 ms after the presses at 200, so Alt's hold asks for the menu and the held
    // left button reports a drag. Held Control and Right, and Alt's unchanged state, emit nothing.
    timeline.pass_at(3200, {true, true, true, true});
    EXPECT_EQ(timeline.events(), (std::vector<std::string>{menu_request, "main quib-global-pointer \"left-dragged\""}));
}

} // namespace
