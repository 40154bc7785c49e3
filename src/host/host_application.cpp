/*
 * Runs the Qt side of the application: one QApplication, one shared web profile serving the app
 * scheme from an allowed set of folders, the windows keyed by label, and an optional tray. Page
 * frames come in through each window's callbacks to on_frame. It sends "plugin:" calls to the
 * builtin handler and everything else to the command hook. Answers and events go back as frames
 * through deliver and each window's post. Work from other threads is queued to the main thread by
 * run_on_main, and m_closed, once set by teardown, turns later emits, deliveries and queued tasks
 * into no-ops.
 */
#include "host/host_application.h"

#include "bridge/protocol.h"
#include "core/warning.h"
#include "host/app_scheme.h"
#include "host/builtin_calls.h"
#include "host/qt_convert.h"
#include "host/tray_icon.h"
#include "host/web_window.h"
#include "host/x11_window_state.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

// Resources compiled into a static library are registered explicitly, or the linker drops them.
static void init_resources() {
    // Q_INIT_RESOURCE takes the base name of a compiled resource file. If these are not
    // registered, the ":/..." reads below come back empty.
    Q_INIT_RESOURCE(web);
    Q_INIT_RESOURCE(host);
}

namespace moxtail::host {

namespace {

// Returns an empty string when the resource cannot be opened, so a missing script shows up as an
// empty bridge rather than as an error.
QString read_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Flags already in the environment variable are not added twice. The constructor calls this before
// building the QApplication, so the engine sees the combined value.
void add_chromium_flags() {
    // One renderer for all windows of the one site: about 15% less memory for eight windows.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--process-per-site", "--enable-gpu-rasterization", "--enable-zero-copy"})
        if (!flags.contains(flag))
            flags += QByteArray(" ") + flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

// Checks DISPLAY first to give a clearer message, then opens and at once closes an xcb connection.
// xcb_connect hands back a connection in an error state rather than null, which
// xcb_connection_has_error reports and xcb_disconnect still accepts.
Result<void> HostApplication::check_display() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return fail("no X display: DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return fail(std::string("cannot open the X display ") + display);
    return success();
}

// The order matters: the scheme, the Chromium flags and the shared OpenGL contexts attribute are
// all set before the QApplication exists. AA_ShareOpenGLContexts only takes effect when it is set
// before that point.
HostApplication::HostApplication(int& argc, char** argv, const std::filesystem::path& app_data_dir)
    : m_main_thread(std::this_thread::get_id()), m_app_data_dir(app_data_dir) {
    init_resources();
    register_app_scheme();
    add_chromium_flags();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    m_qt = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Moxtail"));
    // Closing every window therefore leaves the event loop and the tray running until
    // request_exit.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/host/icon-32.png")));
    m_context = std::make_unique<QObject>();

    // Only these two data folders, plus any added later through allow_asset_folder, are in the
    // scope that the scheme handler serves from.
    m_scope.allow(app_data_dir / "avatars");
    m_scope.allow(app_data_dir / "ai-chat" / "screenshots");

    // One named, persistent profile for every window: local storage survives restarts and is shared.
    m_profile = new QWebEngineProfile(QStringLiteral("moxtail"));
    m_profile->setPersistentStoragePath(to_qstring((app_data_dir / "web-profile").string()));
    m_profile->setCachePath(to_qstring((app_data_dir / "web-profile" / "cache").string()));
    // The HTTP cache stays in memory and cookies last only for the session, while local storage
    // uses the persistent path set above.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_scheme = new AppSchemeHandler(m_scope, m_profile);
    m_profile->installUrlSchemeHandler(app_scheme, m_scheme);

    // The web channel client is spliced into the bridge script in place of the marker comment, so
    // one injected script carries both.
    QString channel = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    m_bridge_script = read_resource(QStringLiteral(":/host/bridge_script.js"));
    m_bridge_script.replace(QLatin1String("// __QWEBCHANNEL__"), channel);

    // App is built last, after everything it reaches through this host is in place.
    m_app.emplace(*this, app_data_dir);
}

HostApplication::~HostApplication() {
    teardown();
}

int HostApplication::run(const WindowDescription& first_window) {
    // The set-up hook runs only after the first window exists, so it can already address that
    // window by its label.
    if (auto created = create_window(first_window); !created) {
        std::fprintf(stderr, "error while running Moxtail: cannot create window %s: %s\n", first_window.label.c_str(),
                     created.error_text().c_str());
        return 101;
    }
    if (m_hooks.setup) {
        if (auto setup = m_hooks.setup(*m_app); !setup) {
            std::fprintf(stderr, "error while running Moxtail: set-up failed: %s\n", setup.error_text().c_str());
            return 101;
        }
    }
    return QApplication::exec();
}

void HostApplication::teardown() {
    // exchange makes the body run once, whether teardown is called directly or from the
    // destructor. Setting m_closed first also stops queued tasks and the destroyed handlers from
    // touching m_windows while it is being cleared.
    if (m_closed.exchange(true))
        return;
    m_tray.reset();
    // Entries whose window is already gone hold a null QPointer, and deleting null does nothing.
    for (auto& [label, window] : m_windows)
        delete window.data();
    m_windows.clear();
    // Deleting the profile after its pages flushes local storage to disk.
    delete m_profile;
    m_profile = nullptr;
}

void HostApplication::emit_all(const std::string& event, const std::string& payload_json) {
    if (m_closed)
        return;
    // The frame is built once on the calling thread and copied into the task. Windows whose
    // pointer has become null are skipped.
    const std::string frame = bridge::event_frame(event, payload_json);
    run_on_main([this, frame] {
        for (auto& [label, window] : m_windows)
            if (window)
                window->post(frame);
    });
}

void HostApplication::emit_to(const std::string& label, const std::string& event, const std::string& payload_json) {
    if (m_closed)
        return;
    run_on_main([this, label, frame = bridge::event_frame(event, payload_json)] { deliver(label, frame); });
}

void HostApplication::deliver(const std::string& label, const std::string& frame) {
    if (m_closed)
        return;
    auto it = m_windows.find(label);
    if (it != m_windows.end() && it->second)
        it->second->post(frame);
}

void HostApplication::run_on_main(std::function<void()> task) {
    if (m_closed)
        return;
    // On the main thread the task runs at once. Otherwise it is queued to m_context, which lives
    // on the main thread. The queued task checks m_closed again, because teardown may run before
    // the queue is drained.
    if (on_main_thread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, task = std::move(task)] {
            if (!m_closed)
                task();
        },
        Qt::QueuedConnection);
}

bool HostApplication::on_main_thread() const {
    return std::this_thread::get_id() == m_main_thread;
}

void HostApplication::answer(const std::string& label, std::uint64_t id, const bridge::Answer& outcome) {
    deliver(label, bridge::answer_frame(id, outcome));
}

// The label is copied first, because an answer sent later must not depend on the window still
// existing. The raw text is released by swapping it with an empty string right after parsing,
// since frames can be large.
void HostApplication::on_frame(WebWindow& window, std::string text) {
    const std::string label = window.label();
    auto frame = bridge::parse_call_frame(text);
    std::string().swap(text);
    if (!frame) {
        warn(frame.error_text());
        return;
    }
    const std::uint64_t id = frame->id;
    // respond captures the label and id by value and goes through run_on_main, so a command may
    // answer from any thread and at any later time. An answer for a window that no longer exists
    // is dropped in deliver.
    auto respond = [this, label, id](bridge::Answer outcome) {
        run_on_main([this, label, id, outcome = std::move(outcome)] { answer(label, id, outcome); });
    };
    // rfind at position 0 is a prefix test, so only names that start with "plugin:" go to the
    // builtin handler.
    if (frame->cmd.rfind("plugin:", 0) == 0) {
        handle_builtin_call(
            window, frame->cmd, frame->args,
            [this](const std::string& event, const std::string& payload) { emit_all(event, payload); }, respond);
        return;
    }
    bridge::CommandCall call;
    call.name = std::move(frame->cmd);
    call.body = std::move(frame->args);
    call.window = label;
    call.responder = respond;
    // If the hook is unset or returns false, the command counts as unknown and is answered here
    // with the not-found error.
    if (!m_hooks.command || !m_hooks.command(*m_app, call))
        call.answer(bridge::Answer::error(bridge::command_not_found_text(call.name)));
}

Result<WebWindow*> HostApplication::find(const std::string& label) const {
    auto it = m_windows.find(label);
    if (it == m_windows.end() || !it->second)
        return fail("window not found: " + label);
    return it->second.data();
}

Result<void> HostApplication::create_window(const WindowDescription& description) {
    if (m_closed)
        return fail("the application is closing");
    // find succeeds only for a live window, so a label whose window has been destroyed can be used
    // again.
    if (find(description.label))
        return fail("a window labelled " + description.label + " already exists");
    WebWindow::Callbacks callbacks;
    callbacks.frame = [this](WebWindow& window, std::string frame) { on_frame(window, std::move(frame)); };
    callbacks.oversized = [this](WebWindow& window, std::uint64_t id) {
        answer(window.label(), id, bridge::Answer::error("cannot take the call: it is larger than 512 MB"));
    };
    callbacks.close_requested = [this](WebWindow& window) {
        return m_hooks.window_event && m_hooks.window_event(*m_app, window.label(), WindowEvent::CloseRequested);
    };
    callbacks.event = [this](WebWindow& window, WindowEvent event) {
        if (m_hooks.window_event)
            m_hooks.window_event(*m_app, window.label(), event);
    };
    // The window has no parent. The host owns it through m_windows and deletes it in teardown, or
    // through deleteLater in close_window.
    auto* window = new WebWindow(description, m_profile, m_bridge_script, std::move(callbacks));
    m_windows[description.label] = window;
    // When a window is destroyed, for example after close_window, this handler drops its map entry
    // and reports Destroyed. It does nothing during teardown, while m_windows is being cleared.
    QObject::connect(window, &QObject::destroyed, m_context.get(), [this, label = description.label] {
        if (m_closed)
            return;
        m_windows.erase(label);
        if (m_hooks.window_event && !m_closed)
            m_hooks.window_event(*m_app, label, WindowEvent::Destroyed);
    });
    if (description.visible)
        window->show_window();
    return success();
}

bool HostApplication::window_exists(const std::string& label) const {
    return bool(find(label));
}

// Shared body for the per-label operations: look up the live window, return the lookup error if
// there is none, run body on the window, then report success.
#define MOXTAIL_WINDOW_OP(body)                                                                                        \
    auto found = find(label);                                                                                          \
    if (!found)                                                                                                        \
        return found.error();                                                                                          \
    WebWindow& window = **found;                                                                                       \
    body;                                                                                                              \
    return success();

Result<void> HostApplication::show_window(const std::string& label){
    MOXTAIL_WINDOW_OP(window.show_window())} Result<void> HostApplication::hide_window(const std::string& label){
    MOXTAIL_WINDOW_OP(window.hide())} Result<void> HostApplication::close_window(const std::string& label){
    // deleteLater defers the deletion to the event loop, after which the destroyed handler removes
    // the label.
    MOXTAIL_WINDOW_OP(window.deleteLater())} Result<void> HostApplication::focus_window(const std::string& label) {
    MOXTAIL_WINDOW_OP(window.show_window(); window.raise(); window.activateWindow())
}
// Coordinates are rounded to whole logical pixels with lround, so 10.5 becomes 11.
Result<void> HostApplication::move_window(const std::string& label, double x, double y){MOXTAIL_WINDOW_OP(window.move(
    int(std::lround(x)), int(std::lround(y))))} Result<void> HostApplication::resize_window(const std::string& label,
                                                                                            double width,
                                                                                            double height){
    MOXTAIL_WINDOW_OP(window.apply_size(
        width, height))} Result<void> HostApplication::set_window_geometry(const std::string& label, double x, double y,
                                                                           double width, double height){
    MOXTAIL_WINDOW_OP(window.apply_geometry(
        x, y, width, height))} Result<void> HostApplication::set_always_on_top(const std::string& label, bool on) {
    // Besides the Qt flag, the above state is also set on the native window through
    // x11::set_above.
    MOXTAIL_WINDOW_OP(window.change_flag(Qt::WindowStaysOnTopHint, on); x11::set_above(window.windowHandle(), on))
}
Result<void> HostApplication::set_skip_taskbar(const std::string& label, bool skip){MOXTAIL_WINDOW_OP(
    window.set_skip_taskbar(skip))} Result<void> HostApplication::set_decorations(const std::string& label,
                                                                                  bool decorations){MOXTAIL_WINDOW_OP(
    window.change_flag(Qt::FramelessWindowHint,
                       !decorations))} Result<void> HostApplication::set_ignore_cursor_events(const std::string& label,
                                                                                              bool ignore){
    MOXTAIL_WINDOW_OP(window.change_flag(Qt::WindowTransparentForInput, ignore))}

#undef MOXTAIL_WINDOW_OP

// Position and size are returned in logical pixels together with the ratio, unlike the builtin
// inner_size query, which answers in device pixels.
Result<WindowGeometry> HostApplication::window_geometry(const std::string& label) const {
    auto found = find(label);
    if (!found)
        return found.error();
    const WebWindow& window = **found;
    return WindowGeometry{double(window.x()),      double(window.y()),         double(window.width()),
                          double(window.height()), window.devicePixelRatioF(), window.isVisible()};
}

// Each screen's geometry is scaled by that screen's own ratio into device pixels. For example, a
// screen 1920x1080 in logical pixels at ratio 2 reports 3840x2160.
std::vector<MonitorInfo> HostApplication::monitors() const {
    std::vector<MonitorInfo> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        list.push_back({to_string(screen->name()), int(std::lround(g.x() * ratio)), int(std::lround(g.y() * ratio)),
                        int(std::lround(g.width() * ratio)), int(std::lround(g.height() * ratio)), ratio,
                        screen == primary});
    }
    return list;
}

Result<void> HostApplication::allow_asset_folder(const std::string& path) {
    m_scope.allow(path);
    return success();
}

Result<void> HostApplication::create_tray(const std::string& id, const std::string& tooltip,
                                          const std::vector<TrayMenuEntry>& entries) {
    auto tray = TrayIcon::create(id, tooltip, entries, [this](const std::string& item) {
        if (m_hooks.menu_event)
            m_hooks.menu_event(*m_app, item);
    });
    if (!tray)
        return tray.error();
    // A new tray replaces m_tray and destroys any earlier one; on failure the earlier tray is
    // kept.
    m_tray = std::move(*tray);
    return success();
}

Result<void> HostApplication::set_tray_item_label(const std::string& id, const std::string& label) {
    if (!m_tray)
        return fail("there is no tray");
    return m_tray->set_label(id, label);
}

void HostApplication::request_exit(int status) {
    // Queued to the QApplication object, so the exit runs on the event-loop thread after the
    // current event has been handled.
    QMetaObject::invokeMethod(
        m_qt.get(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}

} // namespace moxtail::host
