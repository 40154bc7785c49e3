/*
 * Declares the tray icon holder. It can only be built through create, so a missing system tray is
 * reported as an error rather than producing a half-made object.
 */
#pragma once

#include "core/host_port.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace moxtail::host {

// The tray icon with its menu. Thread: event loop.
class TrayIcon {
public:
    // Failure: "no system tray is available".
    static Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const std::string& tooltip,
                                                    const std::vector<TrayMenuEntry>& entries,
                                                    std::function<void(const std::string&)> on_item);
    ~TrayIcon();

    Result<void> set_label(const std::string& id, const std::string& label);

private:
    TrayIcon() = default;
    void write_state() const;

    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::string m_id;
    // Pairs of entry id and menu action, in entry order; the state file lists its items in this
    // order.
    std::vector<std::pair<std::string, QAction*>> m_actions;
};

} // namespace moxtail::host
