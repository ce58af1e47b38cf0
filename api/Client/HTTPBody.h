#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace QuorvelAPI {

// A response body as a byte stream. It can be collected whole, up to a
// limit, or handed on unread. Collecting never returns a cut body.
class HTTPBody {
public:
    static constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

    virtual ~HTTPBody() = default;

    // The whole body. Fails with BodyTooLongError when it holds more than
    // `limit` bytes, and with the stream's own error when reading fails.
    // A body collected once gives the same bytes again.
    virtual QCoro::Task<QByteArray> collect(qint64 limit = unlimited) = 0;

    // The length announced by the sender, when known.
    virtual std::optional<qint64> length() const = 0;
};

// A body held in memory (for middlewares that replace a response, and tests).
class BufferedBody final : public HTTPBody {
public:
    explicit BufferedBody(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    static std::shared_ptr<HTTPBody> make(QByteArray bytes);

    QCoro::Task<QByteArray> collect(qint64 limit = unlimited) override;
    std::optional<qint64> length() const override { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

class BodyTooLongError : public std::runtime_error {
public:
    explicit BodyTooLongError(qint64 limit);
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
};

} // namespace QuorvelAPI
