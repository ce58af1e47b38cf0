#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace QuorvelPlatform {

// One running app per user. The first launch listens on a local socket in the
// user's runtime folder; a later launch hands its request to it and exits.
//
// The socket takes only the user's own processes (the socket file is
// owner-only and each peer's user id is checked), one line per connection of
// at most `maxLineBytes` printable characters, and only "show",
// "quick-entry" or "open <quorvel: address>", each optionally followed by
// " token=<activation token>"; the primary answers "ok". A line over the
// limit is answered "too-long", every other line "refused", and the
// connection closed. Addresses and tokens are never logged: a sign-in
// callback carries its code in the query.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a launch asks of the running app.
    struct Message {
        enum class Kind { show, open, quickEntry };
        Kind kind = Kind::show;
        QUrl url; // only for `open`
        // The desktop's activation token of the launch (XDG_ACTIVATION_TOKEN,
        // or DESKTOP_STARTUP_ID on X11), with which the running app may bring
        // its window forward; empty for none.
        QByteArray activationToken;

        static Message show() { return {}; }
        static Message open(QUrl url) { return {Kind::open, std::move(url), {}}; }
        static Message quickEntry() { return {Kind::quickEntry, {}, {}}; }
        Message withToken(QByteArray token) const
        {
            Message message = *this;
            message.activationToken = isValidToken(token) ? std::move(token) : QByteArray();
            return message;
        }
        friend bool operator==(const Message&, const Message&) = default;
    };

    enum class Role {
        primary,    // this process listens: it is the running app
        forwarded,  // another app runs and answered "ok"
        unanswered, // another app holds the socket but did not answer in time
        tooLong,    // another app runs, but the request is over the limit: not passed on
        alone,      // the socket could not be made: this process runs without it
    };

    static constexpr qsizetype maxLineBytes = 8 * 1024;
    static constexpr qsizetype maxTokenBytes = 512;
    // The switch that opens quick entry in the running app.
    static inline const QString quickEntrySwitch = QStringLiteral("--quick-entry");
    static constexpr std::chrono::milliseconds timeout{5000};

    // `path`: the socket file; empty for the user's default.
    explicit SingleInstance(QString path = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<runtime folder>/quorvel.socket"; without a runtime folder, the folder
    // "quorvel-<user id>" in the temporary folder.
    static QString defaultPath();

    // Becomes the primary, or hands `message` to the one that runs. Under a
    // lock file, so that two launches at the same moment end with one
    // primary; a socket file left by a killed app is removed. The socket's
    // folder is made 0700 when missing; a folder that is a link, belongs to
    // another user or is open to others is refused (`alone`, with a warning).
    Role start(const Message& message);
    // Why `folder` cannot hold the socket, after making it 0700 when it is
    // missing (its parent must exist); none when it is a folder of this user's
    // own that nobody else may enter (checked with lstat).
    static std::optional<QString> prepareFolder(const QString& folder);
    // Whether this process is the primary.
    bool isListening() const;
    const QString& path() const { return m_path; }

    // The message of a launch's arguments (without the program's name): a
    // "quorvel:" address as `open`, else the quick-entry switch as
    // `quickEntry`, anything else as `show`.
    static Message messageForArguments(const QStringList& arguments);
    // The activation token the desktop handed this launch: XDG_ACTIVATION_TOKEN
    // (Wayland), else DESKTOP_STARTUP_ID (X11); empty when neither is set or
    // it is not a valid token. Both variables are then cleared, so that
    // nothing this process starts reuses them.
    static QByteArray takeActivationToken();
    // Printable ASCII without spaces, 1 to maxTokenBytes long.
    static bool isValidToken(QByteArrayView token);
    // The line for a message, without its line break.
    static QByteArray line(const Message& message);
    // The message a received line (without its line break) asks for; none
    // when it is too long, holds a character that is not printable, or is
    // not one of the three messages (with a valid "quorvel:" address, and a
    // valid token when it has one).
    static std::optional<Message> parse(QByteArrayView line);
    // Whether the socket's peer runs as this process's user.
    static bool peerIsSameUser(const QLocalSocket& socket);

signals:
    // A later launch asked to show the app; `activationToken` as in Message.
    void showRequested(const QByteArray& activationToken);
    // A later launch passed a "quorvel:" address.
    void openRequested(const QUrl& url, const QByteArray& activationToken);
    // A later launch asked for quick entry (the quick-entry switch).
    void quickEntryRequested(const QByteArray& activationToken);

private:
    enum class Forwarding { noPeer, answered, unanswered, tooLong };
    Forwarding forward(const Message& message);
    bool listen();
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace QuorvelPlatform
