/*
 * Registers the custom scheme and answers its requests; only GET requests to the app host are
 * served. A path under the asset prefix is decoded once, checked by the AssetScope and read from
 * the local file system. Any other path is read from the embedded :/web resources. The MIME type
 * comes from the extension, and the QFile is parented to the job.
 */
#include "host/app_scheme.h"

#include "host/qt_convert.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace moxtail::host {

void register_app_scheme() {
    QWebEngineUrlScheme scheme(app_scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QByteArray mime_type_for(const QString& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html"},   {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},     {".json", "application/json"}, {".webp", "image/webp"},
        {".png", "image/png"},    {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},    {".svg", "image/svg+xml"},     {".ico", "image/x-icon"},
        {".woff2", "font/woff2"}, {".woff", "font/woff"},        {".ttf", "font/ttf"},
        {".txt", "text/plain"},   {".wasm", "application/wasm"},
    };
    QString lower = path.toLower();
    // Matching is by a case-insensitive suffix, so page.HTML gives text/html; an unknown extension
    // falls back to a generic byte stream.
    for (const auto& [extension, type] : types)
        if (lower.endsWith(QLatin1String(extension)))
            return type;
    return "application/octet-stream";
}

AppSchemeHandler::AppSchemeHandler(const AssetScope& scope, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_scope(scope) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(app_host) || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Asset paths use the fully encoded form so that asset_path_from_url_path decodes the percent
    // escapes exactly once.
    const QString encoded_path = QString::fromLatin1(url.path(QUrl::FullyEncoded).toLatin1());
    QString resource;
    QString mime_path;
    if (encoded_path.startsWith(QLatin1String(asset_route_prefix))) {
        auto requested = asset_path_from_url_path(to_string(encoded_path));
        // A decoding failure is carried into the same Result, so both kinds of failure end in
        // RequestDenied.
        auto file = requested ? m_scope.resolve(*requested) : Result<std::filesystem::path>(requested.error());
        if (!file) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        resource = to_qstring(file->string());
        mime_path = resource;
    } else {
        QString path = url.path(QUrl::FullyDecoded);
        // An empty path or / maps to the embedded index page.
        if (path.isEmpty() || path == QLatin1String("/"))
            path = QStringLiteral("/index.html");
        // Any path containing .. is refused before it is joined to the resource prefix.
        if (path.contains(QLatin1String(".."))) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        resource = QStringLiteral(":/web") + path;
        mime_path = path;
    }
    // Parenting the file to the job ties its lifetime to the request; if opening fails, the file
    // is deleted at once.
    auto* file = new QFile(resource, job);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(mime_type_for(mime_path), file);
}

} // namespace moxtail::host
