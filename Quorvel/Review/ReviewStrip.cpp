/*
 * Lays out one day as a strip: hour marks, a bar for each entry and a mark for each review item,
 * in the units of the given width. The free functions do the arithmetic: window() picks the hours
 * to show, fit() cuts a span to them, x() turns a time into a position. The model's setters store
 * an input and end in recompute(), which gathers the spans, derives the window from them and
 * builds the lists of maps from it.
 */
#include "Review/ReviewStrip.h"

#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel {

namespace ReviewStrip {

namespace {

using QuorvelAPI::Instant;

constexpr qint64 hourMicros = 3'600'000'000;
// 2001-01-01 00:00 UTC in microseconds since 1970.
constexpr qint64 referenceMicros = 978'307'200'000'000;

// Division in C++ rounds towards zero, which would move times before the reference up instead of
// down. floorDiv(-1, 4) starts from 0, finds a remainder and unlike signs, and gives -1;
// floorDiv(-8, 4) has no remainder and stays -2.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The reference is itself a full UTC hour, so this rounds down to UTC hours.
Instant hourDown(Instant at)
{
    return Instant{referenceMicros + floorDiv(at.micros - referenceMicros, hourMicros) * hourMicros};
}

// A time on the hour stays: 9:00 gives 9:00, 9:10 gives 10:00.
Instant hourUp(Instant at)
{
    const Instant down = hourDown(at);
    return down == at ? at : Instant{down.micros + hourMicros};
}

} // namespace

// Spans from 8:20 to 17:10 give 8:00 to 18:00, 10 hours, a mark every 2. A single span from 9:20
// to 11:05 would end at 12:00 but is stretched to 13:00, the least of four hours.
Window window(const std::vector<QuorvelKit::DateInterval>& spans, QuorvelAPI::Instant dayStart,
              std::optional<QuorvelAPI::Instant> endClip)
{
    // Without spans the window runs from 9 to 17 hours after the day's start. With spans this
    // default is dropped, not merged.
    Instant earliest{dayStart.micros + 9 * hourMicros};
    Instant latest{earliest.micros + 8 * hourMicros};
    if (!spans.empty()) {
        earliest = spans.front().start;
        latest = spans.front().end;
        for (const QuorvelKit::DateInterval& span : spans) {
            earliest = std::min(earliest, span.start);
            latest = std::max(latest, span.end);
        }
    }
    Window result;
    // A span begun the day before does not pull the window back past the day's start.
    result.start = std::max(hourDown(earliest), dayStart);
    const Instant shortest{result.start.micros + 4 * hourMicros};
    result.end = std::max(hourUp(latest), shortest);
    // The clip may shorten the window, but not below four hours: with a start of 9:00, a clip at
    // 11:00 ends it at 13:00.
    if (endClip) result.end = std::min(result.end, std::max(*endClip, shortest));
    result.hours = (result.end.micros - result.start.micros) / hourMicros;
    result.step = result.hours < 7 ? 1 : result.hours <= 12 ? 2 : 3;
    return result;
}

// Linear: with a window from 8:00 to 18:00 and a width of 500, 10:30 lies at 125. Times outside
// the window give positions outside the strip, so spans go through fit() first.
double x(QuorvelAPI::Instant date, const Window& window, double width)
{
    const double span = double(window.end.micros - window.start.micros);
    if (span <= 0) return 0;
    return width * double(date.micros - window.start.micros) / span;
}

// A span wholly outside shrinks to no length at the nearer edge. std::clamp needs a window whose
// start is not after its end, which window() ensures.
QuorvelKit::DateInterval fit(QuorvelKit::DateInterval span, const Window& window)
{
    const Instant start = std::clamp(span.start, window.start, window.end);
    const Instant end = std::max(std::min(span.end, window.end), start);
    return {start, end};
}

std::vector<QuorvelAPI::Instant> marks(const Window& window)
{
    std::vector<Instant> found;
    // The end gets a mark only when the step divides the hours: 10 hours by 2 give six marks, 7
    // hours by 2 stop at the sixth hour. The lower bound of 1 keeps a step of 0 from looping
    // forever.
    for (qint64 n = 0; n <= window.hours; n += std::max<qint64>(1, window.step))
        found.push_back(Instant{window.start.micros + n * hourMicros});
    return found;
}

// Starts the label 12 left of its mark and keeps it inside the strip: at a width of 500, a mark at
// 0 gives 0 and one at 500 gives 474. In a strip narrower than 26 the left edge wins.
double labelX(double markX, double width) { return std::max(0.0, std::min(markX - 12, width - 26)); }

} // namespace ReviewStrip

ReviewStripModel::ReviewStripModel(QObject* parent)
    : QObject(parent)
{
}

QuorvelKit::Tracker* ReviewStripModel::tracker() const { return m_tracker.data(); }

void ReviewStripModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    m_trackerConnections.track(m_tracker, &QuorvelKit::Tracker::visibleChanged, this, &ReviewStripModel::recompute);
    emit inputChanged();
    recompute();
}

void ReviewStripModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    emit inputChanged();
    recompute();
}

void ReviewStripModel::setDay(const QString& day)
{
    if (m_day == day) return;
    m_day = day;
    emit inputChanged();
    recompute();
}

void ReviewStripModel::setItems(const QVariantList& items)
{
    m_items = items;
    emit inputChanged();
    recompute();
}

void ReviewStripModel::setSelected(const QString& selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    emit inputChanged();
    recompute();
}

void ReviewStripModel::setWidth(double width)
{
    // qFuzzyCompare compares relatively and is of no use against 0; adding 1 to both sides avoids
    // that.
    if (qFuzzyCompare(m_width + 1, width + 1)) return;
    m_width = width;
    emit inputChanged();
    recompute();
}

// Builds the lists aside, then swaps them in and emits changed() once, whether or not anything
// differs.
void ReviewStripModel::recompute()
{
    QVariantList hourMarks;
    QVariantList bars;
    QVariantList itemMarks;
    const std::optional<QuorvelKit::DayKey> day = QuorvelKit::DayKey::parse(m_day);
    if (m_tracker && day) {
        const QuorvelKit::Tracker& tracker = *m_tracker;
        const QuorvelKit::UserTime& time = tracker.time();
        const QuorvelAPI::Instant now = m_desktop ? m_desktop->model().now() : QuorvelAPI::Instant{};
        const QuorvelAPI::Instant dayStart = time.startOfDay(*day);

        std::vector<QuorvelKit::DateInterval> spans;
        const auto entries = tracker.entriesOnDay({*day});
        // A running entry reaches to now, but no entry ends before its own start.
        for (const QuorvelAPI::TimeEntryResponse& entry : entries)
            spans.push_back({entry.start, std::max(entry.start, entry.stop.value_or(std::max(entry.start, now)))});
        std::vector<ReviewItem> items;
        for (const QVariant& value : m_items)
            if (const auto* item = variantValue<ReviewItem>(value)) {
                items.push_back(*item);
                // Items widen the window too, so one outside the tracked entries is still on the
                // strip.
                spans.push_back(item->range());
            }
        const ReviewStrip::Window window = ReviewStrip::window(spans, dayStart);
        m_window = window;
        const double width = m_width;

        for (const QuorvelAPI::Instant at : ReviewStrip::marks(window)) {
            const double markX = ReviewStrip::x(at, window, width);
            hourMarks.append(QVariantMap{{QStringLiteral("x"), markX},
                                         {QStringLiteral("labelX"), ReviewStrip::labelX(markX, width)},
                                         {QStringLiteral("text"), clockText(at, time)}});
        }
        // The entries' spans were pushed first and in this order, so counting along finds each
        // entry's span; the items' spans follow after them.
        std::size_t index = 0;
        for (const QuorvelAPI::TimeEntryResponse& entry : entries) {
            const QuorvelKit::DateInterval fitted = ReviewStrip::fit(spans[index++], window);
            const double from = ReviewStrip::x(fitted.start, window, width);
            const QuorvelAPI::ProjectResponse* project = tracker.catalog().project(entry.projectId);
            // At least 2 wide, so that a very short entry remains visible; the items' marks below
            // get at least 4.
            bars.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                    {QStringLiteral("x"), from},
                                    {QStringLiteral("width"), std::max(2.0, ReviewStrip::x(fitted.end, window, width) - from)},
                                    {QStringLiteral("color"), project ? project->color : QString()}});
        }
        for (const ReviewItem& item : items) {
            const QuorvelKit::DateInterval fitted = ReviewStrip::fit(item.range(), window);
            const double from = ReviewStrip::x(fitted.start, window, width);
            itemMarks.append(QVariantMap{{QStringLiteral("id"), item.id()},
                                         {QStringLiteral("x"), from},
                                         {QStringLiteral("width"), std::max(4.0, ReviewStrip::x(fitted.end, window, width) - from)},
                                         {QStringLiteral("selected"), item.id() == m_selected},
                                         {QStringLiteral("dashed"), !item.entry().has_value()}});
        }
    } else {
        // Without a tracker or a readable day there is no window, and the empty lists clear the
        // strip.
        m_window.reset();
    }
    m_hourMarks = hourMarks;
    m_bars = bars;
    m_itemMarks = itemMarks;
    emit changed();
}

} // namespace Quorvel

namespace Quorvel {

Desktop* ReviewStripModel::desktop() const { return m_desktop.data(); }

} // namespace Quorvel

#include "moc_ReviewStrip.cpp"
