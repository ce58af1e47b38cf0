// A Secret Service for the keychain's tests, on the session bus it is
// started on (tests/support/with-secret-service --standin): collections of
// items in memory, plain sessions (the encrypted one answers NotSupported, so
// libsecret falls back), unlock and create prompts the test answers, and the
// ways real keyrings fail:
//
//   --without-login   no collection at all while the "default" alias still
//                     names "login", as a fresh gnome-keyring does: a write
//                     to the default collection fails with "Object does not
//                     exist at path …/collection/login"
//   --locked          the login collection starts locked
//
// The test steers it on /org/quorvel/test (interface org.quorvel.test.SecretService):
// Lock, Unlock (as a keyring unlocked by its user, with the signals a keyring
// sends), SetPromptAnswer("accept" | "dismiss" | "hold") and AnswerPrompts for
// held ones, Restart (the daemon restarts:
// its sessions are forgotten, its items kept, its bus name owned anew),
// Prompts (how many prompts were shown) and ItemCount.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>
#include <optional>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString root = QStringLiteral("/org/freedesktop/secrets");
// This prefix and those below end in a slash, so path.mid(prefix.size()) leaves only what follows:
// "…/collection/login/3" leaves "login/3".
const QString collectionPrefix = root + QStringLiteral("/collection/");
const QString aliasPrefix = root + QStringLiteral("/aliases/");
const QString sessionPrefix = root + QStringLiteral("/session/");
const QString promptPrefix = root + QStringLiteral("/prompt/");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

using StringMap = QMap<QString, QString>;

// A secret as it travels on the bus. The session is the one the caller opened; replies leave the
// parameters empty, as plain sessions need none.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format, the D-Bus structure (oayays). The reading operator
// below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a template of the global namespace, so the unnamed namespace is closed
// around it and opened again below.
Q_DECLARE_METATYPE(Secret)
using SecretMap = QMap<QDBusObjectPath, Secret>;
// The alias is needed here: the comma in QMap<QDBusObjectPath, Secret> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(SecretMap)

namespace {

// What is kept of a stored secret. The session is left out, since each read wraps the value in the
// session of whoever asks.
struct Item {
    QString label;
    StringMap attributes;
    QByteArray value;
    QString contentType;
};

struct Collection {
    QString label;
    bool locked = false;
    // Keyed by the number that ends the item's path. Numbers start at 1, which leaves 0 free to
    // mean "none" in CreateItem.
    std::map<int, Item> items;
};

// What a shown prompt does once answered.
struct Prompt {
    enum class Kind { unlock, create } kind = Kind::unlock;
    QString collection; // to create: its id
    QString alias;
    QStringList objects; // to unlock: the paths asked for
};

// One virtual object answers for the whole tree below the root path: no object is registered for a
// single collection, item, session or prompt. handleMessage picks a handler by interface and path,
// and the handlers work on the maps below. Unlocking and creating a collection over the bus take
// two steps: a call returns a prompt's path, and the change happens only when that prompt is
// answered.
class SecretService final : public QDBusVirtualObject {
public:
    explicit SecretService(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // By id, the part of the path after the collection prefix.
    std::map<QString, Collection> collections;
    // Alias to collection id. The id need not exist in collections; collectionAt and ReadAlias
    // both look it up before they use it.
    std::map<QString, QString> aliases{{QStringLiteral("default"), QStringLiteral("login")}};
    // Read when a prompt is shown, and only if holdPrompts is off; a held prompt gets its answer
    // from answerHeld instead.
    bool dismissPrompts = false;
    bool holdPrompts = false;
    int promptsShown = 0;
    // The searches for items by their attributes: one a read (or removal) of a key.
    int searches = 0;

    QString introspect(const QString&) const override { return {}; }

    // Handlers return a reply, which may be an error, or nothing for a method they don't know;
    // that nothing becomes UnknownMethod here, so a caller gets an answer rather than waiting for
    // its timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString path = message.path();
        const QString interface = message.interface();
        const QString member = message.member();
        std::optional<QDBusMessage> reply;
        // Tested before the paths, because property calls arrive at the service, its collections
        // and its items alike.
        if (interface == propertiesInterface) reply = properties(message);
        else if (path == root) reply = service(message);
        else if (path.startsWith(sessionPrefix)) reply = session(message);
        else if (path.startsWith(promptPrefix)) reply = prompt(message);
        else reply = collectionOrItem(message);
        if (!reply) reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such method %1.%2 at %3").arg(interface, member, path));
        connection.send(*reply);
        // True tells Qt the message is dealt with; on false it would send an error reply of its
        // own.
        return true;
    }

    void lockAll(bool locked)
    {
        for (auto& [id, collection] : collections) {
            // Only a real change is signalled; locking what is already locked stays silent.
            if (collection.locked == locked) continue;
            collection.locked = locked;
            collectionChanged(id);
        }
    }

    // A restarted daemon: no session or prompt survives.
    void forgetSessions()
    {
        // The counters are left running, so a path from before is not handed out again: after
        // session/3 comes session/4, and a client still using session/3 gets NoSession.
        m_sessions.clear();
        m_prompts.clear();
        m_held.clear();
    }

    int itemCount() const
    {
        int count = 0;
        for (const auto& [id, collection] : collections) count += int(collection.items.size());
        return count;
    }

private:
    static QDBusObjectPath objectPath(const QString& text) { return QDBusObjectPath(text); }
    static QString itemPath(const QString& collection, int id) { return collectionPrefix + collection + u'/' + QString::number(id); }

    QDBusMessage error(const QDBusMessage& message, const char* name, const QString& text) const
    {
        return message.createErrorReply(QString::fromLatin1(name), text);
    }

    QDBusMessage noSuchObject(const QDBusMessage& message, const QString& path) const
    {
        // What gnome-keyring answers for a path it has no object at.
        return error(message, "org.freedesktop.DBus.Error.UnknownObject",
                     QStringLiteral("Object does not exist at path \u201c%1\u201d").arg(path));
    }

    // Call this after the lock state has changed, as the signal carries the current value, and
    // only with the id of an existing collection, as collections[id] would otherwise create one.
    // The first signal is for clients watching the service, the second for those that cache the
    // collection's Locked property.
    void collectionChanged(const QString& id)
    {
        QDBusMessage changed = QDBusMessage::createSignal(root, serviceInterface, QStringLiteral("CollectionChanged"));
        changed << QVariant::fromValue(objectPath(collectionPrefix + id));
        m_bus.send(changed);
        QDBusMessage properties =
            QDBusMessage::createSignal(collectionPrefix + id, propertiesInterface, QStringLiteral("PropertiesChanged"));
        properties << collectionInterface << QVariantMap{{QStringLiteral("Locked"), collections[id].locked}}
                   << QStringList();
        m_bus.send(properties);
    }

    // The collection a path names (through an alias), or the path it would be at.
    std::pair<Collection*, QString> collectionAt(const QString& path)
    {
        QString id;
        if (path.startsWith(aliasPrefix)) {
            // With "default" naming "login", "…/aliases/default" resolves to "…/collection/login"
            // even when there is no such collection. The caller's error then names the resolved
            // path. An alias that isn't known gives back the path as it came.
            const auto alias = aliases.find(path.mid(aliasPrefix.size()));
            if (alias == aliases.end()) return {nullptr, path};
            id = alias->second;
        } else if (path.startsWith(collectionPrefix)) {
            // Only the first segment counts, so an item's path leads to its collection: "login/3"
            // gives "login". Lock and Unlock rely on this, as they may be given items.
            id = path.mid(collectionPrefix.size()).section(u'/', 0, 0);
        } else {
            return {nullptr, path};
        }
        const auto found = collections.find(id);
        return {found == collections.end() ? nullptr : &found->second, collectionPrefix + id};
    }

    // The item at a path: its collection's id and the item.
    std::optional<std::pair<QString, Item*>> itemAt(const QString& path)
    {
        // Aliases are not followed here; items are found under their collection's own path, the
        // one CreateItem returns.
        if (!path.startsWith(collectionPrefix)) return std::nullopt;
        const QString rest = path.mid(collectionPrefix.size());
        const QString id = rest.section(u'/', 0, 0);
        bool ok = false;
        const int number = rest.section(u'/', 1, 1).toInt(&ok);
        // A collection's path has no second segment, so the conversion fails and the path counts
        // as no item.
        if (!ok) return std::nullopt;
        const auto collection = collections.find(id);
        if (collection == collections.end()) return std::nullopt;
        const auto item = collection->second.items.find(number);
        if (item == collection->second.items.end()) return std::nullopt;
        return std::pair{id, &item->second};
    }

    // Stores what is to be done and returns the path to hand to the client. Nothing happens until
    // the client calls Prompt or Dismiss there.
    QString newPrompt(Prompt prompt)
    {
        const QString path = promptPrefix + QString::number(++m_promptCount);
        m_prompts[path] = std::move(prompt);
        return path;
    }

    static QList<QDBusObjectPath> paths(const QStringList& texts)
    {
        QList<QDBusObjectPath> list;
        for (const QString& text : texts) list.append(QDBusObjectPath(text));
        return list;
    }

    static QStringList texts(const QVariant& value)
    {
        QStringList list;
        // A list of paths arrives as a raw QDBusArgument inside the variant; qdbus_cast unpacks
        // it.
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(value)) list.append(path.path());
        return list;
    }

    // The methods of the service object itself. Returns nothing for a member that isn't listed
    // here.
    std::optional<QDBusMessage> service(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("OpenSession")) {
            if (args.value(0).toString() != QLatin1String("plain"))
                return error(message, "org.freedesktop.DBus.Error.NotSupported", QStringLiteral("Only plain sessions."));
            const QString path = sessionPrefix + QString::number(++m_sessionCount);
            // The path is the session's whole state. Calls that carry a secret check that theirs
            // is in this set. The empty string in the reply stands where an encrypted session
            // would return its key exchange data.
            m_sessions.insert(path);
            return message.createReply(
                QVariantList{QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(objectPath(path))});
        }
        if (member == QLatin1String("SearchItems")) {
            ++searches;
            const StringMap wanted = qdbus_cast<StringMap>(args.value(0));
            QStringList unlocked, locked;
            for (const auto& [id, collection] : collections)
                for (const auto& [number, item] : collection.items) {
                    // An item matches when it has every wanted attribute with the same value;
                    // further attributes don't matter. Wanted {a: 1} finds an item with {a: 1, b:
                    // 2}, and an empty search finds all items.
                    bool matches = true;
                    for (auto it = wanted.begin(); it != wanted.end() && matches; ++it)
                        matches = item.attributes.value(it.key()) == it.value() && item.attributes.contains(it.key());
                    // Items of locked collections are found too, but in the second list, so the
                    // client knows to unlock them before reading.
                    if (matches) (collection.locked ? locked : unlocked).append(itemPath(id, number));
                }
            return message.createReply(QVariantList{QVariant::fromValue(paths(unlocked)), QVariant::fromValue(paths(locked))});
        }
        if (member == QLatin1String("Unlock") || member == QLatin1String("Lock")) {
            // Both calls return the objects already in the wanted state and a prompt for the rest.
            // Say "login" is locked and "work" is not: Unlock of both returns "work" as done and a
            // prompt for "login".
            const bool unlock = member == QLatin1String("Unlock");
            QStringList done;
            QStringList waiting;
            for (const QString& path : texts(args.value(0))) {
                const auto [collection, at] = collectionAt(path);
                // A path without a collection is passed over: it appears neither among the
                // finished ones nor in the prompt.
                if (!collection) continue;
                if (unlock && collection->locked) waiting.append(path);
                else if (!unlock && !collection->locked) {
                    // Locking needs no consent, so it takes effect at once and never leads to a
                    // prompt.
                    collection->locked = true;
                    collectionChanged(at.mid(collectionPrefix.size()));
                    done.append(path);
                } else {
                    // Already as wanted, which counts as done without a signal.
                    done.append(path);
                }
            }
            // The path "/" is the protocol's way to say that no prompt is needed.
            const QString prompt =
                waiting.isEmpty() ? QStringLiteral("/") : newPrompt({Prompt::Kind::unlock, {}, {}, waiting});
            return message.createReply(QVariantList{QVariant::fromValue(paths(done)), QVariant::fromValue(objectPath(prompt))});
        }
        if (member == QLatin1String("GetSecrets")) {
            const QString session = qvariant_cast<QDBusObjectPath>(args.value(1)).path();
            if (!m_sessions.contains(session))
                return error(message, "org.freedesktop.Secret.Error.NoSession",
                             QStringLiteral("The session wrapping the secret does not exist"));
            SecretMap secrets;
            for (const QString& path : texts(args.value(0))) {
                const auto item = itemAt(path);
                // An item that is missing or locked is left out of the map and the call still
                // succeeds; GetSecret, for a single item, returns an error instead.
                if (!item || collections[item->first].locked) continue;
                secrets.insert(QDBusObjectPath(path), Secret{QDBusObjectPath(session), {}, item->second->value,
                                                             item->second->contentType});
            }
            return message.createReply(QVariantList{QVariant::fromValue(secrets)});
        }
        if (member == QLatin1String("ReadAlias")) {
            const auto alias = aliases.find(args.value(0).toString());
            // An alias whose collection doesn't exist reads as "/", just as an unknown one does. A
            // write through the same alias fails with the collection's path in its error.
            const bool exists = alias != aliases.end() && collections.count(alias->second);
            return message.createReply(
                QVariantList{QVariant::fromValue(objectPath(exists ? collectionPrefix + alias->second : QStringLiteral("/")))});
        }
        if (member == QLatin1String("SetAlias")) {
            const QString path = qvariant_cast<QDBusObjectPath>(args.value(1)).path();
            // The path "/" is shorter than the prefix and leaves an empty id, which no collection
            // has, so ReadAlias then answers "/" again.
            aliases[args.value(0).toString()] = path.mid(collectionPrefix.size());
            return message.createReply();
        }
        if (member == QLatin1String("CreateCollection")) {
            const QVariantMap given = qdbus_cast<QVariantMap>(args.value(0));
            QString label = given.value(collectionInterface + QStringLiteral(".Label")).toString();
            // The id becomes part of an object path: "My Keys" gives "my_keys".
            QString id = label.toLower().replace(u' ', u'_');
            if (id.isEmpty()) id = QStringLiteral("collection");
            // As gnome-keyring does, a new keyring asks its user for a password.
            const QString prompt = newPrompt({Prompt::Kind::create, id, args.value(1).toString(), {}});
            // The prompt carries only the id, so the label waits here until answer() creates the
            // collection. After a dismissal no collection is made.
            m_labels[id] = label;
            // The first path would be a collection made without asking; "/" sends the client to
            // the prompt, whose result names the new collection.
            return message.createReply(QVariantList{QVariant::fromValue(objectPath(QStringLiteral("/"))),
                                                    QVariant::fromValue(objectPath(prompt))});
        }
        return std::nullopt;
    }

    std::optional<QDBusMessage> session(const QDBusMessage& message)
    {
        if (message.member() != QLatin1String("Close")) return std::nullopt;
        // Closing a session that is not open, perhaps one from before a restart, succeeds as well.
        m_sessions.remove(message.path());
        return message.createReply();
    }

    std::optional<QDBusMessage> prompt(const QDBusMessage& message)
    {
        const auto found = m_prompts.find(message.path());
        if (found == m_prompts.end()) return noSuchObject(message, message.path());
        // A copy, because the entry is erased before the answer uses it.
        const Prompt shown = found->second;
        const QString path = message.path();
        // A prompt is good for one call; a second one at the same path finds no object.
        m_prompts.erase(found);
        if (message.member() == QLatin1String("Dismiss")) {
            complete(path, true, QVariant());
            return message.createReply();
        }
        if (message.member() != QLatin1String("Prompt")) return std::nullopt;
        ++promptsShown;
        // Either way the call to Prompt gets its reply now. A held prompt's Completed signal
        // follows when the test calls AnswerPrompts.
        if (holdPrompts)
            m_held.emplace_back(path, shown);
        else
            answer(path, shown, dismissPrompts);
        return message.createReply();
    }

public:
    // The prompts held for the user, answered now.
    void answerHeld(bool dismiss)
    {
        // The list is emptied before the first answer goes out, so each held prompt is answered
        // once.
        const auto held = std::exchange(m_held, {});
        for (const auto& [path, shown] : held) answer(path, shown, dismiss);
    }

private:
    // Carries out a prompt's action and reports its result. State changes and their signals come
    // first and Completed is queued last, so a client that acts on Completed finds the change
    // already made.
    void answer(const QString& path, const Prompt& shown, bool dismiss)
    {
        if (dismiss) {
            // A dismissal changes nothing, whichever kind of prompt it was.
            complete(path, true, QVariant::fromValue(QList<QDBusObjectPath>{}));
        } else if (shown.kind == Prompt::Kind::unlock) {
            // The collections of the objects asked for; the answer names those objects.
            for (const QString& object : shown.objects) {
                const auto [collection, at] = collectionAt(object);
                // Two items of one collection may be in the list: the first unlocks it, the second
                // finds it open and is skipped, so one change is signalled once.
                if (!collection || !collection->locked) continue;
                collection->locked = false;
                collectionChanged(at.mid(collectionPrefix.size()));
            }
            complete(path, false, QVariant::fromValue(paths(shown.objects)));
        } else {
            // The index operator creates the collection here, empty and unlocked.
            collections[shown.collection].label = m_labels.value(shown.collection);
            // The alias moves only now, so a dismissed prompt leaves it where it was.
            if (!shown.alias.isEmpty()) aliases[shown.alias] = shown.collection;
            QDBusMessage created = QDBusMessage::createSignal(root, serviceInterface, QStringLiteral("CollectionCreated"));
            created << QVariant::fromValue(objectPath(collectionPrefix + shown.collection));
            m_bus.send(created);
            complete(path, false, QVariant::fromValue(objectPath(collectionPrefix + shown.collection)));
        }
    }

    // The prompt's answer comes after the reply to Prompt, as a daemon's does.
    void complete(const QString& path, bool dismissed, const QVariant& result)
    {
        QDBusMessage completed = QDBusMessage::createSignal(path, promptInterface, QStringLiteral("Completed"));
        // A D-Bus variant cannot be without a value, so an invalid result is sent as an empty
        // string.
        completed << dismissed << QVariant::fromValue(QDBusVariant(result.isValid() ? result : QVariant(QString())));
        // The zero timer fires on a later pass of the event loop, after handleMessage has sent its
        // reply. A client that takes Completed for the end of the prompt would be confused by the
        // reverse order. The lambda holds its own copies, as the arguments are gone by then.
        QTimer::singleShot(0, [bus = m_bus, completed]() mutable { bus.send(completed); });
    }

    // Takes the paths that are neither the root, a session nor a prompt. Collection calls are
    // handled first; what remains must name an item.
    std::optional<QDBusMessage> collectionOrItem(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        // D-Bus lets a caller leave out the interface, so CreateItem is recognised by its name
        // too.
        if (message.interface() == collectionInterface || member == QLatin1String("CreateItem")) {
            const auto [collection, at] = collectionAt(message.path());
            // The error names the path after the alias is resolved, not the one called.
            if (!collection) return noSuchObject(message, at);
            if (member != QLatin1String("CreateItem")) return std::nullopt;
            if (collection->locked)
                return error(message, "org.freedesktop.Secret.Error.IsLocked", QStringLiteral("The collection is locked."));
            const QVariantMap given = qdbus_cast<QVariantMap>(args.value(0));
            const Secret secret = qdbus_cast<Secret>(args.value(1));
            if (!m_sessions.contains(secret.session.path()))
                return error(message, "org.freedesktop.Secret.Error.NoSession",
                             QStringLiteral("The session wrapping the secret does not exist"));
            // Properties come under their full names, interface included, as in
            // "org.freedesktop.Secret.Item.Label".
            Item item{given.value(itemInterface + QStringLiteral(".Label")).toString(),
                      qdbus_cast<StringMap>(given.value(itemInterface + QStringLiteral(".Attributes"))), secret.value,
                      secret.contentType};
            // Taken from the resolved path, so an item created through an alias is returned under
            // its real collection.
            const QString id = at.mid(collectionPrefix.size());
            int number = 0;
            // The third argument asks to replace. An item with exactly the same attributes is then
            // overwritten and keeps its number, and so its path; one with an attribute more or
            // less is a different item. Without the flag a second item is added beside the first.
            if (args.value(2).toBool())
                for (const auto& [n, kept] : collection->items)
                    if (kept.attributes == item.attributes) number = n;
            // One counter serves all collections and never goes back, so a deleted item's path is
            // not given to another.
            if (number == 0) number = ++m_itemCount;
            collection->items[number] = std::move(item);
            return message.createReply(QVariantList{QVariant::fromValue(objectPath(itemPath(id, number))),
                                                    QVariant::fromValue(objectPath(QStringLiteral("/")))});
        }
        const auto item = itemAt(message.path());
        if (!item) return noSuchObject(message, message.path());
        if (member == QLatin1String("Delete")) {
            // itemAt has already parsed the number, so the last segment of the path is known to be
            // one.
            collections[item->first].items.erase(message.path().section(u'/', -1).toInt());
            return message.createReply(QVariantList{QVariant::fromValue(objectPath(QStringLiteral("/")))});
        }
        if (member == QLatin1String("GetSecret")) {
            const QString session = qvariant_cast<QDBusObjectPath>(args.value(0)).path();
            if (!m_sessions.contains(session))
                return error(message, "org.freedesktop.Secret.Error.NoSession",
                             QStringLiteral("The session wrapping the secret does not exist"));
            if (collections[item->first].locked)
                return error(message, "org.freedesktop.Secret.Error.IsLocked", QStringLiteral("The item is locked."));
            return message.createReply(QVariantList{QVariant::fromValue(
                Secret{QDBusObjectPath(session), {}, item->second->value, item->second->contentType})});
        }
        return std::nullopt;
    }

    // Builds the full set for a path on each call, so the values are current. An empty map means
    // there is nothing at the path: GetAll returns it as it is, Get turns it into InvalidArgs.
    QVariantMap propertiesOf(const QString& path)
    {
        if (path == root) {
            QStringList all;
            for (const auto& [id, collection] : collections) all.append(collectionPrefix + id);
            return {{QStringLiteral("Collections"), QVariant::fromValue(paths(all))}};
        }
        // Items must be tried before collections, because collectionAt also accepts an item's path
        // and would answer with the collection's properties.
        if (const auto item = itemAt(path))
            return {{QStringLiteral("Label"), item->second->label},
                    {QStringLiteral("Attributes"), QVariant::fromValue(item->second->attributes)},
                    {QStringLiteral("Locked"), collections[item->first].locked},
                    {QStringLiteral("Created"), QVariant::fromValue(quint64(0))},
                    {QStringLiteral("Modified"), QVariant::fromValue(quint64(0))}};
        const auto [collection, at] = collectionAt(path);
        if (!collection) return {};
        QStringList items;
        for (const auto& [number, kept] : collection->items) items.append(itemPath(at.mid(collectionPrefix.size()), number));
        return {{QStringLiteral("Items"), QVariant::fromValue(paths(items))},
                {QStringLiteral("Label"), collection->label},
                {QStringLiteral("Locked"), collection->locked},
                {QStringLiteral("Created"), QVariant::fromValue(quint64(0))},
                {QStringLiteral("Modified"), QVariant::fromValue(quint64(0))}};
    }

    std::optional<QDBusMessage> properties(const QDBusMessage& message)
    {
        const QVariantMap all = propertiesOf(message.path());
        if (message.member() == QLatin1String("GetAll")) return message.createReply(QVariantList{all});
        if (message.member() == QLatin1String("Get")) {
            // The first argument, the interface name, is not looked at: the path alone decides
            // which properties there are.
            const QString name = message.arguments().value(1).toString();
            if (!all.contains(name))
                return error(message, "org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("No such property."));
            // Get returns its value wrapped in a variant, while GetAll's map wraps each of its
            // values already.
            return message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(all.value(name)))});
        }
        if (message.member() == QLatin1String("Set")) return message.createReply();
        return std::nullopt;
    }

    QDBusConnection m_bus;
    QSet<QString> m_sessions;
    // Prompts handed out but not yet called, by path.
    std::map<QString, Prompt> m_prompts;
    // Prompts that were called while holdPrompts was on, in the order they came; answerHeld goes
    // through them in that order.
    std::vector<std::pair<QString, Prompt>> m_held;
    QMap<QString, QString> m_labels;
    // The counters are raised before use, so the first session, prompt and item are each number 1.
    int m_sessionCount = 0;
    int m_promptCount = 0;
    int m_itemCount = 0;
};

// The test's side of the service, exported on its own path. It calls the service object directly,
// so its Lock and Unlock work without sessions or prompts. It holds a reference, so the service
// must outlive it.
class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.test.SecretService")
public:
    Control(SecretService& service, QDBusConnection bus) : m_service(service), m_bus(std::move(bus)) {}

public slots:
    void Lock() { m_service.lockAll(true); }
    void Unlock() { m_service.lockAll(false); }
    // "accept", "dismiss", or "hold": prompts wait for AnswerPrompts, as for
    // a user who has not answered yet.
    void SetPromptAnswer(const QString& answer)
    {
        // Every answer other than "dismiss" and "hold" turns both flags off and so accepts. The
        // setting applies to prompts shown from now on; those already held stay held.
        m_service.dismissPrompts = answer == QLatin1String("dismiss");
        m_service.holdPrompts = answer == QLatin1String("hold");
    }
    // Anything but "dismiss" accepts. The held prompts all get the same answer.
    void AnswerPrompts(const QString& answer) { m_service.answerHeld(answer == QLatin1String("dismiss")); }
    int Prompts() const { return m_service.promptsShown; }
    int Searches() const { return m_service.searches; }
    int ItemCount() const { return m_service.itemCount(); }
    void Restart()
    {
        // Done before the name is given up, so that a client that sees the new owner can't still
        // use an old session. Collections, aliases and lock states stay.
        m_service.forgetSessions();
        // Owned anew: clients see the name change hands.
        m_bus.unregisterService(serviceName);
        m_bus.registerService(serviceName);
    }

private:
    SecretService& m_service;
    QDBusConnection m_bus;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QtDBus can pack and unpack its own types only; these must be registered before the first
    // message that carries them.
    qDBusRegisterMetaType<Secret>();
    qDBusRegisterMetaType<SecretMap>();
    qDBusRegisterMetaType<StringMap>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "standin-secret-service: no session bus\n");
        return 1;
    }
    SecretService service(bus);
    const QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("--without-login"))) {
        Collection login;
        login.label = QStringLiteral("Login");
        login.locked = arguments.contains(QStringLiteral("--locked"));
        // The id must be "login", the one the "default" alias starts with.
        service.collections[QStringLiteral("login")] = std::move(login);
    }
    Control control(service, bus);
    // The objects are registered before the name is taken, so a client that waits for the name
    // finds them there as soon as it appears.
    if (!bus.registerVirtualObject(root, &service, QDBusConnection::SubPath)
        || !bus.registerObject(QStringLiteral("/org/quorvel/test"), &control, QDBusConnection::ExportAllSlots)
        || !bus.registerService(serviceName)) {
        std::fprintf(stderr, "standin-secret-service: cannot own %s\n", qPrintable(serviceName));
        return 1;
    }
    // Whoever started the program can wait for this line: the name is owned by now. Standard
    // output into a pipe is buffered in blocks, so without the flush the line would stay in the
    // buffer while the event loop runs.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "StandinSecretService.moc"
