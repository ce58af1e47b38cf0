#pragma once

#include <QString>

#include <exception>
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

// A small map from text keys to text values where a session keeps its
// refresh token. Synchronous and callable from any thread, and bounded: no
// call waits longer than its store allows (the keychain: a few seconds), so
// the GUI thread never freezes on it.
class TokenStore {
public:
    virtual ~TokenStore() = default;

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
