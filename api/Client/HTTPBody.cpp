#include "Client/HTTPBody.h"

#include <string>

namespace QuorvelAPI {

std::shared_ptr<HTTPBody> BufferedBody::make(QByteArray bytes)
{
    return std::make_shared<BufferedBody>(std::move(bytes));
}

QCoro::Task<QByteArray> BufferedBody::collect(qint64 limit)
{
    if (m_bytes.size() > limit) throw BodyTooLongError(limit);
    co_return QByteArray(m_bytes); // a copy: the promise moves from what it is given
}

BodyTooLongError::BodyTooLongError(qint64 limit)
    : std::runtime_error("The body is longer than " + std::to_string(limit) + " bytes.")
    , m_limit(limit)
{
}

} // namespace QuorvelAPI
