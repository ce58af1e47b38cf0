#pragma once

#include "Kit/InputConnections.h"
#include "Reporting/ReportSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_MOC_INCLUDE("Reports/ReportsState.h")

namespace QuorvelAPI {
struct GroupResponse;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ReportsState;

// The model of the filter strip above a report: the four menus' choices
// and chosen ids, the billable and rounding menus, the description field
// and "Clear Filters". It owns no report state: every write takes the
// reports state's settings, changes its fields, drops the page and sets the
// whole new value back (an empty list or text is written as absent).
//
// The description field's text is `description`; it is committed on every
// change and follows the stored search when that changes elsewhere, so a
// space being typed at either end stays in the field while the stored
// search is trimmed. Main thread only.
class ReportFiltersModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(Quorvel::ReportsState* reportsState READ reportsState WRITE setReportsState NOTIFY reportsStateChanged)
    Q_PROPERTY(bool showsMemberMenu READ showsMemberMenu NOTIFY trackerChanged)
    Q_PROPERTY(QVariantList memberSections READ memberSections NOTIFY sectionsChanged)
    Q_PROPERTY(QVariantList projectSections READ projectSections NOTIFY sectionsChanged)
    Q_PROPERTY(QVariantList clientSections READ clientSections NOTIFY sectionsChanged)
    Q_PROPERTY(QVariantList tagSections READ tagSections NOTIFY sectionsChanged)
    Q_PROPERTY(QStringList memberIds READ memberIds NOTIFY settingsChanged)
    Q_PROPERTY(QStringList projectIds READ projectIds NOTIFY settingsChanged)
    Q_PROPERTY(QStringList clientIds READ clientIds NOTIFY settingsChanged)
    Q_PROPERTY(QStringList tagIds READ tagIds NOTIFY settingsChanged)
    Q_PROPERTY(QString billable READ billable NOTIFY settingsChanged)
    Q_PROPERTY(QString billableText READ billableText NOTIFY settingsChanged)
    Q_PROPERTY(bool billableActive READ billableActive NOTIFY settingsChanged)
    Q_PROPERTY(QString rounding READ rounding NOTIFY settingsChanged)
    Q_PROPERTY(int roundTo READ roundTo NOTIFY settingsChanged)
    Q_PROPERTY(QString roundingText READ roundingText NOTIFY settingsChanged)
    Q_PROPERTY(bool roundingActive READ roundingActive NOTIFY settingsChanged)
    Q_PROPERTY(bool canPickStep READ canPickStep NOTIFY settingsChanged)
    Q_PROPERTY(bool canClear READ canClear NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList billableRows READ billableRows CONSTANT)
    Q_PROPERTY(QVariantList roundingRows READ roundingRows CONSTANT)
    Q_PROPERTY(QVariantList stepRows READ stepRows CONSTANT)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)

public:
    explicit ReportFiltersModel(QObject* parent = nullptr);
    ReportFiltersModel(QuorvelKit::Tracker* tracker, ReportsState* state, QObject* parent = nullptr);
    ~ReportFiltersModel() override;

    // The member menu's new choice S split into `groups` and `users`: an id
    // is a group's when a loaded group has it or the settings already hold
    // it among their groups (a list that failed to load moves no group
    // into the users).
    static QuorvelKit::ReportSettings withMembers(QuorvelKit::ReportSettings settings, const QStringList& ids,
                                                  const std::vector<QuorvelAPI::GroupResponse>& groups);
    // "No rounding", else the mode's title and the step ("15 min", "hour").
    static QString roundingText(const QuorvelKit::ReportSettings& settings);
    // "1 minute", "5 minutes", …, "1 hour".
    static QString stepTitle(qint64 minutes);
    // The field's text to store: trimmed of spaces and tabs, at most 200
    // characters; none when empty.
    static std::optional<QString> storedSearch(const QString& description);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    ReportsState* reportsState() const;
    void setReportsState(ReportsState* state);

    bool showsMemberMenu() const;
    QVariantList memberSections() const;
    QVariantList projectSections() const;
    QVariantList clientSections() const;
    QVariantList tagSections() const;
    QStringList memberIds() const;
    QStringList projectIds() const;
    QStringList clientIds() const;
    QStringList tagIds() const;
    QString billable() const;
    QString billableText() const;
    bool billableActive() const;
    QString rounding() const;
    int roundTo() const;
    QString roundingText() const { return roundingText(settings()); }
    bool roundingActive() const;
    bool canPickStep() const { return roundingActive(); }
    bool canClear() const { return settings().hasFilters(); }
    QVariantList billableRows() const;
    QVariantList roundingRows() const;
    QVariantList stepRows() const;
    QString description() const { return m_description; }
    // The field's text changed: kept, then committed.
    void setDescription(const QString& description);

    Q_INVOKABLE void chooseMembers(const QStringList& ids);
    Q_INVOKABLE void chooseProjects(const QStringList& ids);
    Q_INVOKABLE void chooseClients(const QStringList& ids);
    Q_INVOKABLE void chooseTags(const QStringList& ids);
    // "", "yes" or "no".
    Q_INVOKABLE void chooseBillable(const QString& value);
    // "none", "nearest", "up" or "down".
    Q_INVOKABLE void chooseRounding(const QString& mode);
    Q_INVOKABLE void chooseStep(int minutes);
    // Stores the field's text as the search unless it is the stored one.
    Q_INVOKABLE void commitDescription();
    // Takes the stored search into the field when it differs from the
    // field's trimmed text.
    Q_INVOKABLE void syncDescription();
    Q_INVOKABLE void clearFilters();

signals:
    void trackerChanged();
    void reportsStateChanged();
    void sectionsChanged();
    void settingsChanged();
    void descriptionChanged();

private:
    const QuorvelKit::ReportSettings& settings() const;
    // Writes the settings with `page` dropped.
    void write(QuorvelKit::ReportSettings settings);
    void connectTracker();
    void connectState();
    void setDescriptionText(const QString& description);

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<ReportsState> m_state;
    InputConnections m_trackerConnections;
    InputConnections m_stateConnections;
    QString m_description;
    std::optional<QString> m_lastQ;
};

} // namespace Quorvel
