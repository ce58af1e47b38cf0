/*
 * Builds the description and version lines afresh on each call, taking the agents' names from the
 * log format and the version from appVersionString.
 */
#include "Settings/AboutTexts.h"

#include "AgentLogs/AgentLogFormat.h"
#include "SignIn/AppVersion.h"

namespace Quorvel {

QString AboutTexts::agentActivityDescription()
{
    return QStringLiteral("Your focus and agent runs from ") + QuorvelKit::AgentLogFormat::labelList()
        + QStringLiteral(", beside your entries.");
}

QString AboutTexts::versionLine() { return QStringLiteral("Version ") + appVersionString(); }

} // namespace Quorvel

#include "moc_AboutTexts.cpp"
