#pragma once

#include "Client/ClientTransport.h"

#include <QNetworkReply>
#include <QPointer>

#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

namespace QuorvelAPI {

// A failure of the network itself: no connection, time-out, refused, reset,
// a request resent after the server closed. It carries Qt's code and text.
class NetworkError : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString& description);
    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    QNetworkReply::NetworkError m_code;
};

// A request that would not go out as built: a header field holding a line
// break or NUL (header injection), or a path that Qt would rewrite before
// sending (its segment normalization drops "/.a/"-like segments). Refused
// before anything is sent.
class UnsafeRequestError : public std::runtime_error {
public:
    static UnsafeRequestError headerField(const QByteArray& name);
    static UnsafeRequestError path(const QByteArray& path);

private:
    explicit UnsafeRequestError(const std::string& what) : std::runtime_error(what) {}
};

// The app's transport over Qt's network access manager. The URL is the
// server URL's scheme, host and path followed by the request's path and
// query; redirects are never followed; a request body is sent once and never
// buffered for a resend. It answers once the status and header fields are
// in and hands the body over as a stream.
//
// No answer holds a request for ever: besides Qt's transfer time-out (no
// byte for `timeout`), the status line and header fields must be in within
// `timeout` of the request having gone out, and the whole exchange, body
// included, must end within `deadline` of the send. Either ends the request
// with a NetworkError of code TimeoutError. Qt reads the header fields itself
// and counts none of their bytes, so the head's own deadline is what bounds
// what may arrive before the head ends.
//
// Lives on the thread that made it (the manager's thread).
class URLLoadingTransport final : public ClientTransport {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};
    static constexpr std::chrono::milliseconds defaultDeadline{120'000};
    // How much Qt may read ahead of the body's reader.
    static constexpr qint64 readBufferSize = 256 * 1024;

    // Uses `manager` when given (not owned), else one of its own.
    explicit URLLoadingTransport(QNetworkAccessManager* manager = nullptr,
                                 std::chrono::milliseconds timeout = defaultTimeout,
                                 std::chrono::milliseconds deadline = defaultDeadline);
    ~URLLoadingTransport() override;

    // An abort ends the request, or the reading of its body, with a
    // NetworkError of code OperationCanceledError.
    QCoro::Task<ResponseWithBody> send(HTTPRequest request, std::optional<QByteArray> body, QUrl baseURL,
                                       QString operationID, CallAbort abort) override;

    // The URL a request goes to: base path + request path, the base's query dropped.
    static QUrl requestURL(const QUrl& baseURL, const QByteArray& pathAndQuery);

private:
    QPointer<QNetworkAccessManager> m_manager;
    bool m_ownsManager = false;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
};

} // namespace QuorvelAPI
