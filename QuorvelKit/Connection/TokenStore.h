#pragma once

#include "Support/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace QuorvelKit {

// A value the token store could not keep or remove: the secure store refused,
// failed, is missing, or did not answer in time. `description` is a sentence
// the sign-in screen can show.
class TokenStoreError : public std::exception {
public:
    enum class Kind {
        unavailable, // no secure store answers (none installed, none running)
        refused,     // the store answered with an error (locked, denied …)
        timedOut,    // no answer within the store's bound
    };

    TokenStoreError(Kind kind, QString description)
        : m_kind(kind), m_description(std::move(description)), m_what(m_description.toStdString())
    {
    }

    Kind kind() const { return m_kind; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_description;
    std::string m_what;
};

// What a token store answered for a key: the value, no value, or that it
// cannot tell now (locked, refused, no secure store, cancelled while it
// waited for the user).
struct TokenAnswer {
    enum class Kind { value, absent, unavailable };
    Kind kind = Kind::absent;
    QString value;  // for `value`
    QString reason; // for `unavailable`: a sentence the app can show
    // For `unavailable`: the store asked its user to unlock it and was
    // refused (the prompt cancelled). Asking again asks the user again.
    bool refused = false;

    static TokenAnswer found(QString value) { return {Kind::value, std::move(value), {}}; }
    static TokenAnswer none() { return {}; }
    static TokenAnswer unavailable(QString reason) { return {Kind::unavailable, {}, std::move(reason)}; }
    static TokenAnswer refusedUnlock(QString reason) { return {Kind::unavailable, {}, std::move(reason), true}; }
    friend bool operator==(const TokenAnswer&, const TokenAnswer&) = default;
};

// The change notices of a token store that has them.
class TokenStoreChanges : public QObject {
    Q_OBJECT

signals:
    // The store may answer otherwise than before (a keyring was unlocked).
    void changed();
};

// A small map from text keys to text values where a session keeps its
// refresh token.
//
// The asynchronous forms (`lookUp`, `keep`, `forget`) are the ones the app
// uses: they wait as long as the store needs, an unlock prompt waiting for
// the user included, without blocking the calling thread, which needs an
// event loop. A cancelled token ends the wait at once: `lookUp` answers
// unavailable, `keep` and `forget` throw TokenStoreError (the job may still
// finish later). The defaults run the synchronous forms.
//
// The synchronous forms are callable from any thread and bounded: no call
// waits longer than its store allows (the keychain: a few seconds).
class TokenStore {
public:
    virtual ~TokenStore() = default;

    virtual QCoro::Task<TokenAnswer> lookUp(QString key, CancelToken cancel = {}) const;
    // Starts reading the key's value ahead of a `lookUp` that follows soon
    // (the app's start asks while its windows are made), so that lookUp may
    // answer without waiting. A store that answers at once has nothing to
    // start: the default does nothing.
    virtual void lookUpAhead(QString key) const;
    // Throws TokenStoreError when the value is not known to be kept.
    virtual QCoro::Task<void> keep(QString value, QString key, CancelToken cancel = {});
    // Throws TokenStoreError when the value may still be there.
    virtual QCoro::Task<void> forget(QString key, CancelToken cancel = {});

    // Calls `changed` on `context`'s thread whenever the store may answer
    // otherwise than before (a locked keyring was unlocked). The default
    // store never says so and returns an empty connection.
    virtual QMetaObject::Connection watchChanges(QObject* context, std::function<void()> changed) const;

    // A store that cannot read (or not in time) gives absent.
    virtual std::optional<QString> get(const QString& key) const = 0;
    // Replaces any value under the key. Throws TokenStoreError when the value
    // is not known to be kept.
    virtual void set(const QString& value, const QString& key) = 0;
    // Removing a missing key is not an error. Throws TokenStoreError when the
    // value may still be there.
    virtual void remove(const QString& key) = 0;
};

} // namespace QuorvelKit
