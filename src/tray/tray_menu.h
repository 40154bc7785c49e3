#pragma once

#include "core/app.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moxtail::tray {

inline constexpr const char* tray_id = "moxtail-tray";
inline constexpr const char* tray_tooltip = "Moxtail";

// Item ids in menu order; the separator stands before the last one.
inline const std::vector<std::string>& item_ids() {
    static const std::vector<std::string> ids{"tray-settings", "tray-notifications", "tray-help",
                                              "tray-about",    "tray-toggle-quib",   "tray-quit"};
    return ids;
}

// Managed state: present only when the tray was built.
struct TrayMenuItems {
    std::vector<std::string> ids;
};

// Managed state registered by the notifications store: the unread count for the Notifications label.
struct UnreadCountSource {
    std::function<Result<std::uint64_t>()> load;
};

// The label of one item; "zh-CN" selects Chinese, anything else English. unread adds " (n)" (at most 99).
std::string item_label(const std::string& id, const std::string& language, std::optional<std::uint64_t> unread = {});

// The six entries with the separator, labelled for language.
std::vector<TrayMenuEntry> menu_entries(const std::string& language, std::optional<std::uint64_t> unread);

// The unread count from the managed source; nothing when there is none or it fails.
std::optional<std::uint64_t> load_unread_count(const App& app);

// Thread: any (label changes are applied on the event-loop thread). No-ops without a tray; failures ignored.
void relabel_tray(const App& app, const std::string& language);
void update_tray_notifications_label(const App& app, std::uint64_t unread, const std::string& language);

} // namespace moxtail::tray
