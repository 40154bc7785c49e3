/*
 * Shared fixture for the surface window tests: a fake host that can refuse to create or move
 * chosen windows, plus an App with a SurfaceWindowManager and a placement source registered. The
 * source's callbacks read the fixture's cursor and screens at call time. Tests therefore change
 * those fields between calls instead of registering a new source.
 */
#pragma once

#include "core/app.h"
#include "support/fake_host.h"
#include "surface_windows/placement.h"
#include "surface_windows/surface_window_manager.h"
#include "surface_windows/surface_window_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moxtail::test {

// A fake host that can refuse to create or move one window and logs every move.
class SurfaceHost : public FakeHost {
public:
    Result<void> create_window(const WindowDescription& description) override {
        if (refuse_create.count(description.label))
            return fail("cannot create window " + description.label);
        return FakeHost::create_window(description);
    }
    Result<void> move_window(const std::string& label, double x, double y) override {
        if (refuse_move.count(label))
            return fail("cannot move window " + label);
        // A move is logged whenever it is not refused, before the base host handles it.
        moves.push_back(label);
        return FakeHost::move_window(label, x, y);
    }
    void emit_to(const std::string& label, const std::string& event, const std::string& payload_json) override {
        // The hook runs after the base host has logged the event, so a test can react to a
        // delivery that is already recorded.
        FakeHost::emit_to(label, event, payload_json);
        if (on_emit)
            on_emit();
    }
    std::size_t moves_of(const std::string& label) const {
        std::size_t count = 0;
        for (const auto& moved : moves)
            count += moved == label;
        return count;
    }

    std::set<std::string> refuse_create;
    std::set<std::string> refuse_move;
    std::vector<std::string> moves;
    std::function<void()> on_emit;
};

// The host, a handle with the manager registered, and a placement source driven by cursor and screens.
class SurfaceTest : public ::testing::Test {
protected:
    // host is declared before app, so it is built first and can be passed in; the manager member
    // is already set when the body registers it.
    SurfaceTest() : app(host, "") {
        app.manage(manager);
        auto source = std::make_shared<surface_windows::PlacementSource>();
        // Without a cursor the source fails with "no pointer", which the placement tests use as
        // the no-cursor case.
        source->cursor = [this](const App&) -> Result<platform::PhysicalPoint> {
            if (!cursor)
                return fail("no pointer");
            return *cursor;
        };
        source->monitors = [this](const App&) -> Result<std::vector<MonitorInfo>> { return screens; };
        app.manage(source);
    }
    // Shutting down in the destructor body lets tasks started by a test end before any member, the
    // host included, is destroyed.
    ~SurfaceTest() override { app.shutdown(); }

    void add_pet_window(bool visible = true) {
        WindowDescription pet;
        pet.label = "main";
        pet.visible = visible;
        ASSERT_TRUE(host.create_window(pet));
    }
    bool visible(const std::string& label) const {
        auto it = host.windows.find(label);
        return it != host.windows.end() && it->second.geometry.visible;
    }
    WindowGeometry geometry(const std::string& label) const { return host.windows.at(label).geometry; }
    // Works like visible but reads the manager's entry; a missing entry fails the test and yields
    // a default state.
    surface_windows::SurfaceWindowState state(const std::string& label) const {
        auto entry = manager->entry(label);
        EXPECT_TRUE(entry && entry.value()) << label;
        return entry && entry.value() ? *entry.value() : surface_windows::SurfaceWindowState{};
    }

    // The defaults give a scale of 1 on a primary monitor.
    static MonitorInfo screen(int x, int y, int width, int height, double scale = 1, bool primary = true) {
        return {"screen", x, y, width, height, scale, primary};
    }

    SurfaceHost host;
    App app;
    std::shared_ptr<surface_windows::SurfaceWindowManager> manager =
        std::make_shared<surface_windows::SurfaceWindowManager>();
    std::optional<platform::PhysicalPoint> cursor;
    // One 1920x1080 primary screen at the origin, unless a test replaces it.
    std::vector<MonitorInfo> screens{screen(0, 0, 1920, 1080)};
};

} // namespace moxtail::test
