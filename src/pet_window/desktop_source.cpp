/*
 * Reads the pointer and the monitors through a platform desktop connection that is opened lazily
 * and guarded by a mutex. When the connection is missing or fails, monitors falls back to the
 * host's monitor list. Any failed read drops the connection, so the next call opens a fresh one.
 * desktop_source keeps a single source per app as managed state.
 */
#include "pet_window/desktop_source.h"

namespace moxtail::pet_window {

PlatformDesktopSource::PlatformDesktopSource(HostPort& host, std::string display)
    : m_host(host), m_display(std::move(display)) {}

// A broken connection is dropped and opened again at the next call.
platform::Desktop* PlatformDesktopSource::desktop() {
    // Open failures are not remembered, so each later call tries again.
    if (!m_desktop) {
        auto opened = platform::Desktop::open(m_display);
        if (opened)
            m_desktop = std::move(*opened);
    }
    return m_desktop.get();
}

std::optional<platform::PhysicalPoint> PlatformDesktopSource::cursor_position() {
    std::lock_guard lock(m_mutex);
    platform::Desktop* connection = desktop();
    if (!connection)
        return std::nullopt;
    auto position = connection->cursor_position();
    if (!position) {
        // Dropping the connection makes the next call reopen it.
        m_desktop.reset();
        return std::nullopt;
    }
    return *position;
}

std::vector<MonitorInfo> PlatformDesktopSource::monitors() {
    // Queried before the lock is taken, so the host call never runs while the mutex is held.
    std::vector<MonitorInfo> host_monitors = m_host.monitors();
    std::lock_guard lock(m_mutex);
    platform::Desktop* connection = desktop();
    if (!connection)
        return host_monitors;
    auto found = connection->monitors();
    if (!found) {
        m_desktop.reset();
        return host_monitors;
    }
    platform::adopt_scale_factors(*found, host_monitors);
    return std::move(*found);
}

std::shared_ptr<DesktopSource> desktop_source(const App& app) {
    // A source that is already managed, such as a test's fake, wins over making a platform one.
    if (auto managed = app.state<DesktopSource>())
        return managed;
    std::shared_ptr<DesktopSource> made = std::make_shared<PlatformDesktopSource>(app.host());
    app.manage<DesktopSource>(made);
    return made;
}

} // namespace moxtail::pet_window
