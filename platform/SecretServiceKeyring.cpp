/*
 * Asks the Secret Service its questions through asynchronous D-Bus calls that coroutines await, so
 * the event loop keeps running. The connection comes from bus(), which opens it on first use and
 * also subscribes to the changes passed on as the keyring's changed signal. The search for a
 * locked item is a single call, while making the default collection is a chain of alias, creation
 * and prompt in which each step depends on the reply before it. A prompt answers by signal, so a
 * local SecretServicePrompt carries its result to the waiting coroutine.
 */
#include "SecretServiceKeyring.h"

#include "Support/Async.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QPointer>

#include <optional>

#include <qcoro/qcorodbuspendingcall.h>

namespace QuorvelPlatform {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretsInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString secretsPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

using SecretAttributes = QMap<QString, QString>;

QDBusMessage secretsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(secretsName, secretsPath, secretsInterface, method);
}

QList<QDBusObjectPath> secretPathsOf(const QVariant& value) { return qdbus_cast<QList<QDBusObjectPath>>(value); }

QString secretPathOf(const QVariant& value) { return qvariant_cast<QDBusObjectPath>(value).path(); }

// The Secret Service writes "/" where it has no object to name; an empty path is what secretPathOf
// gives when the value holds no object path.
bool isNoSecretPath(const QString& path) { return path.isEmpty() || path == QLatin1String("/"); }

} // namespace

SecretServiceKeyring::SecretServiceKeyring(QObject* parent) : Keyring(parent)
{
    // QtDBus can only send a map of strings inside a QVariant once its type is registered, and the
    // search in holdsLockedItem needs that.
    qDBusRegisterMetaType<SecretAttributes>();
}

SecretServiceKeyring::SecretServiceKeyring(QDBusConnection bus, QObject* parent)
    : Keyring(parent), m_bus(std::move(bus))
{
    qDBusRegisterMetaType<SecretAttributes>();
}

// m_watching turns true only on a connected bus, so the subscriptions are made once, and a call
// that finds no connection leaves them to a later one.
QDBusConnection& SecretServiceKeyring::bus()
{
    if (!m_bus) m_bus = QDBusConnection::sessionBus();
    if (!m_watching && m_bus->isConnected()) {
        // A keyring that unlocks tells by its collection's change (gnome-keyring
        // sends CollectionChanged); one started anew takes the name again.
        m_watching = true;
        for (const char* signal : {"CollectionChanged", "CollectionCreated", "CollectionDeleted"})
            m_bus->connect(secretsName, secretsPath, secretsInterface, QString::fromLatin1(signal), this,
                           SLOT(keyringChanged(QDBusMessage)));
        auto* watcher = new QDBusServiceWatcher(secretsName, *m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &Keyring::changed);
    }
    return *m_bus;
}

std::shared_ptr<QuorvelKit::Keychain> secretServiceKeychain(QString service)
{
    return std::make_shared<QuorvelKit::Keychain>(std::move(service), QuorvelKit::Keychain::defaultTimeout,
                                                  std::make_shared<SecretServiceKeyring>());
}

void SecretServiceKeyring::keyringChanged(const QDBusMessage&) { emit changed(); }

void SecretServicePrompt::take(const QDBusMessage& message)
{
    // The value is set before the wake, because the waiting loop tests it as soon as it resumes.
    dismissed = message.arguments().value(0).toBool();
    wake.notify();
}

// SearchItems replies with two lists, the unlocked items and then the locked ones. No unlocked
// path and one locked path gives true; a match only in the first list, an error or a short reply
// gives false. Nothing of this object is used after the wait.
QCoro::Task<bool> SecretServiceKeyring::holdsLockedItem(QString service, QString key)
{
    QDBusMessage search = secretsCall(QStringLiteral("SearchItems"));
    search << QVariant::fromValue(SecretAttributes{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}});
    const QDBusPendingCall pending = bus().asyncCall(search);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) co_return false;
    co_return !secretPathsOf(reply.arguments().at(1)).isEmpty();
}

QCoro::Task<bool> SecretServiceKeyring::makeDefaultCollection(QuorvelKit::CancelToken cancel)
{
    // The keyring may be destroyed during a wait, so each of the three calls is followed by a test
    // of this pointer. The connection is a copy for the same reason.
    QPointer<SecretServiceKeyring> self(this);
    QDBusConnection connection = bus();
    QDBusMessage readAlias = secretsCall(QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusPendingCall aliasCall = connection.asyncCall(readAlias);
    const QDBusMessage alias = co_await aliasCall;
    // No Secret Service, or a default collection that is there: nothing to make.
    if (!self || alias.type() != QDBusMessage::ReplyMessage || !isNoSecretPath(secretPathOf(alias.arguments().value(0))))
        co_return false;

    QDBusMessage create = secretsCall(QStringLiteral("CreateCollection"));
    create << QVariantMap{{QStringLiteral("org.freedesktop.Secret.Collection.Label"), collectionLabel()}}
           << QStringLiteral("default");
    const QDBusPendingCall createCall = connection.asyncCall(create);
    const QDBusMessage created = co_await createCall;
    if (!self || created.type() != QDBusMessage::ReplyMessage || created.arguments().size() < 2) co_return false;
    const QString prompt = secretPathOf(created.arguments().at(1));
    // The reply holds the collection and then the prompt. Without a prompt the collection was made
    // at once, and its path tells whether that worked.
    if (isNoSecretPath(prompt)) co_return !isNoSecretPath(secretPathOf(created.arguments().at(0)));

    // The keyring asks its user (for the new keyring's password, say).
    SecretServicePrompt answer;
    // Connected before Prompt is called, since the user's answer could otherwise come before
    // anyone listens for it.
    connection.connect(secretsName, prompt, secretsPromptInterface, QStringLiteral("Completed"), &answer,
                       SLOT(take(QDBusMessage)));
    // The cancellation may come from another thread, so it only wakes the loop below, which tests
    // the token itself. The subscription is declared after the answer it refers to and so is
    // destroyed first.
    const QuorvelKit::CancelToken::Subscription cancelled = cancel.onCancel([&answer] { answer.wake.notifyFromAnyThread(); });
    QDBusMessage show = QDBusMessage::createMethodCall(secretsName, prompt, secretsPromptInterface, QStringLiteral("Prompt"));
    show << QString();
    const QDBusPendingCall showCall = connection.asyncCall(show);
    const QDBusMessage shown = co_await showCall;
    if (!self || shown.type() != QDBusMessage::ReplyMessage) co_return false;
    while (!answer.dismissed && !cancel.isCancelled()) co_await answer.wake.next();
    // Still no value means that the loop ended by cancellation. The prompt is then taken down
    // without waiting for a reply.
    if (!answer.dismissed) {
        QDBusMessage dismiss = QDBusMessage::createMethodCall(secretsName, prompt, secretsPromptInterface, QStringLiteral("Dismiss"));
        connection.call(dismiss, QDBus::NoBlock);
        co_return false;
    }
    co_return !*answer.dismissed;
}

} // namespace QuorvelPlatform
