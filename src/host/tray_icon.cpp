/*
 * Builds the tray's menu from the entry list and keeps each action next to its id, so that labels
 * can later be changed by id. It then shows the icon using the application icon. After creation
 * and after each label change, write_state may mirror the menu's ids and labels into a JSON file.
 */
#include "host/tray_icon.h"

#include "core/json.h"
#include "host/qt_convert.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QSystemTrayIcon>

#include <cstdlib>

namespace moxtail::host {

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const std::string& id, const std::string& tooltip,
                                                   const std::vector<TrayMenuEntry>& entries,
                                                   std::function<void(const std::string&)> on_item) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return fail("no system tray is available");
    std::unique_ptr<TrayIcon> tray(new TrayIcon());
    tray->m_id = id;
    tray->m_menu = std::make_unique<QMenu>();
    // Entries with an empty id become separators and get no place in m_actions, so set_label
    // cannot target them. Each action reports its entry id to on_item when triggered.
    for (const auto& entry : entries) {
        if (entry.id.empty()) {
            tray->m_menu->addSeparator();
            continue;
        }
        QAction* action = tray->m_menu->addAction(to_qstring(entry.label));
        action->setObjectName(to_qstring(entry.id));
        QObject::connect(action, &QAction::triggered, action, [on_item, item = entry.id] { on_item(item); });
        tray->m_actions.emplace_back(entry.id, action);
    }
    tray->m_icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    tray->m_icon->setToolTip(to_qstring(tooltip));
    tray->m_icon->setContextMenu(tray->m_menu.get());
    tray->m_icon->show();
    tray->write_state();
    return tray;
}

TrayIcon::~TrayIcon() {
    // The icon is hidden first. The members then go in reverse order of declaration, so the icon
    // is destroyed before the menu it shows.
    if (m_icon)
        m_icon->hide();
}

Result<void> TrayIcon::set_label(const std::string& id, const std::string& label) {
    // Only the first action with a matching id is renamed; any later duplicates keep their labels.
    for (auto& [item, action] : m_actions)
        if (item == id) {
            action->setText(to_qstring(label));
            write_state();
            return success();
        }
    return fail("no tray item " + id);
}

// Where MOXTAIL_TRAY_STATE_FILE names a file, the menu's ids and labels are written there on every change, so
// that the tests on the test desktop can read what the native menu shows.
void TrayIcon::write_state() const {
    const char* path = std::getenv("MOXTAIL_TRAY_STATE_FILE");
    if (!path || !*path)
        return;
    OrderedJson state{{"id", m_id}, {"tooltip", to_string(m_icon ? m_icon->toolTip() : QString())}};
    OrderedJson items = OrderedJson::array();
    for (const auto& [item, action] : m_actions)
        items.push_back(OrderedJson{{"id", item}, {"label", to_string(action->text())}});
    state["items"] = items;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees half a state. A file that cannot be opened is skipped without an error.
    QSaveFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(state.dump()));
        file.commit();
    }
}

} // namespace moxtail::host
