/*
 * Holds the monitor helpers that do not depend on the platform: looking up a point, choosing the
 * primary monitor, copying scale factors from the host's monitor list, and reading the Xft.dpi
 * line of an X resource text. Lookups return pointers into the caller's vector, so a result is
 * valid only while that vector is unchanged.
 */
#include "platform/desktop.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace moxtail::platform {

const MonitorInfo* monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y) {
    for (const auto& monitor : monitors) {
        double left = monitor.x;
        double top = monitor.y;
        // Edges are half-open, so an x equal to left plus width falls outside this monitor; when
        // monitors overlap, the first in the list wins.
        if (x >= left && x < left + monitor.width && y >= top && y < top + monitor.height)
            return &monitor;
    }
    return nullptr;
}

const MonitorInfo* primary_monitor(const std::vector<MonitorInfo>& monitors) {
    for (const auto& monitor : monitors)
        if (monitor.primary)
            return &monitor;
    return monitors.empty() ? nullptr : &monitors.front();
}

void adopt_scale_factors(std::vector<MonitorInfo>& monitors, const std::vector<MonitorInfo>& host_monitors) {
    for (auto& monitor : monitors) {
        const MonitorInfo* match = nullptr;
        // A name match is tried first over all host monitors, the last equal name winning; an
        // empty name never matches by name.
        for (const auto& host : host_monitors)
            if (!monitor.name.empty() && host.name == monitor.name)
                match = &host;
        // Only when no name matched does the exact rectangle decide; a monitor with no match keeps
        // its own scale factor.
        for (const auto& host : host_monitors)
            if (!match && host.x == monitor.x && host.y == monitor.y && host.width == monitor.width &&
                host.height == monitor.height)
                match = &host;
        if (match)
            monitor.scale_factor = match->scale_factor;
    }
}

std::optional<double> xft_scale_factor(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    std::optional<double> found;
    std::size_t start = 0;
    while (start < resources.size()) {
        std::size_t end = resources.find('\n', start);
        if (end == std::string_view::npos)
            end = resources.size();
        std::string_view line = resources.substr(start, end - start);
        start = end + 1;
        // Only lines that begin exactly with the key count, so leading blanks or other resources
        // are skipped.
        if (line.substr(0, key.size()) != key)
            continue;
        std::string value(line.substr(key.size()));
        char* rest = nullptr;
        double dpi = std::strtod(value.c_str(), &rest);
        // The last setting of a resource wins, as in the resource manager itself.
        found =
            rest != value.c_str() && std::isfinite(dpi) && dpi > 0 ? std::optional<double>(dpi / 96.0) : std::nullopt;
    }
    return found;
}

} // namespace moxtail::platform
