#pragma once

#include "pet_window/desktop_source.h"

#include <optional>
#include <vector>

namespace moxtail::test {

// A desktop with a fixed pointer (or none) and fixed monitors.
class FakeDesktop : public pet_window::DesktopSource {
public:
    FakeDesktop(std::optional<platform::PhysicalPoint> pointer, std::vector<MonitorInfo> list)
        : m_pointer(pointer), m_monitors(std::move(list)) {}
    std::optional<platform::PhysicalPoint> cursor_position() override { return m_pointer; }
    std::vector<MonitorInfo> monitors() override { return m_monitors; }

private:
    std::optional<platform::PhysicalPoint> m_pointer;
    std::vector<MonitorInfo> m_monitors;
};

} // namespace moxtail::test
