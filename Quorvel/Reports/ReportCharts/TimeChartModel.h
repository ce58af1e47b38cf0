#pragma once

#include "Records/ReportBucket.h"
#include "Records/ReportResolution.h"
#include "Support/IdListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace Quorvel {

// One bar of the time chart: the billable or the non-billable hours of the
// bucket at `index`. Its identity is "3|Non-billable".
struct TimeChartBar {
    QString id;
    int index = 0;
    QString label;
    QString kind; // "Billable" or "Non-billable"
    double hours = 0;

    friend bool operator==(const TimeChartBar&, const TimeChartBar&) = default;
};

// The bars of the chart, two per bucket (billable first), in bucket order.
class TimeChartBarList : public QuorvelKit::IdListModel<TimeChartBar> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A time chart model makes its bars.")

public:
    explicit TimeChartBarList(QObject* parent = nullptr);
};

// What TimeChart.qml draws for a summary report's buckets: a stacked column
// per bucket with its billable and non-billable hours, the value axis marked
// at ReportFormat's chart ticks with hours labels, the bucket labels of the
// horizontal axis thinned to every `stride`-th bucket, and the chart's
// accessibility label.
class TimeChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The summary view makes its chart models.")
    Q_PROPERTY(Quorvel::TimeChartBarList* bars READ bars CONSTANT)
    Q_PROPERTY(int bucketCount READ bucketCount NOTIFY changed)
    Q_PROPERTY(int stride READ stride NOTIFY changed)
    Q_PROPERTY(QStringList axisLabels READ axisLabels NOTIFY changed)
    Q_PROPERTY(QList<double> ticks READ ticks NOTIFY changed)
    Q_PROPERTY(QStringList tickLabels READ tickLabels NOTIFY changed)
    Q_PROPERTY(double scaleMaximum READ scaleMaximum NOTIFY changed)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed)
    // The same bars as plain lists for a chart's bar sets, in bucket order,
    // and one unique category per bucket ("0", "1", …).
    Q_PROPERTY(QList<double> billableHours READ billableHours NOTIFY changed)
    Q_PROPERTY(QList<double> nonBillableHours READ nonBillableHours NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)

public:
    explicit TimeChartModel(QObject* parent = nullptr);

    // Shows these buckets, in the server's order, at this resolution.
    void setReport(std::vector<QuorvelAPI::ReportBucket> buckets, QuorvelAPI::ReportResolution resolution);

    TimeChartBarList* bars() const { return m_bars; }
    int bucketCount() const { return int(m_buckets.size()); }
    // 1 below 12 buckets, else the count divided by 12, whole.
    int stride() const;
    // Per bucket, its label where a label shows (every stride-th bucket from
    // the first), else "".
    QStringList axisLabels() const { return m_axisLabels; }
    QList<double> ticks() const { return m_ticks; }
    QStringList tickLabels() const { return m_tickLabels; }
    // The top of the value axis: the last tick.
    double scaleMaximum() const { return m_ticks.isEmpty() ? 0 : m_ticks.last(); }
    // "Chart of the time by " and "day", "week" or "month".
    QString accessibilityLabel() const;
    QList<double> billableHours() const;
    QList<double> nonBillableHours() const;
    QStringList categories() const;

    // The label of a horizontal-axis mark whose value is this text: the
    // bucket's label when the text reads as a whole number that is a
    // multiple of the stride and names a bucket, else "".
    Q_INVOKABLE QString axisLabel(const QString& value) const;

    // A bucket's label: its start day in "EEE d" (a day chart of fewer than 8
    // buckets), "d" (of 8 or more), "d MMM" (weeks), "MMM" (months within
    // one year) or "MMM yy" (months across years, or when only one of the
    // first and last starts reads as a day); a start that is no day is its
    // own label.
    static QString bucketLabel(const QString& start, const std::vector<QuorvelAPI::ReportBucket>& buckets,
                               QuorvelAPI::ReportResolution resolution);

signals:
    void changed();

private:
    std::vector<QuorvelAPI::ReportBucket> m_buckets;
    QuorvelAPI::ReportResolution m_resolution = QuorvelAPI::ReportResolution::day;
    QStringList m_labels; // every bucket's label
    QStringList m_axisLabels;
    QList<double> m_ticks;
    QStringList m_tickLabels;
    TimeChartBarList* m_bars;
};

} // namespace Quorvel
