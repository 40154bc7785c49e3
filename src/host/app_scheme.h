#pragma once

#include "host/asset_scope.h"

#include <QWebEngineUrlSchemeHandler>

namespace moxtail::host {

inline constexpr const char* app_scheme = "moxtail";
inline constexpr const char* app_host = "app";

// Registers the app scheme with the web engine. Must run before QApplication is constructed.
void register_app_scheme();

// Serves the embedded pages under moxtail://app/ and allowed local files under moxtail://app/__asset__/.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AppSchemeHandler(const AssetScope& scope, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const AssetScope& m_scope;
};

// The MIME type for a file name, by its extension.
QByteArray mime_type_for(const QString& path);

} // namespace moxtail::host
