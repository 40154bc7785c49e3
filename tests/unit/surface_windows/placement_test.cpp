/*
 * Tests where surface windows are placed, using the cursor and monitor list that the fixture's
 * placement source supplies. Fallbacks cover no cursor, no monitors, and a cursor outside every
 * monitor. Monitor rows are given in physical pixels with a scale factor, while the expected
 * points are logical.
 */
#include "surface_fixture.h"

using namespace moxtail;
using namespace moxtail::surface_windows;
using moxtail::test::SurfaceTest;

namespace {

struct CursorCase {
    const char* name;
    std::optional<platform::PhysicalPoint> cursor;
    std::vector<MonitorInfo> screens;
    SurfacePoint anchored; // cursor_anchored_position(420)
};

const MonitorInfo full_hd{"a", 0, 0, 1920, 1080, 1, true};
const MonitorInfo scaled{"b", 0, 0, 2880, 1620, 1.5, true};
const MonitorInfo narrow{"c", 100, 0, 500, 1080, 1, true};

// Cursor points are divided by the scale and offset by 12, so (300, 300) at 1.5 gives 212. On the
// narrow monitor x is held at its left edge plus 8, which is 108, and with no cursor the point is
// (96, 96).
const CursorCase cursor_cases[] = {
    {"near the bottom right corner", platform::PhysicalPoint{1900, 1000}, {full_hd}, {1392, 652}},
    {"near the top left corner", platform::PhysicalPoint{100, 100}, {full_hd}, {112, 112}},
    {"on a scaled monitor", platform::PhysicalPoint{300, 300}, {scaled}, {212, 212}},
    {"on a monitor narrower than the window", platform::PhysicalPoint{550, 100}, {narrow}, {108, 112}},
    {"with no monitor at all", platform::PhysicalPoint{50, 60}, {}, {62, 72}},
    {"with no cursor", std::nullopt, {full_hd}, {96, 96}},
};

} // namespace

TEST_F(SurfaceTest, CursorAnchoredPosition) {
    for (const auto& row : cursor_cases) {
        SCOPED_TRACE(row.name);
        cursor = row.cursor;
        screens = row.screens;
        EXPECT_EQ(cursor_anchored_position(app, 420), row.anchored);
    }
}

TEST_F(SurfaceTest, CursorOutsideEveryMonitorUsesThePrimaryOne) {
    cursor = platform::PhysicalPoint{5000, 5000};
    // Neither monitor holds (5000, 5000), so the primary one at the origin is used, and centring
    // 460x480 on it gives (730, 300).
    screens = {screen(1920, 0, 1920, 1080, 1, false), screen(0, 0, 1920, 1080, 1, true)};
    EXPECT_EQ(cursor_anchored_position(app, 420), (SurfacePoint{1392, 652}));
    EXPECT_EQ(centered_on_cursor_monitor(app, 460, 480), (SurfacePoint{730, 300}));
}

TEST_F(SurfaceTest, CenteredOnCursorMonitor) {
    cursor = platform::PhysicalPoint{2000, 10};
    screens = {screen(0, 0, 1920, 1080), screen(1920, 0, 400, 300, 1, false)};
    // The 400x300 monitor is smaller than the window, so the window sits 8 in from its corner:
    // (1920 + 8, 0 + 8).
    EXPECT_EQ(centered_on_cursor_monitor(app, 460, 480), (SurfacePoint{1928, 8})) << "too small: 8 inside";
    cursor = platform::PhysicalPoint{10, 10};
    EXPECT_EQ(centered_on_cursor_monitor(app, 460, 480), (SurfacePoint{730, 300}));
    cursor.reset();
    EXPECT_EQ(centered_on_cursor_monitor(app, 460, 480), (SurfacePoint{730, 300})) << "no cursor: primary";
    screens.clear();
    // With no monitors, the centred point falls back to (96, 96).
    EXPECT_EQ(centered_on_cursor_monitor(app, 460, 480), (SurfacePoint{96, 96}));
}

TEST_F(SurfaceTest, WithoutAPlacementSourceTheHostsMonitorsServe) {
    // An empty pointer replaces the fixture's source, so placement reads the host's monitor_list:
    // (1000 - 400) / 2 = 300 and (800 - 270) / 2 = 265.
    app.manage(std::shared_ptr<PlacementSource>());
    host.monitor_list = {screen(0, 0, 1000, 800)};
    EXPECT_EQ(cursor_anchored_position(app, 420), (SurfacePoint{96, 96}));
    EXPECT_EQ(centered_on_cursor_monitor(app, 400, 270), (SurfacePoint{300, 265}));
}

TEST_F(SurfaceTest, MonitorBoundsAtPoint) {
    screens = {screen(0, 0, 1920, 1080), screen(1920, 0, 1920, 1080, 1, false)};
    auto bounds = monitor_bounds_at_point(app, 1920, 500);
    EXPECT_EQ(bounds.x, 1920);
    EXPECT_EQ(bounds.width, 1920);
    // 2880x1620 at scale 1.5 is 1920x1080 logical, as the width and height checks below show.
    screens = {screen(0, 0, 2880, 1620, 1.5), screen(2880, 0, 1920, 1080, 0, false)};
    bounds = monitor_bounds_at_point(app, 2900, 10);
    EXPECT_EQ(bounds.x, 2880) << "a scale that is not above 0 counts as 1";
    bounds = monitor_bounds_at_point(app, 100, 100);
    EXPECT_EQ(bounds.width, 1920);
    EXPECT_EQ(bounds.height, 1080);

    screens.clear();
    bounds = monitor_bounds_at_point(app, 100, 100);
    // With no monitors the bounds are 1280x800 centred on the point: -540 + 640 = 100 and -300 +
    // 400 = 100.
    EXPECT_EQ((std::vector<double>{bounds.x, bounds.y, bounds.width, bounds.height}),
              (std::vector<double>{-540, -300, 1280, 800}));
}
