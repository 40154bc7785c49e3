/*
 * Moves text frames between the host and a page in pieces. post splits a frame into parts of
 * 262,144 UTF-16 units sent through deliverPart and finishes with deliver. In the other direction,
 * sendPart gathers pieces and send passes the whole frame on. Past max_frame_bytes the buffer is
 * dropped, and send reports the first 64 characters instead.
 */
#include "host/bridge_object.h"

namespace moxtail::host {

namespace {

constexpr qsizetype part_size = 256 * 1024;
// Frames this large are refused rather than buffered without bound (a 32 MiB byte list is about 150 MB).
constexpr std::size_t max_frame_bytes = 512u * 1024 * 1024;

} // namespace

BridgeObject::BridgeObject(std::function<void(std::string)> on_frame, std::function<void(std::string)> on_oversized,
                           QObject* parent)
    : QObject(parent), m_on_frame(std::move(on_frame)), m_on_oversized(std::move(on_oversized)) {}

void BridgeObject::post(const std::string& frame) {
    QString text = QString::fromUtf8(frame.data(), qsizetype(frame.size()));
    qsizetype offset = 0;
    while (text.size() - offset > part_size) {
        qsizetype length = part_size;
        // Never split a surrogate pair between two pieces.
        if (text.at(offset + length - 1).isHighSurrogate())
            --length;
        Q_EMIT deliverPart(text.mid(offset, length));
        offset += length;
    }
    // Only the final piece, or the whole frame when it fits in one part, goes through deliver.
    Q_EMIT deliver(offset == 0 ? text : text.mid(offset));
}

void BridgeObject::sendPart(const QString& piece) {
    if (m_overflow)
        return;
    // The head is taken from the first piece of each frame so that an oversized report can show
    // where it began.
    if (m_partial.empty())
        m_head = piece.left(64).toUtf8().toStdString();
    m_partial += piece.toUtf8().toStdString();
    if (m_partial.size() > max_frame_bytes) {
        m_overflow = true;
        std::string().swap(m_partial);
    }
}

void BridgeObject::send(const QString& frame) {
    if (std::exchange(m_overflow, false)) {
        m_on_oversized(std::exchange(m_head, {}));
        return;
    }
    std::string text = std::exchange(m_partial, {});
    text += frame.toUtf8().toStdString();
    m_on_frame(std::move(text));
}

} // namespace moxtail::host
