/*
 * Drives a settings tab that connects agents to the server and lists the sessions agents have
 * signed in with. Loading, connecting and signing out run as coroutines through one ActionRunner;
 * they hold the tab by QPointer and hand their results back through `listed`, `signedOut` or
 * `load`, which are skipped once the tab is gone. The app, or else the connector, supplies the
 * endpoint from which the address and the agents' commands are made. Both row lists are rebuilt
 * whole from the model's fields when an input changes, so no row keeps state of its own. Sessions
 * are fetched when the tab becomes shown, when the application is activated while it is shown, and
 * after a connect or sign-out.
 */
#include "Agents/AgentSettings/AgentSettingsModel.h"

#include "AgentConnections/AgentConnections.h"
#include "AppActivation.h"
#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/PlatformWords.h"
#include "Records/SessionResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Support/Assign.h"
#include "Time/AppClock.h"
#include "Time/RelativeDate.h"
#include "Time/UserTime.h"
#include "Workspace/ErrorDescription.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::SessionResponse;
using QuorvelKit::assign;

// The quoted names are the roles QML reads. `agent` carries the raw value that `run` turns back
// into an agent, so the two must stay in step.
AgentSettingsRowList::AgentSettingsRowList(QObject* parent)
    : IdListModel({role<&AgentSettingsRow::id>("agent"), role<&AgentSettingsRow::title>("title"),
                   role<&AgentSettingsRow::added>("added"), role<&AgentSettingsRow::commands>("commands"),
                   role<&AgentSettingsRow::copyTitle>("copyTitle"), role<&AgentSettingsRow::working>("working"),
                   role<&AgentSettingsRow::actionTitle>("actionTitle"),
                   role<&AgentSettingsRow::actionEnabled>("actionEnabled"), role<&AgentSettingsRow::status>("status"),
                   role<&AgentSettingsRow::statusIsError>("statusIsError"),
                   role<&AgentSettingsRow::statusIsOutcome>("statusIsOutcome")},
                  parent)
{
}

// `sessionId` is the value `signOut` expects back.
SignedInAgentRowList::SignedInAgentRowList(QObject* parent)
    : IdListModel({role<&SignedInAgentRow::id>("sessionId"), role<&SignedInAgentRow::name>("name"),
                   role<&SignedInAgentRow::detail>("detail")},
                  parent)
{
}

namespace {

// Refreshes the connector first, then asks the server for the sessions. An exception from either
// step becomes the list's error, so a failed refresh also means that the sessions aren't
// requested. The parameters are taken by value because the coroutine's frame must own them across
// its suspensions.
QCoro::Task<void> loadSessions(QPointer<AgentSettingsModel> tab, QPointer<AgentConnector> connector,
                               QPointer<AppModel> app)
{
    try {
        if (connector) co_await connector->refresh();
        // The tab and the app can be destroyed during the wait above, so both are tested again
        // here. Without a client the list and its error stay as they are.
        if (!tab) co_return;
        if (!app || !app->client()) co_return;
        // This shared pointer keeps the client alive through the request, even if the app goes
        // away or changes its client meanwhile.
        const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
        std::vector<SessionResponse> sessions = co_await client->listSessions();
        if (tab) tab->listed(std::move(sessions), {});
    } catch (...) {
        if (tab) tab->listed(std::nullopt, QuorvelKit::errorDescription(std::current_exception()));
    }
}

// Signs in again if the agent was already connected when the button was pressed, else connects it
// from the start.
QCoro::Task<void> runAgent(QPointer<AgentSettingsModel> tab, QPointer<AgentConnector> connector,
                           AgentConnector::Agent agent, bool connected)
{
    try {
        if (connector) {
            if (connected)
                co_await connector->signIn(agent);
            else
                co_await connector->connect(agent);
        }
        // Reached after a failed attempt too, since the connector reports failure as an outcome
        // and returns normally; the list is then simply fetched again.
        if (tab) tab->load();
    } catch (...) {
        // The connector reports every failure as its outcome; one that escapes it is logged.
        logFailure("Connecting an agent", std::current_exception());
    }
}

// Ends one session on the server and reports through `signedOut`, where an empty optional means
// success. Without a client it ends with no report.
QCoro::Task<void> revoke(QPointer<AgentSettingsModel> tab, QPointer<AppModel> app, QString id)
{
    try {
        if (!app || !app->client()) co_return;
        const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
        co_await client->revokeSession(id);
        if (tab) tab->signedOut(std::nullopt);
    } catch (...) {
        if (tab) tab->signedOut(QuorvelKit::errorDescription(std::current_exception()));
    }
}

} // namespace

AgentSettingsModel::AgentSettingsModel(QObject* parent) : QObject(parent)
{
    m_actions = new ActionRunner(this);
    m_ownActivation = new QuorvelPlatform::QtAppActivation(this);
    // A default source of activation, so that the tab works without one being set; `setActivation`
    // can replace it later.
    setActivation(m_ownActivation);
    connect(&m_agents, &SignedInAgentRowList::countChanged, this, &AgentSettingsModel::listChanged);
    // Fills the rows before an app or connector exists: the agents then appear as not added and
    // idle.
    updateAgentRows();
}

AgentSettingsModel::~AgentSettingsModel() = default;

AppModel* AgentSettingsModel::app() const { return m_app; }

Desktop* AgentSettingsModel::desktop() const { return m_desktop; }

void AgentSettingsModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    // The old app's connections go first, so that its later server changes can't alter the address
    // of the new one.
    m_appConnections.reset();
    m_app = app;
    m_appConnections.track(m_app, &AppModel::serverChanged, this, &AgentSettingsModel::updateAddress);
    updateAddress();
    emit appChanged();
}

void AgentSettingsModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    // A connector of another type gives null, just like no desktop; `run` and `cancel` then do
    // nothing.
    setConnector(desktop ? dynamic_cast<AgentConnector*>(desktop->connector()) : nullptr);
    emit desktopChanged();
}

void AgentSettingsModel::setConnector(AgentConnector* connector)
{
    if (m_connector == connector) return;
    m_connectorConnections.reset();
    m_connector = connector;
    m_connectorConnections.track(m_connector, &AgentConnector::connectedChanged, this, &AgentSettingsModel::updateAgentRows);
    m_connectorConnections.track(m_connector, &AgentConnector::workingChanged, this, &AgentSettingsModel::updateAgentRows);
    m_connectorConnections.track(m_connector, &AgentConnector::outcomeChanged, this, &AgentSettingsModel::updateAgentRows);
    // Besides the address, this rebuilds the agent rows at its end, which brings in the new
    // connector's connected agents, work and outcome.
    updateAddress();
}

void AgentSettingsModel::setSeams(Seams seams)
{
    m_seams = std::move(seams);
    // The clock and the locale go into the rows' "Last used" text, so the rows already made have
    // to be built again.
    updateAgents();
}

void AgentSettingsModel::setActivation(QuorvelPlatform::AppActivation* activation)
{
    m_activationConnections.reset();
    m_activation = activation;
    m_activationConnections.track(m_activation, &QuorvelPlatform::AppActivation::activated, this, [this] {
        // Tested at the time of the signal, so a hidden tab causes no requests; it loads when next
        // shown.
        if (m_shown) load();
    });
}

void AgentSettingsModel::setShown(bool shown)
{
    // Setting the same value twice must not start a second load.
    if (m_shown == shown) return;
    m_shown = shown;
    if (m_shown) load();
}

QString AgentSettingsModel::addressCopyTitle() const
{
    return copyTitle(m_copied, m_address, QStringLiteral("Copy Address"));
}

QString AgentSettingsModel::emptyText() const
{
    return m_agentsError.isEmpty() ? QStringLiteral("No agent has signed in yet.") : m_agentsError;
}

QString AgentSettingsModel::activityFooter()
{
    const QString place = PlatformWords::text(QStringLiteral("this Mac"));
    // True in both states of the titles switch: a title can be a prompt's
    // first line, and it leaves this computer when titles are included.
    return QStringLiteral("Agents see your agent activity only while \u201CSync agent activity to your account\u201D is "
                          "on in General: when you prompted agents, in which repository and on which branches. "
                          "Prompts and commits never leave ")
        + place
        + QStringLiteral(", except a session\u2019s title while \u201CInclude session titles\u201D is on: it can be "
                         "the first line of a prompt, and is sent with anything that looks like a key or token "
                         "hidden.");
}

void AgentSettingsModel::load()
{
    // `loadSessions` catches its own exceptions and reports them itself; the second callback sends
    // a failure that the runner reports down the same path.
    m_actions->run([tab = QPointer<AgentSettingsModel>(this), connector = m_connector,
                    app = m_app]() { return loadSessions(tab, connector, app); },
                   [this](std::exception_ptr failure) { listed(std::nullopt, QuorvelKit::errorDescription(failure)); });
}

void AgentSettingsModel::run(const QString& agent)
{
    const auto named = AgentConnector::agentNamed(agent);
    // An unknown name, a missing connector or work in progress on any agent makes this a no-op.
    // The last matches `actionEnabled`, which is off in all rows while one agent is being worked
    // on.
    if (!named || !m_connector || m_connector->working()) return;
    // Membership is read now and captured by value, so a later change to the connected set can't
    // switch this run between signing in and connecting.
    m_actions->run([tab = QPointer<AgentSettingsModel>(this), connector = m_connector, agent = *named,
                    connected = m_connector->connected().contains(*named)]() {
        return runAgent(tab, connector, agent, connected);
    }, [](std::exception_ptr failure) { logFailure("Connecting an agent", failure); });
}

void AgentSettingsModel::cancel()
{
    if (m_connector) m_connector->cancel();
}

void AgentSettingsModel::signOut(const QString& id)
{
    m_actions->run([tab = QPointer<AgentSettingsModel>(this), app = m_app, id]() { return revoke(tab, app, id); },
                   [this](std::exception_ptr failure) { signedOut(QuorvelKit::errorDescription(failure)); });
}

void AgentSettingsModel::copy(const QString& text)
{
    if (m_seams.clipboard)
        m_seams.clipboard(text);
    else if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    // One remembered text serves the address button and the agents' buttons. Copying another text
    // therefore returns the earlier button to its own title, and copying the same text again
    // changes nothing.
    if (assign(this, m_copied, text, &AgentSettingsModel::copiedChanged)) updateAgentRows();
}

QString AgentSettingsModel::copyTitle(const QString& copied, const QString& text, const QString& title)
{
    // A null QString compares equal to an empty one. Without the null test, a button whose text is
    // empty would read "Copied" before anything had been copied.
    return !copied.isNull() && copied == text ? QStringLiteral("Copied") : title;
}

// Builds a row purely from its arguments. The status shows the running step if this agent has one,
// else the last outcome if it belongs to this agent, else nothing.
AgentSettingsRow AgentSettingsModel::agentRow(Agent agent, const std::set<Agent>& connected,
                                              const std::optional<AgentConnector::Working>& working,
                                              const std::optional<AgentConnector::Outcome>& outcome,
                                              const QUrl& endpoint, const QString& copied)
{
    AgentSettingsRow row;
    row.id = AgentConnector::rawValue(agent);
    row.title = AgentConnector::title(agent);
    row.added = connected.contains(agent);
    row.commands = AgentConnector::copyCommands(endpoint, agent);
    row.copyTitle = copyTitle(copied, row.commands, QStringLiteral("Copy Commands"));
    row.actionTitle = row.added ? QStringLiteral("Sign In Again") : QStringLiteral("Connect");
    row.actionEnabled = !working.has_value();
    // Work on another agent gives no step here: while agent A is being added, B's row has its
    // button disabled but shows no progress.
    const std::optional<AgentConnector::Step> step =
        working && working->agent == agent ? std::optional(working->step) : std::nullopt;
    row.working = step.has_value();
    // An empty optional is unequal to any step, so an idle agent falls through both comparisons to
    // the outcome.
    if (step == AgentConnector::Step::adding)
        row.status = QStringLiteral("Adding to ") + row.title + QChar(0x2026);
    else if (step == AgentConnector::Step::signingIn)
        row.status = QStringLiteral("Finish signing in in your browser.");
    else if (outcome && outcome->agent == agent) {
        row.status = outcome->message;
        row.statusIsError = !outcome->ok;
        row.statusIsOutcome = true;
    }
    return row;
}

// Drops sessions that carry no agent and puts the most recently active first. The sort is stable:
// sessions last active at 9:00, 11:00 and 9:00 come out as 11:00, then the two 9:00 ones in the
// order received.
std::vector<SessionResponse> AgentSettingsModel::signedInAgents(std::vector<SessionResponse> sessions)
{
    std::erase_if(sessions, [](const SessionResponse& s) { return !s.agent.has_value(); });
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionResponse& a, const SessionResponse& b) {
        return b.lastActiveAt < a.lastActiveAt;
    });
    return sessions;
}

QString AgentSettingsModel::signedInName(const SessionResponse& session)
{
    // The fallback applies to a missing name, not to an empty one.
    return session.deviceName.value_or(QStringLiteral("Agent"));
}

// Joins workspace, access and last use with the same dot, as in "Studio · Read only · Last used
// …". A session without an agent gets the last part alone.
QString AgentSettingsModel::signedInDetail(const SessionResponse& session, Instant now, const QLocale& locale,
                                           const QString& timeZone)
{
    static const QString separator = QStringLiteral(" \u00B7 ");
    QStringList parts;
    if (session.agent)
        parts << session.agent->workspaceName + separator
                + (session.agent->canWrite ? QStringLiteral("Read and write") : QStringLiteral("Read only"));
    parts << QStringLiteral("Last used ")
            + QuorvelKit::RelativeDate::named(session.lastActiveAt, now, locale, timeZone);
    return parts.join(separator);
}

void AgentSettingsModel::listed(std::optional<std::vector<SessionResponse>> sessions, const QString& failure)
{
    // A failure replaces just the error and leaves the sessions from the last successful load in
    // place; a success clears any earlier error.
    if (sessions) {
        m_sessions = signedInAgents(std::move(*sessions));
        updateAgents();
        setAgentsError({});
    } else {
        setAgentsError(failure);
    }
}

// Success fetches the list again instead of removing the row here, so what is shown comes from the
// server. On failure the session stays listed beside the error.
void AgentSettingsModel::signedOut(const std::optional<QString>& failure)
{
    if (!failure)
        load();
    else
        setAgentsError(*failure);
}

void AgentSettingsModel::updateAddress()
{
    QUrl endpoint;
    // The app's server takes precedence over the connector's own endpoint; with neither, the URL
    // stays empty.
    if (m_app)
        endpoint = QuorvelKit::AgentConnections::mcpEndpoint(m_app->server());
    else if (m_connector)
        endpoint = m_connector->endpoint();
    m_endpoint = endpoint;
    if (assign(this, m_address, QuorvelKit::AgentConnections::endpointText(endpoint),
               &AgentSettingsModel::addressChanged))
        emit copiedChanged(); // the address button's title follows the address
    // Done even when the address text is unchanged, because callers also rely on it after
    // replacing the connector.
    updateAgentRows();
}

void AgentSettingsModel::updateAgentRows()
{
    static const std::set<Agent> none;
    std::vector<AgentSettingsRow> rows;
    for (Agent agent : AgentConnector::allAgents)
        rows.push_back(agentRow(agent, m_connector ? m_connector->connected() : none,
                                m_connector ? m_connector->working() : std::nullopt,
                                m_connector ? m_connector->outcome() : std::nullopt, m_endpoint, m_copied));
    m_agentRows.setRows(std::move(rows));
}

void AgentSettingsModel::updateAgents()
{
    // Time and zone are read once, so that all rows of one rebuild are dated from the same moment.
    const Instant at = now();
    const QString zone = timeZone();
    std::vector<SignedInAgentRow> rows;
    for (const SessionResponse& session : m_sessions)
        rows.push_back({session.id, signedInName(session), signedInDetail(session, at, m_seams.locale, zone)});
    m_agents.setRows(std::move(rows));
    emit listChanged();
}

void AgentSettingsModel::setAgentsError(const QString& error)
{
    // `emptyText` returns this error when there is one, so a changed error counts as a change of
    // the list too.
    if (assign(this, m_agentsError, error, &AgentSettingsModel::agentsErrorChanged)) emit listChanged();
}

AgentSettingsModel::Instant AgentSettingsModel::now() const
{
    return m_seams.clock ? m_seams.clock() : QuorvelKit::AppClock::now();
}

QString AgentSettingsModel::timeZone() const
{
    // The zone comes from the signed-in user's record and is read afresh at each rebuild; without
    // that record it is empty.
    if (m_app && m_app->me()) return QuorvelKit::UserTime::fromMe(*m_app->me()).timeZoneIdentifier();
    return {};
}

} // namespace Quorvel

#include "moc_AgentSettingsModel.cpp"
