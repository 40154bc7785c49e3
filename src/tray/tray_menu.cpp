/*
 * Turns tray item ids into English or Chinese labels and pushes relabels to the host. labels maps
 * each known id to its English and Chinese text. item_label picks one and adds the unread suffix,
 * and menu_entries walks item_ids to build the menu. The relabel functions read their inputs on
 * the calling thread, then queue the host calls to the main thread with everything captured by
 * value.
 */
#include "tray/tray_menu.h"

#include <algorithm>
#include <map>
#include <utility>

namespace moxtail::tray {

namespace {

const std::map<std::string, std::pair<const char*, const char*>>& labels() {
    static const std::map<std::string, std::pair<const char*, const char*>> table{
        {"tray-settings", {"Settings", "设置"}},
        {"tray-notifications", {"Notifications", "通知"}},
        {"tray-help", {"Help", "帮助"}},
        {"tray-about", {"About", "关于"}},
        {"tray-toggle-quib", {"Toggle Quib", "显示 / 隐藏"}},
        {"tray-quit", {"Quit", "退出"}},
    };
    return table;
}

} // namespace

std::string item_label(const std::string& id, const std::string& language, std::optional<std::uint64_t> unread) {
    auto it = labels().find(id);
    // An unknown id is its own label.
    if (it == labels().end())
        return id;
    std::string label = language == "zh-CN" ? it->second.second : it->second.first;
    // Only the notifications item gets a count, and only above zero: 150 unread gives
    // "Notifications (99)", and 3 in zh-CN gives "通知 (3)".
    if (id == "tray-notifications" && unread && *unread > 0)
        label += " (" + std::to_string(std::min<std::uint64_t>(*unread, 99)) + ")";
    return label;
}

std::vector<TrayMenuEntry> menu_entries(const std::string& language, std::optional<std::uint64_t> unread) {
    std::vector<TrayMenuEntry> entries;
    for (const auto& id : item_ids()) {
        // An entry with empty id and label is the separator, pushed just before the quit item.
        if (id == "tray-quit")
            entries.push_back({"", ""});
        entries.push_back({id, item_label(id, language, unread)});
    }
    return entries;
}

std::optional<std::uint64_t> load_unread_count(const App& app) {
    auto source = app.state<UnreadCountSource>();
    if (!source || !source->load)
        return std::nullopt;
    auto count = source->load();
    // A failing load gives the same nothing as an absent source; its error is dropped.
    if (!count)
        return std::nullopt;
    return *count;
}

void relabel_tray(const App& app, const std::string& language) {
    auto items = app.state<TrayMenuItems>();
    if (!items)
        return;
    // The count is loaded on the calling thread, before the work is queued, and each id is
    // relabelled with that same value.
    auto unread = load_unread_count(app);
    app.run_on_main([app, ids = items->ids, language, unread] {
        for (const auto& id : ids)
            (void)app.host().set_tray_item_label(id, item_label(id, language, unread));
    });
}

void update_tray_notifications_label(const App& app, std::uint64_t unread, const std::string& language) {
    if (!app.state<TrayMenuItems>())
        return;
    app.run_on_main([app, unread, language] {
        (void)app.host().set_tray_item_label("tray-notifications", item_label("tray-notifications", language, unread));
    });
}

} // namespace moxtail::tray
