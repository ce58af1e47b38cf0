#pragma once

#include "Records/ReportGrouping.h"
#include "Reports/ReportCharts/ReportTabModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

Q_MOC_INCLUDE("Reports/ReportCharts/DonutModel.h")
Q_MOC_INCLUDE("Reports/ReportCharts/TimeChartModel.h")

namespace Quorvel {

class DonutModel;
class TimeChartModel;

// The model of the summary tab: the totals strip, the chart card's title
// and chart, the ring, the empty text, and the two grouping menus of the
// breakdown. A pick in a menu reports the whole new pair of groupings
// through `grouping`; the screen stores it, and the menus show what the
// settings hold.
class SummaryReportViewModel : public ReportTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(Quorvel::TimeChartModel* chart READ chart CONSTANT)
    Q_PROPERTY(Quorvel::DonutModel* donut READ donut CONSTANT)
    // "Project", "Client", "Member", "Tag", "Task", "Description".
    Q_PROPERTY(QStringList groupingTitles READ groupingTitles CONSTANT)
    Q_PROPERTY(int groupByIndex READ groupByIndex NOTIFY changed)
    // {title, value}: "Nothing" (value "") and every grouping but the first.
    Q_PROPERTY(QVariantList secondItems READ secondItems NOTIFY changed)
    // The second menu's selected item; -1 (none) when the stored second
    // grouping equals the first.
    Q_PROPERTY(int secondIndex READ secondIndex NOTIFY changed)

public:
    using Grouping = QuorvelAPI::ReportGrouping;
    using Pair = std::pair<Grouping, std::optional<Grouping>>;

    explicit SummaryReportViewModel(QObject* parent = nullptr);
    ~SummaryReportViewModel() override;

    // A pick of `picked` in the first menu: the second grouping goes when it
    // is the one picked (or already none), else it stays.
    static Pair pickFirst(Grouping groupBy, std::optional<Grouping> subGroupBy, Grouping picked);
    // A pick in the second menu ("Nothing" is none).
    static Pair pickSecond(Grouping groupBy, std::optional<Grouping> picked);
    // The second menu's groupings: every one but the first, in order.
    static std::vector<Grouping> secondGroupings(Grouping groupBy);

    bool hasReport() const { return m_hasReport; }
    bool hasGroups() const { return m_hasGroups; }
    QString chartTitle() const { return m_chartTitle; }
    QString emptyText() const;
    TimeChartModel* chart() const { return m_chart; }
    DonutModel* donut() const { return m_donut; }
    QStringList groupingTitles() const;
    int groupByIndex() const;
    QVariantList secondItems() const;
    int secondIndex() const;

    // The menus' picks, by index of `groupingTitles` and by value of
    // `secondItems` ("" for "Nothing").
    Q_INVOKABLE void chooseFirst(int index);
    Q_INVOKABLE void chooseSecond(const QString& value);

signals:
    void changed();
    // The new pair, as raw names; `second` is "" for none.
    void grouping(const QString& first, const QString& second);

protected:
    void refresh() override;
    QMetaObject::Connection connectReport(ReportsState& state) override;

private:
    void report(const Pair& pair);

    TimeChartModel* m_chart;
    DonutModel* m_donut;
    bool m_hasReport = false;
    bool m_hasGroups = false;
    QString m_chartTitle;
};

} // namespace Quorvel
