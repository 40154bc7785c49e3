/*
 * Tests SurfaceWindowManager directly, without a host, following how the ready, known and visible
 * flags and any pending anchored position change in each label's entry. Readiness can be marked
 * before a window is recorded, and reset clears it. An anchor pass commits a position only for a
 * shown window whose point moved by at least anchor_epsilon, or that was shown or hidden since the
 * last commit. A poisoned lock turns each call tested below into the same error.
 */
#include "surface_windows/surface_window_manager.h"

#include <gtest/gtest.h>

#include <limits>

using namespace moxtail::surface_windows;

namespace {

// The spec registered for the chat label, used wherever a test records the chat window.
const SurfaceWindowSpec& chat() {
    return surface_window_spec(deda_chat_label);
}

// Returns a copy of the entry and fails the test if the lookup errs or finds nothing; the default
// state lets the test continue.
SurfaceWindowState entry(const SurfaceWindowManager& manager, const std::string& label) {
    auto found = manager.entry(label);
    EXPECT_TRUE(found && found.value());
    return found && found.value() ? *found.value() : SurfaceWindowState{};
}

} // namespace

TEST(SurfaceWindowManager, ReadinessOfUnseenLabels) {
    SurfaceWindowManager manager;
    auto ready = manager.is_surface_window_ready("quib-menu");
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready.value());
    // Polling readiness creates no entry, while the failed delivery note below does create one.
    EXPECT_FALSE(manager.entry("quib-menu").value()) << "a readiness poll inserts nothing";

    auto noted = manager.note_event_delivered("quib-menu");
    ASSERT_FALSE(noted);
    EXPECT_EQ(noted.error_text(), "surface_not_ready");
    EXPECT_TRUE(manager.entry("quib-menu").value());

    // Marking ready needs no recorded window, and it makes the entry known.
    ASSERT_TRUE(manager.mark_surface_window_ready("no-window"));
    EXPECT_TRUE(manager.is_surface_window_ready("no-window").value());
    EXPECT_TRUE(entry(manager, "no-window").known);
}

TEST(SurfaceWindowManager, ReadyBeforeRecordStaysAndResetClearsIt) {
    SurfaceWindowManager manager;
    ASSERT_TRUE(manager.mark_surface_window_ready("deda-chat"));
    ASSERT_TRUE(manager.record_surface_window(chat()));
    EXPECT_TRUE(manager.is_surface_window_ready("deda-chat").value());

    // reset drops the earlier ready mark, so recording the window again starts from not ready.
    ASSERT_TRUE(manager.reset("deda-chat"));
    ASSERT_TRUE(manager.record_surface_window(chat()));
    auto state = entry(manager, "deda-chat");
    EXPECT_TRUE(state.known);
    EXPECT_FALSE(state.ready) << "a window recorded as new waits for its page again";
}

TEST(SurfaceWindowManager, CommitsOnlyChangedPositionsUnlessShownOrHiddenSince) {
    SurfaceWindowManager manager;
    ASSERT_TRUE(manager.record_surface_window(chat()));
    ASSERT_TRUE(manager.record_shown("deda-chat"));
    // A shown window with a new point commits it at once, taking the counter to 1.
    ASSERT_TRUE(manager.anchor_pass("deda-chat", {0, 20}));
    EXPECT_EQ(manager.placement_counter("deda-chat").value(), 1u);

    // Half of the machine epsilon is below anchor_epsilon, so this move does not count.
    const double tiny = std::numeric_limits<double>::epsilon() / 2;
    ASSERT_TRUE(manager.anchor_pass("deda-chat", {tiny, 20}));
    auto state = entry(manager, "deda-chat");
    EXPECT_EQ(state.placement_counter, 1u) << "closer than epsilon is the same place";
    EXPECT_TRUE(state.pending_anchored_position) << "an uncommitted position stays pending";

    // A difference of exactly anchor_epsilon does count.
    ASSERT_TRUE(manager.anchor_pass("deda-chat", {anchor_epsilon, 20}));
    EXPECT_EQ(manager.placement_counter("deda-chat").value(), 2u);

    ASSERT_TRUE(manager.record_hidden("deda-chat"));
    ASSERT_TRUE(manager.record_shown("deda-chat"));
    // The point equals the last committed one, yet the hide and show since then force a commit and
    // clear the reapply flag.
    ASSERT_TRUE(manager.anchor_pass("deda-chat", {anchor_epsilon, 20}));
    state = entry(manager, "deda-chat");
    EXPECT_EQ(state.placement_counter, 3u) << "a show or hide re-applies even an unchanged position";
    EXPECT_FALSE(state.reapply);
    EXPECT_FALSE(state.pending_anchored_position);
}

TEST(SurfaceWindowManager, HiddenWindowKeepsItsPositionForTheShowCheck) {
    SurfaceWindowManager manager;
    ASSERT_TRUE(manager.record_surface_window(chat()));
    // The window was never shown, so the pass stores the point without committing it; show_check
    // hands the point over once and records it as last applied.
    ASSERT_TRUE(manager.anchor_pass("deda-chat", {5, 6}));
    EXPECT_EQ(manager.placement_counter("deda-chat").value(), 0u);
    auto move = manager.show_check("deda-chat");
    ASSERT_TRUE(move);
    EXPECT_EQ(move.value(), (SurfacePoint{5, 6}));
    EXPECT_EQ(manager.last_applied_position("deda-chat").value(), (SurfacePoint{5, 6}));
    EXPECT_FALSE(manager.show_check("deda-chat").value()) << "nothing pending any more";
}

TEST(SurfaceWindowManager, HiddenRecordLeavesUnknownEntriesAlone) {
    SurfaceWindowManager manager;
    // The entry made by record_shown is reset, and record_hidden afterwards neither marks it known
    // nor leaves it visible.
    ASSERT_TRUE(manager.record_shown("deda-chat"));
    ASSERT_TRUE(manager.reset("deda-chat"));
    ASSERT_TRUE(manager.record_hidden("deda-chat"));
    auto state = entry(manager, "deda-chat");
    EXPECT_FALSE(state.known);
    EXPECT_FALSE(state.visible);
}

TEST(SurfaceWindowManager, PoisonedLockAnswersItsTextEverywhere) {
    SurfaceWindowManager manager;
    ASSERT_TRUE(manager.record_surface_window(surface_window_spec(play_menu_label)));
    // The lock is poisoned after one record, so an entry exists; each call below must return the
    // same text, and the visibility notice query returns nothing.
    manager.poison();
    const std::string text = "surface window manager lock poisoned";
    EXPECT_EQ(manager.record_surface_window(chat()).error_text(), text);
    EXPECT_EQ(manager.mark_surface_window_ready("quib-menu").error_text(), text);
    EXPECT_EQ(manager.is_surface_window_ready("quib-menu").error_text(), text);
    EXPECT_EQ(manager.note_event_delivered("quib-menu").error_text(), text);
    EXPECT_EQ(manager.show_check("quib-menu").error_text(), text);
    EXPECT_EQ(manager.anchor_pass("deda-chat", {0, 0}).error_text(), text);
    EXPECT_EQ(manager.reset("deda-chat").error_text(), text);
    EXPECT_FALSE(manager.surface_visibility_notice("play-menu"));
}
