#include "Auth/PasskeyAuthorization.h"

#include "Connection/PasskeyAssertionOptions.h"
#include "Connection/PasskeyError.h"
#include "Connection/PasskeyRegistrationOptions.h"

namespace Quorvel {

PasskeyAuthorization::PasskeyAuthorization(QObject* parent) : QObject(parent) {}

PasskeyAuthorization::~PasskeyAuthorization() = default;

QCoro::Task<QString> PasskeyAuthorization::assertPasskey(QuorvelKit::PasskeyAssertionOptions options)
{
    Q_UNUSED(options);
    throw QuorvelKit::PasskeyError::unavailable();
    co_return QString();
}

QCoro::Task<QString> PasskeyAuthorization::registerPasskey(QuorvelKit::PasskeyRegistrationOptions options)
{
    Q_UNUSED(options);
    throw QuorvelKit::PasskeyError::unavailable();
    co_return QString();
}

} // namespace Quorvel
