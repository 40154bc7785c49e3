#pragma once

#include "core/app.h"
#include "core/host_port.h"
#include "platform/desktop.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace moxtail::pet_window {

// Where the geometry commands read the desktop: the pointer and the monitors in physical pixels, afresh at
// every call. Tests manage a fake one as App state.
class DesktopSource {
public:
    virtual ~DesktopSource() = default;
    // Nothing when the pointer cannot be read.
    virtual std::optional<platform::PhysicalPoint> cursor_position() = 0;
    // Empty when no monitor can be found.
    virtual std::vector<MonitorInfo> monitors() = 0;
};

// The X11 desktop on a private connection, with the scale factors that the host's screens use.
class PlatformDesktopSource : public DesktopSource {
public:
    // host must outlive the source.
    explicit PlatformDesktopSource(HostPort& host, std::string display = {});

    // Thread: event loop (it asks the host for its screens).
    std::optional<platform::PhysicalPoint> cursor_position() override;
    std::vector<MonitorInfo> monitors() override;

private:
    platform::Desktop* desktop();

    HostPort& m_host;
    std::string m_display;
    std::mutex m_mutex;
    std::unique_ptr<platform::Desktop> m_desktop;
};

// The source managed by app, else a PlatformDesktopSource made now and managed from then on. Thread: event loop.
std::shared_ptr<DesktopSource> desktop_source(const App& app);

} // namespace moxtail::pet_window
