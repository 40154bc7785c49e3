#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

namespace moxtail::commands {

// Commands whose whole body is a constant answer. They never fail. Thread: any.

// {"name":"Moxtail","version":<build version>,"commit":"unknown"}
Result<OrderedJson> get_app_about(const App& app);
// [] always: the pet walks on no other window.
Result<OrderedJson> get_platform_windows(const App& app);
// null; the keyboard focus stays where it is.
Result<OrderedJson> release_pet_keyboard_focus(const App& app);
// {"ready":true,"inputMonitoring":true,"accessibility":true}
Result<OrderedJson> get_control_permission_status(const App& app);
// {"supported":false,"granted":false,"preflight":true,"captureProbe":false,"bundleScoped":false,"error":null}
Result<OrderedJson> get_screen_capture_permission_status(const App& app);
// The same record; asks the user nothing.
Result<OrderedJson> request_screen_capture_permission(const App& app);

} // namespace moxtail::commands
