#pragma once

#include "Kit/ActionModel.h"
#include "Kit/InputConnections.h"
#include "Services/AppModel/AppSection.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Services/Updates/Updates.h")

namespace Quorvel {

class AppModel;
class Desktop;
class Updates;

// The main window's menu items: for each, whether it is present, whether it
// is enabled, its title and its shortcut, recomputed from the app model, the
// desktop controller and the update wrapper (`revision` rises when any item
// changes), and what it does. Actions that run app-model work start it from
// the event loop and return at once.
//
//   "Quorvel": "Check for Updates…", "Settings…", "Sign Out", "Quit"
//   "Timer":   "Quick Entry…", "New Entry", "Start Timer"/"Stop Timer", "Continue Last Entry", "Refresh"
//   "View":    the sections (AppSection's table), "Show Agent Activity"/"Hide Agent Activity"
//
// Shortcuts are Qt's portable texts ("Ctrl+N"): Qt shows Ctrl as Command and
// Alt as Option on macOS. "Settings…" and "Quit" take the platform's standard
// keys, where it has them. "Quick Entry…" shows the quick-entry shortcut's
// combination but binds no key: the hot keys handle it.
class MenuCommands : public ActionModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Updates* updates READ updates WRITE setUpdates NOTIFY inputsChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    // The sections' "go to" commands in the View menu's order.
    Q_PROPERTY(QList<int> sectionCommands READ sectionCommands CONSTANT)

public:
    enum class Command {
        CheckForUpdates,
        Settings,
        SignOut,
        Quit,
        QuickEntry,
        NewEntry,
        ToggleTimer,
        ContinueLastEntry,
        Refresh,
        AgentActivity,
        // The "go to" commands of the sections, one per row of AppSection's
        // table and in its order, from here on (sectionCommand); the first
        // six are named.
        TimerSection,
        CalendarSection,
        ReportsSection,
        ProjectsSection,
        ClientsSection,
        TagsSection,
    };
    Q_ENUM(Command)

    struct Item {
        bool present = true;
        bool enabled = true;
        QString title;
        QString shortcut; // empty: none
        // A combination shown at the item that binds no key here; empty: none.
        QString shownKeys;
        friend bool operator==(const Item&, const Item&) = default;
    };

    explicit MenuCommands(QObject* parent = nullptr);
    ~MenuCommands() override;

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop);
    Updates* updates() const { return m_updates; }
    void setUpdates(Updates* updates);
    qint64 revision() const { return m_revision; }

    Item item(Command command) const;
    Q_INVOKABLE bool present(Quorvel::MenuCommands::Command command) const { return item(command).present; }
    Q_INVOKABLE bool enabled(Quorvel::MenuCommands::Command command) const { return item(command).enabled; }
    Q_INVOKABLE QString title(Quorvel::MenuCommands::Command command) const { return item(command).title; }
    Q_INVOKABLE QString shortcut(Quorvel::MenuCommands::Command command) const { return item(command).shortcut; }
    // The shortcut as the platform writes it in menus ("Ctrl+N"; "⌘N" on macOS).
    Q_INVOKABLE QString shortcutText(Quorvel::MenuCommands::Command command) const;

    // Runs the item's action when it is present and enabled. "Settings…" and
    // "Quit" belong to the window (`settingsRequested`, `quitRequested`).
    Q_INVOKABLE void trigger(Quorvel::MenuCommands::Command command);

    // The command that shows the section, and the section a command shows.
    static Command sectionCommand(AppSection section);
    static std::optional<AppSection> sectionOf(Command command);
    static QList<int> sectionCommands();
    // The name of a section command's menu item ("timerSection"); empty for another command.
    Q_INVOKABLE static QString itemName(Quorvel::MenuCommands::Command command);

    // The agent-activity item's title for the three flags.
    static QString agentActivityTitle(bool betaFeaturesOn, bool showAgentActivity, bool useAgentLogs);

signals:
    void inputsChanged();
    void revisionChanged();
    void settingsRequested();
    void quitRequested();

private:
    bool hasTracker() const;
    bool hasRunningEntry() const;
    void rewire();
    void followTracker();
    void bump();
    // Runs `work` from the event loop as an action of these commands; a
    // failure that escapes the app model (which reports its own) becomes an
    // error notice in the failure's words, `fallback` when it has none.
    void later(std::function<QCoro::Task<void>()> work, QString fallback);

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QPointer<Updates> m_updates;
    qint64 m_revision = 0;
    // Every item as the menus last heard of it.
    std::vector<Item> m_items;
    InputConnections m_connections;
    InputConnections m_trackerConnections;
};

} // namespace Quorvel
