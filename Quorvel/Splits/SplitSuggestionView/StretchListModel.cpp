/*
 * Works out, for each stretch of an entry, the row a list shows, computed on demand from the
 * inputs and the clock. Rows join without gaps, each ending where the next begins and the last at
 * the entry's end. Since row() is a call without a notify signal of its own, the setters and the
 * ticker raise a revision number through changed(), and a binding that reads the number is
 * evaluated again.
 */
#include "Splits/SplitSuggestionView/StretchListModel.h"

#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Kit/Ticker.h"
#include "Records/ProjectResponse.h"
#include "Support/ShownText.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <algorithm>

namespace Quorvel {

StretchListModel::StretchListModel(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QuorvelKit::AppClock::now(); })
    , m_ticker(new Ticker(this))
{
    connect(m_ticker, &Ticker::ticked, this, &StretchListModel::changed);
    // The end starts out invalid, which means an open last row, and setEnd() adjusts the rate only
    // when the end differs.
    m_ticker->setFast(true);
}

QuorvelKit::Tracker* StretchListModel::tracker() const { return m_tracker.data(); }

void StretchListModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    emit inputsChanged();
    changed();
}

void StretchListModel::setStretches(const std::vector<TimeStretch>& stretches)
{
    if (stretches == m_stretches) return;
    m_stretches = stretches;
    emit inputsChanged();
    changed();
}

void StretchListModel::setStart(const QDateTime& start)
{
    if (start == m_start) return;
    m_start = start;
    emit inputsChanged();
    changed();
}

void StretchListModel::setEnd(const QDateTime& end)
{
    if (end == m_end) return;
    m_end = end;
    // The open last row ticks every second; finished rows hourly.
    m_ticker->setFast(!end.isValid());
    emit inputsChanged();
    changed();
}

void StretchListModel::setSecondary(const QColor& secondary)
{
    if (secondary == m_secondary) return;
    m_secondary = secondary;
    emit inputsChanged();
    changed();
}

void StretchListModel::changed()
{
    ++m_revision;
    emit revisionChanged();
}

int StretchListModel::count() const
{
    return int(m_stretches.size());
}

namespace {

std::optional<QuorvelAPI::Instant> instantOf(const QDateTime& time)
{
    // An invalid time becomes an absent value here, so a missing end is not converted into some
    // arbitrary moment.
    if (!time.isValid()) return std::nullopt;
    return QuorvelAPI::Instant::fromMillis(time.toMSecsSinceEpoch());
}

} // namespace

QVariantMap StretchListModel::row(int index) const
{
    const std::vector<TimeStretch>& list = m_stretches;
    const std::optional<QuorvelAPI::Instant> start = instantOf(m_start);
    if (!m_tracker || !start || index < 0 || std::size_t(index) >= list.size()) return {};
    const std::size_t i = std::size_t(index);
    const QuorvelKit::UserTime& time = m_tracker->time();
    // The first row takes the entry's start instead of its stretch's own. With a start of 14:00,
    // stretches from 14:02 and 14:20 and an end of 15:00, the rows run 14:00 to 14:20 and 14:20 to
    // 15:00.
    const QuorvelAPI::Instant begins = i == 0 ? *start : list[i].range.start;
    const std::optional<QuorvelAPI::Instant> ends =
        i + 1 < list.size() ? std::optional<QuorvelAPI::Instant>(list[i + 1].range.start) : instantOf(m_end);
    const QuorvelAPI::ProjectResponse* project = m_tracker->catalog().project(list[i].projectId);
    // An open last row is measured up to the clock. An end or clock reading before the row's
    // beginning gives zero, not a negative length.
    const double length = std::max(0.0, ends.value_or(m_clock()).secondsSince(begins));
    return {{QStringLiteral("color"), project ? colorFromHex(project->color) : m_secondary},
            {QStringLiteral("name"), project ? QuorvelKit::ShownText::name(project->name) : QStringLiteral("Project")},
            {QStringLiteral("times"), clockText(begins, time) + QStringLiteral(" \u2013 ")
                                          + (ends ? clockText(*ends, time) : QStringLiteral("now"))},
            {QStringLiteral("length"), QuorvelKit::Durations::clock(length)}};
}

} // namespace Quorvel

#include "moc_StretchListModel.cpp"
