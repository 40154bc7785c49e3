/*
 * Builds the constant answers of commands whose results never change. Each function ignores the
 * App and returns a freshly built JSON value.
 */
#include "commands/fixed_answers.h"

namespace moxtail::commands {

namespace {

// Both screen-capture commands share this builder, so the status query and the request send an
// identical record, with keys in insertion order.
OrderedJson screen_capture_permission_status() {
    OrderedJson status = OrderedJson::object();
    status["supported"] = false;
    status["granted"] = false;
    status["preflight"] = true;
    status["captureProbe"] = false;
    status["bundleScoped"] = false;
    status["error"] = nullptr;
    return status;
}

} // namespace

Result<OrderedJson> get_app_about(const App&) {
    OrderedJson info = OrderedJson::object();
    info["name"] = "Moxtail";
    info["version"] = MOXTAIL_VERSION;
    info["commit"] = "unknown";
    return info;
}

Result<OrderedJson> get_platform_windows(const App&) {
    return OrderedJson::array();
}

Result<OrderedJson> release_pet_keyboard_focus(const App&) {
    // A default-constructed OrderedJson is null, and null is the whole answer of this command.
    return OrderedJson();
}

Result<OrderedJson> get_control_permission_status(const App&) {
    OrderedJson status = OrderedJson::object();
    status["ready"] = true;
    status["inputMonitoring"] = true;
    status["accessibility"] = true;
    return status;
}

Result<OrderedJson> get_screen_capture_permission_status(const App&) {
    return screen_capture_permission_status();
}

Result<OrderedJson> request_screen_capture_permission(const App&) {
    return screen_capture_permission_status();
}

} // namespace moxtail::commands
