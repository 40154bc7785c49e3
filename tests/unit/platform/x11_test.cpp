/*
 * Runs the X11 input poller, the key listener and the desktop readers against a private Xvfb
 * server, driving it with xdotool, xmodmap and xrdb as separate client processes. The fixture
 * starts one 1280×800 server for the whole suite and keeps it in a static, so every test shares
 * its key, button, modifier map and resource state. Without Xvfb each test is skipped, and if the
 * server failed to start each test fails with the saved error. Another client's requests take
 * effect at the server's own pace, so checks poll through eventually until the wanted state shows.
 */
#include "pet_window/desktop_source.h"
#include "pet_window/geometry.h"
#include "pet_window/modifier_listener.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "support/fake_host.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace moxtail;

namespace {

constexpr int screen_width = 1280;
constexpr int screen_height = 800;

// One private X server for the suite; the tests put every key and button back up.
class X11Desktop : public ::testing::Test {
protected:
    // Leaves server empty when Xvfb is missing; SetUp then skips each test before it looks at
    // server.
    static void SetUpTestSuite() {
        if (!test::Xvfb::installed())
            return;
        auto started = test::Xvfb::start(screen_width, screen_height);
        if (started)
            server = std::move(*started);
        else
            start_error = started.error_text();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        if (!test::Xvfb::installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server) << start_error;
    }

    // Runs one client command against the shared server's display; a client that cannot run fails
    // the current test.
    static void client(const std::vector<std::string>& argv) {
        auto ran = test::run_x_client(server->display(), argv);
        ASSERT_TRUE(ran) << ran.error_text();
    }

    // The server handles another client's requests in its own time: poll until the state shows, or 5 s pass.
    static bool eventually(platform::InputPoller& poller,
                           const std::function<bool(const platform::InputState&)>& want) {
        // Busy-polls with only a yield between reads. A failed poll is not fatal and is retried
        // until the deadline.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            auto state = poller.poll();
            if (state && want(*state))
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
    }

    // When the poller cannot open, records a non-fatal failure and returns null, which callers
    // check with ASSERT_TRUE.
    static std::unique_ptr<platform::InputPoller> open_poller() {
        auto opened = platform::InputPoller::open(server->display());
        EXPECT_TRUE(opened) << opened.error_text();
        return opened ? std::move(*opened) : nullptr;
    }

    static inline std::unique_ptr<test::Xvfb> server;
    static inline std::string start_error;
};

TEST_F(X11Desktop, PollSeesControlAltAndTheButtons) {
    auto poller = open_poller();
    ASSERT_TRUE(poller);
    // The idle state also shows that no earlier test left a key or button down.
    auto idle = poller->poll();
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->control || idle->alt || idle->left || idle->right);

    client({"xdotool", "keydown", "ctrl"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.control && !s.alt; }));
    client({"xdotool", "keyup", "ctrl"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return !s.control; }));

    // Control_R must count as Control too, not only the key that "ctrl" presses.
    client({"xdotool", "keydown", "Control_R"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.control; })) << "either Control key";
    client({"xdotool", "keyup", "Control_R"});

    client({"xdotool", "keydown", "alt"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.alt && !s.control; }));
    client({"xdotool", "keyup", "alt"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return !s.alt; }));

    // Button 1 maps to left and button 3 to right. Both are released before the last check, so the
    // next test starts idle.
    client({"xdotool", "mousedown", "1"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.left && !s.right; }));
    client({"xdotool", "mousedown", "3"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.left && s.right; }));
    client({"xdotool", "mouseup", "1"});
    client({"xdotool", "mouseup", "3"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return !s.left && !s.right; }));
}

TEST_F(X11Desktop, AltGrIsNotAlt) {
    auto poller = open_poller();
    ASSERT_TRUE(poller);
    client({"xdotool", "keydown", "ISO_Level3_Shift", "keydown", "ctrl"});
    // Control shows that the server has handled the AltGr press before it.
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.control; }));
    // Alt is read only after Control has shown, and the AltGr key held alongside must not set it.
    EXPECT_FALSE(poller->poll()->alt);
    client({"xdotool", "keyup", "ctrl", "keyup", "ISO_Level3_Shift"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return !s.control; }));
}

TEST_F(X11Desktop, FollowsAnAltMovedToAnotherModifier) {
    auto poller = open_poller();
    ASSERT_TRUE(poller);
    // Moves Alt_L from mod1 to mod3, and the poller must still report Alt. The mapping is then put
    // back and checked, so later tests see the usual map.
    client({"xmodmap", "-e", "remove mod1 = Alt_L", "-e", "add mod3 = Alt_L"});
    client({"xdotool", "keydown", "alt"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.alt; }));
    client({"xdotool", "keyup", "alt"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return !s.alt; }));
    client({"xmodmap", "-e", "remove mod3 = Alt_L", "-e", "add mod1 = Alt_L"});
    client({"xdotool", "keydown", "alt"});
    EXPECT_TRUE(eventually(*poller, [](const auto& s) { return s.alt; }));
    client({"xdotool", "keyup", "alt"});
}

// The listener waits on the display while nothing is held: the changes must still wake it, and a held left
// button must still be reported at every pass.
TEST_F(X11Desktop, ListenerReportsDoublePressesAndDragsFromTheDisplay) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    auto keys = std::make_shared<pet_window::PlatformKeySource>(server->display());
    ASSERT_TRUE(pet_window::start_modifier_key_listener(app, keys));
    // The first event is the listener's ready status.
    ASSERT_TRUE(host.wait_for_events(1));

    // A person's taps: 50 ms down, 150 ms apart.
    client({"xdotool", "keydown", "ctrl", "sleep", "0.05", "keyup", "ctrl", "sleep", "0.15", "keydown", "ctrl", "sleep",
            "0.05", "keyup", "ctrl"});
    // The taps put the second press about 200 ms after the first, within 340 ms and past the 70 ms
    // bounce limit, so one double press follows.
    ASSERT_TRUE(host.wait_for_events(2));
    EXPECT_EQ(host.events()[1].event, "quib-control-double");

    client({"xdotool", "mousedown", "1"});
    // Events 0 and 1 are the ready status and the double press, so five means left-down and two
    // left-dragged. This shows a button held without changes is still reported.
    ASSERT_TRUE(host.wait_for_events(5)) << "left-down and two left-dragged";
    client({"xdotool", "mouseup", "1"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits in 100 ms steps until left-up arrives or 5 s pass, since more drags may come before
    // it.
    while (host.events().back().payload != "left-up" && std::chrono::steady_clock::now() < deadline)
        host.wait_for_events(host.events().size() + 1, std::chrono::milliseconds(100));
    auto events = host.events();
    EXPECT_EQ(events[2].payload, "left-down");
    EXPECT_EQ(events[3].payload, "left-dragged");
    EXPECT_EQ(events.back().payload, "left-up");
    EXPECT_TRUE(app.shutdown());
    EXPECT_EQ(keys.use_count(), 1) << "the polling thread has ended";
}

TEST_F(X11Desktop, DisplayBoundsAndCursorComeFromTheScreen) {
    test::FakeHost host;
    pet_window::PlatformDesktopSource desktop(host, server->display());
    // --sync waits until the pointer has moved before the readers run.
    client({"xdotool", "mousemove", "--sync", "300", "200"});
    auto monitors = desktop.monitors();
    ASSERT_EQ(monitors.size(), 1u);
    // primary_monitor returns a pointer into the given vector, so it is compared with the address
    // of the only element.
    EXPECT_EQ(platform::primary_monitor(monitors), &monitors[0]);
    EXPECT_EQ(pet_window::display_bounds(desktop),
              (OrderedJson{{"available", true}, {"left", 0.0}, {"top", 0.0}, {"width", 1280.0}, {"height", 800.0}}));
    // The cursor comes back at the pixel position it was moved to.
    EXPECT_EQ(pet_window::cursor_position(desktop), (OrderedJson{{"available", true}, {"x", 300.0}, {"y", 200.0}}));

    // The host's screens decide the scale factor of a monitor they know.
    host.monitor_list = {{monitors[0].name, 0, 0, screen_width, screen_height, 2, true}};
    // A host screen with the same name and scale 2 makes the 1280×800 screen read as 640×400.
    EXPECT_EQ(pet_window::display_bounds(desktop),
              (OrderedJson{{"available", true}, {"left", 0.0}, {"top", 0.0}, {"width", 640.0}, {"height", 400.0}}));
}

TEST_F(X11Desktop, ScaleFactorFollowsXftDpi) {
    // The process id keeps this file name apart from other runs.
    auto dir = ::testing::TempDir() + "moxtail-xrdb-" + std::to_string(::getpid());
    std::string file = dir + ".resources";
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("Xft.dpi: 144\n", out);
        std::fclose(out);
    }
    // -nocpp loads the file as written, with no preprocessor pass.
    client({"xrdb", "-nocpp", "-merge", file});
    auto desktop = platform::Desktop::open(server->display());
    ASSERT_TRUE(desktop);
    auto monitors = (*desktop)->monitors();
    // The resource is removed and the file deleted before any assertion can end the test, so
    // Xft.dpi 144 does not stay on the shared server.
    client({"xrdb", "-nocpp", "-remove", file});
    std::remove(file.c_str());
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 1u);
    // 144 / 96 = 1.5.
    EXPECT_EQ((*monitors)[0].scale_factor, 1.5);
}

} // namespace
