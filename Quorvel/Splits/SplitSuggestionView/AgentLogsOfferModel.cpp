/*
 * Decides whether to offer reading the agents' logs, and carries out the user's answer. The check
 * needs an undecided setting and something present at one of the known log paths. The model passes
 * the answer to the settings through the desktop it is given, and does nothing while it has none.
 */
#include "Splits/SplitSuggestionView/AgentLogsOfferModel.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Kit/ActionModel.h"
#include "NotificationCenter.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Notifier/Notifier.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace Quorvel {

namespace AgentLogsOffer {

bool isOffered(const DesktopSettings* settings, const QString& home)
{
    if (!settings || settings->agentLogsDecided()) return false;
    for (const QuorvelKit::AgentLogFormat& format : QuorvelKit::AgentLogFormat::all()) {
        // Anything at the path counts, a dangling link included.
        struct stat info {};
        // The encoded path is held in a local because lstat reads it through constData(), which is
        // valid only while the byte array lives.
        const QByteArray path = QFile::encodeName(home + u'/' + format.folder + u'/' + format.logs);
        // Existence is all that counts, so `info` is never read. lstat looks at the link itself,
        // where stat would fail on one whose target is gone.
        if (::lstat(path.constData(), &info) == 0) return true;
    }
    return false;
}

bool shouldShow(const DesktopSettings* settings) { return isOffered(settings, QDir::homePath()); }

QString text()
{
    return QStringLiteral("Quorvel can read ") + QuorvelKit::AgentLogFormat::labelList()
           + QStringLiteral(" logs on this computer to notice when an entry's time went to more than one project, and "
                            "offer to split it. Only times, folders and session titles are kept, and the logs stay on "
                            "this computer.");
}

} // namespace AgentLogsOffer

AgentLogsOfferModel::AgentLogsOfferModel(QObject* parent)
    : QObject(parent)
{
}

Desktop* AgentLogsOfferModel::desktop() const { return m_desktop.data(); }

void AgentLogsOfferModel::setDesktop(Desktop* desktop)
{
    m_desktop = desktop;
    emit changed();
}

void AgentLogsOfferModel::turnOn()
{
    if (!m_desktop) return;
    m_desktop->settings()->setUseAgentLogs(true);
    m_desktop->setOnboarding(true);
    // The answer changes nothing here.
    runInBackground("Asking to show notifications", [desktop = m_desktop]() -> QCoro::Task<void> {
        if (desktop) co_await desktop->notifier().center().requestAuthorization();
    });
}

void AgentLogsOfferModel::notNow()
{
    if (m_desktop) m_desktop->settings()->setUseAgentLogs(false);
}

} // namespace Quorvel

#include "moc_AgentLogsOfferModel.cpp"
