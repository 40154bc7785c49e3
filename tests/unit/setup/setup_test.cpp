/*
 * Checks startup::setup_app, which runs the SetupSteps callbacks and the host's window and tray
 * calls in a fixed order. RecordingHost writes each window-flag and tray call into the same log as
 * the step callbacks, so one vector shows how they interleave. The fixture creates the "main"
 * window first, and logging_steps wires every step to log its name and return a result the test
 * can set. The tests pin the order, which failures stop set-up (avatars folder, input polling),
 * and which are only warned about or ignored (tray, window flags, keymenu filter). They also cover
 * a missing pet window and unwired steps.
 */
#include "main/setup.h"
#include "support/fake_host.h"
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

using namespace moxtail;
using namespace moxtail::startup;

namespace {

// Logs the window and tray calls that set-up makes, in order, into the same list as the steps.
class RecordingHost : public test::FakeHost {
public:
    // Keeps a reference to the fixture's log, which is declared before host and so is built first.
    explicit RecordingHost(std::vector<std::string>& log) : m_log(log) {}

    // Logs, then delegates, so FakeHost still records the flag and applies its failure switches.
    Result<void> set_always_on_top(const std::string& label, bool on) override {
        m_log.push_back("always_on_top " + label + " " + (on ? "on" : "off"));
        return FakeHost::set_always_on_top(label, on);
    }
    Result<void> set_skip_taskbar(const std::string& label, bool skip) override {
        m_log.push_back("skip_taskbar " + label + " " + (skip ? "on" : "off"));
        return FakeHost::set_skip_taskbar(label, skip);
    }
    Result<void> set_decorations(const std::string& label, bool decorations) override {
        m_log.push_back("decorations " + label + " " + (decorations ? "on" : "off"));
        return FakeHost::set_decorations(label, decorations);
    }
    Result<void> create_tray(const std::string& id, const std::string& tooltip,
                             const std::vector<TrayMenuEntry>& entries) override {
        m_log.push_back("tray");
        return FakeHost::create_tray(id, tooltip, entries);
    }

private:
    std::vector<std::string>& m_log;
};

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        WindowDescription main_window;
        main_window.label = "main";
        ASSERT_TRUE(host.create_window(main_window));
    }
    void TearDown() override { app.shutdown(); }

    SetupSteps logging_steps() {
        SetupSteps steps;
        steps.create_ai_runtime_registry = [this](const App&) { log.push_back("registry"); };
        steps.allow_avatar_folder = [this](const App&) -> Result<void> {
            log.push_back("avatars");
            return avatars_result;
        };
        // Always fails; the tests expect set-up to go on with no warning printed.
        steps.install_keymenu_filter = [this](const App&, const std::string& label) -> Result<void> {
            log.push_back("keymenu " + label);
            return fail("not a Win32 window");
        };
        // Returns zh-CN, which picks the tray label checked in RunsEveryStepInOrder.
        steps.current_language = [this](const App&) {
            log.push_back("language");
            return std::string("zh-CN");
        };
        steps.prepare_surface_windows = [this](const App&) { log.push_back("surfaces"); };
        steps.start_input_polling = [this](const App&) -> Result<void> {
            log.push_back("polling");
            return polling_result;
        };
        return steps;
    }

    // Declared before host and app, which depend on it and are built in member order.
    std::vector<std::string> log;
    RecordingHost host{log};
    App app{host, "/nonexistent/moxtail-test", 1};
    Result<void> avatars_result = success();
    Result<void> polling_result = success();
};

} // namespace

TEST_F(Setup, RunsEveryStepInOrder) {
    testing::internal::CaptureStderr();
    auto result = setup_app(app, logging_steps());
    // Empty stderr shows that the keymenu filter's failure is not reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(result) << result.error_text();
    EXPECT_EQ(log, (std::vector<std::string>{"registry", "avatars", "always_on_top main on", "skip_taskbar main on",
                                             "decorations main off", "keymenu main", "language", "tray", "surfaces",
                                             "polling"}));
    // The first tray entry carries the label for the zh-CN language the step returned.
    EXPECT_EQ(host.tray_entries.front().label, "设置");
    // Set-up stores the tray menu items in the App's state once the tray is made.
    EXPECT_TRUE(app.state<tray::TrayMenuItems>());
}

TEST_F(Setup, StopsWhenTheAvatarsFolderFails) {
    avatars_result = fail("cannot create the avatars folder: Permission denied");
    auto result = setup_app(app, logging_steps());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error_text(), "cannot create the avatars folder: Permission denied");
    // The avatar error ends set-up before any window flag or the tray.
    EXPECT_EQ(log, (std::vector<std::string>{"registry", "avatars"}));
    EXPECT_FALSE(app.state<tray::TrayMenuItems>());
}

TEST_F(Setup, RunsOnWithoutTrayAndGivesThePetWindowItsTaskbarButtonAndFrameBack) {
    host.fail_tray = true;
    host.tray_error = "no system tray host";
    testing::internal::CaptureStderr();
    auto result = setup_app(app, logging_steps());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: failed to set up tray; continuing without tray: no system tray host\n");
    ASSERT_TRUE(result);
    // After the tray fails, skip_taskbar is turned off and decorations on before surfaces;
    // always_on_top stays on.
    EXPECT_EQ(log, (std::vector<std::string>{"registry", "avatars", "always_on_top main on", "skip_taskbar main on",
                                             "decorations main off", "keymenu main", "language", "tray",
                                             "skip_taskbar main off", "decorations main on", "surfaces", "polling"}));
    EXPECT_FALSE(host.windows["main"].skip_taskbar);
    EXPECT_TRUE(host.windows["main"].decorations);
    EXPECT_TRUE(host.windows["main"].always_on_top);
    EXPECT_FALSE(app.state<tray::TrayMenuItems>());
}

TEST_F(Setup, SkipsTheWindowStepsWithoutAPetWindow) {
    host.windows.clear();
    host.fail_tray = true;
    testing::internal::CaptureStderr();
    // No tray_error is set here, so the warning carries FakeHost's own text.
    auto result = setup_app(app, logging_steps());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: failed to set up tray; continuing without tray: no tray host\n");
    ASSERT_TRUE(result);
    // Without a main window there are no flag calls, no keymenu call and nothing to undo after the
    // tray fails.
    EXPECT_EQ(log, (std::vector<std::string>{"registry", "avatars", "language", "tray", "surfaces", "polling"}));
}

TEST_F(Setup, IgnoresWindowFlagErrors) {
    host.fail_window_ops = true;
    // Every window call fails, yet set-up succeeds and reaches its last step.
    auto result = setup_app(app, logging_steps());
    ASSERT_TRUE(result);
    EXPECT_EQ(log.back(), "polling");
}

TEST_F(Setup, FailsWhenTheInputPollingCannotStart) {
    polling_result = fail("cannot start the input polling thread: Resource temporarily unavailable");
    auto result = setup_app(app, logging_steps());
    ASSERT_FALSE(result);
    // The polling error is returned unchanged.
    EXPECT_EQ(result.error_text(), "cannot start the input polling thread: Resource temporarily unavailable");
}

TEST_F(Setup, SkipsStepsThatAreNotWiredAndLabelsTheTrayInEnglish) {
    // With no callbacks wired, none is called. The tray label falls back to English, and the
    // window flags are still applied, leaving decorations off.
    auto result = setup_app(app, SetupSteps{});
    ASSERT_TRUE(result);
    EXPECT_EQ(host.tray_entries.front().label, "Settings");
    EXPECT_FALSE(host.windows["main"].decorations);
}
