#include "DesktopSettings/DesktopSettings.h"

#include "Support/Assign.h"
#include "Support/UserDefaults.h"

namespace Quorvel {

namespace {

// A stored Boolean; anything else counts as absent.
std::optional<bool> storedBool(const QuorvelKit::UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    return std::nullopt;
}

// The platform's Boolean reading: absent is false, numbers and texts convert.
bool readBool(const QuorvelKit::UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid()) return false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"yes" || text.toLongLong() != 0;
    }
    return value.toBool();
}

} // namespace

DesktopSettings::DesktopSettings(std::shared_ptr<QuorvelKit::UserDefaults> defaults,
                                 std::function<void()> clearActivityCache, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clearActivityCache(std::move(clearActivityCache))
{
    const auto& store = *m_defaults;
    m_betaFeatures = readBool(store, QStringLiteral("betaFeatures"));
    m_showAgentActivity = readBool(store, QStringLiteral("showAgentActivity"));
    const bool fallback = m_betaFeatures && m_showAgentActivity;
    m_useAgentLogs = storedBool(store, QStringLiteral("useAgentLogs")).value_or(fallback);
    m_showMenuBarTimer = storedBool(store, QStringLiteral("showMenuBarTimer")).value_or(true);
}

DesktopSettings::~DesktopSettings() = default;

void DesktopSettings::setBetaFeatures(bool on)
{
    QuorvelKit::assign(this, m_betaFeatures, on, &DesktopSettings::betaFeaturesChanged);
    m_defaults->setValue(QStringLiteral("betaFeatures"), on);
}

void DesktopSettings::setUseAgentLogs(bool on)
{
    QuorvelKit::assign(this, m_useAgentLogs, on, &DesktopSettings::useAgentLogsChanged);
    m_defaults->setValue(QStringLiteral("useAgentLogs"), on);
    if (!m_useAgentLogs && m_clearActivityCache) m_clearActivityCache();
}

void DesktopSettings::setShowAgentActivity(bool on)
{
    QuorvelKit::assign(this, m_showAgentActivity, on, &DesktopSettings::showAgentActivityChanged);
    m_defaults->setValue(QStringLiteral("showAgentActivity"), on);
}

void DesktopSettings::setShowMenuBarTimer(bool on)
{
    QuorvelKit::assign(this, m_showMenuBarTimer, on, &DesktopSettings::showMenuBarTimerChanged);
    m_defaults->setValue(QStringLiteral("showMenuBarTimer"), on);
}

} // namespace Quorvel
