/*
 * Checks the thread that start_modifier_key_listener runs over a KeySource, and the platform key
 * source when no display can be opened. HeldLeftButton always returns a held left button and lets
 * a test wait until the thread has read it a given number of times. The tests expect the ready
 * status first, and that shutdown ends the thread and drops its shared copy of the source. They
 * also expect that starting after shutdown does nothing yet still reports success.
 */
#include "core/events.h"
#include "pet_window/modifier_listener.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace moxtail;
using namespace moxtail::pet_window;

namespace {

// Holds the left button down and counts the reads.
class HeldLeftButton : public KeySource {
public:
    // Called from the listener thread; the count and the notify happen under the mutex, so
    // wait_for_reads cannot miss an update.
    platform::InputState read() override {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        m_changed.notify_all();
        return {false, false, true, false};
    }
    // Returns false if fewer than count reads happen within 5 s, so a stalled thread fails the
    // test instead of hanging it.
    bool wait_for_reads(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_reads >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reads = 0;
};

TEST(ModifierKeyListener, ReportsReadyThenPollsUntilShutdownJoinsIt) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    auto keys = std::make_shared<HeldLeftButton>();
    ASSERT_TRUE(start_modifier_key_listener(app, keys));
    ASSERT_TRUE(keys->wait_for_reads(3));
    // Three events: the ready status, then left-down and one left-dragged from the held button.
    ASSERT_TRUE(host.wait_for_events(3));
    auto events = host.events();
    EXPECT_EQ(events[0].target, "*");
    EXPECT_EQ(events[0].event, events::quib_control_listener_status);
    EXPECT_EQ(events[0].payload, "ready");
    EXPECT_EQ(events[1].target, "main");
    EXPECT_EQ(events[1].payload, "left-down");
    EXPECT_EQ(events[2].payload, "left-dragged");

    // Shutdown runs on another thread so that a hang fails after 5 s instead of blocking the test.
    auto stopped = std::async(std::launch::async, [&] { return app.shutdown(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "shutdown hangs";
    EXPECT_TRUE(stopped.get());
    // The thread has ended and released its copy of the key source.
    EXPECT_EQ(keys.use_count(), 1);
}

TEST(ModifierKeyListener, DoesNotStartOnceShutdownBegan) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    ASSERT_TRUE(app.shutdown());
    auto keys = std::make_shared<HeldLeftButton>();
    // Starting after shutdown still returns success, yet the source is not kept and nothing is
    // emitted.
    ASSERT_TRUE(start_modifier_key_listener(app, keys));
    EXPECT_EQ(keys.use_count(), 1);
    EXPECT_TRUE(host.events().empty());
}

TEST(PlatformKeySource, WithoutADisplayReadsNothingHeldAndWarnsOnce) {
    // No X server answers on this display name, so opening fails. Both reads come back with
    // nothing held, and only one warning line is printed.
    pet_window::PlatformKeySource keys("unix:65000");
    ::testing::internal::CaptureStderr();
    auto first = keys.read();
    auto second = keys.read();
    std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(first.control || first.alt || first.left || first.right);
    EXPECT_FALSE(second.control || second.alt || second.left || second.right);
    EXPECT_FALSE(keys.wakes_on_change());
    EXPECT_EQ(warnings, "warning: global key and button watching is unavailable: cannot open X display unix:65000\n");
}

} // namespace
