#include "Palette/QuickEntryRows.h"

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"

#include <array>

namespace Quorvel {

namespace {

constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerMinute = 60 * microsPerSecond;

double seconds(QuorvelAPI::Instant from, QuorvelAPI::Instant to)
{
    return double(to.micros - from.micros) / double(microsPerSecond);
}

} // namespace

std::vector<QuickSection> QuickEntryRows::startTimePage() const
{
    const std::optional<Entry> running = tracker->running();
    if (!running) return {};
    const QString query = trimmedBlanks(quick->query());
    if (query.isEmpty()) {
        // Whole minutes since 1970, rounded down.
        const qint64 micros = now.micros;
        const qint64 base = (micros >= 0 ? micros / microsPerMinute : (micros - microsPerMinute + 1) / microsPerMinute)
                            * microsPerMinute;
        QuickSection section{QStringLiteral("start"),
                             QStringLiteral("Started at ") + shortClock(running->start) + dayLabel(running->start)
                                 + QStringLiteral(". Type another time, or pick one."),
                             {}};
        for (const qint64 minutes : std::array<qint64, 4>{5, 15, 30, 60}) {
            const Instant candidate = Instant::fromMicros(base - minutes * microsPerMinute);
            const QString title = minutes == 60 ? QStringLiteral("An hour ago")
                                                : QString::number(minutes) + QStringLiteral(" minutes ago");
            section.rows.push_back(startRow(*running, candidate, QStringLiteral("start:") + QString::number(minutes), title));
        }
        return {std::move(section)};
    }
    const std::optional<Instant> candidate = tracker->time().parseStartTime(query, now);
    if (!candidate) return {};
    const QString title = QStringLiteral("Started at ") + shortClock(*candidate) + dayLabel(*candidate);
    return {QuickSection{QStringLiteral("start"), std::nullopt,
                         {startRow(*running, *candidate, QStringLiteral("start:typed"), title)}}};
}

QuickRow QuickEntryRows::startRow(const Entry& entry, Instant candidate, const QString& id, const QString& title) const
{
    const std::optional<QString> message = startRefusal(candidate);
    QuickRow row;
    row.id = id;
    row.title = title;
    row.symbol = QStringLiteral("clock");
    if (message) {
        row.detail = *message;
        row.tone = QuickRow::Tone::blocked;
    } else {
        row.detail = QuorvelKit::Durations::clock(seconds(entry.start, now)) + QStringLiteral(" → ")
                     + QuorvelKit::Durations::clock(seconds(candidate, now));
    }
    row.primary = QuickAction{message ? QStringLiteral("Can’t change") : QStringLiteral("Change start"),
                              message.has_value(), [rows = *this, message, entry, candidate] {
                                  return rows.changeStart(message, entry, candidate);
                              }};
    return row;
}

std::optional<QString> QuickEntryRows::startRefusal(Instant start) const
{
    if (start > now) return QStringLiteral("That is after now.");
    if (tracker->isDateLocked(start)) {
        if (const std::optional<QuorvelKit::EntryRules> rules = tracker->rules()) {
            const QString message = rules->lockMessage(tracker->time());
            if (!message.isEmpty()) return message;
        }
    }
    return std::nullopt;
}

QString QuickEntryRows::dayLabel(Instant date) const
{
    const QuorvelKit::UserTime& time = tracker->time();
    const QuorvelKit::DayKey day = time.dayKey(date);
    if (day == time.dayKey(now)) return {};
    return u' ' + time.dayTitle(day, now).toLower();
}

QCoro::Task<void> QuickEntryRows::changeStart(std::optional<QString> message, Entry entry, Instant start) const
{
    if (message || !quick || !tracker) return finished();
    QuorvelKit::EntryRequest request{QuorvelKit::details(entry), start, entry.stop, std::nullopt};
    const QString summary = QStringLiteral("Started at ") + shortClock(start) + dayLabel(start);
    return quick->update(std::move(entry), std::move(request), summary);
}

} // namespace Quorvel
