// Eight blank web views in one plain Qt WebEngine program: what the host's memory is compared with.
#include <QApplication>
#include <QWebEngineView>

#include <memory>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --process-per-site");
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QWebEngineView>> views;
    for (int i = 0; i < 8; ++i) {
        auto view = std::make_unique<QWebEngineView>();
        view->setHtml(QStringLiteral("<!doctype html><title>blank</title>"));
        view->resize(240, 256);
        if (i == 0)
            view->show();
        views.push_back(std::move(view));
    }
    return app.exec();
}
