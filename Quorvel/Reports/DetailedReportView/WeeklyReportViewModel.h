#pragma once

#include "Records/ReportGrouping.h"
#include "Reports/ReportCharts/ReportTabModel.h"
#include "Support/IdListModel.h"
#include "Time/Durations.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace Quorvel {

// One line of the weekly grid, identified by the row's key.
struct WeeklyGridLine {
    QString id;
    QString name;
    QString detail;     // "" for none
    bool isNone = false;
    QString color;      // ReportFormat.groupColor, "none" without one
    QStringList cells;  // per day: the duration, or "–"
    QVariantList dimmed; // per day: true for "–"
    QString total;
    QString amount;

    friend bool operator==(const WeeklyGridLine&, const WeeklyGridLine&) = default;
};

class WeeklyGridLineList : public QuorvelKit::IdListModel<WeeklyGridLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A weekly report model makes its lines.")

public:
    explicit WeeklyGridLineList(QObject* parent = nullptr);
};

// The model of the weekly tab: the totals strip, the "Rows" menu (which
// writes `groupBy` alone), the grid's header, lines and totals line, and
// the empty message.
class WeeklyReportViewModel : public ReportTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    // "Project", "Client", "Member", "Tag", "Task".
    Q_PROPERTY(QStringList groupingTitles READ groupingTitles CONSTANT)
    Q_PROPERTY(int groupingIndex READ groupingIndex NOTIFY changed)
    Q_PROPERTY(QString groupingTitle READ groupingTitle NOTIFY changed)
    Q_PROPERTY(QStringList dayHeaders READ dayHeaders NOTIFY changed)
    Q_PROPERTY(bool showsAmount READ showsAmount NOTIFY changed)
    // Days + 2, + 1 with the Amount column.
    Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)
    Q_PROPERTY(Quorvel::WeeklyGridLineList* lines READ lines CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QStringList totalCells READ totalCells NOTIFY changed)
    Q_PROPERTY(QVariantList totalDimmed READ totalDimmed NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString totalAmount READ totalAmount NOTIFY changed)
    // The grid's cells in reading order, `columnCount` to a line: {kind
    // ("text", "label", "divider", "empty"), text, span, leading, line
    // ("header", "row", "total"), weight ("normal", "semibold", "bold"),
    // secondary, and for a label name, detail, color, isNone}.
    Q_PROPERTY(QVariantList gridCells READ gridCells NOTIFY changed)

public:
    explicit WeeklyReportViewModel(QObject* parent = nullptr);
    ~WeeklyReportViewModel() override;

    // Pure rules, for tests.
    // `groupBy`, with absent and `description` as `project`.
    static QuorvelAPI::ReportGrouping effectiveGrouping(const QuorvelKit::ReportSettings& settings);
    // The menu's groupings: all but `description`, in order.
    static std::vector<QuorvelAPI::ReportGrouping> groupings();
    // "Mon 14" for a day text, else the text unchanged.
    static QString dayHeader(const QString& day);
    // The duration from 1 second up, else "–".
    static QString cellText(qint64 seconds, QuorvelKit::Durations::Format format);

    bool hasReport() const { return m_hasReport; }
    QStringList groupingTitles() const;
    int groupingIndex() const;
    QString groupingTitle() const;
    QStringList dayHeaders() const { return m_dayHeaders; }
    bool showsAmount() const { return m_showsAmount; }
    int columnCount() const { return int(m_dayHeaders.size()) + 2 + (m_showsAmount ? 1 : 0); }
    WeeklyGridLineList* lines() const { return m_lines; }
    bool isEmpty() const { return m_isEmpty; }
    QString emptyText() const;
    QStringList totalCells() const { return m_totalCells; }
    QVariantList totalDimmed() const { return m_totalDimmed; }
    QString total() const { return m_total; }
    QString totalAmount() const { return m_totalAmount; }
    QVariantList gridCells() const;

    // A pick in the "Rows" menu, by index of `groupingTitles`.
    Q_INVOKABLE void chooseGrouping(int index);

signals:
    void changed();

protected:
    void refresh() override;
    QMetaObject::Connection connectReport(ReportsState& state) override;

private:
    WeeklyGridLineList* m_lines;
    bool m_hasReport = false;
    bool m_showsAmount = false;
    bool m_isEmpty = true;
    QStringList m_dayHeaders;
    QStringList m_totalCells;
    QVariantList m_totalDimmed;
    QString m_total;
    QString m_totalAmount;
};

} // namespace Quorvel
