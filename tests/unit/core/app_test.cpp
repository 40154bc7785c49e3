/*
 * Checks App's event, state and shutdown behaviour against a FakeHost. emit sends to the target *
 * and emit_to sends to one window label; once shutdown has returned, further emits are dropped.
 * Managed state is found by its type, and a type never managed reads as null. shutdown runs its
 * hooks last-registered first, waits for running tasks, and returns false when a task outlives the
 * timeout; a task spawned after that must not start.
 */
#include "core/app.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace moxtail;

TEST(App, EmitsSerializedPayloadsUntilShutdown) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    app.emit("quib-config-changed", OrderedJson{{"version", 11}});
    app.emit_to("main", "quib-global-pointer", "left-down");
    ASSERT_TRUE(app.shutdown());
    app.emit("late", nullptr);
    auto events = host.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].target, "*");
    EXPECT_EQ(events[0].payload["version"], 11);
    EXPECT_EQ(events[1].target, "main");
    EXPECT_EQ(events[1].payload, "left-down");
}

TEST(App, ManagedStateIsKeyedByType) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    EXPECT_EQ(app.state<int>(), nullptr);
    app.manage(std::make_shared<int>(7));
    app.manage(std::make_shared<std::string>("tray"));
    EXPECT_EQ(*app.state<int>(), 7);
    EXPECT_EQ(*app.state<std::string>(), "tray");
}

TEST(App, ShutdownRunsHooksLastFirstAndWaitsForTasks) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    std::vector<int> order;
    app.on_shutdown([&] { order.push_back(1); });
    app.on_shutdown([&] { order.push_back(2); });
    std::atomic<bool> finished{false};
    std::promise<void> started;
    app.spawn_task([&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    // Waiting until the task has begun ensures shutdown finds it running rather than not yet
    // started.
    started.get_future().wait();
    EXPECT_TRUE(app.shutdown());
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(App, ShutdownGivesUpOnAStuckTask) {
    test::FakeHost host;
    // The promise lives outside the App and is fulfilled only after the App is destroyed, so this
    // test would hang if destroying an App waited for its stuck task.
    auto release = std::make_shared<std::promise<void>>();
    auto released = release->get_future().share();
    {
        App app(host, "/tmp/unused");
        app.spawn_task([released] { released.wait(); });
        EXPECT_FALSE(app.shutdown(std::chrono::milliseconds(20)));
        app.spawn_task([] { FAIL() << "no task may start after shutdown"; });
    }
    release->set_value();
}
