/*
 * Answers the page calls whose names start with "plugin:" by comparing the full name against a
 * fixed set and replying through respond. Event broadcasts are sent only after a name check.
 * Window size, position, scale and visibility are read from the window, with size and position
 * given in device pixels. The file dialog is non-modal and answers when the user picks or closes
 * it. Any other name gets an error that names its group and command.
 */
#include "host/builtin_calls.h"

#include "host/qt_convert.h"
#include "host/web_window.h"

#include <QFileDialog>
#include <QWindow>

namespace moxtail::host {

using bridge::Answer;

// Each byte is cast to unsigned char before std::isalnum, which is undefined for negative values
// other than EOF. So "app:ready" passes and "a b" fails at the space.
bool is_valid_event_name(const std::string& name) {
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_')
            return false;
    return true;
}

namespace {

// Missing or non-object options fall back to an empty object, so every lookup below yields its
// default: an empty title and path, false flags and no filters.
void open_dialog(WebWindow& window, const Json& args, std::function<void(Answer)> respond) {
    const Json options =
        args.is_object() && args.contains("options") && args["options"].is_object() ? args["options"] : Json::object();
    auto text = [&](const char* key) {
        auto it = options.find(key);
        return it != options.end() && it->is_string() ? to_qstring(it->get<std::string>()) : QString();
    };
    auto flag = [&](const char* key) {
        auto it = options.find(key);
        return it != options.end() && it->is_boolean() && it->get<bool>();
    };
    // The window is the parent, so the dialog stays over it. WA_DeleteOnClose frees the dialog
    // after it closes, and the lambdas below use the dialog as their context, so they are
    // disconnected with it.
    auto* dialog = new QFileDialog(&window, text("title"), text("defaultPath"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool multiple = flag("multiple");
    if (flag("directory"))
        dialog->setFileMode(QFileDialog::Directory);
    else
        dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Each filter object becomes one Qt name filter. For example,
    // {"name":"Images","extensions":["png","jpg"]} gives "Images (*.png *.jpg)". A filter without
    // a name is labelled "Files", and non-string extensions are dropped.
    QStringList filters;
    if (auto it = options.find("filters"); it != options.end() && it->is_array())
        for (const auto& filter : *it) {
            if (!filter.is_object())
                continue;
            QStringList patterns;
            for (const auto& extension : filter.value("extensions", Json::array()))
                if (extension.is_string())
                    patterns << QStringLiteral("*.") + to_qstring(extension.get<std::string>());
            filters << to_qstring(filter.value("name", std::string("Files"))) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    // Non-modal: a modal dialog would run a nested event loop inside the call.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [respond, multiple, answered](const QStringList& files) {
                         *answered = true;
                         Json value = Json::array();
                         for (const auto& file : files)
                             value.push_back(to_string(file));
                         // In single mode the array collapses to its first path, or to null when
                         // the list is empty.
                         if (!multiple)
                             value = files.isEmpty() ? Json(nullptr) : value.front();
                         respond(Answer::value(dump_compact(value)));
                     });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [respond, answered](int) {
        if (!*answered)
            respond(Answer::value("null"));
    });
    dialog->open();
}

} // namespace

void handle_builtin_call(WebWindow& window, const std::string& name, const Json& args,
                         const std::function<void(const std::string&, const std::string&)>& emit_all,
                         std::function<void(Answer)> respond) {
    if (name == "plugin:event|emit") {
        const Json event = args.is_object() ? args.value("event", Json()) : Json();
        if (!event.is_string() || !is_valid_event_name(event.get<std::string>())) {
            respond(Answer::error("invalid event name"));
            return;
        }
        emit_all(event.get<std::string>(), dump_compact(args.value("payload", Json())));
        respond(Answer::value("null"));
        return;
    }
    if (name == "plugin:window|start_dragging") {
        QWindow* handle = window.windowHandle();
        if (!handle || !handle->startSystemMove()) {
            respond(Answer::error("window drag could not be started"));
            return;
        }
        respond(Answer::value("null"));
        return;
    }
    // Qt sizes are in logical pixels; multiplying by the ratio and rounding gives device pixels.
    // For example, a width of 800 at ratio 1.25 answers 1000.
    if (name == "plugin:window|inner_size") {
        const double ratio = window.devicePixelRatioF();
        respond(Answer::value(dump_compact(OrderedJson{{"width", std::lround(window.width() * ratio)},
                                                       {"height", std::lround(window.height() * ratio)}})));
        return;
    }
    if (name == "plugin:window|outer_position") {
        const double ratio = window.devicePixelRatioF();
        respond(Answer::value(
            dump_compact(OrderedJson{{"x", std::lround(window.x() * ratio)}, {"y", std::lround(window.y() * ratio)}})));
        return;
    }
    if (name == "plugin:window|scale_factor") {
        respond(Answer::value(dump_compact(Json(window.devicePixelRatioF()))));
        return;
    }
    if (name == "plugin:window|is_visible") {
        respond(Answer::value(window.isVisible() ? "true" : "false"));
        return;
    }
    if (name == "plugin:dialog|open") {
        open_dialog(window, args, std::move(respond));
        return;
    }
    // The fallback splits "plugin:<group>|<command>". The group starts at index 7, just past
    // "plugin:", and runs up to the bar, so "plugin:fs|read" gives "fs.read not allowed...".
    // Without a bar, the command is the whole name and the group is everything after the prefix.
    const auto bar = name.find('|');
    const std::string command = bar == std::string::npos ? name : name.substr(bar + 1);
    const std::string group = name.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
    respond(Answer::error(group + "." + command + " not allowed: the window's permissions do not include it"));
}

} // namespace moxtail::host
