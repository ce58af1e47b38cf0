#include "Connection/AuthSession.h"

#include "Client/Client.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/QuorvelClientCall.h"
#include "Connection/TokenStore.h"
#include "Connection/normalizeError.h"
#include "Support/AbsoluteText.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/WorkspaceOperations.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <chrono>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using facade::expectOutcome;

struct AuthSession::Renewal {
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
};

struct AuthSession::State {
    QUrl server;
    QString key;
    std::shared_ptr<TokenStore> tokenStore;
    QString deviceName;
    QuorvelAPI::Client raw;
    Clock clock = &AuthSession::systemNow;

    std::optional<QString> accessToken;
    // The distant past: the smallest instant. Never subtract from it.
    Instant accessTokenExpiresAt{std::numeric_limits<qint64>::min()};
    std::shared_ptr<Renewal> renewal;
    QPointer<AuthSession> owner;
    // Bumped by every sign-in and sign-out: a renewal that began before one
    // must not bring the old session back or end the new one.
    quint64 generation = 0;

    bool isCurrent() const
    {
        if (!accessToken) return false;
        const std::optional<Instant> limit = clock().addingSeconds(double(renewalMarginSeconds));
        return limit && accessTokenExpiresAt > *limit;
    }

    // A renewal's tokens. The session goes on in memory when the store
    // refuses the new refresh token; only the next start lacks it.
    void storeTokens(const QString& access, Instant expiresAt, const QString& refresh)
    {
        accessToken = access;
        accessTokenExpiresAt = expiresAt;
        try {
            tokenStore->set(refresh, key);
        } catch (const TokenStoreError& error) {
            qWarning("The renewed sign-in was not kept: %s", error.what());
        }
    }

    // A sign-in's tokens. The refresh token is stored first: when the store
    // refuses it, no session begins and the TokenStoreError reaches the
    // caller, so the sign-in screen can tell the user.
    void beginSession(const QString& access, Instant expiresAt, const QString& refresh)
    {
        leaveSession();
        tokenStore->set(refresh, key);
        accessToken = access;
        accessTokenExpiresAt = expiresAt;
    }

    // A renewal in flight finishes on its own; later callers start afresh.
    void leaveSession()
    {
        ++generation;
        renewal.reset();
    }

    void clearTokens()
    {
        accessToken.reset();
        accessTokenExpiresAt = Instant{std::numeric_limits<qint64>::min()};
        try {
            tokenStore->remove(key);
        } catch (const TokenStoreError& error) {
            // The server refuses the token anyway once the session is over.
            qWarning("The sign-in was not removed from the token store: %s", error.what());
        }
    }
};

namespace {

// The base URL of the sign-in client: one trailing "/" dropped, so that
// request paths never start with "//".
QUrl clientBase(const QUrl& server)
{
    QUrl base = server;
    const QString path = server.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/'))) base.setPath(path.chopped(1), QUrl::TolerantMode);
    return base;
}

} // namespace

Instant AuthSession::systemNow()
{
    using namespace std::chrono;
    return Instant::fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

AuthSession::AuthSession(QUrl server, std::shared_ptr<TokenStore> tokenStore, QString deviceName,
                         QNetworkAccessManager* urlSession, QObject* parent)
    : AuthSession(std::move(server), std::move(tokenStore), std::move(deviceName),
                  std::make_shared<QuorvelAPI::URLLoadingTransport>(urlSession), parent)
{
}

AuthSession::AuthSession(QUrl server, std::shared_ptr<TokenStore> tokenStore, QString deviceName,
                         std::shared_ptr<QuorvelAPI::ClientTransport> transport, QObject* parent)
    : QObject(parent)
{
    const QUrl base = clientBase(server);
    const QString key = absoluteText(server);
    m_state = std::make_shared<State>(State{
        .server = std::move(server),
        .key = key,
        .tokenStore = std::move(tokenStore),
        .deviceName = std::move(deviceName),
        .raw = QuorvelAPI::Client(base, QuorvelAPI::CodingOptions::rest(), std::move(transport),
                                  {std::make_shared<ProblemMiddleware>()}),
    });
    m_state->owner = this;
}

AuthSession::~AuthSession() = default;

const QUrl& AuthSession::server() const { return m_state->server; }
const QString& AuthSession::storeKey() const { return m_state->key; }
const std::shared_ptr<TokenStore>& AuthSession::tokenStore() const { return m_state->tokenStore; }
const QString& AuthSession::deviceName() const { return m_state->deviceName; }
const QuorvelAPI::Client& AuthSession::raw() const { return m_state->raw; }

void AuthSession::setClock(Clock clock) { m_state->clock = std::move(clock); }

bool AuthSession::isSignedIn() const { return m_state->tokenStore->get(m_state->key).has_value(); }

std::optional<QString> AuthSession::accessToken() const { return m_state->accessToken; }
Instant AuthSession::accessTokenExpiresAt() const { return m_state->accessTokenExpiresAt; }
bool AuthSession::isRenewing() const { return m_state->renewal != nullptr; }

std::optional<QString> AuthSession::currentAccessToken() const
{
    if (!m_state->isCurrent()) return std::nullopt;
    return m_state->accessToken;
}

// ---- Sign-in calls ----

// Each call's step holds `state`, and with it the sign-in client, until the
// call ends, so the session may go while a call is in flight.

namespace {

// The step of the calls that answer with tokens: the session begins.
template <typename StatePointer>
auto beginsSession(StatePointer state)
{
    return [state = std::move(state)](const auto& output) {
        const auto& tokens = output.ok().body.json();
        state->beginSession(tokens.accessToken, tokens.accessTokenExpiresAt, tokens.refreshToken);
    };
}

} // namespace

QCoro::Task<void> AuthSession::signIn(QString email, QString password)
{
    QuorvelAPI::Operations::Login::Input input;
    input.body.json = {.email = email, .password = password, .deviceName = m_state->deviceName};
    return expectOutcome(m_state->raw.login(std::move(input)), beginsSession(m_state));
}

QCoro::Task<QuorvelAPI::NativePasskeyOptionsResponse> AuthSession::passkeyOptions()
{
    return expectOutcome(m_state->raw.nativePasskeyOptions({}),
                         [keep = m_state](const auto& output) { return output.ok().body.json(); });
}

QCoro::Task<void> AuthSession::signInWithPasskey(QString credentialJson, QString challengeToken)
{
    QuorvelAPI::Operations::NativePasskeyLogin::Input input;
    input.body.json = {.challengeToken = challengeToken, .credentialJson = credentialJson,
                       .deviceName = m_state->deviceName};
    return expectOutcome(m_state->raw.nativePasskeyLogin(std::move(input)), beginsSession(m_state));
}

QCoro::Task<bool> AuthSession::exchangeExternalSignIn(QString code, QString codeVerifier)
{
    QuorvelAPI::Operations::ExchangeExternalSignIn::Input input;
    input.body.json = {.code = code, .codeVerifier = codeVerifier, .deviceName = m_state->deviceName};
    return expectOutcome(m_state->raw.exchangeExternalSignIn(std::move(input)),
                         [begin = beginsSession(m_state)](const auto& output) {
                             begin(output);
                             return output.ok().body.json().newAccount;
                         });
}

QCoro::Task<QuorvelAPI::ServerResponse> AuthSession::serverInfo()
{
    return expectOutcome(m_state->raw.getServer({}),
                         [keep = m_state](const auto& output) { return output.ok().body.json(); });
}

QCoro::Task<void> AuthSession::register_(QString fullName, QString email, QString password, bool acceptTerms,
                                         QString timeZone)
{
    QuorvelAPI::Operations::Register::Input input;
    input.body.json = {.email = email,
                       .password = password,
                       .fullName = fullName,
                       .timeZone = timeZone,
                       .deviceName = m_state->deviceName,
                       .invitationToken = std::nullopt,
                       .acceptTerms = acceptTerms};
    return expectOutcome(m_state->raw.register_(std::move(input)), beginsSession(m_state));
}

QCoro::Task<void> AuthSession::forgotPassword(QString email)
{
    QuorvelAPI::Operations::ForgotPassword::Input input;
    input.body.json = {.email = email};
    return expectOutcome(m_state->raw.forgotPassword(std::move(input)),
                         [keep = m_state](const auto& output) { (void)output.accepted(); });
}

QCoro::Task<void> AuthSession::signOut()
{
    const std::shared_ptr<State> state = m_state;
    if (const std::optional<QString> refreshToken = state->tokenStore->get(state->key)) {
        QuorvelAPI::Operations::Logout::Input input;
        input.body.json = {.refreshToken = *refreshToken};
        try {
            co_await state->raw.logout(std::move(input));
        } catch (...) {
            // The revocation is best effort; the app forgets the token anyway.
        }
    }
    state->leaveSession();
    state->clearTokens();
}

// ---- Tokens ----

QCoro::Task<QString> AuthSession::validAccessToken()
{
    if (m_state->isCurrent()) co_return QString(*m_state->accessToken);  // a copy: QCoro moves what is returned
    co_return co_await renew(m_state);
}

QCoro::Task<QString> AuthSession::renewAccessToken()
{
    return renew(m_state);
}

QCoro::Task<QString> AuthSession::renew(std::shared_ptr<State> state)
{
    std::shared_ptr<Renewal> renewal = state->renewal;
    if (!renewal) {
        renewal = std::make_shared<Renewal>();
        renewal->promise.start();
        state->renewal = renewal;
        runRenewal(state, renewal);
    }
    const QFuture<QString> future = renewal->future;
    co_return co_await future;
}

QCoro::Task<void> AuthSession::runRenewal(std::shared_ptr<State> state, std::shared_ptr<Renewal> renewal)
{
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await refresh(state);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before anyone hears the outcome: the next caller starts afresh.
    if (state->renewal == renewal) state->renewal.reset();
    if (failure) renewal->promise.setException(failure);
    else renewal->promise.addResult(*token);
    renewal->promise.finish();
}

QCoro::Task<QString> AuthSession::refresh(std::shared_ptr<State> state)
{
    const std::optional<QString> refreshToken = state->tokenStore->get(state->key);
    if (!refreshToken) throw APIError::sessionEnded();

    QuorvelAPI::Operations::RefreshTokens::Input input;
    input.body.json = {.refreshToken = *refreshToken};
    const quint64 generation = state->generation;
    std::optional<QuorvelAPI::AuthTokensResponse> tokens;
    std::exception_ptr failure;
    try {
        const auto output = co_await state->raw.refreshTokens(std::move(input));
        tokens = output.ok().body.json();
    } catch (...) {
        failure = normalizeError(std::current_exception());
    }
    // Signed out, or in anew, meanwhile: the outcome belongs to a session
    // that is over and must neither bring it back nor end the new one.
    if (state->generation != generation) throw APIError::sessionEnded();
    if (tokens) {
        state->storeTokens(tokens->accessToken, tokens->accessTokenExpiresAt, tokens->refreshToken);
        co_return tokens->accessToken;
    }

    bool refused = false;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        refused = error.status == 401;
    } catch (...) {
    }
    if (!refused) std::rethrow_exception(failure);

    state->clearTokens();
    if (state->owner) state->owner->announceEnd();
    throw APIError::sessionEnded();
}

// ---- Session end ----

void AuthSession::announceEnd()
{
    m_endedPending = true;
    emit sessionEnded();
}

bool AuthSession::takeSessionEnded()
{
    return std::exchange(m_endedPending, false);
}

QMetaObject::Connection AuthSession::onSessionEnded(QObject* context, std::function<void()> handler)
{
    QPointer<AuthSession> self(this);
    auto deliver = [self, handler = std::move(handler)] {
        if (self && self->takeSessionEnded()) handler();
    };
    if (m_endedPending) QMetaObject::invokeMethod(context, deliver, Qt::QueuedConnection);
    return connect(this, &AuthSession::sessionEnded, context, deliver);
}

} // namespace QuorvelKit

#include "moc_AuthSession.cpp"
