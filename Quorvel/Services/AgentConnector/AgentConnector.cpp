/*
 * Runs the Claude Code and Codex command-line tools to add the server and sign in, and reads their
 * configuration to tell which agents already have it. An attempt takes a fresh cancel token,
 * awaits its steps, clears the working state, publishes an outcome and then reads the connected
 * agents again. Steps go through runTool, which puts each command on its own thread, and
 * failureMessage and signInOutcome turn the result into text. Worker threads get copies of what
 * they need and leave the members to the main thread, where a coroutine checks its QPointer after
 * an await before it touches them again.
 */
#include "Services/AgentConnector/AgentConnector.h"

#include "AgentConnections/AgentConnections.h"
#include "Services/AppModel/AppModel.h"
#include "Support/SerialExecutor.h"
#include "Support/UnicodeCharacters.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QThreadPool>
#include <QVariantMap>

#include <exception>

namespace Quorvel {

namespace AC = QuorvelKit::AgentConnections;

namespace {

struct AgentInfo {
    AgentConnector::Agent agent;
    const char* raw;
    const char* title;
};

// The agents' one table.
constexpr AgentInfo agentTable[] = {
    {AgentConnector::Agent::claude, "claude", "Claude Code"},
    {AgentConnector::Agent::codex, "codex", "Codex"},
};

// The reference points into the static table, so it stays valid. An agent without a row falls back
// to the first one, so a new enumerator needs its own row or it passes for Claude Code.
const AgentInfo& infoOf(AgentConnector::Agent agent)
{
    for (const AgentInfo& info : agentTable)
        if (info.agent == agent) return info;
    return agentTable[0];
}

QString stepName(AgentConnector::Step step)
{
    return step == AgentConnector::Step::adding ? QStringLiteral("adding") : QStringLiteral("signingIn");
}

// Runs `job` on Qt's global pool (short file reads); the future carries its
// value or exception.
template <typename F>
auto onPool(F job) -> QFuture<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    // QPromise can only be moved, so a shared pointer holds it and the job's lambda can still be
    // copied.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)]() mutable {
        try {
            promise->addResult(job());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Reached after a value and after an exception alike; the awaiting coroutine resumes only
        // once the future is finished.
        promise->finish();
    });
    return future;
}

// Prints the three variables after a marker, each ended by a NUL, so that
// whatever the profiles print before cannot be mistaken for them.
const QString variablesScript = QStringLiteral(
    "printf 'quorvel-variables\\000%s\\000%s\\000%s\\000' \"${HOME-}\" \"${CLAUDE_CONFIG_DIR-}\" \"${CODEX_HOME-}\"");
// The closing NUL belongs to the marker, so the first value starts right behind it.
const QString variablesMarker = QStringLiteral("quorvel-variables") + QChar(0);
const QString homeKey = QStringLiteral("HOME");

} // namespace

QString AgentConnector::rawValue(Agent agent) { return QString::fromLatin1(infoOf(agent).raw); }

QString AgentConnector::title(Agent agent) { return QString::fromLatin1(infoOf(agent).title); }

std::optional<AgentConnector::Agent> AgentConnector::agentNamed(const QString& raw)
{
    for (const AgentInfo& info : agentTable)
        if (raw == QLatin1String(info.raw)) return info.agent;
    return std::nullopt;
}

AgentConnector::AgentConnector(AppModel& model, QObject* parent)
    : AgentConnector(model, Seams{}, parent)
{
}

AgentConnector::AgentConnector(AppModel& model, Seams seams, QObject* parent)
    : AgentConnector(std::move(seams), parent)
{
    // Set after the delegated constructor, which has no model. endpoint reads it at call time, and
    // the QPointer turns null if the model goes first.
    m_model = &model;
}

AgentConnector::AgentConnector(Seams seams, QObject* parent)
    : QObject(parent)
    , m_seams(std::move(seams))
{
    m_home = m_seams.home.isEmpty() ? ShellCommand::accountHome() : m_seams.home;
    if (m_seams.ptyHelper.isEmpty())
        m_seams.ptyHelper = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-pty");
}

AgentConnector::~AgentConnector()
{
    // The executors join their threads: end their commands first.
    if (m_running) m_running->terminate();
    if (m_variablesCommand) m_variablesCommand->terminate();
    // Resetting here joins the threads while the other members still exist.
    m_executor.reset();
    m_variablesExecutor.reset();
}

// The address seam wins over the model. The address is read anew on each call, so a caller that
// needs one address throughout has to keep the result.
QUrl AgentConnector::endpoint() const
{
    QUrl server;
    if (m_seams.server) server = m_seams.server();
    else if (m_model) server = m_model->server();
    return AC::mcpEndpoint(server);
}

// ---- Observed state ----

QStringList AgentConnector::connectedNames() const
{
    QStringList names;
    for (Agent agent : allAgents)
        if (m_connected.count(agent)) names.append(rawValue(agent));
    return names;
}

QVariant AgentConnector::workingValue() const
{
    if (!m_working) return QVariant();
    return QVariantMap{{QStringLiteral("agent"), rawValue(m_working->agent)},
                       {QStringLiteral("step"), stepName(m_working->step)}};
}

QVariant AgentConnector::outcomeValue() const
{
    if (!m_outcome) return QVariant();
    return QVariantMap{{QStringLiteral("agent"), rawValue(m_outcome->agent)},
                       {QStringLiteral("ok"), m_outcome->ok},
                       {QStringLiteral("message"), m_outcome->message}};
}

void AgentConnector::setConnected(std::set<Agent> agents)
{
    if (agents == m_connected) return;
    m_connected = std::move(agents);
    emit connectedChanged();
}

void AgentConnector::setWorking(std::optional<Working> working)
{
    m_working = working;
    emit workingChanged();
}

// Emits even when the value stays the same, unlike setConnected, for instance when an attempt
// clears an outcome that is already empty.
void AgentConnector::setOutcome(std::optional<Outcome> outcome)
{
    m_outcome = std::move(outcome);
    emit outcomeChanged();
}

bool AgentConnector::isCancelled() const { return m_cancel.isCancelled(); }

// ---- Commands ----

const QString& AgentConnector::toolScript()
{
    // The lookup is for the tool itself because exec may start the pseudo-terminal helper instead,
    // which would hide a missing tool. Status 127 is what failureMessage reports as not installed.
    static const QString script = QStringLiteral(
        "PATH=\"$PATH:$1\"; export PATH; t=$2; shift 2; command -v \"$t\" >/dev/null 2>&1 || exit 127; exec \"$@\"");
    return script;
}

QStringList AgentConnector::addArguments(const QUrl& endpoint, Agent agent)
{
    const QString url = AC::endpointText(endpoint);
    const QString name = AC::serverName;
    if (agent == Agent::codex) return {QStringLiteral("mcp"), QStringLiteral("add"), name, QStringLiteral("--url"), url};
    return {QStringLiteral("mcp"),  QStringLiteral("add"),   QStringLiteral("--transport"), QStringLiteral("http"),
            QStringLiteral("--scope"), QStringLiteral("user"), name, url};
}

// Names the same user scope as addArguments, so the entry removed is the one a new add would
// collide with.
QStringList AgentConnector::removeArguments()
{
    return {QStringLiteral("mcp"), QStringLiteral("remove"), QStringLiteral("--scope"), QStringLiteral("user"),
            QString(AC::serverName)};
}

QStringList AgentConnector::signInArguments()
{
    return {QStringLiteral("mcp"), QStringLiteral("login"), QString(AC::serverName)};
}

QString AgentConnector::shellQuoted(const QString& text)
{
    static const QString plain = QStringLiteral("-_./:@%+=,");
    bool safe = !text.isEmpty();
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !plain.contains(c)) {
            safe = false;
            break;
        }
    }
    if (safe) return text;
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting opened again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// The text form of addArguments; a change to one has to be made in the other, or the pasted
// command does something else than the button.
QString AgentConnector::addCommand(const QUrl& endpoint, Agent agent)
{
    const QString url = shellQuoted(AC::endpointText(endpoint));
    if (agent == Agent::codex) return QStringLiteral("codex mcp add ") + AC::serverName + QStringLiteral(" --url ") + url;
    return QStringLiteral("claude mcp add --transport http --scope user ") + AC::serverName + u' ' + url;
}

QString AgentConnector::removeCommand() { return QStringLiteral("claude mcp remove --scope user ") + AC::serverName; }

// Codex needs one line because its add signs in too; Claude Code gets its login as a second line.
QString AgentConnector::copyCommands(const QUrl& endpoint, Agent agent)
{
    if (agent == Agent::codex) return addCommand(endpoint, agent);
    return addCommand(endpoint, agent) + u'\n' + rawValue(Agent::claude) + QStringLiteral(" mcp login ") +
           AC::serverName;
}

ShellCommand::Options AgentConnector::commandOptions() const
{
    ShellCommand::Options options;
    options.environment = m_seams.environment;
    options.home = m_home;
    options.timings = m_seams.timings.command;
    options.beforeLaunch = m_seams.beforeLaunch;
    return options;
}

// ---- Attempts ----

void AgentConnector::cancel()
{
    // The flag goes up before the command ends, so the coroutine that resumes afterwards already
    // reads the attempt as cancelled and launches no further step.
    m_cancel.cancel();
    if (m_running) m_running->terminate();
}

QCoro::Task<void> AgentConnector::connect(Agent agent)
{
    // The step functions set m_working before they first suspend, so a second connect or signIn
    // made during the wait returns here.
    if (m_working) co_return;
    setOutcome(std::nullopt);
    // A fresh token keeps an earlier cancel, even one made while idle, from stopping this attempt.
    m_cancel = QuorvelKit::CancelToken();
    QPointer<AgentConnector> self(this);
    QCoro::Task<Outcome> steps = connectSteps(agent);
    const Outcome outcome = co_await std::move(steps);
    if (!self) co_return;
    // Idle comes before the outcome, so whoever reacts to the outcome can start a new attempt at
    // once.
    setWorking(std::nullopt);
    setOutcome(outcome);
    QCoro::Task<void> refreshing = readConnected(false);
    co_await std::move(refreshing);
}

QCoro::Task<void> AgentConnector::signIn(Agent agent)
{
    if (m_working) co_return;
    setOutcome(std::nullopt);
    m_cancel = QuorvelKit::CancelToken();
    QPointer<AgentConnector> self(this);
    QCoro::Task<Outcome> step = signInStep(agent);
    const Outcome outcome = co_await std::move(step);
    if (!self) co_return;
    setWorking(std::nullopt);
    setOutcome(outcome);
    QCoro::Task<void> refreshing = readConnected(false);
    co_await std::move(refreshing);
}

QCoro::Task<AgentConnector::Outcome> AgentConnector::connectSteps(Agent agent)
{
    QPointer<AgentConnector> self(this);
    // One endpoint for the whole attempt.
    const QUrl url = endpoint();
    if (agent == Agent::codex) {
        // Codex's add signs in too: it is the sign-in step.
        setWorking(Working{agent, Step::signingIn});
        // Uses the pseudo-terminal and the sign-in limit, by default 600 seconds against 30 for a
        // plain add, because this one command also waits for the user.
        QCoro::Task<Result> adding = runTool(agent, addArguments(url, agent), true, m_seams.timings.signIn);
        const Result result = co_await std::move(adding);
        if (!self) co_return Outcome{};
        co_return signInOutcome(agent, result);
    }

    setWorking(Working{agent, Step::adding});
    QCoro::Task<Result> adding = runTool(agent, addArguments(url, agent), false, m_seams.timings.add);
    Result result = co_await std::move(adding);
    if (!self) co_return Outcome{};
    if (!isCancelled() && result.output.contains(QStringLiteral("already exists"), Qt::CaseInsensitive)) {
        // Configured before (this or an older endpoint): replace it.
        QCoro::Task<Result> removing = runTool(agent, removeArguments(), false, m_seams.timings.add);
        // The removal's own result is dropped: the second add decides. After a cancel that add
        // launches nothing, and failureMessage reports the cancel.
        co_await std::move(removing);
        if (!self) co_return Outcome{};
        QCoro::Task<Result> again = runTool(agent, addArguments(url, agent), false, m_seams.timings.add);
        result = co_await std::move(again);
        if (!self) co_return Outcome{};
    }
    if (auto failure = failureMessage(agent, result)) co_return *failure;
    // Shows the agent as connected while the sign-in is still running, and keeps it so if the
    // sign-in then fails.
    QCoro::Task<void> refreshing = readConnected(false);
    co_await std::move(refreshing);
    if (!self) co_return Outcome{};
    QCoro::Task<Outcome> signingIn = signInStep(agent);
    co_return co_await std::move(signingIn);
}

QCoro::Task<AgentConnector::Outcome> AgentConnector::signInStep(Agent agent)
{
    QPointer<AgentConnector> self(this);
    setWorking(Working{agent, Step::signingIn});
    QCoro::Task<Result> signingIn = runTool(agent, signInArguments(), true, m_seams.timings.signIn);
    const Result result = co_await std::move(signingIn);
    if (!self) co_return Outcome{};
    // Tested before signInOutcome, which would turn the tool's complaint into a failure if the
    // status is not 0.
    if (agent == Agent::claude && result.output.contains(QStringLiteral("unknown command"), Qt::CaseInsensitive)) {
        // An older Claude Code without a sign-in command: the server stays added.
        co_return Outcome{agent, true,
                          QStringLiteral("Added to Claude Code. To sign in, run /mcp in Claude Code, choose ") +
                              AC::serverName + QStringLiteral(", then Authenticate.")};
    }
    co_return signInOutcome(agent, result);
}

QCoro::Task<AgentConnector::Result> AgentConnector::runTool(Agent agent, QStringList toolArguments,
                                                            bool pseudoTerminal, std::chrono::milliseconds timeout)
{
    const ShellCommand::Options options = commandOptions();
    const QString tool = rawValue(agent);
    // The first entry becomes $0, the next two are the script's $1 and $2, and the rest is what it
    // executes. A Codex sign-in gives quorvel-agent, the search path, codex, the helper, --,
    // codex, mcp, login and the server name; after the shift, exec starts at the helper.
    QStringList vector{QStringLiteral("quorvel-agent"), ShellCommand::searchPath(options.environment, m_home), tool};
    if (pseudoTerminal) vector << m_seams.ptyHelper << QStringLiteral("--");
    vector << tool << toolArguments;
    auto command = std::make_shared<ShellCommand>(toolScript(), vector, options);
    // Published before the launch so that cancel and the destructor can reach the command.
    m_running = command;
    const QuorvelKit::CancelToken token = m_cancel;
    if (token.isCancelled()) {
        // A cancelled attempt launches nothing more.
        m_running.reset();
        co_return Result{-1, QString(), false};
    }
    m_executor = std::make_unique<QuorvelKit::SerialExecutor>();
    // The lambda shares ownership of the command and has its own token, so neither depends on
    // members that may change or go away while it runs.
    QFuture<Result> running = m_executor->run([command, token, timeout] { return command->run(timeout, token); });
    QPointer<AgentConnector> self(this);
    const Result result = co_await running;
    // Clears only what belongs to this command. The future is finished by now, so joining the
    // thread does not hold up the main thread for the command's run.
    if (self && m_running == command) {
        m_running.reset();
        m_executor.reset();
    }
    co_return result;
}

// Gives nothing on success. The order matters: a cancel comes first because a terminated command
// can leave any status or output, and a timeout comes before the output, which may be cut short.
std::optional<AgentConnector::Outcome> AgentConnector::failureMessage(Agent agent, const Result& result) const
{
    const QString name = title(agent);
    if (isCancelled())
        return Outcome{agent, false,
                       QStringLiteral("Not signed in. Connect again when you're ready, or sign in from ") + name +
                           u'.'};
    if (result.status == 0) return std::nullopt;
    if (result.timedOut) return Outcome{agent, false, name + QStringLiteral(" didn't answer. Copy the commands instead.")};
    if (result.status == 127)
        return Outcome{agent, false,
                       name + QStringLiteral(" isn't installed, or its command isn't on the shell's path. Copy the "
                                             "commands instead.")};
    // Tools can colour their output, above all on a pseudo-terminal. Only the last 300 characters
    // are kept, as the end is where an error usually stands.
    const QString cleaned = AC::stripTerminalEscapes(result.output);
    if (!cleaned.isEmpty())
        return Outcome{agent, false, QuorvelKit::UnicodeCharacters::lastCharacters(cleaned, 300)};
    return Outcome{agent, false, name + QStringLiteral(" didn't connect.")};
}

// A timeout is handled first, with the same text as a cancel, since here it is the sign-in that
// was not completed and not the tool that failed to answer.
AgentConnector::Outcome AgentConnector::signInOutcome(Agent agent, const Result& result) const
{
    const QString name = title(agent);
    if (result.timedOut)
        return Outcome{agent, false,
                       QStringLiteral("Not signed in. Connect again when you're ready, or sign in from ") + name +
                           u'.'};
    Result read = result;
    read.timedOut = false;
    if (auto failure = failureMessage(agent, read)) return *failure;
    return Outcome{agent, true,
                   QStringLiteral("Connected. Start a new session in ") + name + QStringLiteral(" to use Quorvel.")};
}

// ---- Detection ----

QCoro::Task<QProcessEnvironment> AgentConnector::loginVariables()
{
    // The future is stored before the first await, so overlapping calls share one shell run and
    // later calls reuse its answer. The fallback to the app's own environment is kept in the same
    // way.
    if (!m_variables) {
        auto command = std::make_shared<ShellCommand>(variablesScript, QStringList{}, commandOptions());
        m_variablesCommand = command;
        m_variablesExecutor = std::make_unique<QuorvelKit::SerialExecutor>();
        const QProcessEnvironment own = m_seams.environment;
        const auto timeout = m_seams.timings.variables;
        m_variables = m_variablesExecutor->run([command, own, timeout] {
            // Runs without a cancel token: cancelling an attempt leaves this reading alone, and
            // the destructor ends it through m_variablesCommand.
            const Result result = command->run(timeout);
            QProcessEnvironment variables;
            const qsizetype at = result.output.lastIndexOf(variablesMarker);
            // Must stay in the order in which the script prints the values, because they are
            // matched by position.
            const QStringList names = {homeKey, QString(AC::claudeConfigDirVariable),
                                       QString(AC::codexHomeVariable)};
            if (result.status == 0 && at >= 0) {
                // Each value ends with a NUL, so three values split into four parts. "/home/a", an
                // empty value and "/srv/codex" give HOME and the Codex folder, and the empty one
                // is left out. The bound i + 1 < size drops a last value whose NUL is missing.
                const QStringList values = result.output.sliced(at + variablesMarker.size()).split(QChar(0));
                for (qsizetype i = 0; i < names.size() && i + 1 < values.size(); ++i)
                    if (!values[i].isEmpty()) variables.insert(names[i], values[i]);
            } else {
                // No answer from the login shell: the app's own environment.
                for (const QString& name : names)
                    if (!own.value(name).isEmpty()) variables.insert(name, own.value(name));
            }
            return variables;
        });
    }
    QFuture<QProcessEnvironment> reading = *m_variables;
    QPointer<AgentConnector> self(this);
    const QProcessEnvironment variables = co_await reading;
    // The first caller to resume tidies up; others that awaited the same future find the command
    // already gone.
    if (self && m_variablesCommand) {
        m_variablesCommand.reset();
        m_variablesExecutor.reset();
    }
    co_return variables;
}

QCoro::Task<void> AgentConnector::refresh()
{
    QCoro::Task<void> reading = readConnected(true);
    co_await std::move(reading);
}

QCoro::Task<void> AgentConnector::readConnected(bool betweenAttempts)
{
    // Taken before the awaits, so the answer is for the address at the time of the call.
    const QUrl url = endpoint();
    QPointer<AgentConnector> self(this);
    QCoro::Task<QProcessEnvironment> reading = loginVariables();
    const QProcessEnvironment variables = co_await std::move(reading);
    if (!self) co_return;
    // The login shell's HOME goes first, as the tools run under that shell; m_home stands in when
    // it gave none.
    const QString home = variables.value(homeKey, m_home);
    QFuture<std::set<Agent>> detecting = onPool([home, variables, url] {
        std::set<Agent> found;
        if (AC::claudeConnection(AC::claudeFile(home, variables), url)) found.insert(Agent::claude);
        if (AC::codexConnection(AC::codexHome(home, variables), url)) found.insert(Agent::codex);
        return found;
    });
    const std::set<Agent> found = co_await detecting;
    if (!self) co_return;
    // Has to be worked out before setConnected replaces the old set. With a failed Codex outcome,
    // claude connected before and both found now, added is true and a refresh between attempts
    // clears the failure; had codex been connected already, the failure would stay.
    const bool added = m_outcome && !m_connected.contains(m_outcome->agent) && found.contains(m_outcome->agent);
    setConnected(found);
    // An attempt's failure for an agent that has the server now (its
    // commands run by hand) no longer tells what the row shows. An attempt's
    // own reading keeps it: a sign-in can fail after the add.
    if (betweenAttempts && added && !m_working && !m_outcome->ok) setOutcome(std::nullopt);
}

} // namespace Quorvel

#include "moc_AgentConnector.cpp"
