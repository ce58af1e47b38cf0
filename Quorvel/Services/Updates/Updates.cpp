/*
 * Wraps an optional update backend: the constructor settles once whether there is one, and later
 * calls pass through it or leave it out. Readiness flows from the backend through setCanCheck to
 * observers, while the automatic-check setting flows the other way, through setChecksAutomatically
 * and applyChecksAutomatically.
 */
#include "Updates.h"

#include "AppInfo.h"
#include "UpdaterBackend.h"

namespace Quorvel {

Updates::Updates(bool enabled, const QString& publicKey, const BackendFactory& backendFactory, QObject* parent)
    : QObject(parent)
{
    if (!enabled || publicKey.isEmpty() || !backendFactory) return;
    m_backend = backendFactory(publicKey);
    if (!m_backend) return;
    m_isAvailable = true;
    m_checksAutomatically = m_backend->automaticallyChecks();
    // The present value first, then each change; the connection ends with
    // this wrapper, so a later report does nothing.
    setCanCheck(m_backend->canCheck());
    connect(m_backend.get(), &UpdaterBackend::canCheckChanged, this, &Updates::setCanCheck);
}

Updates::~Updates()
{
    // The backend is shared, so another holder may keep it alive after this object.
    if (m_backend) m_backend->disconnect(this);
}

QString Updates::builtPublicKey()
{
    const QVariant value = QuorvelPlatform::AppInfo::value(QStringLiteral("QuorvelUpdatePublicKey"));
    // Text only, with no conversion: a number stored under this name gives an empty key, and an
    // empty key means no backend.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::shared_ptr<UpdaterBackend> Updates::systemBackend(const QString&)
{
    return nullptr;
}

void Updates::setChecksAutomatically(bool on)
{
    if (m_checksAutomatically != on) {
        m_checksAutomatically = on;
        emit checksAutomaticallyChanged();
    }
    // Runs even when the value here is unchanged, as the backend may hold another: with true here
    // and false there, setting true emits nothing but still writes the backend.
    applyChecksAutomatically();
}

void Updates::applyChecksAutomatically()
{
    if (!m_backend) return;
    if (m_backend->automaticallyChecks() == m_checksAutomatically) return;
    m_backend->setAutomaticallyChecks(m_checksAutomatically);
}

void Updates::checkForUpdates()
{
    if (m_backend) m_backend->checkForUpdates();
}

void Updates::setCanCheck(bool can)
{
    if (m_canCheck == can) return;
    m_canCheck = can;
    emit canCheckChanged();
}

} // namespace Quorvel

#include "moc_Updates.cpp"
