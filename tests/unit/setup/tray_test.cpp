/*
 * Tests for the tray menu: building it through a fake host in English or Chinese, the unread count
 * in the notifications label, relabelling, and routing menu ids to registered actions or to quit.
 * Each test drives one App over a FakeHost that records tray entries and the exit status, and the
 * fixture shuts that App down after every test. Menus are compared as (id, label) pairs in host
 * order, so the separator shows up as an empty pair.
 */
#include "main/tray.h"
#include "support/fake_host.h"
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

using namespace moxtail;
using namespace moxtail::tray;

namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

// Flattens the host's entries, in order, into (id, label) pairs so that a whole menu can be
// compared in one assertion.
Labels labels_of(const test::FakeHost& host) {
    Labels out;
    for (const auto& entry : host.tray_entries)
        out.emplace_back(entry.id, entry.label);
    return out;
}

class Tray : public ::testing::Test {
protected:
    void TearDown() override { app.shutdown(); }

    // Registers a source whose callback always returns the given result, so each case fixes the
    // count or a read failure before build_tray asks for it.
    void set_unread(Result<std::uint64_t> unread) {
        app.manage(std::make_shared<UnreadCountSource>(UnreadCountSource{[unread] { return unread; }}));
    }

    Labels labels() const { return labels_of(host); }

    std::string notifications_label() const {
        for (const auto& entry : host.tray_entries)
            if (entry.id == "tray-notifications")
                return entry.label;
        return "<none>";
    }

    test::FakeHost host;
    // The data path does not exist, so nothing on disk takes part; host is declared first because
    // app is built from it.
    App app{host, "/nonexistent/moxtail-test", 1};
};

} // namespace

TEST_F(Tray, BuildsSixItemsWithTheSeparatorInEitherLanguage) {
    ASSERT_TRUE(build_tray(app, "en-US"));
    EXPECT_EQ(host.tray_id, "moxtail-tray");
    EXPECT_EQ(host.tray_tooltip, "Moxtail");
    EXPECT_EQ(labels(), (Labels{{"tray-settings", "Settings"},
                                {"tray-notifications", "Notifications"},
                                {"tray-help", "Help"},
                                {"tray-about", "About"},
                                {"tray-toggle-quib", "Toggle Quib"},
                                {"", ""},
                                {"tray-quit", "Quit"}}));
    // The registered item ids skip the separator: six ids against the host's seven entries.
    auto items = app.state<TrayMenuItems>();
    ASSERT_TRUE(items);
    EXPECT_EQ(items->ids, (std::vector<std::string>{"tray-settings", "tray-notifications", "tray-help", "tray-about",
                                                    "tray-toggle-quib", "tray-quit"}));

    // A second host and App keep the Chinese build apart from the fixture's; it is shut down by
    // hand because TearDown only covers the fixture's App.
    test::FakeHost chinese_host;
    App chinese{chinese_host, "/nonexistent/moxtail-test", 1};
    ASSERT_TRUE(build_tray(chinese, "zh-CN"));
    Labels expected{{"tray-settings", "设置"}, {"tray-notifications", "通知"},      {"tray-help", "帮助"},
                    {"tray-about", "关于"},    {"tray-toggle-quib", "显示 / 隐藏"}, {"", ""},
                    {"tray-quit", "退出"}};
    EXPECT_EQ(labels_of(chinese_host), expected);
    chinese.shutdown();
}

TEST_F(Tray, ShowsTheUnreadCountUpToNinetyNine) {
    struct Case {
        Result<std::uint64_t> unread;
        const char* language;
        const char* label;
    };
    // The rows expect no suffix at zero, the number itself up to 99, 99 for anything above, the
    // plain label when the count cannot be read, and English for the bare "en" tag. Each row
    // rebuilds the tray on the same App after replacing the count source.
    for (const Case& c : std::vector<Case>{{0, "en-US", "Notifications"},
                                           {1, "en-US", "Notifications (1)"},
                                           {99, "en-US", "Notifications (99)"},
                                           {150, "en-US", "Notifications (99)"},
                                           {150, "zh-CN", "通知 (99)"},
                                           {fail("cannot read notifications-cache.json"), "en-US", "Notifications"},
                                           {7, "en", "Notifications (7)"}}) {
        set_unread(c.unread);
        ASSERT_TRUE(build_tray(app, c.language));
        EXPECT_EQ(notifications_label(), c.label);
    }
}

// With the host refusing a tray, build_tray fails with the host's text and registers no item list,
// so the later relabel and count update must leave the host untouched.
TEST_F(Tray, RegistersNoItemsWhenTheTrayFails) {
    host.fail_tray = true;
    auto built = build_tray(app, "en-US");
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error_text(), "no tray host");
    EXPECT_FALSE(app.state<TrayMenuItems>());
    relabel_tray(app, "zh-CN");
    update_tray_notifications_label(app, 4, "en-US");
    EXPECT_TRUE(host.tray_entries.empty());
}

TEST_F(Tray, RelabelsEveryItemAndKeepsTheCount) {
    set_unread(3);
    ASSERT_TRUE(build_tray(app, "en-US"));
    // Relabelling keeps the unread count of 3 that was read at build time, now behind the Chinese
    // label.
    relabel_tray(app, "zh-CN");
    EXPECT_EQ(labels(), (Labels{{"tray-settings", "设置"},
                                {"tray-notifications", "通知 (3)"},
                                {"tray-help", "帮助"},
                                {"tray-about", "关于"},
                                {"tray-toggle-quib", "显示 / 隐藏"},
                                {"", ""},
                                {"tray-quit", "退出"}}));
    // A count passed in directly is capped the same way: 250 shows as 99, and 0 drops the suffix.
    update_tray_notifications_label(app, 250, "zh-CN");
    EXPECT_EQ(notifications_label(), "通知 (99)");
    update_tray_notifications_label(app, 0, "en-US");
    EXPECT_EQ(notifications_label(), "Notifications");
}

TEST_F(Tray, MenuItemsRunTheirActionsAndOtherIdsAreIgnored) {
    std::vector<std::string> ran;
    auto action = [&ran](const char* name) {
        return [&ran, name](const App&) -> Result<void> {
            ran.push_back(name);
            return fail("window unavailable");
        };
    };
    // Each window action records its name and then fails, so the loop also checks that a failing
    // action neither stops later events nor triggers quit.
    app.manage(
        std::make_shared<TrayActions>(TrayActions{action("settings"), action("notifications"), action("help"),
                                                  action("about"), [&ran](const App&) { ran.push_back("toggle"); }}));
    // Ids must match exactly: the empty id, upper case, a trailing space, bare names and the
    // tray's own id run nothing.
    for (const char* id : {"tray-settings", "tray-notifications", "tray-help", "tray-about", "tray-toggle-quib", "",
                           "TRAY-QUIT", "tray-settings ", "settings", "moxtail-tray"})
        handle_tray_menu_event(app, id);
    EXPECT_EQ(ran, (std::vector<std::string>{"settings", "notifications", "help", "about", "toggle"}));
    // -1 is the fake host's value while no exit has been requested; quit sets it to 0.
    EXPECT_EQ(host.exit_status, -1);
    handle_tray_menu_event(app, "tray-quit");
    EXPECT_EQ(host.exit_status, 0);
}

// No TrayActions are registered here, so the window ids have nothing to run and only quit acts.
TEST_F(Tray, QuitWorksWithoutWindowActions) {
    handle_tray_menu_event(app, "tray-settings");
    handle_tray_menu_event(app, "tray-toggle-quib");
    EXPECT_EQ(host.exit_status, -1);
    handle_tray_menu_event(app, "tray-quit");
    EXPECT_EQ(host.exit_status, 0);
}
