#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace QuorvelKit {

// The browser's answer to a sign-in was no good.
class ExternalSignInError : public std::exception {
public:
    enum class Case { failed };

    ExternalSignInError() = default;
    static ExternalSignInError failed() { return {}; }

    Case errorCase() const { return Case::failed; }
    QString errorDescription() const;
    const char* what() const noexcept override;

    friend bool operator==(const ExternalSignInError&, const ExternalSignInError&) { return true; }
    friend size_t qHash(const ExternalSignInError&, size_t seed = 0) { return ::qHash(0, seed); }
};

// Sign-in through an outside provider in the browser, bound to this app
// with PKCE (RFC 7636, S256).
struct ExternalSignIn {
    static inline const QString callbackScheme = QStringLiteral("quorvel");
    static inline const QString redirectURI = QStringLiteral("quorvel://auth/callback");

    struct PKCE {
        QString verifier;
        QString challenge;

        // The pair of a verifier: the challenge is the base64url SHA-256 of
        // its UTF-8 bytes, without padding.
        explicit PKCE(QString verifier);
        // A fresh verifier from 32 bytes of the system's secure random source.
        static PKCE generate();

        friend bool operator==(const PKCE&, const PKCE&) = default;
    };

    // The browser's answer, read from the callback address.
    struct Callback {
        struct Code {
            QString value;
            friend bool operator==(const Code&, const Code&) = default;
        };
        struct Cancelled {
            friend bool operator==(const Cancelled&, const Cancelled&) = default;
        };
        struct Failed {
            friend bool operator==(const Failed&, const Failed&) = default;
        };

        std::variant<Code, Cancelled, Failed> value;

        static Callback code(QString code) { return {Code{std::move(code)}}; }
        static Callback cancelled() { return {Cancelled{}}; }
        static Callback failed() { return {Failed{}}; }

        // Scheme, host and path are compared as written; a code wins over an
        // error. Never fails: anything malformed is `failed`.
        static Callback parse(const QString& address);

        friend bool operator==(const Callback&, const Callback&) = default;
    };

    // A fresh sign-in's state: 32 bytes of the system's secure random source,
    // base64url. It rides in the redirect address, so the browser comes back
    // with it, and only a callback that carries it answers the sign-in: a
    // page that sends the browser to "quorvel://auth/callback?error=cancelled"
    // on its own cannot end a sign-in it did not start.
    static QString newState();
    // The callback address a sign-in with `state` is sent back to:
    // `redirectURI` with the one query item state; a server keeps it and
    // adds the code (or the error) to it.
    static QString redirectURIFor(const QString& state);
    // Whether `address` is a callback (scheme, host and path as `parse`
    // reads them) whose query carries `state` as its one state item. An
    // empty `state` is carried by nothing.
    static bool carriesState(const QString& address, const QString& state);

    // The server's start address for the provider: the server's own path,
    // then "api/auth/external/<provider>/start", and the query items
    // redirectUri (`redirectURIFor(state)`, or `redirectURI` for an empty
    // state), codeChallenge, timeZone, acceptTerms=true and, when
    // present and not empty, invitation. The provider stays one path
    // segment; "." and ".." throw ExternalSignInError.
    static QUrl startURL(const QUrl& server, const QString& provider, const QString& codeChallenge,
                         const QString& timeZone, const std::optional<QString>& invitation,
                         const QString& state = QString());
};

} // namespace QuorvelKit
