/*
 * Lets one process own a local socket and hands the requests of later launches to it, each as one
 * line of text. A launch first acts as a client and becomes the server only when nobody accepts
 * its connection; a lock file held for the whole of start() keeps two launches from doing so
 * together. The server checks who connects, gathers the line, answers it and then emits the
 * matching signal. Both directions share one format, a word or a link with an optional activation
 * token after it, so the writing and the parsing must change together.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace QuorvelPlatform {

Q_LOGGING_CATEGORY(lcSingleInstance, "quorvel.singleinstance")

namespace {

// These words pass between two processes. The spaces in the two prefixes belong to the format:
// parse() cuts the line by the prefixes' full length.
const QByteArray showLine = QByteArrayLiteral("show");
const QByteArray quickEntryLine = QByteArrayLiteral("quick-entry");
const QByteArray openPrefix = QByteArrayLiteral("open ");
const QByteArray tokenPrefix = QByteArrayLiteral(" token=");
const QByteArray okLine = QByteArrayLiteral("ok");
const QByteArray refusedLine = QByteArrayLiteral("refused");
const QByteArray tooLongLine = QByteArrayLiteral("too-long");

bool isQuorvelURL(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("quorvel"); }

} // namespace

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent)
    , m_path(path.isEmpty() ? defaultPath() : std::move(path))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server) m_server->close();
}

// The user's number in the fallback keeps users apart in a shared temporary folder: user 1000 with
// /tmp gets /tmp/quorvel-1000/quorvel.socket.
QString SingleInstance::defaultPath()
{
    // Made by QStandardPaths with mode 0700 when missing, and owned by the user.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath() + QStringLiteral("/quorvel-%1").arg(getuid());
    return folder + QStringLiteral("/quorvel.socket");
}

// Gives the reason why the folder cannot be used, or nothing when it can. A folder that exists is
// never changed, only judged.
std::optional<QString> SingleInstance::prepareFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // An existing entry is no failure here, whatever it is; the checks below decide about it.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // lstat does not follow a symbolic link, so a link to a folder is seen as a link and fails the
    // next test.
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("cannot read %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != ::getuid()) return QStringLiteral("%1 belongs to another user").arg(folder);
    // Any right for the group or others is enough to refuse: 0755 leaves 0055 under the mask and
    // is reported as "0755", while 0700 leaves 0.
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2, not 0700)")
            .arg(folder, QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'));
    return std::nullopt;
}

SingleInstance::Role SingleInstance::start(const Message& message)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    // The runtime folder's parents exist; a fallback folder in the shared
    // temporary folder is made here, and taken only when it is this user's own.
    if (const std::optional<QString> problem = prepareFolder(folder)) {
        qCWarning(lcSingleInstance, "Not using the app's socket: %s. A later launch will start another copy of the app.",
                  qPrintable(*problem));
        return Role::alone;
    }
    // Held until start() returns, so that trying the old socket, removing it and listening anew
    // are one step to other launches. Without it a second launch could remove the socket the first
    // has just made.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(int(timeout.count()))) {
        qCWarning(lcSingleInstance, "Another launch holds the start-up lock");
        // The holder of the lock may already be listening, so the message is still tried. Finding
        // no peer does not lead to listen() here, because the holder may be about to do just that.
        switch (forward(message)) {
        case Forwarding::answered: return Role::forwarded;
        case Forwarding::tooLong: return Role::tooLong;
        case Forwarding::noPeer:
        case Forwarding::unanswered: break;
        }
        return Role::unanswered;
    }
    switch (forward(message)) {
    case Forwarding::answered: return Role::forwarded;
    case Forwarding::tooLong: return Role::tooLong;
    // A running app that did not answer in time (still starting, say) keeps its socket.
    case Forwarding::unanswered: return Role::unanswered;
    case Forwarding::noPeer: break;
    }
    // Failing to listen still lets the app run, only without later launches reaching it.
    return listen() ? Role::primary : Role::alone;
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

// Uses blocking waits and so needs no running event loop. The timeout applies to each wait, not to
// their sum.
SingleInstance::Forwarding SingleInstance::forward(const Message& message)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(int(timeout.count()))) return Forwarding::noPeer;
    if (!peerIsSameUser(socket)) {
        qCWarning(lcSingleInstance, "The app's socket belongs to another user; not using it");
        // Not noPeer, which would make start() go on to remove this socket and listen in its
        // place.
        return Forwarding::unanswered;
    }
    const QByteArray request = line(message);
    // Not sent: the running app would refuse it. Said here, so that the
    // launch tells its user what became of the request.
    if (request.size() > maxLineBytes) {
        socket.disconnectFromServer();
        return Forwarding::tooLong;
    }
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(int(timeout.count()))) return Forwarding::unanswered;
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until the line break. The size test
    // bounds what a peer that sends no break can make this launch read, and a timeout or a closed
    // connection leaves what has come to be judged below.
    while (!answer.contains('\n') && answer.size() < 64) {
        if (!socket.waitForReadyRead(int(timeout.count()))) break;
        answer += socket.read(64);
    }
    socket.disconnectFromServer();
    const QByteArray said = answer.trimmed();
    if (said == okLine) return Forwarding::answered;
    if (said == tooLongLine) return Forwarding::tooLong;
    // A refusal, an unknown word and no answer at all end alike here.
    return Forwarding::unanswered;
}

bool SingleInstance::listen()
{
    // Only a socket that nobody answered on comes here: one left by a killed app.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        qCWarning(lcSingleInstance, "Cannot listen for later launches: %s", qPrintable(m_server->errorString()));
        // With the pointer cleared, isListening() and the destructor see that there is no server.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            qCWarning(lcSingleInstance, "Refused a connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The limit covers the whole connection and is not renewed by arriving bytes, so a peer
        // that sends slowly cannot hold it open. The timer is the socket's child and goes with it.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
        timer->start(timeout);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // read now.
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

// Runs once for each batch of bytes. What has come so far and whether the line was dealt with are
// kept as properties on the socket, so connections do not mix.
void SingleInstance::read(QLocalSocket* socket)
{
    if (socket->property("quorvelDone").toBool()) {
        socket->readAll();
        return;
    }
    // One line, read no further than its limit and the line break.
    QByteArray buffer = socket->property("quorvelBuffer").toByteArray();
    // The one byte beyond the limit is for the line break. A line of exactly maxLineBytes still
    // fits with its break; maxLineBytes + 1 bytes without one prove that it is too long.
    buffer += socket->read(maxLineBytes + 1 - buffer.size());
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 && buffer.size() <= maxLineBytes) {
        socket->setProperty("quorvelBuffer", buffer);
        return;
    }
    // Set before answering, so that bytes arriving after the line are thrown away and one
    // connection gives at most one request.
    socket->setProperty("quorvelDone", true);
    const std::optional<Message> message = end < 0 ? std::nullopt : parse(QByteArrayView(buffer).first(end));
    if (!message) {
        const bool tooLong = end < 0; // no line break within the limit
        qCWarning(lcSingleInstance, tooLong ? "Refused a message from a later launch: over %lld bytes"
                                            : "Refused a message from a later launch",
                  static_cast<long long>(maxLineBytes));
        socket->write((tooLong ? tooLongLine : refusedLine) + '\n');
        socket->disconnectFromServer();
        return;
    }
    // The answer goes out before the signals are emitted, since their handlers may take longer
    // than the other launch waits.
    socket->write(okLine + '\n');
    socket->flush();
    socket->disconnectFromServer();
    switch (message->kind) {
    case Message::Kind::show:
        qCInfo(lcSingleInstance, "A later launch asked to show the app");
        emit showRequested(message->activationToken);
        return;
    case Message::Kind::quickEntry:
        qCInfo(lcSingleInstance, "A later launch asked for quick entry");
        emit quickEntryRequested(message->activationToken);
        return;
    case Message::Kind::open:
        qCInfo(lcSingleInstance, "A later launch passed a quorvel link");
        emit openRequested(message->url, message->activationToken);
        return;
    }
}

// The first valid link wins, even over the quick entry switch. A malformed link is passed over,
// and with nothing else to ask for the result is a plain show. QUrl lowers the scheme's case, so
// "QUORVEL:" passes the check as well.
SingleInstance::Message SingleInstance::messageForArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("quorvel:"), Qt::CaseInsensitive)) continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (isQuorvelURL(url)) return Message::open(url);
    }
    if (arguments.contains(quickEntrySwitch)) return Message::quickEntry();
    return Message::show();
}

bool SingleInstance::isValidToken(QByteArrayView token)
{
    if (token.isEmpty() || token.size() > maxTokenBytes) return false;
    // Only visible ASCII is let through. A space or a line break in a token would break the
    // one-line format.
    for (char c : token)
        if (c <= 0x20 || c > 0x7e) return false;
    return true;
}

QByteArray SingleInstance::takeActivationToken()
{
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty()) token = qgetenv("DESKTOP_STARTUP_ID");
    // Both are cleared whichever was used, so that processes started later do not inherit a token
    // that has been taken.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    return isValidToken(token) ? token : QByteArray();
}

QByteArray SingleInstance::line(const Message& message)
{
    QByteArray line;
    switch (message.kind) {
    case Message::Kind::show: line = showLine; break;
    case Message::Kind::quickEntry: line = quickEntryLine; break;
    // The encoded form is plain ASCII, which parse() insists on.
    case Message::Kind::open: line = openPrefix + message.url.toEncoded(); break;
    }
    // An invalid token is left out and the request still goes; parse() instead refuses a whole
    // line whose token is invalid.
    if (isValidToken(message.activationToken)) line += tokenPrefix + message.activationToken;
    return line;
}

std::optional<SingleInstance::Message> SingleInstance::parse(QByteArrayView line)
{
    if (line.size() > maxLineBytes) return std::nullopt;
    for (char c : line)
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    // An address holds no space, so the token's is the last one.
    QByteArray token;
    // In "show token=abc" the prefix is found at 4 and is 7 long, so the token starts at 11 and
    // the line is cut back to "show". A prefix with nothing after it gives an empty token, and the
    // line is refused.
    if (const qsizetype at = line.lastIndexOf(tokenPrefix); at >= 0) {
        token = line.sliced(at + tokenPrefix.size()).toByteArray();
        if (!isValidToken(token)) return std::nullopt;
        line = line.first(at);
    }
    if (line == showLine) return Message::show().withToken(token);
    if (line == quickEntryLine) return Message::quickEntry().withToken(token);
    if (!line.startsWith(openPrefix)) return std::nullopt;
    const QUrl url = QUrl::fromEncoded(line.sliced(openPrefix.size()).toByteArray(), QUrl::StrictMode);
    if (!isQuorvelURL(url)) return std::nullopt;
    return Message::open(url).withToken(token);
}

// Asks the kernel, through Linux's SO_PEERCRED, which user is at the other end. A closed socket or
// a failed query counts as another user.
bool SingleInstance::peerIsSameUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto descriptor = socket.socketDescriptor();
    if (descriptor < 0) return false;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == getuid();
}

} // namespace QuorvelPlatform

#include "moc_SingleInstance.cpp"
