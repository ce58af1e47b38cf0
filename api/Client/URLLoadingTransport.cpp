#include "Client/URLLoadingTransport.h"

#include "Client/ReplyProgress.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>
#include <memory>

namespace QuorvelAPI {

namespace {

// Aborts a reply on its own thread when a call's abort handle fires, from
// whatever thread that happens. Set up once the reply exists and kept beside
// it (by the sending frame, then by the body); the hook goes first, so it
// never posts to an aborter that is gone.
class ReplyAbort {
public:
    ReplyAbort(QNetworkReply* reply, const CallAbort& abort) : m_call(abort), m_aborter(std::make_unique<QObject>())
    {
        QObject* aborter = m_aborter.get();
        QPointer<QNetworkReply> target(reply);
        m_hook = abort.onAbort([aborter, target] {
            QMetaObject::invokeMethod(
                aborter, [target] {
                    if (target && !target->isFinished()) target->abort();
                },
                Qt::QueuedConnection);
        });
    }

    // Whether the caller asked for the abort: a reply Qt cancelled without
    // that ran out of its transfer time-out.
    bool requested() const { return m_call.isAborted(); }

private:
    CallAbort m_call;
    std::unique_ptr<QObject> m_aborter; // on the reply's thread; receives the posted abort
    CallAbort::Hook m_hook; // declared last: removed (and waited for) first
};

// The two deadlines of one exchange: the head's, restarted once the request
// has gone out, and the whole exchange's. Either aborts the reply and is
// then told apart from a cancellation by `expired`. On the reply's thread,
// kept beside the reply (by the sending frame, then by the body).
class ReplyDeadline {
public:
    ReplyDeadline(QNetworkReply* reply, std::chrono::milliseconds head, std::chrono::milliseconds whole)
    {
        QPointer<QNetworkReply> target(reply);
        const auto expire = [this, target] {
            m_expired = true;
            m_head.stop();
            m_whole.stop();
            if (target && !target->isFinished()) target->abort();
        };
        for (QTimer* timer : {&m_head, &m_whole}) {
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, expire);
        }
        m_head.start(head);
        m_whole.start(whole);
        QObject::connect(reply, &QNetworkReply::requestSent, &m_head, [this, head] {
            if (m_head.isActive()) m_head.start(head);
        });
    }

    void headArrived() { m_head.stop(); }
    bool expired() const { return m_expired; }

private:
    QTimer m_head;
    QTimer m_whole;
    bool m_expired = false;
};

NetworkError timedOut()
{
    return NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The server did not answer in time."));
}

// After the header fields, only a failure of the connection (or of the
// protocol) means the body did not arrive whole; the other codes merely
// mirror the HTTP status (400 is ProtocolInvalidOperationError, 404
// ContentNotFoundError ...).
bool isStreamFailure(QNetworkReply::NetworkError code)
{
    return (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied)
        || code == QNetworkReply::ProtocolFailure;
}

// A request body that can be read once. Sequential, so Qt cannot rewind it
// for a resend of its own: such a resend fails instead of sending twice.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_position; }
    bool atEnd() const override { return m_position >= m_bytes.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - m_position);
        if (n <= 0) return m_position >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(n));
        m_position += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// The body of a reply, read as it arrives.
class ReplyBody final : public HTTPBody {
public:
    ReplyBody(QNetworkReply* reply, std::optional<qint64> length, std::unique_ptr<ReplyAbort> abort,
              std::unique_ptr<ReplyDeadline> deadline)
        : m_reply(reply), m_length(length), m_abort(std::move(abort)), m_deadline(std::move(deadline))
    {
    }
    ~ReplyBody() override
    {
        if (m_reply) {
            if (!m_reply->isFinished()) m_reply->abort();
            m_reply->deleteLater();
        }
    }

    std::optional<qint64> length() const override { return m_length; }

    QCoro::Task<QByteArray> collect(qint64 limit) override
    {
        if (m_state == State::collected) {
            if (m_bytes.size() > limit) throw BodyTooLongError(limit);
            co_return QByteArray(m_bytes);
        }
        if (m_state != State::unread) throw std::logic_error("The response body was already read in part.");
        m_state = State::failed;
        // A body over the limit is read no further: the connection closes.
        if (m_length && *m_length > limit) throw tooLong(limit);

        QByteArray bytes;
        while (true) {
            if (!m_reply) throw NetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("The response was released."));
            bytes += m_reply->readAll(); // at most the reply's read buffer
            if (bytes.size() > limit) throw tooLong(limit);
            if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
                if (m_deadline && m_deadline->expired()) throw timedOut();
                if (m_reply->error() == QNetworkReply::OperationCanceledError && m_abort && !m_abort->requested())
                    throw timedOut();
                if (isStreamFailure(m_reply->error())) throw NetworkError(m_reply->error(), m_reply->errorString());
                break;
            }
            co_await ReplyProgress(m_reply.data());
        }
        m_bytes = std::move(bytes);
        m_state = State::collected;
        co_return QByteArray(m_bytes); // a copy: the promise moves from what it is given
    }

private:
    BodyTooLongError tooLong(qint64 limit)
    {
        if (m_reply && !m_reply->isFinished()) m_reply->abort();
        return BodyTooLongError(limit);
    }

    enum class State { unread, collected, failed };
    QPointer<QNetworkReply> m_reply;
    std::optional<qint64> m_length;
    std::unique_ptr<ReplyAbort> m_abort; // aborts the body's reading too
    std::unique_ptr<ReplyDeadline> m_deadline; // so does the exchange's deadline
    QByteArray m_bytes;
    State m_state = State::unread;
};

NetworkError cancelled()
{
    return NetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
}

bool holdsUnsafeByte(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

NetworkError::NetworkError(QNetworkReply::NetworkError code, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
{
}

UnsafeRequestError UnsafeRequestError::headerField(const QByteArray& name)
{
    const QByteArray shown = QByteArray(name).replace('\r', "\\r").replace('\n', "\\n").replace('\0', "\\0");
    return UnsafeRequestError("The header field '" + shown.toStdString() + "' holds a line break or NUL; nothing was sent.");
}

UnsafeRequestError UnsafeRequestError::path(const QByteArray& path)
{
    return UnsafeRequestError("The path '" + path.toStdString() + "' would not be sent as it is; nothing was sent.");
}

URLLoadingTransport::URLLoadingTransport(QNetworkAccessManager* manager, std::chrono::milliseconds timeout,
                                         std::chrono::milliseconds deadline)
    : m_manager(manager)
    , m_timeout(timeout)
    , m_deadline(deadline)
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager();
        m_ownsManager = true;
    }
}

URLLoadingTransport::~URLLoadingTransport()
{
    if (m_ownsManager && m_manager) m_manager->deleteLater();
}

QUrl URLLoadingTransport::requestURL(const QUrl& baseURL, const QByteArray& pathAndQuery)
{
    QByteArray encoded = baseURL.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    encoded += pathAndQuery;
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QCoro::Task<ResponseWithBody> URLLoadingTransport::send(HTTPRequest request, std::optional<QByteArray> body,
                                                        QUrl baseURL, QString operationID, CallAbort abort)
{
    Q_UNUSED(operationID);
    // Header values may come from the server (tokens, ids); Qt would put a
    // line break in them on the wire as it stands.
    if (holdsUnsafeByte(request.method)) throw UnsafeRequestError::headerField("method");
    for (const auto& [name, value] : request.headerFields.fields())
        if (holdsUnsafeByte(name) || holdsUnsafeByte(value)) throw UnsafeRequestError::headerField(name);

    const QUrl url = requestURL(baseURL, request.path);
    if (!url.isValid()) throw UnsafeRequestError::path(request.path);
    // Qt normalizes the path before sending; a path it would change would
    // reach another resource than the one built.
    if (url.adjusted(QUrl::NormalizePathSegments).toEncoded() != url.toEncoded())
        throw UnsafeRequestError::path(request.path);
    if (!m_manager) throw NetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("The transport is gone."));
    if (abort.isAborted()) throw cancelled();

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(int(m_timeout.count()));

    // One line per name, in the order of first appearance; repeats joined.
    QList<QByteArray> names;
    for (const auto& [name, value] : request.headerFields.fields()) {
        bool seen = false;
        for (const auto& n : names) seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen) names.append(name);
    }
    for (const auto& name : names) {
        const QByteArray separator = name.compare("Cookie", Qt::CaseInsensitive) == 0 ? "; " : ", ";
        networkRequest.setRawHeader(name, request.headerFields.values(name).join(separator));
    }

    QNetworkReply* reply = nullptr;
    if (body) {
        if (!request.headerFields.contains("Content-Length"))
            networkRequest.setRawHeader("Content-Length", QByteArray::number(body->size()));
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* device = new OneShotBody(*body);
        reply = m_manager->sendCustomRequest(networkRequest, request.method, device);
        device->setParent(reply);
    } else {
        reply = m_manager->sendCustomRequest(networkRequest, request.method);
    }
    reply->setReadBufferSize(readBufferSize);

    // Owns the reply until a body takes it over.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) {
        if (!r->isFinished()) r->abort();
        r->deleteLater();
    });
    QPointer<QNetworkReply> guard(reply);
    // Declared after `owned`: the hook is gone before the reply is released.
    auto replyAbort = std::make_unique<ReplyAbort>(reply, abort);
    auto deadline = std::make_unique<ReplyDeadline>(reply, m_timeout, m_deadline);

    while (true) {
        if (!guard) {
            owned.release();
            throw cancelled();
        }
        // A reply with a status is a response, even when error() is set (401, 404, 500 ...).
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) break;
        if (reply->isFinished()) {
            // Qt ends a reply that ran out of its transfer time-out as cancelled.
            if (deadline->expired()
                || (reply->error() == QNetworkReply::OperationCanceledError && !abort.isAborted()))
                throw timedOut();
            throw NetworkError(reply->error(), reply->errorString());
        }
        co_await ReplyProgress(reply);
    }
    deadline->headArrived();

    ResponseWithBody result;
    result.response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) result.response.headerFields.append(name, value);

    std::optional<qint64> length;
    if (const auto value = result.response.headerFields.value("Content-Length")) {
        bool ok = false;
        const qint64 n = value->trimmed().toLongLong(&ok);
        if (ok && n >= 0) length = n;
    }
    const int status = result.response.status;
    const bool none = status < 200 || status == 204 || status == 304 || request.method == "HEAD" || length == 0;
    if (!none) result.body = std::make_shared<ReplyBody>(owned.release(), length, std::move(replyAbort), std::move(deadline));
    co_return result;
}

} // namespace QuorvelAPI
