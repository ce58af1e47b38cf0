#pragma once

#include "Kit/InputConnections.h"
#include "Support/IdListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_MOC_INCLUDE("Reports/ReportsState.h")

namespace QuorvelAPI {
struct SummaryGroup;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ReportsState;

// One line of the breakdown table: a group, or one of its sub-groups while
// the group is open. A group's id is its key; a sub-row's is the group's
// key, a line break and its own key.
struct GroupTableRow {
    QString id;
    QString key;
    bool isSub = false;
    QString name;
    QString detail; // "" for none
    bool isNone = false; // the "none" group: its name in the secondary colour
    QString color;       // ReportFormat.groupColor, "none" without one; "" on sub-rows
    QString duration;
    double share = 0;    // seconds ÷ the report total, 0 when the total is not above 0
    QString percent;
    QString amount;
    bool expandable = false; // has sub-groups
    bool open = false;
    QString disclosureLabel; // "Collapse …" / "Expand …"
    bool endsGroup = false;  // the group's last line: a separator follows

    friend bool operator==(const GroupTableRow&, const GroupTableRow&) = default;
};

class GroupTableRowList : public QuorvelKit::IdListModel<GroupTableRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A group table model makes its rows.")

public:
    explicit GroupTableRowList(QObject* parent = nullptr);
};

// The model of the summary's breakdown table, made by the table itself so
// that the open groups (`open`, keys) survive new reports while the table
// is on screen. It reads the summary report and the first grouping from the
// reports state, and the duration format from the tracker.
class GroupTableModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY changed)
    Q_PROPERTY(Quorvel::ReportsState* reportsState READ reportsState WRITE setReportsState NOTIFY changed)
    Q_PROPERTY(Quorvel::GroupTableRowList* rows READ rows CONSTANT)
    Q_PROPERTY(QString groupingTitle READ groupingTitle NOTIFY changed)
    Q_PROPERTY(bool hasSubGroups READ hasSubGroups NOTIFY changed)
    Q_PROPERTY(bool allOpen READ allOpen NOTIFY changed)
    // "Collapse all" while all are open, else "Expand all".
    Q_PROPERTY(QString expandTitle READ expandTitle NOTIFY changed)
    Q_PROPERTY(bool showMoney READ showMoney NOTIFY changed)

public:
    explicit GroupTableModel(QObject* parent = nullptr);
    ~GroupTableModel() override;

    // The width of a row's bar: seconds × available ÷ total, 0 when the
    // total is not above 0.
    static double barWidth(double seconds, double available, double total);
    // Whether any group has sub-groups, and whether every such group's key
    // is in `open` (false while `open` is empty).
    static bool hasSubGroups(const std::vector<QuorvelAPI::SummaryGroup>& groups);
    static bool allOpen(const std::vector<QuorvelAPI::SummaryGroup>& groups, const QSet<QString>& open);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    ReportsState* reportsState() const;
    void setReportsState(ReportsState* state);
    GroupTableRowList* rows() const { return m_rows; }
    QString groupingTitle() const { return m_groupingTitle; }
    bool hasSubGroups() const { return m_hasSubGroups; }
    bool allOpen() const { return m_allOpen; }
    QString expandTitle() const;
    bool showMoney() const { return m_showMoney; }
    const QSet<QString>& open() const { return m_open; }

    // The disclosure of a group: closes it when open, else opens it.
    Q_INVOKABLE void toggle(const QString& key);
    // "Collapse all" empties `open`; "Expand all" puts every group's key in.
    Q_INVOKABLE void expandOrCollapseAll();

signals:
    void changed();

private:
    void rebuild();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<ReportsState> m_state;
    InputConnections m_stateConnections;
    GroupTableRowList* m_rows;
    QSet<QString> m_open;
    QString m_groupingTitle;
    bool m_hasSubGroups = false;
    bool m_allOpen = false;
    bool m_showMoney = false;
};

} // namespace Quorvel
