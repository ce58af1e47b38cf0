/*
 * Turns report buckets into everything the time chart draws. `setReport` rebuilds the labels,
 * thinned axis labels, bars and ticks in one pass and emits a single `changed` at the end, while
 * the plain hour lists and categories are computed from the stored buckets on each read. Bars,
 * labels and categories share the bucket's index, which is how `axisLabel` finds its way back from
 * a category text to a label.
 */
#include "Reports/ReportCharts/TimeChartModel.h"

#include "Reporting/ReportFormat.h"
#include "Time/DayKey.h"

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::ReportBucket;
using QuorvelAPI::ReportResolution;
using QuorvelKit::DayKey;

TimeChartBarList::TimeChartBarList(QObject* parent)
    : IdListModel({role<&TimeChartBar::index>("index"), role<&TimeChartBar::label>("label"),
                   role<&TimeChartBar::kind>("kind"), role<&TimeChartBar::hours>("hours")},
                  parent)
{
}

TimeChartModel::TimeChartModel(QObject* parent)
    : QObject(parent)
    , m_bars(new TimeChartBarList(this))
{
    // An empty report runs the normal path once, so the ticks and their labels are already filled
    // in before the first real report.
    setReport({}, ReportResolution::day);
}

void TimeChartModel::setReport(std::vector<ReportBucket> buckets, ReportResolution resolution)
{
    m_buckets = std::move(buckets);
    m_resolution = resolution;

    m_labels.clear();
    // The buckets are stored first because a label depends on the whole set: on its size for days,
    // on its first and last start for months.
    for (const auto& bucket : m_buckets) m_labels.push_back(bucketLabel(bucket.start, m_buckets, m_resolution));
    const int step = stride();
    m_axisLabels.clear();
    // Skipped labels become empty strings, not gaps, so the list keeps one entry per bucket. With
    // 30 buckets the step is 2 and 15 labels remain.
    for (int i = 0; i < int(m_labels.size()); ++i) m_axisLabels.push_back(i % step == 0 ? m_labels[i] : QString());

    std::vector<TimeChartBar> rows;
    qint64 most = 0;
    for (int i = 0; i < int(m_buckets.size()); ++i) {
        const ReportBucket& b = m_buckets[i];
        const QString index = QString::number(i);
        rows.push_back({index + QStringLiteral("|Billable"), i, m_labels[i], QStringLiteral("Billable"),
                        double(b.billableSeconds) / 3600});
        rows.push_back({index + QStringLiteral("|Non-billable"), i, m_labels[i], QStringLiteral("Non-billable"),
                        double(b.seconds - b.billableSeconds) / 3600});
        // The two bars of a bucket are stacked and add up to `seconds`, so the tallest column, not
        // the tallest bar, sets the ticks.
        most = std::max(most, b.seconds);
    }
    m_bars->setRows(std::move(rows));

    m_ticks.clear();
    m_tickLabels.clear();
    for (const double tick : QuorvelKit::ReportFormat::chartTicks(double(most) / 3600)) {
        m_ticks.push_back(tick);
        m_tickLabels.push_back(QuorvelKit::ReportFormat::hours(tick));
    }
    emit changed();
}

int TimeChartModel::stride() const
{
    const int count = bucketCount();
    // Below 12 the division would give 0, and the remainder by the stride elsewhere would divide
    // by zero. 23 buckets still give 1, so all 23 are labelled; 24 give 2.
    return count < 12 ? 1 : count / 12;
}

QString TimeChartModel::accessibilityLabel() const
{
    return QStringLiteral("Chart of the time by ") + QuorvelAPI::enumText(m_resolution);
}

QList<double> TimeChartModel::billableHours() const
{
    QList<double> hours;
    for (const auto& bucket : m_buckets) hours.append(double(bucket.billableSeconds) / 3600);
    return hours;
}

QList<double> TimeChartModel::nonBillableHours() const
{
    QList<double> hours;
    for (const auto& bucket : m_buckets) hours.append(double(bucket.seconds - bucket.billableSeconds) / 3600);
    return hours;
}

QStringList TimeChartModel::categories() const
{
    QStringList categories;
    for (int i = 0; i < bucketCount(); ++i) categories.append(QString::number(i));
    return categories;
}

QString TimeChartModel::axisLabel(const QString& value) const
{
    bool ok = false;
    const qlonglong index = value.toLongLong(&ok);
    // The range check comes before the lookup in `m_labels`. With 30 buckets "4" gives a label,
    // while "5" (off the stride), "30" (past the end) and "3.5" (not whole) give an empty text.
    if (!ok || index < 0 || index >= bucketCount() || index % stride() != 0) return {};
    return m_labels[qsizetype(index)];
}

QString TimeChartModel::bucketLabel(const QString& start, const std::vector<ReportBucket>& buckets,
                                    ReportResolution resolution)
{
    const std::optional<DayKey> day = DayKey::parse(start);
    if (!day) return start;
    switch (resolution) {
    case ReportResolution::day:
        // In a chart of 7 days, 14 December 2026 reads "Mon 14"; from 8 days on it is just "14".
        return day->formatted(buckets.size() < 8 ? QStringLiteral("EEE d") : QStringLiteral("d"));
    case ReportResolution::week: return day->formatted(QStringLiteral("d MMM"));
    case ReportResolution::month: break;
    }
    bool oneYear = true;
    // Only the two ends are compared, which relies on the buckets being in date order. November
    // 2026 to January 2027 spans two years, so December reads "Dec 26"; within 2026 it is "Dec".
    if (!buckets.empty()) {
        const auto first = DayKey::parse(buckets.front().start);
        const auto last = DayKey::parse(buckets.back().start);
        // Neither parsing counts as one year; only one parsing does not.
        oneYear = (first && last) ? first->plusDays(0).year == last->plusDays(0).year : !first && !last;
    }
    return day->formatted(oneYear ? QStringLiteral("MMM") : QStringLiteral("MMM yy"));
}

} // namespace Quorvel

#include "moc_TimeChartModel.cpp"
