#include "Services/SignIn/PasskeyAuthorization.h"

#include "Authenticator.h"
#include "Connection/PasskeyAssertionOptions.h"
#include "Connection/PasskeyCredential.h"
#include "Connection/PasskeyError.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "LinuxAuthenticator.h"
#include "Support/Async.h"

#include <QGuiApplication>
#include <QWindow>

namespace Quorvel {

using QuorvelKit::PasskeyError;
using QuorvelPlatform::PasskeyAnswer;
using QuorvelPlatform::PasskeyRequest;

// The open request: its id and, once known, its outcome for the waiter.
struct PasskeyAuthorization::Open {
    QUuid id;
    QuorvelKit::Notifier wake;
    bool done = false;
    std::optional<QString> credential;
    std::exception_ptr error;
};

PasskeyAuthorization::PasskeyAuthorization(QObject* parent)
    : PasskeyAuthorization(std::make_shared<QuorvelPlatform::LinuxAuthenticator>(),
                           []() -> QObject* { return QGuiApplication::focusWindow(); }, parent)
{
}

PasskeyAuthorization::PasskeyAuthorization(std::shared_ptr<QuorvelPlatform::Authenticator> authenticator,
                                           Anchor anchor, QObject* parent)
    : QObject(parent)
    , m_authenticator(std::move(authenticator))
    , m_anchorSource(std::move(anchor))
{
    if (m_authenticator) {
        m_authenticator->setReply([self = QPointer<PasskeyAuthorization>(this)](QUuid id, PasskeyAnswer answer) {
            if (self) self->answer(id, answer);
        });
    }
}

PasskeyAuthorization::~PasskeyAuthorization()
{
    if (m_authenticator) m_authenticator->setReply({});
    // A waiter still out ends rather than never.
    if (m_open) finish(std::nullopt, std::make_exception_ptr(PasskeyError::cancelled()));
}

std::optional<QUuid> PasskeyAuthorization::requestID() const
{
    if (!m_open) return std::nullopt;
    return m_open->id;
}

QCoro::Task<QString> PasskeyAuthorization::assertPasskey(QuorvelKit::PasskeyAssertionOptions options,
                                                         QuorvelKit::CancelToken cancel)
{
    PasskeyRequest request;
    request.kind = PasskeyRequest::Kind::assertion;
    request.challenge = options.challenge;
    request.relyingParty = options.relyingParty;
    QCoro::Task<QString> task = perform(std::move(request), std::move(cancel));
    co_return co_await std::move(task);
}

QCoro::Task<QString> PasskeyAuthorization::registerPasskey(QuorvelKit::PasskeyRegistrationOptions options,
                                                           QuorvelKit::CancelToken cancel)
{
    PasskeyRequest request;
    request.kind = PasskeyRequest::Kind::registration;
    request.challenge = options.challenge;
    request.relyingParty = options.relyingParty;
    request.userID = options.userID;
    request.userName = options.userName;
    QCoro::Task<QString> task = perform(std::move(request), std::move(cancel));
    co_return co_await std::move(task);
}

QCoro::Task<QString> PasskeyAuthorization::perform(PasskeyRequest request, QuorvelKit::CancelToken cancel)
{
    if (m_open) throw PasskeyError::busy();
    QObject* const anchor = m_anchorSource ? m_anchorSource() : nullptr;
    if (!anchor || !m_authenticator) throw PasskeyError::unavailable();
    if (cancel.isCancelled()) throw QuorvelKit::CancellationError();

    m_anchor = anchor;
    auto open = std::make_shared<Open>();
    open->id = QUuid::createUuid();
    m_open = open;
    // The token has no handler of its own: a cancel only wakes this frame,
    // which acts on the main thread, and only while its request is open.
    const auto subscription = cancel.onCancel([open] { open->wake.notifyFromAnyThread(); });
    m_authenticator->perform(open->id, std::move(request));

    const QPointer<PasskeyAuthorization> self(this);
    while (!open->done) {
        if (cancel.isCancelled() && self && self->m_open == open) {
            self->m_authenticator->cancel(open->id);
            self->finish(std::nullopt, std::make_exception_ptr(PasskeyError::cancelled()));
            break;
        }
        co_await open->wake.next();
    }
    if (open->error) std::rethrow_exception(open->error);
    co_return open->credential.value_or(QString());
}

QString PasskeyAuthorization::credentialJSON(const PasskeyAnswer& answer)
{
    if (const auto* assertion = std::get_if<PasskeyAnswer::Assertion>(&answer.value))
        return QuorvelKit::PasskeyCredential::assertion(assertion->credentialID, assertion->clientDataJSON,
                                                        assertion->authenticatorData, assertion->signature,
                                                        assertion->userID);
    if (const auto* registration = std::get_if<PasskeyAnswer::Registration>(&answer.value)) {
        if (!registration->attestationObject) throw PasskeyError::unavailable();
        return QuorvelKit::PasskeyCredential::registration(registration->credentialID, registration->clientDataJSON,
                                                           *registration->attestationObject);
    }
    if (const auto* failure = std::get_if<PasskeyAnswer::Failure>(&answer.value))
        if (failure->code == PasskeyAnswer::cancelledCode) throw PasskeyError::cancelled();
    throw PasskeyError::unavailable();
}

void PasskeyAuthorization::answer(QUuid requestID, const PasskeyAnswer& answer)
{
    if (!m_open || m_open->id != requestID) return; // an old or repeated answer
    try {
        finish(credentialJSON(answer), nullptr);
    } catch (...) {
        finish(std::nullopt, std::current_exception());
    }
}

void PasskeyAuthorization::finish(std::optional<QString> credential, std::exception_ptr error)
{
    const std::shared_ptr<Open> open = std::exchange(m_open, {});
    m_anchor = nullptr;
    if (!open) return;
    open->done = true;
    open->credential = std::move(credential);
    open->error = std::move(error);
    open->wake.notify();
}

} // namespace Quorvel

#include "moc_PasskeyAuthorization.cpp"
