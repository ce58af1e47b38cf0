#pragma once

#include "Coding/Instant.h"
#include "Connection/TokenStore.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace QuorvelAPI {
class Client;
class ClientTransport;
struct NativePasskeyOptionsResponse;
struct ServerResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {


// Whether the user is signed in to one server, and the credentials for it.
// Runs the calls before and around a signed-in session on `raw` (problem
// middleware only, no bearer token) and hands out valid access tokens,
// renewing them through one shared renewal.
//
// The access token lives in memory; the refresh token lives in the token
// store under the server address as given (absoluteText; a trailing
// slash makes another key). A main-thread object: its operations interleave
// only at their network waits. Coroutines keep the session's state alive, so
// the object may go while a call is in flight.
class AuthSession : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QuorvelAPI::Instant()>;
    // The plain system clock.
    static QuorvelAPI::Instant systemNow();
    // The access token is used while more than this is left.
    static constexpr qint64 renewalMarginSeconds = 60;

    // Over the app's network access manager (not owned).
    AuthSession(QUrl server, std::shared_ptr<TokenStore> tokenStore, QString deviceName,
                QNetworkAccessManager* urlSession, QObject* parent = nullptr);
    AuthSession(QUrl server, std::shared_ptr<TokenStore> tokenStore, QString deviceName,
                std::shared_ptr<QuorvelAPI::ClientTransport> transport, QObject* parent = nullptr);
    ~AuthSession() override;

    const QUrl& server() const;
    // The token-store key: the server address's absolute string.
    const QString& storeKey() const;
    const std::shared_ptr<TokenStore>& tokenStore() const;
    const QString& deviceName() const;
    const QuorvelAPI::Client& raw() const;

    // For tests; the system clock otherwise.
    void setClock(Clock clock);

    // True when the store holds a refresh token for the server. Any thread;
    // bounded, so it may read absent while the store waits for the user.
    bool isSignedIn() const;
    // Whether the store holds a refresh token for the server: a value, none,
    // or unavailable (locked, refused, no secure store). Waits as long as the
    // store needs without blocking the event loop (the value stays unread).
    QCoro::Task<TokenAnswer> storedSignIn();

    // Whether a call waits for the token store (an unlock prompt, say);
    // `tokenStoreWaitChanged` tells each change.
    bool isWaitingForTokenStore() const;
    // Ends every wait for the token store at once: a sign-in waiting to keep
    // its token fails (and is signed out on the server), a renewal fails
    // without ending the session, a start reads unavailable.
    void cancelTokenStoreWait();

    // How long a renewal waits for the store (an unlock prompt) before it
    // fails as unavailable ("Waiting for the keyring…") while the read goes
    // on; none: as long as the store needs. A read answers every caller that
    // asks while it is out: one prompt, however many calls.
    void setTokenStoreGrace(std::optional<std::chrono::milliseconds> grace);
    // After the store's user refused to unlock it, renewals fail at once as
    // unavailable without asking it (no prompt after prompt) until the store
    // changes (`watchChanges`) or this is called: the user's next action.
    void askTokenStoreAgain();
    bool isTokenStoreRefused() const;
    static QString keyringWaitingText() { return QStringLiteral("Waiting for the keyring\u2026"); }

    // The calls that begin a session wait for the token store to keep the
    // refresh token. When it does not, they sign that new session out on
    // the server (the logout operation) and fail with TokenStoreError,
    // beginning none.
    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<QuorvelAPI::NativePasskeyOptionsResponse> passkeyOptions();
    QCoro::Task<void> signInWithPasskey(QString credentialJson, QString challengeToken);
    // True when the server created a new account.
    QCoro::Task<bool> exchangeExternalSignIn(QString code, QString codeVerifier);
    QCoro::Task<QuorvelAPI::ServerResponse> serverInfo();
    // Always sends acceptTerms, never an invitation token.
    QCoro::Task<void> register_(QString fullName, QString email, QString password, bool acceptTerms,
                                QString timeZone);
    // Accepts 202 only.
    QCoro::Task<void> forgotPassword(QString email);
    // Revokes a stored refresh token on the server (outcome ignored) and
    // clears the tokens. Never fails; sends no session-ended event. A renewal
    // still out finishes without storing or clearing anything.
    QCoro::Task<void> signOut();

    // The access token when it has more than 60 s left, else a renewal's.
    QCoro::Task<QString> validAccessToken();
    // Joins the renewal in flight or starts one; every caller meanwhile gets
    // the same token or the same error. A refused refresh token (401) clears
    // the tokens, sends one session-ended event and fails with
    // APIError::sessionEnded(); with no stored refresh token it fails the
    // same way but clears nothing and sends no event. A store that cannot
    // answer (locked, refused) fails the renewal with its TokenStoreError and
    // ends nothing: the next call tries again.
    QCoro::Task<QString> renewAccessToken();

    std::optional<QString> accessToken() const;
    QuorvelAPI::Instant accessTokenExpiresAt() const;
    // The access token when it lies more than 60 s before its expiry.
    std::optional<QString> currentAccessToken() const;
    bool isRenewing() const;

    // The session-ended stream holds the newest event only: `sessionEnded`
    // is emitted and the event latched until taken, so a listener who comes
    // late still receives it once.
    bool takeSessionEnded();
    // Calls `handler` once per event it takes, a latched one included (queued).
    QMetaObject::Connection onSessionEnded(QObject* context, std::function<void()> handler);

signals:
    void sessionEnded();
    void tokenStoreWaitChanged();
    // The store may give the refresh token now: it changed after refusing,
    // or a read that renewals gave up waiting for found it.
    void tokenStoreMayAnswer();

private:
    struct State;
    struct Renewal;
    struct StoreRead;
    // The read of the refresh token that is out, or a new one.
    static QFuture<TokenAnswer> readStore(std::shared_ptr<State> state);
    static QCoro::Task<void> runStoreRead(std::shared_ptr<State> state, std::shared_ptr<StoreRead> read);
    // The store's answer; `bounded`: at most the grace time, then unavailable.
    static QCoro::Task<TokenAnswer> awaitStore(std::shared_ptr<State> state, bool bounded);
    void announceEnd();
    static QCoro::Task<QString> renew(std::shared_ptr<State> state);
    static QCoro::Task<void> runRenewal(std::shared_ptr<State> state, std::shared_ptr<Renewal> renewal);
    static QCoro::Task<QString> refresh(std::shared_ptr<State> state);
    static QCoro::Task<void> beginSession(std::shared_ptr<State> state, QString access,
                                          QuorvelAPI::Instant expiresAt, QString refresh);
    // Counts a wait for the token store while it lives.
    class StoreWait;

    std::shared_ptr<State> m_state;
    bool m_endedPending = false;
};

} // namespace QuorvelKit
