#pragma once

#include "Operations/ExternalSignInOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/WorkspaceOperations.h"

#include <QCoroTask>

namespace QuorvelAPI {

// Every operation of the server, in the one fixed order: (method name, type
// in Operations). An operation's row (descriptor, Input, Output) lives in its
// file under Operations/; a new operation adds its line here in place.
#define QUORVEL_API_OPERATIONS(X) \
    X(register_, Register)        \
    X(login, Login)               \
    X(refreshTokens, RefreshTokens) \
    X(logout, Logout)             \
    X(forgotPassword, ForgotPassword) \
    X(resetPassword, ResetPassword) \
    X(confirmEmail, ConfirmEmail) \
    X(nativePasskeyOptions, NativePasskeyOptions) \
    X(nativePasskeyLogin, NativePasskeyLogin) \
    X(exchangeExternalSignIn, ExchangeExternalSignIn) \
    X(getServer, GetServer)

// One asynchronous, throwing requirement per operation. `Client` is the one
// implementation; the app calls Client directly.
class APIProtocol {
public:
    virtual ~APIProtocol() = default;

#define QUORVEL_PROTOCOL_OPERATION(name, Type) \
    virtual QCoro::Task<Operations::Type::Output> name(Operations::Type::Input input) const = 0;
    QUORVEL_API_OPERATIONS(QUORVEL_PROTOCOL_OPERATION)
#undef QUORVEL_PROTOCOL_OPERATION
};

} // namespace QuorvelAPI

// Defines Client's method for one operation (in the operation's own .cpp,
// which instantiates its typed call path there).
#define QUORVEL_DEFINE_OPERATION(name, Type)                                                         \
    QCoro::Task<::QuorvelAPI::Operations::Type::Output> QuorvelAPI::Client::name(                    \
        ::QuorvelAPI::Operations::Type::Input input) const                                           \
    {                                                                                                \
        return call<::QuorvelAPI::Operations::Type>(std::move(input));                               \
    }
