#include "Settings/AccountSettings/ProfileSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Trimming.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace Quorvel {

ProfileSectionModel::ProfileSectionModel(QObject* parent)
    : SavingForm(parent)
    , m_systemZone(QString::fromUtf8(QTimeZone::systemTimeZoneId()))
    , m_zoneIds(knownZoneIds())
{
    m_zoneTexts.reserve(m_zoneIds.size());
    for (const QString& id : std::as_const(m_zoneIds)) m_zoneTexts.append(zoneText(id));
}

ProfileSectionModel::~ProfileSectionModel() = default;

QStringList ProfileSectionModel::knownZoneIds()
{
    static const QRegularExpression madeUp(QStringLiteral("^UTC[+-]"));
    QStringList ids;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QString text = QString::fromUtf8(id);
        if (!madeUp.match(text).hasMatch()) ids.append(text);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QString ProfileSectionModel::zoneText(const QString& id)
{
    QString text = id;
    return text.replace(u'_', u' ');
}

void ProfileSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_appConnections.reset();
    m_app = app;
    m_appConnections.track(app, &AppModel::meChanged, this, [this] {
        emit recordChanged();
        recompute();
    });
    emit appChanged();
    emit recordChanged();
    recompute();
}

void ProfileSectionModel::setSystemZone(QString id)
{
    m_systemZone = std::move(id);
    emit timeZoneChanged();
}

QString ProfileSectionModel::email() const
{
    return m_app && m_app->me() ? m_app->me()->email : QString();
}

void ProfileSectionModel::setFullName(const QString& name)
{
    if (m_fullName == name) return;
    m_fullName = name;
    emit fullNameChanged();
    recompute();
}

void ProfileSectionModel::setTimeZone(const QString& zone)
{
    if (m_timeZone == zone) return;
    m_timeZone = zone;
    emit timeZoneChanged();
    recompute();
}

QString ProfileSectionModel::systemZoneTitle() const
{
    return QStringLiteral("Use this computer's time zone (") + zoneText(m_systemZone) + u')';
}

void ProfileSectionModel::load()
{
    if (!m_app || !m_app->me()) return;
    setFullName(m_app->me()->fullName);
    setTimeZone(m_app->me()->timeZone);
}

void ProfileSectionModel::recompute()
{
    bool changed = false;
    if (m_app && m_app->me()) changed = m_fullName != m_app->me()->fullName || m_timeZone != m_app->me()->timeZone;
    if (changed == m_changed) return;
    m_changed = changed;
    emit changedChanged();
}

void ProfileSectionModel::save()
{
    if (!m_app || saving()) return;
    if (QuorvelKit::trimmingWhitespace(m_fullName).isEmpty()) {
        setError(emptyNameError);
        return;
    }
    Save save;
    save.call = [name = m_fullName, zone = m_timeZone](std::shared_ptr<QuorvelKit::QuorvelClient> client)
        -> QCoro::Task<void> { co_await client->updateProfile(name, zone); };
    save.notice = savedNotice;
    startSave(m_app, std::move(save));
}

} // namespace Quorvel

#include "moc_ProfileSectionModel.cpp"
