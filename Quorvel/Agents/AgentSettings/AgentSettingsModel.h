#pragma once

#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Services/AgentConnector/AgentConnector.h"
#include "Support/IdListModel.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelAPI {
struct SessionResponse;
}

namespace QuorvelPlatform {
class AppActivation;
}

namespace Quorvel {

class ActionRunner;
class AppModel;
class Desktop;

// One agent of the "Connect an agent" section, as its row shows it.
struct AgentSettingsRow {
    QString id;           // the agent's raw value ("claude")
    QString title;        // "Claude Code"
    bool added = false;   // "Added" under the title
    QString commands;     // the commands to copy, always shown
    QString copyTitle;    // "Copy Commands", or "Copied"
    bool working = false; // a step of this agent runs: only "Cancel"
    QString actionTitle;  // "Connect" or "Sign In Again"
    bool actionEnabled = true;
    QString status;       // "" for no status line
    bool statusIsError = false;
    bool statusIsOutcome = false; // selectable, secondary unless an error

    friend bool operator==(const AgentSettingsRow&, const AgentSettingsRow&) = default;
};

class AgentSettingsRowList : public QuorvelKit::IdListModel<AgentSettingsRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit AgentSettingsRowList(QObject* parent = nullptr);
};

// One agent signed in to the account.
struct SignedInAgentRow {
    QString id; // the sign-in's id, passed to the sign-out
    QString name;
    QString detail;

    friend bool operator==(const SignedInAgentRow&, const SignedInAgentRow&) = default;
};

class SignedInAgentRowList : public QuorvelKit::IdListModel<SignedInAgentRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SignedInAgentRowList(QObject* parent = nullptr);
};

// The Agents tab of the settings: one row per agent that connects it, signs
// it in again or cancels the step that runs (the app's one AgentConnector
// does the work), the MCP address to copy, and the agents signed in to the
// account with their sign-out.
//
// Loads (the tab shown, the app becoming active while it shows, the end of
// each connect or sign-in, each successful sign-out) may overlap; each
// stores its result when it ends, so the last one to end wins. A failed load
// or sign-out keeps the rows listed and shows its description: in place of
// the empty text when no row is listed, else under the rows.
class AgentSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    // The MCP address of the current server.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString addressCopyTitle READ addressCopyTitle NOTIFY copiedChanged)
    // The text the tab's copy buttons last copied; "" for none.
    Q_PROPERTY(QString copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QAbstractListModel* agentRows READ agentRowList CONSTANT)
    Q_PROPERTY(QAbstractListModel* agents READ agentList CONSTANT)
    // "" for none.
    Q_PROPERTY(QString agentsError READ agentsError NOTIFY agentsErrorChanged)
    // While no agent is listed: the error, else "No agent has signed in yet.".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY listChanged)
    Q_PROPERTY(bool emptyIsError READ emptyIsError NOTIFY listChanged)
    // The error under the listed rows; "" when none shows there.
    Q_PROPERTY(QString errorUnderRows READ errorUnderRows NOTIFY listChanged)
    Q_PROPERTY(QString activityFooter READ activityFooter CONSTANT)

public:
    using Agent = AgentConnector::Agent;
    using Instant = QuorvelAPI::Instant;

    struct Seams {
        // Puts the text on the clipboard; the app's clipboard when none.
        std::function<void(const QString&)> clipboard;
        // The current time; AppClock::now when none.
        std::function<Instant()> clock;
        QLocale locale;
    };

    explicit AgentSettingsModel(QObject* parent = nullptr);
    ~AgentSettingsModel() override;

    AppModel* app() const;
    void setApp(AppModel* app);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    // The connector the rows follow (the desktop's one, when set through it).
    AgentConnector* connector() const { return m_connector; }
    void setConnector(AgentConnector* connector);
    void setSeams(Seams seams);
    // Where activations come from; Qt's application state unless set.
    void setActivation(QuorvelPlatform::AppActivation* activation);

    QString address() const { return m_address; }
    QString addressCopyTitle() const;
    QString copied() const { return m_copied; }
    AgentSettingsRowList& agentRows() { return m_agentRows; }
    QAbstractListModel* agentRowList() { return &m_agentRows; }
    SignedInAgentRowList& agents() { return m_agents; }
    QAbstractListModel* agentList() { return &m_agents; }
    QString agentsError() const { return m_agentsError; }
    QString emptyText() const;
    bool showsEmpty() const { return m_agents.count() == 0; }
    bool emptyIsError() const { return showsEmpty() && !m_agentsError.isEmpty(); }
    QString errorUnderRows() const { return showsEmpty() ? QString() : m_agentsError; }
    static QString activityFooter();

    // The tab is shown or hidden: shown loads, and activations load while shown.
    Q_INVOKABLE void setShown(bool shown);
    // Reloads the connector's detection, then the signed-in agents.
    Q_INVOKABLE void load();
    // "Connect" or "Sign In Again" of the agent (its raw value), then a load.
    Q_INVOKABLE void run(const QString& agent);
    // "Cancel": stops the step that runs.
    Q_INVOKABLE void cancel();
    // "Sign Out" of the signed-in agent with this id, then a load when it worked.
    Q_INVOKABLE void signOut(const QString& id);
    // A copy button: the text goes to the clipboard and becomes `copied`.
    Q_INVOKABLE void copy(const QString& text);

    // "Copied" while `copied` is the text, else the title.
    static QString copyTitle(const QString& copied, const QString& text, const QString& title);
    // The row of an agent for the connector's state.
    static AgentSettingsRow agentRow(Agent agent, const std::set<Agent>& connected,
                                     const std::optional<AgentConnector::Working>& working,
                                     const std::optional<AgentConnector::Outcome>& outcome, const QUrl& endpoint,
                                     const QString& copied);
    // The sign-ins that belong to an agent, newest first (equal times keep
    // the server's order).
    static std::vector<QuorvelAPI::SessionResponse> signedInAgents(std::vector<QuorvelAPI::SessionResponse> sessions);
    // The record's name: its device name, else "Agent".
    static QString signedInName(const QuorvelAPI::SessionResponse& session);
    // "Acme · Read only · Last used yesterday".
    static QString signedInDetail(const QuorvelAPI::SessionResponse& session, Instant now, const QLocale& locale,
                                  const QString& timeZone);

    // What the tasks report back (main thread).
    void listed(std::optional<std::vector<QuorvelAPI::SessionResponse>> sessions, const QString& failure);
    void signedOut(const std::optional<QString>& failure);

signals:
    void appChanged();
    void desktopChanged();
    void addressChanged();
    void copiedChanged();
    void agentsErrorChanged();
    void listChanged();

private:
    void updateAddress();
    void updateAgentRows();
    void updateAgents();
    void setAgentsError(const QString& error);
    Instant now() const;
    QString timeZone() const;

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    QPointer<Desktop> m_desktop;
    QPointer<AgentConnector> m_connector;
    InputConnections m_connectorConnections;
    Seams m_seams;
    QPointer<QuorvelPlatform::AppActivation> m_activation;
    QuorvelPlatform::AppActivation* m_ownActivation = nullptr;
    InputConnections m_activationConnections;
    bool m_shown = false;

    QString m_address;
    QUrl m_endpoint;
    QString m_copied;
    AgentSettingsRowList m_agentRows;
    SignedInAgentRowList m_agents;
    std::vector<QuorvelAPI::SessionResponse> m_sessions;
    QString m_agentsError;
    // The session list, the agents' runs and the sign-outs.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
