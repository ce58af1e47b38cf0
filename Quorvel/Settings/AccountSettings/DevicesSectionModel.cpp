/*
 * Holds the account's sessions and serves them to QML as display rows. load and the two sign-out
 * methods start tasks on the action runner, and every path that changes m_sessions goes through
 * reload. A sign-out awaits its revocation before reload asks for the list, so the new rows
 * reflect it. The tasks hold a QPointer to the model and test it after waiting, because the
 * section can be destroyed while a request is under way.
 */
#include "Settings/AccountSettings/DevicesSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Time/AppClock.h"
#include "Time/RelativeDate.h"
#include "Workspace/ErrorDescription.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::SessionResponse;

DevicesSectionModel::DevicesSectionModel(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
}

DevicesSectionModel::~DevicesSectionModel() = default;

void DevicesSectionModel::sessionOrder(std::vector<SessionResponse>& sessions)
{
    // The rank puts the current session first even when its time is older. With A last active at
    // 10:00, the current B at 9:00 and C at 11:00, the result is B, C, A. Equal times compare
    // false both ways, as the sort requires, and the stable sort then leaves them in the order
    // received.
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionResponse& a, const SessionResponse& b) {
        const int rankA = a.isCurrent ? 0 : 1;
        const int rankB = b.isCurrent ? 0 : 1;
        if (rankA != rankB) return rankA < rankB;
        return b.lastActiveAt < a.lastActiveAt;
    });
}

QString DevicesSectionModel::deviceName(const SessionResponse& session)
{
    // The fallback covers an absent name; a name that is present but empty is shown as it is.
    return session.deviceName.value_or(QStringLiteral("Unknown device"));
}

QString DevicesSectionModel::status(const SessionResponse& session, Instant now)
{
    if (session.isCurrent) return QStringLiteral("This computer");
    return QStringLiteral("Last active ") + QuorvelKit::RelativeDate::named(session.lastActiveAt, now);
}

void DevicesSectionModel::setApp(AppModel* app)
{
    // A new app does not fetch anything by itself: the old rows stay until load runs.
    if (m_app == app) return;
    m_app = app;
    emit appChanged();
}

QVariantList DevicesSectionModel::rows() const
{
    // One reading of the clock serves the whole list, so the rows agree with each other. The texts
    // are built on each call, so a shown "Last active" moves on when rowsChanged makes QML read
    // again.
    const Instant now = m_clock ? m_clock() : QuorvelKit::AppClock::now();
    QVariantList rows;
    for (const SessionResponse& session : m_sessions)
        rows.append(QVariantMap{{QStringLiteral("id"), session.id},
                                {QStringLiteral("name"), deviceName(session)},
                                {QStringLiteral("status"), status(session, now)},
                                {QStringLiteral("isCurrent"), session.isCurrent}});
    return rows;
}

void DevicesSectionModel::setError(const QString& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

QCoro::Task<void> DevicesSectionModel::reload(QPointer<DevicesSectionModel> self,
                                              std::shared_ptr<QuorvelKit::QuorvelClient> client)
{
    try {
        // The answer goes into a local first, so a request that throws leaves m_sessions as it
        // was.
        std::vector<SessionResponse> sessions = co_await client->listSessions();
        if (!self) co_return;
        sessionOrder(sessions);
        self->m_sessions = std::move(sessions);
        emit self->rowsChanged();
        // A successful list also clears the message left by an earlier failed revocation.
        self->setError(QString());
    } catch (...) {
        if (self) self->setError(QuorvelKit::errorDescription(std::current_exception()));
    }
    if (self) emit self->loadEnded();
}

void DevicesSectionModel::load()
{
    if (!m_app) return;
    // reload writes its own failure into the section.
    m_actions->run([self = QPointer<DevicesSectionModel>(this), client = m_app->client()]() -> QCoro::Task<void> {
        co_await reload(self, client);
    }, [this](std::exception_ptr failure) { setError(QuorvelKit::errorDescription(failure)); });
}

void DevicesSectionModel::revoke(std::function<QCoro::Task<void>(std::shared_ptr<QuorvelKit::QuorvelClient>)> revoke,
                                 QString notice)
{
    if (!m_app) return;
    m_actions->run(
        [self = QPointer<DevicesSectionModel>(this), client = m_app->client(),
         notices = QPointer<Notices>(m_app->notices()), revoke = std::move(revoke),
         notice = std::move(notice)]() -> QCoro::Task<void> {
            // This calls the function passed in, which hides the method of the same name. If it
            // throws, the reload and the notice are skipped and the failure handler below runs.
            co_await revoke(client);
            // reload catches its own failures, so a list that cannot be fetched does not hold back
            // the notice of a revocation that worked.
            co_await reload(self, client);
            if (notices && !notice.isEmpty()) notices->show(notice, Notice::Kind::success);
        },
        [this](std::exception_ptr failure) {
            // The error is set before the signal, so a listener to revokeFailed already finds the
            // text.
            setError(QuorvelKit::errorDescription(failure));
            emit revokeFailed();
        });
}

void DevicesSectionModel::signOut(const QString& id)
{
    // The id is copied into the lambda, since the caller's string need not last as long as the
    // task. The empty notice means that signing out one device is not announced.
    revoke([id](std::shared_ptr<QuorvelKit::QuorvelClient> client) { return client->revokeSession(id); }, QString());
}

void DevicesSectionModel::signOutEverywhereElse()
{
    revoke([](std::shared_ptr<QuorvelKit::QuorvelClient> client) { return client->revokeOtherSessions(); },
           othersNotice);
}

} // namespace Quorvel

#include "moc_DevicesSectionModel.cpp"
