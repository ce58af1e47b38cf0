#pragma once

#include "Activity/BranchRule.h"
#include "Kit/InputConnections.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Catalog/Pickers/ProjectPickerModel.h")
Q_MOC_INCLUDE("Services/ActivitySync/ActivitySync.h")

namespace QuorvelKit {
struct ActivityRepository;
}

namespace Quorvel {

class ActivitySync;
class ActionRunner;
class AppModel;
class Desktop;
class ProjectPickerModel;

// One row of the linked repositories: a repository placed in a project of
// the open workspace, or set to no project.
struct LinkedRepositoryRow {
    QString id; // the repository's key
    QString name;
    QString identity;
    QString projectId; // "" for no project
    QString projectName; // "" when the catalog does not know the project
    QString projectColor;
    QString summary; // the branch rules, "" with none
    int ruleCount = 0;

    bool hasProject() const { return !projectId.isEmpty(); }
    friend bool operator==(const LinkedRepositoryRow&, const LinkedRepositoryRow&) = default;
};

class LinkedRepositoryList : public QuorvelKit::IdListModel<LinkedRepositoryRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit LinkedRepositoryList(QObject* parent = nullptr);
};

// One ignored repository: its fingerprint and the name remembered here.
struct IgnoredRepositoryRow {
    QString id; // the fingerprint
    std::optional<QString> name;

    friend bool operator==(const IgnoredRepositoryRow&, const IgnoredRepositoryRow&) = default;
};

class IgnoredRepositoryList : public QuorvelKit::IdListModel<IgnoredRepositoryRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit IgnoredRepositoryList(QObject* parent = nullptr);
};

// The General tab of the settings window: the settings of this computer,
// edited in place in the desktop settings and the split advisor, and the
// account's agent-activity sync. It holds only the tab's own state (the
// refused-notifications warning, the open branch-rules sheet and project
// popover, the sync change on its way and its error) and works out every
// row, text and enabled state the sections show.
//
// `shown()` runs the start task each time the tab comes into view. The
// permission requests and the sync change are tasks that run to their end
// and write into the model only while it exists.
class GeneralSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(Quorvel::ActivitySync* activitySync READ activitySync WRITE setActivitySync NOTIFY activitySyncChanged)

    // Tab state.
    Q_PROPERTY(bool notificationsDenied READ notificationsDenied NOTIFY notificationsDeniedChanged)
    // {key, name, identity} of the repository whose rules are edited, or null.
    Q_PROPERTY(QVariant branchRules READ branchRules NOTIFY branchRulesChanged)
    // The key of the repository whose project popover is open, or null.
    Q_PROPERTY(QVariant choosingProject READ choosingProject WRITE setChoosingProject NOTIFY choosingProjectChanged)
    Q_PROPERTY(bool changingSync READ changingSync NOTIFY syncChanged)
    Q_PROPERTY(QString syncError READ syncError NOTIFY syncChanged)

    // The sections shown, in order: "launch", "shortcuts", "timeAway",
    // "reminders", "parallelWork", "linked", "ignored", "beta", "updates".
    Q_PROPERTY(QStringList sections READ sections NOTIFY sectionsChanged)

    Q_PROPERTY(bool launchesAtLogin READ launchesAtLogin NOTIFY loginItemChanged)
    Q_PROPERTY(bool loginItemNeedsApproval READ loginItemNeedsApproval NOTIFY loginItemChanged)

    // [{action, title, help, refused, combo}] in action order.
    Q_PROPERTY(QVariantList shortcutRows READ shortcutRows NOTIFY shortcutRowsChanged)

    Q_PROPERTY(QVariantList idleChoices READ idleChoices CONSTANT)
    Q_PROPERTY(int idleIndex READ idleIndex NOTIFY settingsChanged)

    Q_PROPERTY(QVariantList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QVariantList everyChoices READ everyChoices CONSTANT)
    // [{day, name, fullName, on}] from Monday to Sunday.
    Q_PROPERTY(QVariantList reminderDays READ reminderDays NOTIFY settingsChanged)
    Q_PROPERTY(int fromIndex READ fromIndex NOTIFY settingsChanged)
    Q_PROPERTY(int toIndex READ toIndex NOTIFY settingsChanged)
    Q_PROPERTY(int everyIndex READ everyIndex NOTIFY settingsChanged)

    Q_PROPERTY(QString parallelWorkFooter READ parallelWorkFooter CONSTANT)
    // [{source, label, path, on}] in the agents' order.
    Q_PROPERTY(QVariantList agentRows READ agentRows NOTIFY agentRowsChanged)
    Q_PROPERTY(bool agentRowsEnabled READ agentRowsEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool dayReviewEnabled READ dayReviewEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool parallelWorkWarning READ parallelWorkWarning NOTIFY stateChanged)
    Q_PROPERTY(bool logFindingsEnabled READ logFindingsEnabled NOTIFY stateChanged)

    Q_PROPERTY(bool syncRowsShown READ syncRowsShown NOTIFY stateChanged)
    Q_PROPERTY(bool syncOn READ syncOn NOTIFY stateChanged)
    Q_PROPERTY(bool titlesOn READ titlesOn NOTIFY stateChanged)
    Q_PROPERTY(bool syncEnabled READ syncEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool titlesEnabled READ titlesEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool syncNoteShown READ syncNoteShown NOTIFY stateChanged)
    // The red line under the sync rows, "" for none.
    Q_PROPERTY(QString syncErrorLine READ syncErrorLine NOTIFY stateChanged)

    Q_PROPERTY(QAbstractListModel* linkedRows READ linkedList CONSTANT)
    Q_PROPERTY(QAbstractListModel* ignoredRows READ ignoredList CONSTANT)

public:
    static inline const QString refusedShortcutText = QStringLiteral("Another app has this shortcut. Choose another.");
    // Where the session lets no app take keys from other apps (Wayland
    // without the desktop's global-shortcuts service).
    static inline const QString appOnlyShortcutText =
        QStringLiteral("This desktop doesn't let apps use shortcuts from other apps, so this one works while a "
                       "Quorvel window is in front.");
    static inline const QString appOnlyQuickEntryText =
        QStringLiteral("This desktop doesn't let apps use shortcuts from other apps, so this one works while a "
                       "Quorvel window is in front. To open quick entry from any app, add a shortcut for this "
                       "command in your desktop's keyboard settings:");
    // The command that opens quick entry in the running app.
    static QString quickEntryCommand();
    // Puts the command on the clipboard.
    Q_INVOKABLE void copyQuickEntryCommand() const;
    static inline const QString syncFallbackError = QStringLiteral("Couldn't change agent activity sync.");

    explicit GeneralSettingsModel(QObject* parent = nullptr);
    ~GeneralSettingsModel() override;

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    AppModel* app() const;
    void setApp(AppModel* app);
    ActivitySync* activitySync() const;
    void setActivitySync(ActivitySync* sync);
    // Tests: the home folder of the agents' logs.
    void setHome(const QString& home);

    bool notificationsDenied() const { return m_notificationsDenied; }
    QVariant branchRules() const;
    QVariant choosingProject() const;
    void setChoosingProject(const QVariant& key);
    bool changingSync() const { return m_changingSync; }
    QString syncError() const { return m_syncError.value_or(QString()); }

    QStringList sections() const;
    bool launchesAtLogin() const { return m_launchesAtLogin; }
    bool loginItemNeedsApproval() const { return m_loginItemNeedsApproval; }
    QVariantList shortcutRows() const;
    QVariantList idleChoices() const;
    int idleIndex() const;
    QVariantList minuteChoices() const;
    QVariantList everyChoices() const;
    QVariantList reminderDays() const;
    int fromIndex() const;
    int toIndex() const;
    int everyIndex() const;
    QString parallelWorkFooter() const;
    QVariantList agentRows() const;
    bool agentRowsEnabled() const;
    bool dayReviewEnabled() const;
    bool parallelWorkWarning() const;
    bool logFindingsEnabled() const;
    bool syncRowsShown() const;
    bool syncOn() const;
    bool titlesOn() const;
    bool syncEnabled() const;
    bool titlesEnabled() const;
    bool syncNoteShown() const;
    QString syncErrorLine() const;
    LinkedRepositoryList* linkedList() const { return m_linked; }
    IgnoredRepositoryList* ignoredList() const { return m_ignored; }
    const std::vector<LinkedRepositoryRow>& linkedRows() const;
    const std::vector<IgnoredRepositoryRow>& ignoredRows() const;

    // The start task: reads the login item and the agents' folders again and
    // asks whether notifications are refused when a notifying switch is on.
    Q_INVOKABLE void shown();

    Q_INVOKABLE void setLaunchAtLogin(bool on);
    Q_INVOKABLE void setShowMenuBarTimer(bool on);

    // Shortcuts: stored, then registered again.
    Q_INVOKABLE void setShortcut(const QString& action, qint64 keyCode, qint64 modifiers);
    Q_INVOKABLE void removeShortcut(const QString& action);

    Q_INVOKABLE void setDetectIdle(bool on);
    Q_INVOKABLE void chooseIdle(int index);

    // "remindToTrack" or "notifySwitches": written, and on asks for permission.
    Q_INVOKABLE void setNotifyingSwitch(const QString& setting, bool on);
    Q_INVOKABLE void askForNotifications();
    Q_INVOKABLE void setReminderDay(int day, bool on);
    Q_INVOKABLE void chooseFrom(int index);
    Q_INVOKABLE void chooseTo(int index);
    Q_INVOKABLE void chooseEvery(int index);

    Q_INVOKABLE void setUseAgentLogs(bool on);
    Q_INVOKABLE void setSource(const QString& source, bool on);
    Q_INVOKABLE void setNotifyDayReview(bool on);
    Q_INVOKABLE void showLogFindings();
    Q_INVOKABLE void changeSync(bool sync, bool titles);

    // The linked rows' actions, by repository key.
    Q_INVOKABLE void chooseProject(const QString& key, const QVariant& projectId);
    // A row's picker reports to this model, which outlives the popover: a
    // project created after the popover closed still links the repository.
    Q_INVOKABLE void attachLinkPicker(Quorvel::ProjectPickerModel* picker, const QString& key);
    Q_INVOKABLE void unlink(const QString& key);
    Q_INVOKABLE void ignore(const QString& key);
    Q_INVOKABLE void editBranchRules(const QString& key);
    Q_INVOKABLE void closeBranchRules();
    Q_INVOKABLE void stopIgnoring(const QString& hash);

    // Texts of a linked row for QML.
    Q_INVOKABLE QString projectPlaceholder(const QString& name) const;

    // The rule summary: "pattern → project" joined by " · ".
    static QString ruleSummary(const std::vector<QuorvelKit::BranchRule>& rules,
                               const std::function<std::optional<QString>(const QString&)>& projectName);

signals:
    void desktopChanged();
    void appChanged();
    void activitySyncChanged();
    void notificationsDeniedChanged();
    void branchRulesChanged();
    void choosingProjectChanged();
    void syncChanged();
    void sectionsChanged();
    void loginItemChanged();
    void shortcutRowsChanged();
    void settingsChanged();
    void agentRowsChanged();
    void stateChanged();
    // A permission request or the sync change ended (tests).
    void permissionAnswered();
    void syncChangeEnded();

private:
    void connectDesktop();
    void connectApp();
    void readLoginItem();
    void setNotificationsDenied(bool denied);
    void rebuildRepositories();
    std::optional<QuorvelKit::ActivityRepository> repositoryOf(const QString& key) const;
    void setChangingSync(bool changing, std::optional<QString> error);
    void emitAll();

    QPointer<Desktop> m_desktop;
    QPointer<AppModel> m_app;
    QPointer<ActivitySync> m_activitySync;
    QString m_home;
    InputConnections m_desktopConnections;
    InputConnections m_appConnections;
    InputConnections m_trackerConnections;
    InputConnections m_syncConnections;
    ActionRunner* m_actions;

    bool m_notificationsDenied = false;
    std::optional<QString> m_branchRules;
    std::optional<QString> m_choosingProject;
    bool m_changingSync = false;
    std::optional<QString> m_syncError;
    bool m_launchesAtLogin = false;
    bool m_loginItemNeedsApproval = false;
    QVariantList m_agentRows;
    LinkedRepositoryList* m_linked;
    IgnoredRepositoryList* m_ignored;
};

} // namespace Quorvel
