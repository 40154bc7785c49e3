#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// The one place where core strings (UTF-8) and Qt strings meet.
namespace moxtail::host {

inline QString to_qstring(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline std::string to_string(const QString& text) {
    return text.toUtf8().toStdString();
}
inline std::string to_string(const QByteArray& bytes) {
    return bytes.toStdString();
}

} // namespace moxtail::host
