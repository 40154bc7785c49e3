#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace moxtail::host {

// The object a page reaches over its web channel. Frames from the page arrive through send (large ones in
// pieces through sendPart first); frames to the page leave through deliver (and deliverPart), in order.
class BridgeObject : public QObject {
    Q_OBJECT
public:
    // on_frame gets each complete frame from the page, on the event-loop thread; on_oversized gets the first
    // bytes of a frame too large to take, so that its call can still be answered.
    BridgeObject(std::function<void(std::string)> on_frame, std::function<void(std::string)> on_oversized,
                 QObject* parent = nullptr);

    // Sends one frame to the page. Thread: event loop.
    void post(const std::string& frame);

    Q_INVOKABLE void send(const QString& frame);
    Q_INVOKABLE void sendPart(const QString& piece);

Q_SIGNALS:
    void deliver(const QString& frame);
    void deliverPart(const QString& piece);

private:
    std::function<void(std::string)> m_on_frame;
    std::function<void(std::string)> m_on_oversized;
    std::string m_partial;
    std::string m_head;
    bool m_overflow = false;
};

} // namespace moxtail::host
