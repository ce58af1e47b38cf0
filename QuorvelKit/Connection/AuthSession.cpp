#include "Connection/AuthSession.h"

#include "Client/Client.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/QuorvelClientCall.h"
#include "Connection/TokenStore.h"
#include "Connection/normalizeError.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Support/AbsoluteText.h"
#include "Support/Async.h"

#include <QCoroFuture>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using facade::expectOutcome;

struct AuthSession::Renewal {
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
};

struct AuthSession::StoreRead {
    QPromise<TokenAnswer> promise;
    QFuture<TokenAnswer> future = promise.future();
    // A read begun before a sign-in or sign-out may give the token before it.
    quint64 generation = 0;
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

    // The waits for the token store, and the token that ends them.
    int storeWaits = 0;
    CancelToken storeCancel;
    // The read of the refresh token that is out.
    std::shared_ptr<StoreRead> storeRead;
    std::optional<std::chrono::milliseconds> storeGrace;
    // A renewal stopped waiting for the read that is out.
    bool gaveUpOnRead = false;
    // The store's user refused to unlock it: renewals do not ask it again
    // until it changes or the user acts.
    std::optional<QString> refusedReason;
    QMetaObject::Connection storeChanges;

    // A renewal's tokens. The refresh token is kept in the background: the
    // session goes on in memory when the store refuses it (only the next
    // start lacks it).
    void storeTokens(const QString& access, Instant expiresAt, const QString& refresh);

    // A renewal in flight finishes on its own; later callers start afresh.
    void leaveSession()
    {
        ++generation;
        renewal.reset();
    }

    // Clears the tokens; the store's removal runs in the background and a
    // refusal is logged (the server refuses the token anyway once the
    // session is over).
    void clearTokens();
};

// Counts one wait for the token store while it lives, and tells the session
// when the count leaves or reaches zero.
class AuthSession::StoreWait {
public:
    explicit StoreWait(std::shared_ptr<State> state) : m_state(std::move(state))
    {
        if (m_state->storeWaits++ == 0) changed();
    }
    ~StoreWait()
    {
        if (--m_state->storeWaits == 0) changed();
    }
    StoreWait(const StoreWait&) = delete;
    StoreWait& operator=(const StoreWait&) = delete;

private:
    void changed() const
    {
        if (AuthSession* owner = m_state->owner) emit owner->tokenStoreWaitChanged();
    }
    std::shared_ptr<State> m_state;
};

namespace {

QCoro::Task<void> keepInBackground(std::shared_ptr<TokenStore> store, QString value, QString key, CancelToken cancel)
{
    try {
        co_await store->keep(value, key, cancel);
    } catch (const TokenStoreError& error) {
        qWarning("The renewed sign-in was not kept: %s", error.what());
    } catch (...) {
        qWarning("The renewed sign-in was not kept.");
    }
}

QCoro::Task<void> forgetInBackground(std::shared_ptr<TokenStore> store, QString key)
{
    try {
        co_await store->forget(key);
    } catch (const TokenStoreError& error) {
        qWarning("The sign-in was not removed from the token store: %s", error.what());
    } catch (...) {
        qWarning("The sign-in was not removed from the token store.");
    }
}

} // namespace

void AuthSession::State::storeTokens(const QString& access, Instant expiresAt, const QString& refresh)
{
    accessToken = access;
    accessTokenExpiresAt = expiresAt;
    keepInBackground(tokenStore, refresh, key, storeCancel);
}

void AuthSession::State::clearTokens()
{
    accessToken.reset();
    accessTokenExpiresAt = Instant{std::numeric_limits<qint64>::min()};
    forgetInBackground(tokenStore, key);
}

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
    m_state->storeChanges = m_state->tokenStore->watchChanges(this, [this] {
        if (!m_state->refusedReason) return;
        m_state->refusedReason.reset();
        emit tokenStoreMayAnswer();
    });
}

AuthSession::~AuthSession() { QObject::disconnect(m_state->storeChanges); }

const QUrl& AuthSession::server() const { return m_state->server; }
const QString& AuthSession::storeKey() const { return m_state->key; }
const std::shared_ptr<TokenStore>& AuthSession::tokenStore() const { return m_state->tokenStore; }
const QString& AuthSession::deviceName() const { return m_state->deviceName; }
const QuorvelAPI::Client& AuthSession::raw() const { return m_state->raw; }

void AuthSession::setClock(Clock clock) { m_state->clock = std::move(clock); }

bool AuthSession::isSignedIn() const { return m_state->tokenStore->get(m_state->key).has_value(); }

QCoro::Task<TokenAnswer> AuthSession::storedSignIn()
{
    TokenAnswer answer = co_await awaitStore(m_state, false);
    answer.value.clear();
    co_return answer;
}

void AuthSession::setTokenStoreGrace(std::optional<std::chrono::milliseconds> grace) { m_state->storeGrace = grace; }

void AuthSession::askTokenStoreAgain() { m_state->refusedReason.reset(); }

bool AuthSession::isTokenStoreRefused() const { return m_state->refusedReason.has_value(); }

QFuture<TokenAnswer> AuthSession::readStore(std::shared_ptr<State> state)
{
    if (const std::shared_ptr<StoreRead> out = state->storeRead; out && out->generation == state->generation)
        return out->future;
    auto read = std::make_shared<StoreRead>();
    read->generation = state->generation;
    read->promise.start();
    state->storeRead = read;
    // May answer before it returns (a store in memory).
    runStoreRead(state, read);
    return read->future;
}

QCoro::Task<void> AuthSession::runStoreRead(std::shared_ptr<State> state, std::shared_ptr<StoreRead> read)
{
    TokenAnswer answer = TokenAnswer::unavailable(QStringLiteral("The keyring did not answer."));
    {
        const StoreWait wait(state);
        try {
            answer = co_await state->tokenStore->lookUp(state->key, state->storeCancel);
        } catch (...) {
            qWarning("The stored sign-in could not be read.");
        }
    }
    if (state->storeRead == read) state->storeRead.reset();
    if (answer.refused) state->refusedReason = answer.reason;
    else if (answer.kind != TokenAnswer::Kind::unavailable) state->refusedReason.reset();
    // Nobody waits for this answer any more; the calls that gave up go on
    // once told.
    const bool late = std::exchange(state->gaveUpOnRead, false);
    read->promise.addResult(answer);
    read->promise.finish();
    if (late && answer.kind == TokenAnswer::Kind::value && state->owner) emit state->owner->tokenStoreMayAnswer();
}

QCoro::Task<TokenAnswer> AuthSession::awaitStore(std::shared_ptr<State> state, bool bounded)
{
    const QFuture<TokenAnswer> read = readStore(state);
    if (!bounded || !state->storeGrace || read.isFinished()) co_return co_await read;
    Notifier wake;
    QFutureWatcher<TokenAnswer> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &wake, &Notifier::notify);
    bool over = false;
    QTimer::singleShot(*state->storeGrace, &wake, [&] {
        over = true;
        wake.notify();
    });
    watcher.setFuture(read);
    while (!read.isFinished() && !over) co_await wake.next();
    if (read.isFinished()) co_return read.result();
    state->gaveUpOnRead = true;
    co_return TokenAnswer::unavailable(keyringWaitingText());
}

bool AuthSession::isWaitingForTokenStore() const { return m_state->storeWaits > 0; }

void AuthSession::cancelTokenStoreWait()
{
    const CancelToken cancelled = std::exchange(m_state->storeCancel, CancelToken());
    cancelled.cancel();
}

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

// What a call that answers with tokens gives, for beginSession.
struct IssuedTokens {
    QString access;
    Instant expiresAt;
    QString refresh;
};

template <typename Output>
IssuedTokens issuedTokens(const Output& output)
{
    const auto& tokens = output.ok().body.json();
    return {tokens.accessToken, tokens.accessTokenExpiresAt, tokens.refreshToken};
}

// Why a sign-in the token store did not keep ended.
TokenStoreError unkeptSignIn(const TokenStoreError& error)
{
    return TokenStoreError(error.kind(), QStringLiteral("The sign-in could not be saved in the keyring, so it was "
                                                        "ended on the server as well: ")
                                             + error.description());
}

} // namespace

QCoro::Task<void> AuthSession::beginSession(std::shared_ptr<State> state, QString access, Instant expiresAt,
                                            QString refresh)
{
    state->leaveSession();
    const quint64 generation = state->generation;
    std::optional<TokenStoreError> refused;
    {
        const StoreWait wait(state);
        try {
            co_await state->tokenStore->keep(refresh, state->key, state->storeCancel);
        } catch (const TokenStoreError& error) {
            refused = error;
        }
    }
    if (refused) {
        // The server issued a session this device cannot keep: it ends
        // there too, rather than staying signed in on the server.
        QuorvelAPI::Operations::Logout::Input input;
        input.body.json = {.refreshToken = refresh};
        try {
            co_await state->raw.logout(std::move(input));
        } catch (...) {
            qWarning("The unsaved sign-in could not be ended on the server.");
        }
        throw unkeptSignIn(*refused);
    }
    // Signed out, or in anew, while the store was asked: this session is over.
    if (state->generation != generation) throw APIError::sessionEnded();
    state->accessToken = access;
    state->accessTokenExpiresAt = expiresAt;
    state->refusedReason.reset();
}

QCoro::Task<void> AuthSession::signIn(QString email, QString password)
{
    const std::shared_ptr<State> state = m_state;
    QuorvelAPI::Operations::Login::Input input;
    input.body.json = {.email = email, .password = password, .deviceName = state->deviceName};
    const IssuedTokens tokens = co_await expectOutcome(state->raw.login(std::move(input)),
                                                       [](const auto& output) { return issuedTokens(output); });
    co_await beginSession(state, tokens.access, tokens.expiresAt, tokens.refresh);
}

QCoro::Task<QuorvelAPI::NativePasskeyOptionsResponse> AuthSession::passkeyOptions()
{
    return expectOutcome(m_state->raw.nativePasskeyOptions({}),
                         [keep = m_state](const auto& output) { return output.ok().body.json(); });
}

QCoro::Task<void> AuthSession::signInWithPasskey(QString credentialJson, QString challengeToken)
{
    const std::shared_ptr<State> state = m_state;
    QuorvelAPI::Operations::NativePasskeyLogin::Input input;
    input.body.json = {.challengeToken = challengeToken, .credentialJson = credentialJson,
                       .deviceName = state->deviceName};
    const IssuedTokens tokens = co_await expectOutcome(state->raw.nativePasskeyLogin(std::move(input)),
                                                       [](const auto& output) { return issuedTokens(output); });
    co_await beginSession(state, tokens.access, tokens.expiresAt, tokens.refresh);
}

QCoro::Task<bool> AuthSession::exchangeExternalSignIn(QString code, QString codeVerifier)
{
    const std::shared_ptr<State> state = m_state;
    QuorvelAPI::Operations::ExchangeExternalSignIn::Input input;
    input.body.json = {.code = code, .codeVerifier = codeVerifier, .deviceName = state->deviceName};
    const auto [tokens, newAccount] = co_await expectOutcome(
        state->raw.exchangeExternalSignIn(std::move(input)),
        [](const auto& output) { return std::pair{issuedTokens(output), output.ok().body.json().newAccount}; });
    co_await beginSession(state, tokens.access, tokens.expiresAt, tokens.refresh);
    co_return newAccount;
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
    const std::shared_ptr<State> state = m_state;
    const IssuedTokens tokens = co_await expectOutcome(state->raw.register_(std::move(input)),
                                                       [](const auto& output) { return issuedTokens(output); });
    co_await beginSession(state, tokens.access, tokens.expiresAt, tokens.refresh);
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
    // The session ends here at once; the revocation follows.
    state->leaveSession();
    const quint64 generation = state->generation;
    state->accessToken.reset();
    state->accessTokenExpiresAt = Instant{std::numeric_limits<qint64>::min()};
    TokenAnswer stored;
    {
        const StoreWait wait(state);
        stored = co_await state->tokenStore->lookUp(state->key, state->storeCancel);
    }
    if (stored.kind == TokenAnswer::Kind::value) {
        QuorvelAPI::Operations::Logout::Input input;
        input.body.json = {.refreshToken = stored.value};
        try {
            co_await state->raw.logout(std::move(input));
        } catch (...) {
            // The revocation is best effort; the app forgets the token anyway.
        }
    }
    // A sign-in meanwhile keeps its own token.
    if (state->generation == generation) state->clearTokens();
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
    const quint64 generation = state->generation;
    // Its user refused to unlock the store: no prompt after prompt.
    if (state->refusedReason) throw TokenStoreError(TokenStoreError::Kind::unavailable, *state->refusedReason);
    const TokenAnswer stored = co_await awaitStore(state, true);
    if (state->generation != generation) throw APIError::sessionEnded();
    // A locked or refusing store tells nothing about the session: this
    // renewal fails, the session stays, and the next call asks again.
    if (stored.kind == TokenAnswer::Kind::unavailable)
        throw TokenStoreError(TokenStoreError::Kind::unavailable, stored.reason);
    if (stored.kind == TokenAnswer::Kind::absent) throw APIError::sessionEnded();

    QuorvelAPI::Operations::RefreshTokens::Input input;
    input.body.json = {.refreshToken = stored.value};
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
