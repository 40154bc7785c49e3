/*
 * A web view window bound to one page of the app origin. The constructor sets flags, size and
 * position from the description, injects the bridge script carrying the window's label, registers
 * the bridge object on a web channel, and loads the page. Frames from the bridge reach the host
 * through callbacks only while the page is on the app origin. Close, move, resize and focus events
 * are forwarded to the host as window events, and change_flag and set_skip_taskbar change a window
 * that is already shown without hiding it.
 */
#include "host/web_window.h"

#include "host/app_scheme.h"
#include "host/bridge_object.h"
#include "host/qt_convert.h"
#include "host/x11_window_state.h"

#include <QCloseEvent>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace moxtail::host {

// Both the scheme and the host must match, so another host under the same scheme is not the app
// origin.
bool is_app_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(app_scheme) && url.host() == QLatin1String(app_host);
}

// Navigation is allowed only to the app origin or about:blank; every other URL is refused,
// whatever the navigation type.
bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return is_app_origin(url) || url == QUrl(QStringLiteral("about:blank"));
}

// Returning null refuses every request from the page to open a new window.
QWebEnginePage* GuardedPage::createWindow(WebWindowType) {
    return nullptr;
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source) {
    // The environment is read once, on the first message. Without the variable, only error-level
    // messages are printed.
    static const bool log_pages = std::getenv("MOXTAIL_PAGE_LOG") != nullptr;
    if (log_pages || level == ErrorMessageLevel)
        std::fprintf(stderr, "page %s:%d: %s\n", source.toUtf8().constData(), line, message.toUtf8().constData());
}

namespace {

Qt::WindowFlags flags_for(const WindowDescription& d) {
    Qt::WindowFlags flags = Qt::Window;
    if (!d.decorations)
        flags |= Qt::FramelessWindowHint;
    if (!d.shadow)
        flags |= Qt::NoDropShadowWindowHint;
    if (d.always_on_top)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// Builds a JavaScript string literal for the label. Backslashes are doubled before quotes are
// escaped, so my"win becomes "my\"win" and its quote does not close the string.
QString label_literal(const std::string& label) {
    QString text = to_qstring(label);
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

int logical(double value) {
    return int(std::lround(value));
}

} // namespace

WebWindow::WebWindow(const WindowDescription& description, QWebEngineProfile* profile, const QString& bridge_script,
                     Callbacks callbacks)
    : m_description(description), m_callbacks(std::move(callbacks)) {
    setWindowFlags(flags_for(description));
    setWindowTitle(to_qstring(description.title));
    // With this attribute off, an accepted close only hides the widget; the window is deleted
    // through close_window or teardown.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (description.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("background: transparent"));
    }
    if (!description.focus)
        setAttribute(Qt::WA_ShowWithoutActivating);

    m_page = new GuardedPage(profile, this);
    if (description.transparent)
        m_page->setBackgroundColor(Qt::transparent);
    m_page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    // The script is injected at document creation, in the main world and in the top frame only.
    // This way the bridge exists before the page's own scripts run, and it matches the world given
    // to setWebChannel below.
    QWebEngineScript script;
    script.setName(QStringLiteral("moxtail-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    QString source = bridge_script;
    source.replace(QLatin1String("__MOXTAIL_WINDOW_LABEL__"), label_literal(description.label));
    script.setSourceCode(source);
    m_page->scripts().insert(script);

    m_bridge = new BridgeObject(
        [this](std::string frame) {
            // Only the app origin may reach the core.
            if (is_app_origin(m_page->url()))
                m_callbacks.frame(*this, std::move(frame));
        },
        [this](std::string head) {
            if (!is_app_origin(m_page->url()))
                return;
            // The call id is pulled from the start of the oversized frame so that the call can
            // still be answered with an error. A head that does not begin with {"id": and digits
            // is dropped.
            static const QRegularExpression id_pattern(QStringLiteral("^\\{\"id\":(\\d+)"));
            auto match = id_pattern.match(to_qstring(head));
            if (match.hasMatch())
                m_callbacks.oversized(*this, match.captured(1).toULongLong());
        },
        this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    setPage(m_page);

    // Resizable windows get a minimum size and an initial size; fixed windows get one size that is
    // both their minimum and their maximum.
    if (description.resizable) {
        setMinimumSize(logical(description.min_width), logical(description.min_height));
        resize(logical(description.width), logical(description.height));
    } else {
        setFixedSize(logical(description.width), logical(description.height));
    }
    // The position is applied only when both x and y are given; otherwise the placement is left to
    // Qt and the window manager.
    if (description.x && description.y)
        move(logical(*description.x), logical(*description.y));

    m_skip_taskbar = description.skip_taskbar;

    m_page->setUrl(QUrl(QStringLiteral("moxtail://app/") + to_qstring(description.page)));
}

WebWindow::~WebWindow() {
    // The page must go before the profile that it belongs to.
    setPage(nullptr);
    delete m_page;
}

void WebWindow::post(const std::string& frame) {
    m_bridge->post(frame);
}

void WebWindow::apply_geometry(double x, double y, double width, double height) {
    move(logical(x), logical(y));
    apply_size(width, height);
}

void WebWindow::apply_size(double width, double height) {
    // Each side is clamped to at least 1 pixel, so 0 or a negative value gives 1. Fixed windows
    // stay fixed, with the new size as their only size.
    const QSize size(std::max(1, logical(width)), std::max(1, logical(height)));
    if (m_description.resizable)
        resize(size);
    else
        setFixedSize(size);
}

void WebWindow::change_flag(Qt::WindowType flag, bool on) {
    const Qt::WindowFlags current = windowFlags();
    const Qt::WindowFlags wanted = on ? (current | flag) : (current & ~Qt::WindowFlags(flag));
    // Nothing happens when the flag is already in the wanted state.
    if (wanted == current)
        return;
    // QWidget::setWindowFlags would hide the window: tell the widget and the native window separately.
    overrideWindowFlags(wanted);
    if (QWindow* window = windowHandle())
        window->setFlags(wanted);
}

void WebWindow::show_window() {
    // For a window described without focus, the first show is made without activating it.
    if (!m_description.focus && !m_shown_once)
        setAttribute(Qt::WA_ShowWithoutActivating);
    m_shown_once = true;
    show();
}

void WebWindow::closeEvent(QCloseEvent* event) {
    // A callback that returns true keeps the window open by ignoring the event; with no callback,
    // or a false result, the close is accepted.
    if (m_callbacks.close_requested && m_callbacks.close_requested(*this)) {
        event->ignore();
        return;
    }
    event->accept();
}

void WebWindow::moveEvent(QMoveEvent* event) {
    QWebEngineView::moveEvent(event);
    if (m_callbacks.event)
        m_callbacks.event(*this, WindowEvent::Moved);
}

void WebWindow::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    if (m_callbacks.event)
        m_callbacks.event(*this, WindowEvent::Resized);
}

void WebWindow::set_skip_taskbar(bool skip) {
    // The flag is stored even while there is no native window yet, so event can apply it when one
    // is created.
    m_skip_taskbar = skip;
    if (windowHandle())
        x11::set_skip_taskbar(windowHandle(), skip);
}

bool WebWindow::event(QEvent* event) {
    // Qt recreates the native window when the page's render surface arrives; each new window gets the
    // taskbar state before it is mapped.
    if (event->type() == QEvent::WinIdChange && m_skip_taskbar && windowHandle())
        x11::set_skip_taskbar(windowHandle(), true);
    // Activation changes are reported as Focused and Unfocused, and the base class still handles
    // every event.
    if (m_callbacks.event) {
        if (event->type() == QEvent::WindowActivate)
            m_callbacks.event(*this, WindowEvent::Focused);
        else if (event->type() == QEvent::WindowDeactivate)
            m_callbacks.event(*this, WindowEvent::Unfocused);
    }
    return QWebEngineView::event(event);
}

} // namespace moxtail::host
