/*
 * Sends page-style calls through commands::dispatch_command for the rows the pet window answers,
 * with a fake desktop managed as the App's DesktopSource. The fake has one primary 3840×2160
 * monitor at scale 2, with the cursor at physical (2000, 50). Each row checks that dispatch
 * handles the name and that the responder ran before dispatch returned. It then checks the
 * answer's ok flag and text.
 */
#include "commands/dispatch.h"
#include "fake_desktop.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

using namespace moxtail;

namespace {

// The rows of the command table that the pet window's bodies answer, decoded and answered as a page sees them.
TEST(PetWindowRows, AnswerThroughTheCommandTable) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    app.manage<pet_window::DesktopSource>(std::make_shared<test::FakeDesktop>(
        platform::PhysicalPoint{2000, 50}, std::vector<MonitorInfo>{{"DP-1", 0, 0, 3840, 2160, 2, true}}));
    struct Row {
        const char* name;
        const char* body;
        bool ok;
        const char* text;
    };
    // A body missing y is rejected with the error text shown. No window is created on the host in
    // this test, so focusing the main window fails.
    for (const Row& row : {
             // Physical sizes are divided by scale 2: 3840×2160 gives 1920×1080, and the cursor at
             // (2000, 50) gives (1000, 25).
             Row{"get_display_bounds", "{}", true,
                 R"({"available":true,"left":0.0,"top":0.0,"width":1920.0,"height":1080.0})"},
             Row{"get_cursor_position", "{}", true, R"({"available":true,"x":1000.0,"y":25.0})"},
             Row{"screen_tutor_target_point", R"({"x":250000,"y":40})", true,
                 R"({"available":true,"x":50000.0,"y":20.0,"scaleFactor":2.0})"},
             Row{"screen_tutor_target_point", R"({"x":1})", false,
                 "invalid args `y` for command `screen_tutor_target_point`: command screen_tutor_target_point "
                 "missing required key y"},
             Row{"focus_pet_window", "{}", false, "main window unavailable"},
         }) {
        std::optional<bridge::Answer> answer;
        bridge::CommandCall call;
        call.name = row.name;
        call.body = Json::parse(row.body);
        call.window = "main";
        // The responder stores the answer; the checks below need it to be set by the time
        // dispatch_command returns.
        call.responder = [&answer](bridge::Answer given) { answer = std::move(given); };
        ASSERT_TRUE(commands::dispatch_command(app, call)) << row.name;
        ASSERT_TRUE(answer) << row.name;
        EXPECT_EQ(answer->ok, row.ok) << row.name;
        EXPECT_EQ(answer->text, row.text) << row.name;
    }
}

} // namespace
