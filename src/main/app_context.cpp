/*
 * Fills the fixed application description in memory: product strings, plus the pet window as a
 * small transparent, frameless, shadowless window. That window stays above others, is kept off the
 * taskbar, cannot be resized and is shown without taking focus.
 */
#include "main/app_context.h"

namespace moxtail {

AppContext generated_context() {
    AppContext context;
    context.product_name = "Moxtail";
    context.version = "0.3.1";
    context.identifier = "com.moxtail.mvp";
    context.description = "Moxtail desktop pet MVP";

    WindowDescription& main = context.main_window;
    // The label "main" must match pet_window_label in setup and the pet-window commands, which
    // look the window up by it.
    main.label = "main";
    // The title reuses product_name, so the two cannot drift apart.
    main.title = context.product_name;
    main.page = "index.html";
    main.width = 240;
    main.height = 256;
    main.min_width = 1;
    main.min_height = 1;
    main.transparent = true;
    main.decorations = false;
    main.shadow = false;
    main.always_on_top = true;
    main.skip_taskbar = true;
    main.resizable = false;
    main.focus = false;
    main.visible = true;
    return context;
}

} // namespace moxtail
