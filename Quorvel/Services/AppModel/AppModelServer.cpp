// The app model's server choice: switching servers, what a server says about
// itself, the health check, links into the web app, and moving the state kept
// under former hosted addresses.

#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppModelOptions.h"

#include "BrowserOpener.h"
#include "Client/ClientTransport.h"
#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Connection/TokenStore.h"
#include "DesktopBrowserOpener.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/ServerAddress/ServerAddress.h"
#include "Store/LocalStore.h"
#include "Support/AbsoluteText.h"
#include "Support/UserDefaults.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <filesystem>
#include <system_error>

namespace Quorvel {

using QuorvelKit::absoluteText;

namespace {

// Longer than any healthy answer.
constexpr qint64 healthBodyLimit = 64 * 1024;

std::filesystem::path filePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool exists(const QString& path)
{
    std::error_code error;
    return std::filesystem::exists(filePath(path), error);
}

// Moves the former database with its companions to the hosted path, as one
// unit, and only when no database is there yet: a database that is there
// keeps its own log, and a former log never meets another database. Logs
// left at the hosted path without their database belong to nothing and go
// before the database moves in. Failures are passed over.
void moveStore(const QString& from, const QString& to)
{
    static const char* const companions[] = {"-wal", "-shm"};
    if (exists(to) || !exists(from)) return;
    for (const char* suffix : companions) {
        std::error_code ignored;
        std::filesystem::remove(filePath(to + QLatin1String(suffix)), ignored);
    }
    std::error_code error;
    std::filesystem::rename(filePath(from), filePath(to), error);
    if (error) return;
    for (const char* suffix : companions) {
        std::error_code ignored;
        std::filesystem::rename(filePath(from + QLatin1String(suffix)), filePath(to + QLatin1String(suffix)), ignored);
    }
}

} // namespace

void AppModel::useServer(QUrl address)
{
    if (m_phase.kind != PhaseKind::signedOut) return;
    if (m_refusedServer) {
        // The user chose again: the refused address goes for good.
        m_refusedServer.reset();
        if (address == m_server) m_defaults->remove(QStringLiteral("ownServer"));
    }
    if (address == m_server) return;
    setServer(address);
    setClient(makeClient(address));
    watchSession();
    setSignInNotice(std::nullopt);
    setServerInfo(std::nullopt);
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AppModel>(this)] {
            runInBackground("Loading the server's details", [self]() -> QCoro::Task<void> {
                if (self) co_await self->loadServerInfo();
            });
        },
        Qt::QueuedConnection);
    if (address == m_cloud)
        m_defaults->remove(QStringLiteral("ownServer"));
    else
        m_defaults->setValue(QStringLiteral("ownServer"), absoluteText(address));
}

QCoro::Task<void> AppModel::loadServerInfo()
{
    QPointer<AppModel> self(this);
    const QUrl server = m_server;
    // Keeps the session alive across the wait.
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_client;
    std::optional<QuorvelAPI::ServerResponse> info;
    try {
        info = co_await client->session()->serverInfo();
    } catch (...) {
        // The screens work without it.
        logFailure("Reading the server's information", std::current_exception());
        co_return;
    }
    if (!self || m_server != server) co_return;
    setServerInfo(std::move(info));
}

QCoro::Task<bool> AppModel::checkServer(QUrl address) const
{
    const std::shared_ptr<QuorvelAPI::ClientTransport> transport = m_urlSession.transport;
    try {
        // "health" as one more path segment of the address.
        QString path = address.path(QUrl::FullyEncoded);
        path += path.endsWith(QLatin1Char('/')) ? QStringLiteral("health") : QStringLiteral("/health");
        QUrl base = address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        // Named values only: GCC 12 mishandles coroutine arguments made from temporaries.
        QuorvelAPI::HTTPRequest request{.method = "GET", .path = path.toUtf8(), .headerFields = {}};
        std::optional<QByteArray> noBody;
        QString operationID = QStringLiteral("checkServer");
        QuorvelAPI::CallAbort abort;
        QuorvelAPI::ResponseWithBody answer = co_await transport->send(
            std::move(request), std::move(noBody), std::move(base), std::move(operationID), std::move(abort));
        if (answer.response.status != 200) co_return false;
        QByteArray body;
        if (answer.body) body = co_await answer.body->collect(healthBodyLimit);
        co_return QString::fromUtf8(body) == QLatin1String("Healthy");
    } catch (...) {
        co_return false;
    }
}

AppModel::TermsAddresses AppModel::termsAddresses() const
{
    if (!m_serverInfo || !m_serverInfo->termsUrl) return {};
    return {*m_serverInfo->termsUrl, m_serverInfo->privacyUrl};
}

QString AppModel::cloudName() const
{
    if (ServerAddress::isReplacedCloud(m_cloud)) {
        const QString host = m_cloud.host(QUrl::FullyDecoded);
        return host.isEmpty() ? m_cloud.toString(QUrl::FullyEncoded) : host;
    }
    return QStringLiteral("Quorvel Cloud");
}

QString AppModel::unopenedWebNotice(const QUrl& url)
{
    return QStringLiteral("Couldn't open a browser. Open this address yourself: ") + url.toString(QUrl::FullyEncoded);
}

void AppModel::openWeb(const QString& path)
{
    const QUrl url = webURL(path);
    QuorvelPlatform::DesktopBrowserOpener desktop;
    QuorvelPlatform::BrowserOpener& browser = m_seams->webBrowser ? *m_seams->webBrowser : desktop;
    if (browser.open(url)) return;
    m_notices->show(unopenedWebNotice(url), Notice::Kind::error,
                    Notice::Action{QStringLiteral("Copy Address"), [url] {
                                       if (QClipboard* clipboard = QGuiApplication::clipboard())
                                           clipboard->setText(url.toString(QUrl::FullyEncoded));
                                   }});
}

QUrl AppModel::webURL(const QString& path) const
{
    QUrl url = m_server == m_cloud ? m_cloudWebApp : m_server;
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/'))) tail.remove(0, 1);
    if (tail.isEmpty()) return url;
    QString base = url.path(QUrl::FullyEncoded);
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    url.setPath(base + QString::fromLatin1(QUrl::toPercentEncoding(tail, "/!$&'()*+,;=:@")), QUrl::StrictMode);
    return url;
}

void AppModel::migrateFormerServer(const QUrl& cloud, const QList<QUrl>& formerServers, QuorvelKit::TokenStore& tokens,
                                   QuorvelKit::UserDefaults& defaults)
{
    if (cloud.scheme() != QLatin1String("https")) return;
    const std::optional<QUrl> lastCloud = ServerAddress::infoURL(defaults.value(QStringLiteral("cloudServer")));
    defaults.setValue(QStringLiteral("cloudServer"), absoluteText(cloud));

    QList<QUrl> candidates;
    if (lastCloud) candidates.append(*lastCloud);
    for (const QUrl& former : formerServers)
        if (!candidates.contains(former)) candidates.append(former);
    for (const QUrl& candidate : candidates)
        if (candidate != cloud && candidate.scheme() == QLatin1String("https"))
            moveServerState(candidate, cloud, tokens, defaults);
}

void AppModel::moveServerState(const QUrl& former, const QUrl& cloud, QuorvelKit::TokenStore& tokens,
                               QuorvelKit::UserDefaults& defaults)
{
    // The refresh token: the former item goes only once the hosted key is
    // known to hold a token, the moved one or its own.
    const QString formerKey = absoluteText(former);
    const QString cloudKey = absoluteText(cloud);
    if (const std::optional<QString> token = tokens.get(formerKey)) {
        bool kept = tokens.get(cloudKey).has_value();
        if (!kept) {
            try {
                tokens.set(*token, cloudKey);
            } catch (const QuorvelKit::TokenStoreError&) {
            }
            kept = tokens.get(cloudKey) == token;
        }
        if (kept) {
            try {
                tokens.remove(formerKey);
            } catch (const QuorvelKit::TokenStoreError&) {
            }
        }
    }

    // The remembered user, and with it the user's store.
    const QString formerAccount = QStringLiteral("account:") + formerKey;
    const QString cloudAccount = QStringLiteral("account:") + cloudKey;
    const QVariant userValue = defaults.value(formerAccount);
    if (userValue.typeId() != QMetaType::QString) return;
    const QString userId = userValue.toString();
    defaults.remove(formerAccount);
    if (defaults.contains(cloudAccount)) return;
    defaults.setValue(cloudAccount, userId);
    moveStore(QuorvelKit::LocalStore::fileURL(former, userId).toLocalFile(),
              QuorvelKit::LocalStore::fileURL(cloud, userId).toLocalFile());
}

} // namespace Quorvel
