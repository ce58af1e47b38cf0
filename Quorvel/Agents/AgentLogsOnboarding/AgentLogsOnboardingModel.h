#pragma once

#include "Activity/ActivityRepository.h"
#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Splitting/ActivityFindings.h"
#include "Support/IdListModel.h"
#include "Time/DayKey.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Workspace/Tracker.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// One repository of the link step.
struct OnboardingRepositoryRow {
    // The repository's choice key: its identity, else its key. One folder
    // seen under two identities (its origin changed) gives two rows.
    QString id;
    QString key; // the repository's folder
    QString choiceKey;
    QString name;
    QString origin;
    QString identity;
    QString attention;  // Durations.short
    double barWidth = 4; // of 120
    QColor dot;
    QString choice;      // "" no project, "ignore", or a project id
    bool last = false;

    friend bool operator==(const OnboardingRepositoryRow&, const OnboardingRepositoryRow&) = default;
};

class OnboardingRepositoryList : public QuorvelKit::IdListModel<OnboardingRepositoryRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit OnboardingRepositoryList(QObject* parent = nullptr);
};

// The agent-logs onboarding sheet: what the last week's logs found (the
// found step), the project of each repository of the last two weeks (the
// link step, saved through the split advisor) and where suggestions wait
// (the review step). A main-thread object that lives as long as the sheet.
//
// The start task loads the week and the two weeks' activity, then computes
// the findings in one pass; a sheet closed meanwhile drops the result.
// `choices` maps a repository's choice key (identity, else key) to no
// project (an empty optional), "ignore" or a project id; a key without an
// entry is also shown as no project.
class AgentLogsOnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(Step step READ step WRITE setStep NOTIFY stepChanged)
    // "found", "link" or "review".
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
    Q_PROPERTY(int stepNumber READ stepNumber NOTIFY stepChanged)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY stepChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY findingsChanged)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString eyebrow READ eyebrow CONSTANT)
    Q_PROPERTY(bool showsFigure READ showsFigure NOTIFY findingsChanged)
    Q_PROPERTY(QString figure READ figure NOTIFY findingsChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY findingsChanged)
    Q_PROPERTY(bool showsShareBar READ showsShareBar NOTIFY findingsChanged)
    Q_PROPERTY(double tracked READ tracked NOTIFY findingsChanged)
    Q_PROPERTY(double otherProjects READ otherProjects NOTIFY findingsChanged)
    Q_PROPERTY(double unlinked READ unlinked NOTIFY findingsChanged)
    Q_PROPERTY(QString shareCaption READ shareCaption NOTIFY findingsChanged)
    // [{symbol, value, caption}], three tiles.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY findingsChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY findingsChanged)
    Q_PROPERTY(bool primaryEnabled READ loadingDone NOTIFY findingsChanged)
    Q_PROPERTY(QAbstractListModel* repositories READ repositoryList CONSTANT)
    Q_PROPERTY(QString linkIntro READ linkIntro CONSTANT)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY choicesChanged)
    // The pickers' items: [{value, text}], "No Project" (""), "Ignore
    // Repository" ("ignore"), then the workspace's active projects.
    Q_PROPERTY(QVariantList projectChoices READ projectChoices NOTIFY trackerChanged)
    Q_PROPERTY(int reviewCount READ reviewCount NOTIFY reviewChanged)
    Q_PROPERTY(QString reviewHeading READ reviewHeading NOTIFY reviewChanged)
    Q_PROPERTY(QString reviewSummary READ reviewSummary NOTIFY reviewChanged)
    Q_PROPERTY(QString reviewButtonTitle READ reviewButtonTitle NOTIFY reviewChanged)
    // [{symbol, title, caption}], the review step's three rows.
    Q_PROPERTY(QVariantList ways READ ways CONSTANT)
    // The repository whose branch rules are being edited: {key, name, identity}; null for none.
    Q_PROPERTY(QVariant branchRules READ branchRulesValue NOTIFY branchRulesChanged)

public:
    enum class Step { found, link, review };
    Q_ENUM(Step)

    struct Findings {
        QuorvelKit::ActivityFindings::Elsewhere elsewhere;
        double tracked = 0;   // seconds of the week's finished entries
        double untracked = 0; // seconds of agent work with no timer running
        std::vector<QuorvelKit::ActivityFindings::Repository> repositories; // the two weeks', most attention first
        bool agentWork = false; // the agents worked in the week, in a repository or not
        bool overlaps = false;  // some of the week's finished entries overlap that work
        friend bool operator==(const Findings&, const Findings&) = default;
    };
    using Choices = std::map<QString, std::optional<QString>>;
    using Instant = QuorvelAPI::Instant;

    static constexpr int weekDays = 7;
    static constexpr int repositoryDayCount = 14;

    explicit AgentLogsOnboardingModel(QObject* parent = nullptr);
    ~AgentLogsOnboardingModel() override;

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    // The current time; AppClock::now when none.
    void setClock(std::function<Instant()> clock) { m_clock = std::move(clock); }

    Step step() const { return m_step; }
    void setStep(Step step);
    int stepNumber() const { return int(m_step) + 1; }
    QString stepName() const;
    QString stepLabel() const;

    // The week (7 days, oldest first, ending today) and the two weeks.
    std::vector<QuorvelKit::DayKey> days() const;
    std::vector<QuorvelKit::DayKey> repositoryDays() const;

    const std::optional<Findings>& findings() const { return m_findings; }
    bool loading() const { return !m_findings; }
    bool loadingDone() const { return m_findings.has_value(); }
    static QString loadingText();
    static QString eyebrow();
    bool showsFigure() const;
    QString figure() const;
    QString headline() const;
    // The sentence shown in place of the figure (without other projects).
    static QString headlineSentence(const Findings& findings);
    bool showsShareBar() const { return m_findings && m_findings->tracked > 0; }
    double tracked() const { return m_findings ? m_findings->tracked : 0; }
    double otherProjects() const { return m_findings ? m_findings->elsewhere.otherProjects : 0; }
    double unlinked() const { return m_findings ? m_findings->elsewhere.unlinked : 0; }
    QString shareCaption() const;
    QVariantList tiles() const;
    static QString entriesCaption(qint64 entries);
    QString primaryTitle() const;

    const Choices& choices() const { return m_choices; }
    void setChoices(Choices choices);
    OnboardingRepositoryList& repositories() { return m_rows; }
    QAbstractListModel* repositoryList() { return &m_rows; }
    static QString linkIntro();
    QVariantList projectChoices() const;
    // The repositories saving links (with their project) or ignores, in the findings' order.
    std::vector<std::pair<QuorvelKit::ActivityRepository, QString>> links() const;
    std::vector<QuorvelKit::ActivityRepository> ignored() const;
    QString saveTitle() const;
    static QString saveTitle(qint64 links, qint64 ignored);

    int reviewCount() const { return m_reviewCount; }
    static QString reviewHeading(qint64 count);
    QString reviewHeading() const { return reviewHeading(m_reviewCount); }
    QString reviewSummary() const { return m_reviewSummary; }
    QString reviewButtonTitle() const;
    static QVariantList ways();

    QVariant branchRulesValue() const;

    // The start task: loads the week and the two weeks, then computes the findings.
    Q_INVOKABLE void start();
    // One pass over the tracker and the advisor's kept days: sets the
    // findings and gives every listed repository without a choice its guess.
    void computeFindings();
    // The found step's primary button: the link step, or the end without repositories.
    Q_INVOKABLE void primary();
    Q_INVOKABLE void back();
    // The picker of a repository (its choice key): "" no project, "ignore" or a project id.
    Q_INVOKABLE void choose(const QString& choiceKey, const QString& value);
    // Links, then ignores, then one reload of the week when something was
    // ignored (not awaited); then the review step.
    Q_INVOKABLE void save();
    Q_INVOKABLE void close();
    // Ends the sheet and opens the day review of the last seven days.
    Q_INVOKABLE void reviewLastWeek();
    // A row's branch-rules button and the editor's closing.
    Q_INVOKABLE void editBranchRules(const QString& choiceKey);
    Q_INVOKABLE void closeBranchRules();
    // After the editor closes: the advisor's chosen links into the listed choices.
    Q_INVOKABLE void refreshChoices();

    // What the start task reports back (main thread).
    void loaded();

signals:
    void desktopChanged();
    void trackerChanged();
    void stepChanged();
    void findingsChanged();
    void choicesChanged();
    void reviewChanged();
    void branchRulesChanged();

private:
    Instant now() const;
    void updateRows();
    void updateReview();
    QString choiceKey(const QuorvelKit::ActivityRepository& repository) const;

    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    std::function<Instant()> m_clock;
    Step m_step = Step::found;
    std::optional<Findings> m_findings;
    Choices m_choices;
    OnboardingRepositoryList m_rows;
    int m_reviewCount = 0;
    QString m_reviewSummary;
    std::optional<QuorvelKit::ActivityRepository> m_branchRules;
    InputConnections m_watches;
};

} // namespace Quorvel
