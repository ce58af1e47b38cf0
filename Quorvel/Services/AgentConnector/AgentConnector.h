#pragma once

#include "Services/AgentConnector/ShellCommand.h"
#include "Services/Desktop/DesktopServices.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class SerialExecutor;
}

namespace Quorvel {

class AppModel;

// Connects Claude Code and Codex to the server's MCP endpoint by running the
// agents' own command-line tools in the user's login shell: it adds the
// app's MCP server to the agent's user-level configuration, starts the
// agent's browser sign-in, tells which agents already have the server, and
// leaves one short outcome in the app's words for each attempt. It never
// writes an agent's files itself.
//
// Commands are argument vectors: the login shell runs one constant script,
// and the endpoint (the server address is user input) is a positional
// argument that no shell parses. The copy texts are the only command lines
// built as text, quoted for a shell.
//
// A main-thread object. One attempt runs at a time, for either agent; each
// command runs on a thread of its own while the main thread awaits it, so a
// cancel can arrive meanwhile. Destroying the connector terminates the
// command that runs and waits for it to end (at most the kill delay and the
// drain).
class AgentConnector : public QObject, public AgentConnectorInterface {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The desktop controller makes the app's one agent connector.")
    // The raw values of the connected agents, in the agents' order.
    Q_PROPERTY(QStringList connected READ connectedNames NOTIFY connectedChanged)
    // Null when idle, else {agent, step} ("adding" or "signingIn").
    Q_PROPERTY(QVariant working READ workingValue NOTIFY workingChanged)
    // Null, else {agent, ok, message} of the last attempt.
    Q_PROPERTY(QVariant outcome READ outcomeValue NOTIFY outcomeChanged)

public:
    enum class Agent { claude, codex };
    Q_ENUM(Agent)
    enum class Step { adding, signingIn };
    Q_ENUM(Step)

    struct Working {
        Agent agent;
        Step step;
        friend bool operator==(const Working&, const Working&) = default;
    };
    struct Outcome {
        Agent agent = Agent::claude;
        bool ok = false;
        QString message;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    using Result = ShellCommand::Result;

    // Every agent, in order.
    static constexpr std::array<Agent, 2> allAgents{Agent::claude, Agent::codex};
    // The raw value, which is also the tool's command name ("claude", "codex").
    static QString rawValue(Agent agent);
    // "Claude Code", "Codex".
    static QString title(Agent agent);
    static std::optional<Agent> agentNamed(const QString& raw);

    struct Timings {
        std::chrono::milliseconds add{30'000};
        std::chrono::milliseconds signIn{600'000};
        // Reading the login shell's variables, once per connector.
        std::chrono::milliseconds variables{30'000};
        ShellCommand::Timings command;
    };

    struct Seams {
        // The server address; the app model's `server` when none.
        std::function<QUrl()> server;
        // What the login shell starts with (SHELL, HOME, PATH …).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The home folder of the search path, and of the agents' files when
        // the login shell gives no HOME; the account's home when empty.
        QString home;
        // The pseudo-terminal helper; "quorvel-pty" beside the app when empty.
        QString ptyHelper;
        Timings timings;
        // Called on a command's thread right before its launch (tests).
        std::function<void()> beforeLaunch;
    };

    explicit AgentConnector(AppModel& model, QObject* parent = nullptr);
    AgentConnector(AppModel& model, Seams seams, QObject* parent = nullptr);
    // Without an app model: `seams.server` gives the address.
    explicit AgentConnector(Seams seams, QObject* parent = nullptr);
    ~AgentConnector() override;

    const std::set<Agent>& connected() const { return m_connected; }
    const std::optional<Working>& working() const { return m_working; }
    const std::optional<Outcome>& outcome() const { return m_outcome; }

    // Reads which agents' files hold the app's server with the current
    // endpoint into `connected`; a failed attempt's outcome for an agent
    // found added since goes. Never throws.
    QCoro::Task<void> refresh();
    // Adds the app's server to the agent and signs it in; ignored while an
    // attempt runs. Never throws.
    QCoro::Task<void> connect(Agent agent);
    // Only the sign-in step; ignored while an attempt runs. Never throws.
    QCoro::Task<void> signIn(Agent agent);
    // Stops the attempt that runs: its command is terminated and no later
    // command of it starts.
    Q_INVOKABLE void cancel();

    // The text a user pastes into a terminal (the endpoint quoted for a shell).
    static QString addCommand(const QUrl& endpoint, Agent agent);
    static QString removeCommand();
    static QString copyCommands(const QUrl& endpoint, Agent agent);
    // The text unchanged when it holds only letters, digits and "-_./:@%+=,";
    // else in single quotes, each "'" written "'\''".
    static QString shellQuoted(const QString& text);

    // The tools' arguments, after the tool's name.
    static QStringList addArguments(const QUrl& endpoint, Agent agent);
    static QStringList removeArguments();
    static QStringList signInArguments();
    // The login shell's script: $1 is appended to PATH again (profiles may
    // reset it), $2 is the tool that must be found, the rest is executed.
    static const QString& toolScript();

    // The endpoint of the current server.
    QUrl endpoint() const;

signals:
    void connectedChanged();
    void workingChanged();
    void outcomeChanged();

private:
    QStringList connectedNames() const;
    QVariant workingValue() const;
    QVariant outcomeValue() const;
    void setConnected(std::set<Agent> agents);
    void setWorking(std::optional<Working> working);
    void setOutcome(std::optional<Outcome> outcome);
    bool isCancelled() const;

    QCoro::Task<Outcome> connectSteps(Agent agent);
    QCoro::Task<Outcome> signInStep(Agent agent);
    QCoro::Task<Result> runTool(Agent agent, QStringList toolArguments, bool pseudoTerminal,
                                std::chrono::milliseconds timeout);
    std::optional<Outcome> failureMessage(Agent agent, const Result& result) const;
    Outcome signInOutcome(Agent agent, const Result& result) const;
    QCoro::Task<QProcessEnvironment> loginVariables();
    // `refresh`; an attempt's own reading (`betweenAttempts` false) keeps the outcome.
    QCoro::Task<void> readConnected(bool betweenAttempts);
    ShellCommand::Options commandOptions() const;

    QPointer<AppModel> m_model;
    Seams m_seams;
    QString m_home;

    std::set<Agent> m_connected;
    std::optional<Working> m_working;
    std::optional<Outcome> m_outcome;
    // The attempt's cancel flag; a new one per attempt.
    QuorvelKit::CancelToken m_cancel;
    // The command of the step that runs now, and its thread.
    std::shared_ptr<ShellCommand> m_running;
    std::unique_ptr<QuorvelKit::SerialExecutor> m_executor;

    // The login shell's HOME, CLAUDE_CONFIG_DIR and CODEX_HOME, read once.
    std::optional<QFuture<QProcessEnvironment>> m_variables;
    std::shared_ptr<ShellCommand> m_variablesCommand;
    std::unique_ptr<QuorvelKit::SerialExecutor> m_variablesExecutor;
};

} // namespace Quorvel
