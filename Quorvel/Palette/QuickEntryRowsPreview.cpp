// The row that commits a typed sentence: it starts a timer or adds a
// finished entry, says what that entry will carry, and is blocked or leads to
// what is missing when the sentence cannot be saved as it stands.
#include "Palette/QuickEntryRows.h"

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Palette/QuickEntry.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <QCoroTask>

#include <algorithm>
#include <memory>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
namespace Durations = QuorvelKit::Durations;
namespace EntrySentence = QuorvelKit::EntrySentence;

namespace {

// Builds one row from a reading of the sentence. previewRow resolves the reading's time to a span,
// and the span's missing or present stop decides between a timer and a finished entry everywhere
// after that. The checks yield a blocking message or a list of missing fields, and these two steer
// the primary action, the detail and the tone alike. Details, span and summary are copied into a
// Commit, which the actions hold by value, so that a click long after the listing saves what the
// row showed. The listing's fixed "now" serves all comparisons; only an untimed timer asks the
// palette for the time again.
constexpr qint64 minuteMicros = 60'000'000;
// In seconds, to compare with secondsSince, whereas minuteMicros compares raw microsecond counts.
constexpr double twelveHours = 43'200;

// What a commit of the sentence needs once the row is gone: the palette, the
// details and times, and the summary.
struct Commit {
    // Turns null when the palette is destroyed, so a commit held by an old action does nothing
    // instead of calling into a dead object.
    QPointer<QuickEntry> quick;
    EntryDetails details;
    // Without a stop it means a timer, with one a finished entry; run() branches on nothing else.
    EntrySentence::Span span;
    // Matters only without a stop. A row listed at 10:00 and run at 10:02 passes 10:02 as the
    // start when this is false, and the start shown in the row when it is true.
    bool typedTime = false;
    QString summary;

    // A timer without a typed time starts when the commit runs.
    QCoro::Task<void> run() const
    {
        // All members are read before the first co_await, so the Commit itself may be destroyed
        // while the palette's call is still pending. Keep later reads of members out of the part
        // after it.
        QPointer<QuickEntry> palette = quick;
        if (!palette) co_return;
        // Named values only: GCC 12 destroys some coroutine parameters made
        // from temporaries twice.
        QString text = summary;
        if (span.stop) {
            EntryRequest request{details, span.start, span.stop, std::nullopt};
            co_await palette->createEntry(std::move(request), std::move(text));
        } else {
            EntryDetails copy = details;
            const Instant start = typedTime ? span.start : palette->now();
            co_await palette->startTimer(std::move(copy), start, std::move(text));
        }
    }
};

} // namespace

// An entry that is still running has no stop and adds nothing, so the list can be empty on a day
// that has entries. The order is that of the tracker.
QList<Instant> QuickEntryRows::stopsOnDay(const QuorvelKit::DayKey& day) const
{
    QList<Instant> stops;
    for (const TimeEntryResponse& entry : tracker->entriesOnDay({day}))
        if (entry.stop) stops.append(*entry.stop);
    return stops;
}

// Resolves a typed time, or the lack of one, against the listing's now and the user's time
// settings. The stops of a day are handed over as a callback, so they are looked up only for a day
// that is asked for.
EntrySentence::Span QuickEntryRows::spanOf(const std::optional<EntrySentence::Time>& time) const
{
    // The callback owns this copy and does not refer to the row builder that created it.
    const QuickEntryRows rows = *this;
    return EntrySentence::span(time, now, tracker->time(),
                               [rows](const QuorvelKit::DayKey& day) { return rows.stopsOnDay(day); });
}

// An open span is shown as ending now. Only the start's day can add a title: with now at 09:00, a
// span from 23:00 yesterday to 01:00 today gets yesterday's title in front and no day at the stop.
QString QuickEntryRows::spanLabel(const EntrySentence::Span& span) const
{
    const QuorvelKit::UserTime& time = tracker->time();
    QString label;
    const QuorvelKit::DayKey day = time.dayKey(span.start);
    if (day != time.dayKey(now)) label = time.dayTitle(day, now) + u' ';
    return label + shortClock(span.start) + QStringLiteral("–") + shortClock(span.stop.value_or(now));
}

// The id and stacked flag are passed through, because sentenceSections builds two rows this way:
// the preview and the sentence as written. The details must be complete before the rules are
// asked, and the summary before the Commit is built, since later changes to either would not reach
// the copies in the actions.
QuickRow QuickEntryRows::previewRow(const EntrySentence::Reading& reading, bool stacked, const QString& id) const
{
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    const EntrySentence::Span span = spanOf(reading.time);
    const bool isTimer = !span.stop;
    // Null both for a sentence without a project and for an id the catalog does not hold. The
    // details keep the id in either case.
    const QuorvelAPI::ProjectResponse* project = catalog.project(reading.projectID);

    EntryDetails details;
    details.description = reading.description;
    details.projectId = reading.projectID;
    details.taskId = reading.taskID;
    details.tagIds.assign(reading.tagIDs.begin(), reading.tagIDs.end());
    // What the detail shows is what is saved: the sentence's "$", else the
    // project's own default (none for no project or an unknown one).
    const bool billable = reading.billable || (project && project->isBillable);
    // With neither a "$" nor a known project the field stays unset, which is not the same as
    // false.
    if (reading.billable || project) details.isBillable = billable;

    // In seconds: the length of a finished entry, or the time a timer would already have run.
    const double duration = span.stop.value_or(now).secondsSince(span.start);
    const QString verb = isTimer ? QStringLiteral("Start") : QStringLiteral("Add");
    const std::optional<QString> quoted = reading.description.isEmpty()
                                              ? std::nullopt
                                              : std::optional(u'“' + reading.description + u'”');

    // 1. Validation: at most one blocking message, and the missing fields.
    std::optional<QString> blocking;
    std::vector<QuorvelKit::MissingField> missing;
    const auto rules = tracker->rules();
    // At most one message results, as the lock is looked at only when the start is not after now.
    if (isTimer) {
        // A timer may lie up to a minute ahead: at 10:00:00 a start of 10:01:00 passes and
        // 10:01:01 is refused. A finished entry gets no such allowance.
        if (span.start.micros - now.micros > minuteMicros)
            blocking = QStringLiteral("A timer can’t start after now.");
        else
            blocking = lockRefusal(span.start);
    } else {
        if (span.start > now)
            blocking = QStringLiteral("That starts after now.");
        else
            blocking = lockRefusal(span.start);
        // Asked for finished entries only, so a timer can start with fields still missing. Without
        // rules nothing counts as missing.
        if (rules) missing = rules->missingFields(details, project);
    }

    // 2. The start phrase.
    std::optional<QString> phrase;
    // A finished entry always gets a phrase. A timer gets one only when it starts more than a
    // minute back, so a start exactly 60 seconds ago still reads as now.
    if (!isTimer)
        phrase = spanLabel(span);
    else if (now.micros - span.start.micros > minuteMicros)
        phrase = QStringLiteral("since ") + shortClock(span.start) + dayLabel(span.start);

    // 3. The missing fields in words.
    QStringList needs;
    // The words go into the detail, while these flags choose the primary action.
    bool needsProject = false;
    bool needsTask = false;
    bool needsTag = false;
    for (const QuorvelKit::MissingField& field : missing) {
        switch (field.field) {
        case QuorvelKit::DetailField::description: needs.append(QStringLiteral("Needs a description")); break;
        case QuorvelKit::DetailField::projectId:
            needs.append(QStringLiteral("Needs a project"));
            needsProject = true;
            break;
        case QuorvelKit::DetailField::taskId:
            needs.append(QStringLiteral("Needs a task"));
            needsTask = true;
            break;
        case QuorvelKit::DetailField::tagIds:
            needs.append(QStringLiteral("Needs a tag"));
            needsTag = true;
            break;
        }
    }

    // 5. The summary of the commit.
    QString summary;
    // An untimed timer described as “Review” gives "Timer started “Review”". A finished entry
    // without a description gives "Added time · " and the span.
    if (isTimer) {
        summary = QStringLiteral("Timer started");
        if (quoted) summary += u' ' + *quoted;
        if (phrase) summary += u' ' + *phrase;
    } else {
        summary = QStringLiteral("Added ") + quoted.value_or(QStringLiteral("time")) + QStringLiteral(" · ")
                  + spanLabel(span);
    }

    // The values follow the order in which Commit declares its fields. Both the primary and the
    // secondary action copy this object.
    const Commit commit{QPointer<QuickEntry>(quick), details, span, reading.time.has_value(), summary};

    // 6. The primary action.
    QuickRow row;
    row.id = id;
    row.stacked = stacked;
    QPointer<QuickEntry> palette(quick);
    // The order of the tests is the order of help. A blocking message comes first because no added
    // field would lift it, then project or task, then tag, then description.
    if (blocking) {
        row.primary = QuickAction{QStringLiteral("Can’t save"), true, [] { return finished(); }};
    } else if (needsProject || needsTask) {
        // One page serves both cases, since it hands back a project together with an optional
        // task; only the label tells which is wanted.
        row.primary = QuickAction{needsTask ? QStringLiteral("Choose a task") : QStringLiteral("Choose a project"), true,
                                  [palette] {
                                      if (palette) {
                                          palette->push(QuickEntry::ProjectPage{
                                              QStringLiteral("Project"),
                                              [palette](std::optional<QString> projectId, std::optional<QString> taskId) {
                                                  // Closing the page ends this function object: only
                                                  // locals are used after it.
                                                  const QPointer<QuickEntry> q = palette;
                                                  if (!q) return;
                                                  // The page closes whatever was picked. Without a
                                                  // project no chip is added and the sentence stays as
                                                  // it was.
                                                  q->pop();
                                                  if (projectId)
                                                      q->addChip(EntrySentence::ProjectChip{*projectId, taskId});
                                              }});
                                      }
                                      return finished();
                                  }};
    } else if (needsTag) {
        // Puts the sign into the sentence so that the tag can be typed right after it.
        row.primary = QuickAction{QStringLiteral("Add a tag"), true, [palette] {
                                      if (palette) palette->appendWord(QStringLiteral("#"));
                                      return finished();
                                  }};
    } else if (!missing.empty()) {
        // Project, task and tag were handled above, so what is left is the description. That can
        // only be typed, hence an action that finishes at once.
        row.primary = QuickAction{QStringLiteral("Describe it"), true, [] { return finished(); }};
    } else {
        row.primary = QuickAction{isTimer ? QStringLiteral("Start timer") : QStringLiteral("Add entry"), false,
                                  [commit] { return commit.run(); }};
    }

    // 7. The detail and the tone.
    QStringList detail;
    QuickRow::Tone tone = QuickRow::Tone::normal;
    if (project) {
        QString name = project->name;
        // The task is named only behind a known project; a task without one does not appear in the
        // detail.
        if (const auto* task = catalog.task(reading.taskID)) name += QStringLiteral(" · ") + task->name;
        detail.append(name);
    }
    // Ids unknown to the catalog are left out of the text, although the details still carry them.
    for (const QString& tagId : reading.tagIDs)
        if (const auto* tag = catalog.tag(tagId)) detail.append(u'#' + tag->name);
    if (billable) detail.append(QStringLiteral("Billable"));
    // Only a timer can lack a phrase, so "now" never appears on a finished entry. It is left out
    // as well when the row is blocked.
    if (phrase)
        detail.append(*phrase + QStringLiteral(" (") + Durations::format(Durations::Format::hm, duration) + u')');
    else if (!blocking && missing.empty())
        detail.append(QStringLiteral("now"));
    if (isTimer) {
        if (const std::optional<TimeEntryResponse> running = tracker->running()) {
            const QString label = u'“'
                                  + (running->description.isEmpty() ? QStringLiteral("No description")
                                                                    : running->description)
                                  + u'”';
            // The running timer would end at or before its own start. With one running since 9:00,
            // a typed start of 8:30 leaves it no time, which earns a warning but does not block.
            if (span.start <= running->start) {
                detail.append(QStringLiteral("stops ") + label + QStringLiteral(", which then has no time"));
                tone = QuickRow::Tone::warning;
            } else {
                // The running entry ends where the new one starts, but not after now, as the start
                // may lie up to a minute ahead, and not before its own start. Running since 9:00,
                // with now at 10:00 and a start of 9:40, it stops at 9:40, and the text names that
                // time because it is more than a minute back.
                const Instant stop = std::max(std::min(span.start, now), running->start);
                QString stops = QStringLiteral("stops ") + label;
                if (now.micros - stop.micros > minuteMicros) stops += QStringLiteral(" at ") + shortClock(stop);
                detail.append(stops);
            }
        }
    }
    // Runs after the check of the running timer so that blocked replaces a warning set there. The
    // length is judged only when nothing blocks: 13 hours are 46,800 seconds, over the limit of
    // 43,200, and give a warning while the action stays usable.
    if (blocking) {
        detail.append(*blocking);
        tone = QuickRow::Tone::blocked;
    } else if (!needs.isEmpty()) {
        detail.append(needs.join(QStringLiteral(" · ")));
        tone = QuickRow::Tone::blocked;
    } else if (duration >= twelveHours) {
        detail.append(QStringLiteral("More than 12 hours. Check the times."));
        tone = QuickRow::Tone::warning;
    }
    row.detail = detail.join(QStringLiteral(" · "));
    row.tone = tone;

    // 8. Title, symbol and colour.
    if (quoted)
        row.title = verb + u' ' + *quoted;
    else
        row.title = isTimer ? QStringLiteral("Start timer") : QStringLiteral("Add time");
    // Warning and blocked share the triangle, and neither takes the project's colour.
    if (tone != QuickRow::Tone::normal) {
        row.symbol = QStringLiteral("exclamationmark.triangle.fill");
    } else {
        row.symbol = isTimer ? QStringLiteral("play.fill") : QStringLiteral("text.badge.plus");
        if (project) row.color = project->color;
    }

    // 9. The secondary action: the same commit with a project picked first.
    if (!blocking && !reading.projectID) {
        const QString pageTitle = quoted ? verb + u' ' + *quoted : verb;
        const bool billableSign = reading.billable;
        row.secondary = QuickAction{
            verb + QStringLiteral(" on a project…"), true, [palette, pageTitle, commit, billableSign] {
                if (!palette) return finished();
                palette->push(QuickEntry::ProjectPage{
                    pageTitle, [palette, commit, billableSign](std::optional<QString> projectId,
                                                          std::optional<QString> taskId) {
                        if (!palette) return;
                        // The commit captured here stays unchanged. After a refused save the page
                        // is still open, and a second pick must start from the original details.
                        Commit picked = commit;
                        picked.details.projectId = projectId;
                        picked.details.taskId = taskId;
                        // Without a "$" the value follows the picked project, as it does above for
                        // a typed one. With it, the true already in the copied details stands
                        // whatever is picked.
                        if (!billableSign) {
                            // The catalog is read when the pick is made, not when the row was
                            // listed. No tracker or an unknown project leaves the field unset.
                            const QuorvelKit::Tracker* tracker = palette->tracker();
                            const auto* project = tracker ? tracker->catalog().project(projectId) : nullptr;
                            picked.details.isBillable =
                                project ? std::optional(project->isBillable) : std::nullopt;
                        }
                        // Through the palette's launcher: a refused commit shows
                        // its error and keeps the page open; only a saved one
                        // closes the palette.
                        palette->launch(QuickAction{QString(), false, [picked] { return picked.run(); }});
                    }});
                return finished();
            }};
    }
    return row;
}

} // namespace Quorvel
