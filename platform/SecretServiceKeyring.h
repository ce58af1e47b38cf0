#pragma once

// The keyring's own questions, over the Secret Service's D-Bus interface on
// the session bus: whether a read that found nothing met a locked item, the
// making of a default collection where a fresh keyring has none, and its
// changes (a collection unlocked, made or removed; the daemon started anew).

#include "Connection/Keychain.h"
#include "Connection/Keyring.h"
#include "Support/Async.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <memory>
#include <optional>

namespace QuorvelPlatform {

// Waits for a Secret Service prompt's answer: whether it was dismissed.
class SecretServicePrompt final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    std::optional<bool> dismissed;
    QuorvelKit::Notifier wake;

public slots:
    void take(const QDBusMessage& message);
};

class SecretServiceKeyring final : public QuorvelKit::Keyring {
    Q_OBJECT

public:
    // The bus is connected on first use.
    explicit SecretServiceKeyring(QObject* parent = nullptr);
    explicit SecretServiceKeyring(QDBusConnection bus, QObject* parent = nullptr);

    // The attributes QtKeychain gives its items: "server" is the service.
    QCoro::Task<bool> holdsLockedItem(QString service, QString key) override;
    // Only when the "default" alias names no collection: one labelled
    // "Login" is made under it, through the keyring's prompt when it asks.
    QCoro::Task<bool> makeDefaultCollection(QuorvelKit::CancelToken cancel) override;

    static QString collectionLabel() { return QStringLiteral("Login"); }

private slots:
    void keyringChanged(const QDBusMessage& message);

private:
    QDBusConnection& bus();

    std::optional<QDBusConnection> m_bus;
    bool m_watching = false;
};

// The app's keychain: QtKeychain's items under `service`, asking the
// Secret Service itself what QtKeychain cannot tell.
std::shared_ptr<QuorvelKit::Keychain> secretServiceKeychain(QString service);

} // namespace QuorvelPlatform
