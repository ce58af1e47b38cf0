#pragma once

#include <QNetworkReply>
#include <QPointer>

#include <array>
#include <coroutine>
#include <utility>

namespace QuorvelAPI {

// The transport's awaiter of a reply's next sign of progress: header fields
// in, body bytes in, finished, or the reply gone (`co_await
// ReplyProgress(reply)`). Ready at once for a reply already gone.
//
// It resumes the awaiting frame inline, inside the reply's signal, after it
// has disconnected from every signal it watched: one await resumes once,
// however many signals follow. The frame re-checks the reply (through a
// QPointer) after each await. The api layer cannot reach the core's
// `Notifier`; this awaiter serves the transport's own frames.
class ReplyProgress {
public:
    explicit ReplyProgress(QNetworkReply* reply) : m_reply(reply) {}

    bool await_ready() const noexcept { return m_reply.isNull(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        QNetworkReply* reply = m_reply.data();
        auto resume = [this] {
            if (!m_handle) return;
            const std::coroutine_handle<> waiter = std::exchange(m_handle, {});
            for (const auto& c : m_connections) QObject::disconnect(c);
            waiter.resume(); // may end the frame, and this awaiter with it
        };
        m_connections = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, resume),
            QObject::connect(reply, &QIODevice::readyRead, reply, resume),
            QObject::connect(reply, &QNetworkReply::finished, reply, resume),
            QObject::connect(reply, &QObject::destroyed, resume),
        };
    }
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
    std::coroutine_handle<> m_handle;
    std::array<QMetaObject::Connection, 4> m_connections;
};

} // namespace QuorvelAPI
