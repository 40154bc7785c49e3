/*
 * Tests the desktop geometry answers built from a DesktopSource: display bounds and cursor
 * position in logical pixels, and the conversion of a physical point into a logical target. A
 * FakeDesktop supplies a fixed pointer and monitor list for each table row. The chosen monitor is
 * the one holding the point, with a right edge belonging to the next monitor, else the primary,
 * else the first. Its scale divides all coordinates, and a zero or NaN scale counts as 1. Results
 * are JSON objects with an available flag, and the last tests reach the same logic through App
 * commands.
 */
#include "fake_desktop.h"
#include "pet_window/commands.h"
#include "pet_window/geometry.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace moxtail;
using namespace moxtail::pet_window;

namespace {

using test::FakeDesktop;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Builds a monitor with an empty name; position and size are in physical pixels.
MonitorInfo monitor(int x, int y, int width, int height, double scale, bool primary = false) {
    return {"", x, y, width, height, scale, primary};
}

// Keys in order, booleans exactly, numbers to 1e-9.
void expect_answer(const OrderedJson& actual, const OrderedJson& expected) {
    // Sizes are checked first so the paired walk never runs past the end of actual; keys are then
    // compared by position, which fixes their order.
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    auto a = actual.begin();
    for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
        EXPECT_EQ(a.key(), e.key());
        if (e->is_number())
            EXPECT_NEAR(a->get<double>(), e->get<double>(), 1e-9) << e.key() << " of " << actual.dump();
        else
            EXPECT_EQ(*a, *e) << e.key();
    }
}

OrderedJson bounds(bool available, double left, double top, double width, double height) {
    return {{"available", available}, {"left", left}, {"top", top}, {"width", width}, {"height", height}};
}
OrderedJson position(bool available, double x, double y) {
    return {{"available", available}, {"x", x}, {"y", y}};
}
OrderedJson target(bool available, double x, double y, double scale) {
    return {{"available", available}, {"x", x}, {"y", y}, {"scaleFactor", scale}};
}

// A scale-1 primary at the origin and a scale-2 monitor starting at physical x 1920, so the second
// has logical left 1920 / 2 = 960 and width 3840 / 2 = 1920.
const std::vector<MonitorInfo> scales_one_and_two = {monitor(0, 0, 1920, 1080, 1, true),
                                                     monitor(1920, 0, 3840, 2160, 2)};

struct DesktopRow {
    const char* name;
    std::optional<platform::PhysicalPoint> pointer;
    std::vector<MonitorInfo> monitors;
    OrderedJson bounds;
    OrderedJson cursor;
};
// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const DesktopRow& row, std::ostream* out) {
    *out << row.name;
}

class DesktopAnswers : public ::testing::TestWithParam<DesktopRow> {};

TEST_P(DesktopAnswers, BoundsAndCursorInLogicalPixels) {
    // For example, pointer 2000,50 lies on the scale-2 monitor, giving bounds 960,0,1920,1080 and
    // cursor 1000,25. A pointer outside every monitor still takes the scale of the fallback
    // monitor, as in -5000 / 2 = -2500. With no monitors the bounds are unavailable but the cursor
    // passes through at scale 1. A zero-width monitor is reported unavailable yet still scales the
    // pointer.
    FakeDesktop desktop(GetParam().pointer, GetParam().monitors);
    expect_answer(display_bounds(desktop), GetParam().bounds);
    expect_answer(cursor_position(desktop), GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, DesktopAnswers,
    ::testing::Values(
        DesktopRow{"pointer_on_the_scale_one_monitor", platform::PhysicalPoint{100, 50}, scales_one_and_two,
                   bounds(true, 0, 0, 1920, 1080), position(true, 100, 50)},
        DesktopRow{"pointer_on_the_scale_two_monitor", platform::PhysicalPoint{2000, 50}, scales_one_and_two,
                   bounds(true, 960, 0, 1920, 1080), position(true, 1000, 25)},
        DesktopRow{"right_edge_belongs_to_the_next_monitor", platform::PhysicalPoint{1920, 0}, scales_one_and_two,
                   bounds(true, 960, 0, 1920, 1080), position(true, 960, 0)},
        DesktopRow{"secondary_at_one_and_a_half",
                   platform::PhysicalPoint{2880, 100},
                   {monitor(0, 0, 1920, 1080, 1, true), monitor(1920, 0, 2560, 1440, 1.5)},
                   bounds(true, 1280, 0, 2560 / 1.5, 960),
                   position(true, 1920, 100 / 1.5)},
        DesktopRow{"point_between_monitors_uses_the_primary",
                   platform::PhysicalPoint{1950, 10},
                   {monitor(0, 0, 1920, 1080, 1), monitor(2000, 0, 2000, 1000, 2, true)},
                   bounds(true, 1000, 0, 1000, 500),
                   position(true, 975, 5)},
        DesktopRow{"without_a_primary_flag_the_first_monitor",
                   platform::PhysicalPoint{-5000, -5000},
                   {monitor(100, 0, 800, 600, 2), monitor(900, 0, 800, 600, 1)},
                   bounds(true, 50, 0, 400, 300),
                   position(true, -2500, -2500)},
        DesktopRow{"unreadable_pointer", std::nullopt, scales_one_and_two, bounds(true, 0, 0, 1920, 1080),
                   position(false, 0, 0)},
        DesktopRow{"no_monitor",
                   platform::PhysicalPoint{300, 200},
                   {},
                   bounds(false, 0, 0, 0, 0),
                   position(true, 300, 200)},
        DesktopRow{"no_monitor_and_no_pointer", std::nullopt, {}, bounds(false, 0, 0, 0, 0), position(false, 0, 0)},
        DesktopRow{"scale_zero_counts_as_one",
                   platform::PhysicalPoint{10, 20},
                   {monitor(0, 0, 1280, 800, 0, true)},
                   bounds(true, 0, 0, 1280, 800),
                   position(true, 10, 20)},
        DesktopRow{"scale_nan_counts_as_one",
                   platform::PhysicalPoint{10, 20},
                   {monitor(0, 0, 1280, 800, nan, true)},
                   bounds(true, 0, 0, 1280, 800),
                   position(true, 10, 20)},
        DesktopRow{"empty_monitor_is_not_available",
                   platform::PhysicalPoint{5000, 0},
                   {monitor(0, 0, 0, 800, 2, true)},
                   bounds(false, 0, 0, 0, 400),
                   position(true, 2500, 0)}),
    [](const auto& row) { return std::string(row.param.name); });

struct TargetRow {
    const char* name;
    double x;
    double y;
    std::vector<MonitorInfo> monitors;
    OrderedJson answer;
};
void PrintTo(const TargetRow& row, std::ostream* out) {
    *out << row.name;
}

class TargetPoints : public ::testing::TestWithParam<TargetRow> {};

TEST_P(TargetPoints, ConvertsAPhysicalPoint) {
    // The pointer plays no part here; the monitor is chosen from the given point. The physical
    // point is first clamped to ±100000, so 250000 becomes 100000 and halves to 50000. The
    // quotient is clamped again, so 90000 / 0.5 = 180000 becomes 100000. An infinite quotient such
    // as 1 / 1e-310 becomes 0. A NaN or infinite input is unavailable with scale 1, while
    // otherwise the monitor's own scale is reported.
    FakeDesktop desktop(platform::PhysicalPoint{0, 0}, GetParam().monitors);
    expect_answer(screen_target_point(desktop, GetParam().x, GetParam().y), GetParam().answer);
}

const std::vector<MonitorInfo> primary_scale_two = {monitor(0, 0, 3840, 2160, 2, true)};

INSTANTIATE_TEST_SUITE_P(
    Geometry, TargetPoints,
    ::testing::Values(
        TargetRow{"clamped_before_the_scale", 250000, 40, primary_scale_two, target(true, 50000, 20, 2)},
        TargetRow{"clamped_below", -250000, -100001, primary_scale_two, target(true, -50000, -50000, 2)},
        TargetRow{"on_the_monitor_that_holds_it", 2000, 100, scales_one_and_two, target(true, 1000, 50, 2)},
        TargetRow{"clamped_again_after_the_scale",
                  90000,
                  10,
                  {monitor(0, 0, 100, 100, 0.5, true)},
                  target(true, 100000, 20, 0.5)},
        TargetRow{
            "huge_quotient_clamped", 1, 0, {monitor(0, 0, 100, 100, 1e-300, true)}, target(true, 100000, 0, 1e-300)},
        TargetRow{"infinite_quotient_becomes_zero",
                  1,
                  0,
                  {monitor(0, 0, 100, 100, 1e-310, true)},
                  target(true, 0, 0, 1e-310)},
        TargetRow{"no_monitor_scale_one", 70, 80, {}, target(true, 70, 80, 1)},
        TargetRow{"scale_zero_counts_as_one", 70, 80, {monitor(0, 0, 100, 100, 0, true)}, target(true, 70, 80, 1)},
        TargetRow{"x_nan", nan, 10, primary_scale_two, target(false, 0, 0, 1)},
        TargetRow{"y_infinite", 10, -inf, primary_scale_two, target(false, 0, 0, 1)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GeometryCommands, ReadTheManagedDesktop) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    // The template argument stores the fake under DesktopSource rather than FakeDesktop, since
    // managed state is keyed by type.
    app.manage<DesktopSource>(std::make_shared<FakeDesktop>(platform::PhysicalPoint{2000, 50}, scales_one_and_two));
    expect_answer(*commands::get_display_bounds(app), bounds(true, 960, 0, 1920, 1080));
    expect_answer(*commands::get_cursor_position(app), position(true, 1000, 25));
    expect_answer(*commands::screen_tutor_target_point(app, 2000, 100), target(true, 1000, 50, 2));
}

TEST(FocusPetWindow, FocusesMainOrExplainsWhyNot) {
    test::FakeHost host;
    App app(host, "/tmp/unused");
    // Without a main window the command fails with a message. Once the window exists, the command
    // focuses it and returns null. A host that refuses window operations produces its own error.
    auto missing = commands::focus_pet_window(app);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error_text(), "main window unavailable");

    WindowDescription main;
    main.label = "main";
    ASSERT_TRUE(host.create_window(main));
    auto focused = commands::focus_pet_window(app);
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->is_null());
    EXPECT_TRUE(host.windows["main"].focused);

    host.fail_window_ops = true;
    auto refused = commands::focus_pet_window(app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error_text(), "window operation failed");
}

} // namespace
