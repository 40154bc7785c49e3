#pragma once

#include "core/host_port.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <string>

class QWebChannel;
class QWebEngineProfile;

namespace moxtail::host {

class BridgeObject;

// A page that stays on the app origin: navigation elsewhere (links, dropped files, scripts) and new windows
// are refused.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};

// Whether a URL belongs to the app origin (moxtail://app).
bool is_app_origin(const QUrl& url);

// One top-level window hosting one page, with its own web channel to the core.
class WebWindow : public QWebEngineView {
    Q_OBJECT
public:
    struct Callbacks {
        // A complete frame from the page (only while the page is on the app origin).
        std::function<void(WebWindow&, std::string)> frame;
        // A call too large to take; only its id is known.
        std::function<void(WebWindow&, std::uint64_t)> oversized;
        // The window manager asked to close the window; return true to keep it open.
        std::function<bool(WebWindow&)> close_requested;
        std::function<void(WebWindow&, WindowEvent)> event;
    };

    WebWindow(const WindowDescription& description, QWebEngineProfile* profile, const QString& bridge_script,
              Callbacks callbacks);
    ~WebWindow() override;

    const std::string& label() const { return m_description.label; }
    // Sends one frame to the page. Thread: event loop.
    void post(const std::string& frame);
    // Moves and resizes in logical pixels; a window the user may not resize keeps a fixed size.
    void apply_geometry(double x, double y, double width, double height);
    void apply_size(double width, double height);
    // Changes window flags without hiding the window.
    void change_flag(Qt::WindowType flag, bool on);
    // Adds or removes the taskbar and pager entries, also across native window recreation.
    void set_skip_taskbar(bool skip);
    // Shows the window, without taking the focus unless its description asks for it.
    void show_window();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    WindowDescription m_description;
    Callbacks m_callbacks;
    GuardedPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    BridgeObject* m_bridge = nullptr;
    bool m_shown_once = false;
    bool m_skip_taskbar = false;
};

} // namespace moxtail::host
