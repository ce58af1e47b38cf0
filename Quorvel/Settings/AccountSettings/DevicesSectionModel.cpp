#include "Settings/AccountSettings/DevicesSectionModel.h"

#include "Connection/QuorvelClient.h"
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
{
}

DevicesSectionModel::~DevicesSectionModel() = default;

void DevicesSectionModel::sessionOrder(std::vector<SessionResponse>& sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionResponse& a, const SessionResponse& b) {
        const int rankA = a.isCurrent ? 0 : 1;
        const int rankB = b.isCurrent ? 0 : 1;
        if (rankA != rankB) return rankA < rankB;
        return b.lastActiveAt < a.lastActiveAt;
    });
}

QString DevicesSectionModel::deviceName(const SessionResponse& session)
{
    return session.deviceName.value_or(QStringLiteral("Unknown device"));
}

QString DevicesSectionModel::status(const SessionResponse& session, Instant now)
{
    if (session.isCurrent) return QStringLiteral("This computer");
    return QStringLiteral("Last active ") + QuorvelKit::RelativeDate::named(session.lastActiveAt, now);
}

void DevicesSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    emit appChanged();
}

QVariantList DevicesSectionModel::rows() const
{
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
        std::vector<SessionResponse> sessions = co_await client->listSessions();
        if (!self) co_return;
        sessionOrder(sessions);
        self->m_sessions = std::move(sessions);
        emit self->rowsChanged();
        self->setError(QString());
    } catch (...) {
        if (self) self->setError(QuorvelKit::errorDescription(std::current_exception()));
    }
    if (self) emit self->loadEnded();
}

void DevicesSectionModel::load()
{
    if (!m_app) return;
    [](QPointer<DevicesSectionModel> self, std::shared_ptr<QuorvelKit::QuorvelClient> client) -> QCoro::Task<void> {
        co_await reload(self, std::move(client));
    }(QPointer<DevicesSectionModel>(this), m_app->client());
}

void DevicesSectionModel::signOut(const QString& id)
{
    if (!m_app) return;
    [](QPointer<DevicesSectionModel> self, std::shared_ptr<QuorvelKit::QuorvelClient> client,
       QString id) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await client->revokeSession(std::move(id));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (self) {
                self->setError(QuorvelKit::errorDescription(failure));
                emit self->revokeFailed();
            }
            co_return;
        }
        co_await reload(self, std::move(client));
    }(QPointer<DevicesSectionModel>(this), m_app->client(), id);
}

void DevicesSectionModel::signOutEverywhereElse()
{
    if (!m_app) return;
    [](QPointer<DevicesSectionModel> self, std::shared_ptr<QuorvelKit::QuorvelClient> client,
       QPointer<Notices> notices) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await client->revokeOtherSessions();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (self) {
                self->setError(QuorvelKit::errorDescription(failure));
                emit self->revokeFailed();
            }
            co_return;
        }
        co_await reload(self, client);
        if (notices) notices->show(othersNotice, Notice::Kind::success);
    }(QPointer<DevicesSectionModel>(this), m_app->client(), QPointer<Notices>(m_app->notices()));
}

} // namespace Quorvel

#include "moc_DevicesSectionModel.cpp"
