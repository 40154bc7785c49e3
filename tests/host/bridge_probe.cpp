// The Qt host with a handful of test commands in place of the command table, so that the bridge's
// transport can be exercised from a real page:
//   echo {value}            answers value
//   fail {text}             rejects with text
//   emit_then_answer        emits "probe-event" {"n":1}, then answers "done"
//   burst {count}           a worker thread emits "probe-burst" {"i":0..count-1}; answers null at once
//   open_window {label, page}  creates a visible window
//   allow_folder {path}     allows a folder on the asset route
//   quit                    exits with status 0
// MOXTAIL_PROBE_PAGES="label=page,..." creates more windows at start-up (hidden with MOXTAIL_PROBE_HIDDEN).
// MOXTAIL_PROBE_MAIN_PAGE puts another page in the main window in place of index.html.
#include "bridge/protocol.h"
#include "host/host_application.h"

#include <cstdlib>
#include <filesystem>

using namespace moxtail;

namespace {

std::filesystem::path data_dir() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    return std::filesystem::path(data_home ? data_home : "/tmp") / "com.moxtail.mvp";
}

bool handle(const App& app, bridge::CommandCall& call) {
    using bridge::Answer;
    const Json& body = call.body;
    if (call.name == "echo") {
        call.answer(Answer::value(dump_compact(bridge::plain_json(body.value("value", Json())))));
    } else if (call.name == "fail") {
        call.answer(Answer::error(body.value("text", std::string())));
    } else if (call.name == "emit_then_answer") {
        app.emit("probe-event", OrderedJson{{"n", 1}});
        call.answer(Answer::value("\"done\""));
    } else if (call.name == "burst") {
        const int count = body.value("count", 1000);
        app.spawn_task([app, count] {
            for (int i = 0; i < count; ++i)
                app.emit("probe-burst", OrderedJson{{"i", i}});
        });
        call.answer(Answer::value("null"));
    } else if (call.name == "open_window") {
        WindowDescription description;
        description.label = body.value("label", std::string("second"));
        description.title = description.label;
        description.page = body.value("page", std::string("about.html"));
        description.width = 300;
        description.height = 200;
        description.visible = body.value("visible", true);
        auto created = app.host().create_window(description);
        call.answer(created ? Answer::value("null") : Answer::error(created.error_text()));
    } else if (call.name == "allow_folder") {
        (void)app.host().allow_asset_folder(body.value("path", std::string()));
        call.answer(Answer::value("null"));
    } else if (call.name == "quit") {
        app.host().request_exit(0);
        call.answer(Answer::value("null"));
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (auto display = host::HostApplication::check_display(); !display) {
        std::fprintf(stderr, "error while running Moxtail: %s\n", display.error_text().c_str());
        return 101;
    }
    host::HostApplication host(argc, argv, data_dir());
    host::HostHooks hooks;
    hooks.command = handle;
    hooks.setup = [](const App& app) -> Result<void> {
        const char* pages = std::getenv("MOXTAIL_PROBE_PAGES");
        std::string list = pages ? pages : "";
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(',', start);
            std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? list.size() : end + 1;
            const auto equals = item.find('=');
            if (equals == std::string::npos)
                continue;
            WindowDescription description;
            description.label = description.title = item.substr(0, equals);
            description.page = item.substr(equals + 1);
            description.width = 300;
            description.height = 200;
            description.focus = false;
            description.visible = std::getenv("MOXTAIL_PROBE_HIDDEN") == nullptr;
            if (auto created = app.host().create_window(description); !created)
                return created.error();
        }
        return success();
    };
    host.set_hooks(std::move(hooks));
    WindowDescription main;
    main.label = "main";
    main.title = "Moxtail";
    const char* main_page = std::getenv("MOXTAIL_PROBE_MAIN_PAGE");
    main.page = main_page ? main_page : "index.html";
    main.width = 240;
    main.height = 256;
    main.transparent = true;
    main.decorations = false;
    main.focus = false;
    const int status = host.run(main);
    host.app().shutdown();
    host.teardown();
    return status;
}
