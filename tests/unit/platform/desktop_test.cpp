/*
 * Checks the monitor helpers of platform/desktop.h on plain MonitorInfo lists, with no display.
 * monitor_at finds the monitor whose half-open rectangle holds a point, and primary_monitor picks
 * the flagged monitor or falls back. adopt_scale_factors copies scale factors from the host's
 * screens, and xft_scale_factor reads Xft.dpi from resource text.
 */
#include "platform/desktop.h"

#include <gtest/gtest.h>

#include <optional>

using namespace moxtail;

namespace {

MonitorInfo monitor(std::string name, int x, int y, int width, int height, double scale, bool primary = false) {
    return {std::move(name), x, y, width, height, scale, primary};
}

TEST(MonitorLookup, HalfOpenRectanglesAndThePrimaryFallback) {
    std::vector<MonitorInfo> monitors = {monitor("left", -1280, 0, 1280, 1024, 1),
                                         monitor("main", 0, 0, 1920, 1080, 1, true)};
    // "left" spans x from -1280 up to but not including 0, so -1 lies there and 0 belongs to
    // "main"; 1920 is past main's right edge.
    EXPECT_EQ(platform::monitor_at(monitors, -1, 10)->name, "left");
    EXPECT_EQ(platform::monitor_at(monitors, 0, 10)->name, "main");
    EXPECT_EQ(platform::monitor_at(monitors, 1919.5, 1079.5)->name, "main");
    EXPECT_EQ(platform::monitor_at(monitors, 1920, 10), nullptr);
    EXPECT_EQ(platform::monitor_at(monitors, -100, 1050), nullptr) << "below the shorter monitor";
    EXPECT_EQ(platform::primary_monitor(monitors)->name, "main");
    // With no monitor flagged primary, the first in the list is used; an empty list gives null.
    monitors[1].primary = false;
    EXPECT_EQ(platform::primary_monitor(monitors)->name, "left");
    EXPECT_EQ(platform::primary_monitor({}), nullptr);
}

TEST(MonitorLookup, AdoptsTheHostScaleByNameThenByRectangle) {
    std::vector<MonitorInfo> monitors = {monitor("DP-1", 0, 0, 1920, 1080, 1),
                                         monitor("HDMI-1", 1920, 0, 3840, 2160, 1),
                                         monitor("VGA-1", 5760, 0, 800, 600, 1)};
    // DP-1 matches by name even though its width differs by one, and the unnamed host screen
    // matches HDMI-1 by its exact rectangle. VGA-1 has no match.
    std::vector<MonitorInfo> host = {monitor("DP-1", 0, 0, 1919, 1080, 1.25), monitor("", 1920, 0, 3840, 2160, 2)};
    platform::adopt_scale_factors(monitors, host);
    EXPECT_EQ(monitors[0].scale_factor, 1.25);
    EXPECT_EQ(monitors[1].scale_factor, 2);
    EXPECT_EQ(monitors[2].scale_factor, 1) << "no host screen: keeps its own";
}

TEST(XftScaleFactor, ReadsTheLastDpiLine) {
    struct Row {
        const char* resources;
        std::optional<double> scale;
    };
    // The scale is the dpi over 96: 192 gives 2 and 144 gives 1.5. The last Xft.dpi line wins,
    // even without a trailing newline. Zero, non-numeric or nan values, a line not starting with
    // Xft.dpi, and empty text give no scale.
    for (const Row& row : {Row{"Xft.dpi:\t192\n", 2.0}, Row{"Xcursor.size: 24\nXft.dpi: 144\nXft.hinting: 1\n", 1.5},
                           Row{"Xft.dpi: 96\nXft.dpi: 120", 1.25}, Row{"Xft.dpi: 0\n", std::nullopt},
                           Row{"Xft.dpi: lots\n", std::nullopt}, Row{"Xft.dpi: nan\n", std::nullopt},
                           Row{"*Xft.dpi: 192\n", std::nullopt}, Row{"", std::nullopt}})
        EXPECT_EQ(platform::xft_scale_factor(row.resources), row.scale) << row.resources;
}

} // namespace
