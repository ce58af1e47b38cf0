// The calendar grid's day headers, lane labels, and the pieces of waiting
// proposals and untracked agent work, with their texts.
#include "Calendar/CalendarGrid.h"
#include "Services/AppModel/AppModel.h"

#include "AgentLogs/AgentLogFormat.h"
#include "Entries/EntryRequest.h"
#include "Kit/ClockText.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

#include <algorithm>
#include <map>

namespace Quorvel {

namespace {

// Gives an empty string both for no project and for an id the catalog does not know.
QString projectColor(const QuorvelKit::Catalog& catalog, const std::optional<QString>& projectId)
{
    if (!projectId) return {};
    const auto project = catalog.project(*projectId);
    return project ? project->color : QString();
}

// A piece is one element for a screen reader: its lines as they show.
QString spokenName(const CalendarPieceRow& piece)
{
    return piece.detail.isEmpty() ? piece.title : piece.title + QStringLiteral(", ") + piece.detail;
}

} // namespace

// Builds one piece per waiting proposal and shown day it touches. dragEnded calls it again for its
// hit test with the grid's current width, so a change to the geometry here also moves the area
// that can be clicked.
std::vector<CalendarPieceRow> CalendarGrid::proposalPieces(double w) const
{
    std::vector<CalendarPieceRow> pieces;
    if (!m_tracker) return pieces;
    const QuorvelKit::UserTime& time = m_tracker->time();
    const Instant current = now();
    const double r = laneReserve();
    for (const QuorvelKit::AgentProposal& proposal : waitingProposals()) {
        std::optional<QuorvelAPI::TimeEntryResponse> entry;
        // A proposal to change an entry is laid over that entry as it stands now, so fields it
        // leaves out can come from there. A proposal for a new entry passes none.
        if (proposal.entryId) entry = m_tracker->entry(*proposal.entryId);
        const QuorvelKit::EntryRequest request = proposal.entryRequest(entry, current);
        // Without a stop there is no span to draw.
        if (!request.stop) continue;
        // A change that touches neither start nor stop would only cover the entry's own block, so
        // it gets no piece.
        if (proposal.entryId && !proposal.fields.start && !proposal.fields.stop) continue;
        const Instant start = request.start;
        const Instant stop = *request.stop;
        for (int i = 0; i < int(m_days.size()); ++i) {
            const DayKey& day = m_days[i];
            // The end of the day is the next day's own start, not 24 hours later, since a clock
            // change can make a day 23 or 25 hours long.
            const Instant dayStart = time.startOfDay(day);
            const Instant dayEnd = time.startOfDay(time.addingDays(1, day));
            // Both comparisons are strict, so a proposal that stops exactly at midnight leaves no
            // empty piece on the next day.
            if (!(start < dayEnd && stop > dayStart)) continue;
            // The span is cut to this day. On ordinary days, 22:00 to 01:30 becomes minutes 1320
            // to 1440 on the first and 0 to 90 on the second.
            const double s = std::max(dayStart, start).secondsSince(dayStart);
            const double e = std::min(dayEnd, stop).secondsSince(dayStart);
            bool overlapping = false;
            // The test uses the proposal's whole span, not the part cut to this day. A running
            // entry has no stop and counts as lasting until now.
            for (const auto& other : m_tracker->entriesOnDay({day}))
                if (other.start < stop && other.stop.value_or(current) > start) {
                    overlapping = true;
                    break;
                }
            CalendarPieceRow piece;
            // The day is part of the id, because a proposal that crosses midnight yields several
            // pieces that must stay distinct.
            piece.id = proposal.id + u'|' + day.description();
            // A piece that collides with an entry moves to the right half of the column, leaving
            // the left half of the entry in view. With w at 200 and r at 20, it sits 90 into the
            // column and is 86 wide. Without a collision it sits 4 in and is 172 wide.
            const double half = (w - r) / 2;
            if (overlapping) {
                piece.x = gutter + i * w + half;
                piece.width = std::max(4.0, half - 4);
            } else {
                piece.x = gutter + i * w + 4;
                piece.width = std::max(4.0, w - r - 8);
            }
            piece.y = s / 60 * minuteHeight;
            // The minimum of 14 keeps a proposal of a minute or two visible and large enough to
            // click, though it then reaches past its real stop.
            piece.height = std::max(14.0, (e / 60 - s / 60) * minuteHeight);
            piece.title = request.details.description.isEmpty() ? QStringLiteral("No description")
                                                                : request.details.description;
            // The second line appears only above a height of 40, and pieces under 24 lose their
            // top inset as well, so that the title still fits.
            if (piece.height > 40)
                piece.detail = proposal.entryId ? QStringLiteral("Proposed change \u00B7 not applied")
                                                : QStringLiteral("Proposed \u00B7 not saved");
            piece.topInset = piece.height < 24 ? 0 : 3;
            piece.color = projectColor(m_tracker->catalog(), request.details.projectId);
            piece.help = QStringLiteral("Proposed by ") + proposal.client.value_or(QStringLiteral("an agent")) +
                         QStringLiteral(". Click to review.");
            piece.accessibleName = spokenName(piece);
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// Collects the times that waiting proposals already speak for, which untrackedBlocks passes to the
// advisor. Unlike proposalPieces, it keeps changes that leave the times alone and does not limit
// itself to the shown days.
std::vector<QuorvelKit::DateInterval> CalendarGrid::coveredSpans() const
{
    std::vector<QuorvelKit::DateInterval> covered;
    if (!m_tracker) return covered;
    const Instant current = now();
    for (const QuorvelKit::AgentProposal& proposal : waitingProposals()) {
        std::optional<QuorvelAPI::TimeEntryResponse> entry;
        if (proposal.entryId) entry = m_tracker->entry(*proposal.entryId);
        const QuorvelKit::EntryRequest request = proposal.entryRequest(entry, current);
        if (!request.stop) continue;
        // A stop before the start is raised to the start, giving an empty interval instead of a
        // backwards one.
        covered.push_back(QuorvelKit::DateInterval{request.start, std::max(*request.stop, request.start)});
    }
    return covered;
}

// Computes the blocks afresh from entries, proposals and locks. untrackedPieces, addUntracked and
// dismissUntracked read the stored m_untrackedBlocks instead, so they share one list and its ids
// until that is replaced.
std::vector<UntrackedBlock> CalendarGrid::untrackedBlocks() const
{
    if (!m_tracker || m_days.empty()) return {};
    const auto covered = coveredSpans();
    SplitAdvisor* splits = advisor();
    if (!splits) return {};
    const QPointer<QuorvelKit::Tracker> tracker(m_tracker);
    return splits->untrackedBlocks(
        m_days, m_tracker->entriesOnDay(m_days), m_tracker->time(), m_tracker->catalog().projects(), covered,
        [tracker](const DayKey& day) { return tracker && tracker->isDayLocked(day); }, now());
}

std::vector<CalendarPieceRow> CalendarGrid::untrackedPieces(double w) const
{
    std::vector<CalendarPieceRow> pieces;
    if (!m_tracker) return pieces;
    const QuorvelKit::UserTime& time = m_tracker->time();
    const QuorvelKit::Catalog& catalog = m_tracker->catalog();
    const double r = laneReserve();
    for (const UntrackedBlock& block : m_untrackedBlocks) {
        const int i = dayIndex(block.day);
        // The stored blocks may belong to a day that is not among those shown, and such a block
        // has no column.
        if (i < 0) continue;
        const Instant dayStart = time.startOfDay(block.day);
        // Start and end are measured from the block's own day and not cut to it, so a stretch is
        // expected to lie within that day.
        const double s = block.stretch.range.start.secondsSince(dayStart);
        const double e = block.stretch.range.end.secondsSince(dayStart);
        CalendarPieceRow piece;
        piece.id = block.id();
        piece.x = gutter + i * w + 4;
        piece.width = std::max(4.0, w - r - 8);
        piece.y = s / 60 * minuteHeight;
        piece.height = std::max(14.0, (e / 60 - s / 60) * minuteHeight);
        QStringList names;
        // Ids the catalog does not know are skipped. The title takes the first three names, while
        // the colour comes from the first project that has one, even if that is the fourth.
        for (const QString& id : block.stretch.projects)
            if (const auto project = catalog.project(id)) {
                if (piece.color.isEmpty()) piece.color = project->color;
                if (names.size() < 3) names << project->name;
            }
        const QString range = clockText(block.stretch.range.start, time) + QStringLiteral("\u2013") +
                              clockText(block.stretch.range.end, time);
        // With no known project the title opens with "Not tracked", so the time range does not
        // stand alone.
        piece.title = (names.isEmpty() ? QStringLiteral("Not tracked") : names.join(QStringLiteral(", "))) +
                      QStringLiteral(" \u00B7 ") + range;
        if (piece.height > 40) piece.detail = QStringLiteral("Agents at work \u00B7 not tracked");
        piece.topInset = piece.height < 24 ? 0 : 3;
        piece.help = QStringLiteral("Agents were at work ") + range +
                     QStringLiteral(" with nothing tracked. Click to add an entry for it.");
        piece.accessibleName = spokenName(piece);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<CalendarHeaderRow> CalendarGrid::dayHeaders() const
{
    std::vector<CalendarHeaderRow> headers;
    if (!m_tracker) return headers;
    const QuorvelKit::UserTime& time = m_tracker->time();
    std::map<DayKey, int> reviewCounts;
    // An item is counted on the day it starts, so one that crosses midnight does not show up in
    // two headers.
    if (m_desktop)
        for (const ReviewItem& item : m_desktop->reviewItems(m_days, *m_tracker))
            ++reviewCounts[time.dayKey(item.range().start)];
    const DayKey today = time.dayKey(now());
    for (const DayKey& day : m_days) {
        CalendarHeaderRow header;
        header.id = int(headers.size());
        header.day = day.description();
        // The weekday is taken at noon, well away from midnight, where a clock change could put
        // the instant on the neighbouring day.
        header.weekday = time.formatDate(time.dateAtTime(day, 12, 0), QStringLiteral("EEE")).toUpper();
        header.locked = m_tracker->isDayLocked(day);
        header.dayNumber = QString::number(day.day);
        header.today = day == today;
        double seconds = 0;
        // Adds up the segments, which are already split by day, so an entry over midnight gives
        // each day its own part. Overlapping entries count in full: minutes 540 to 600 and 570 to
        // 630 make two hours, not one and a half.
        for (const DaySegment& s : m_segments)
            if (s.day() == day) seconds += (s.endMinute - s.startMinute) * 60;
        header.total = seconds > 0 ? QuorvelKit::Durations::short_(seconds) : QStringLiteral("\u2013");
        // Days with nothing to review keep the header's default count and get no scope. The scope
        // names just this day, so that a review opened from the header can be limited to it.
        if (const auto it = reviewCounts.find(day); it != reviewCounts.end()) {
            header.reviewCount = it->second;
            header.reviewScope = QVariantMap{{QStringLiteral("days"), QStringList{day.description()}}};
        }
        if (const auto* activity = activityDay(day); activity && activity->hasActivity()) {
            header.showsFocus = true;
            header.focus = QuorvelKit::Durations::short_(activity->attentionTime());
        }
        headers.push_back(std::move(header));
    }
    return headers;
}

QVariantList CalendarGrid::laneLabels() const
{
    QVariantList labels;
    // m_sources is read only after this check, so the order of the two matters.
    if (!showsActivityColumn()) return labels;
    labels.append(QVariantMap{{QStringLiteral("text"), QStringLiteral("Focus")},
                              {QStringLiteral("width"), 44},
                              {QStringLiteral("help"), QString()}});
    // Each source adds 36 to the 44 of the focus lane, so two sources make 116 in all. The short
    // label is what shows, and the full one goes into the help text.
    for (const auto source : *m_sources)
        labels.append(QVariantMap{{QStringLiteral("text"), QuorvelKit::AgentSources::shortLabel(source)},
                                  {QStringLiteral("width"), 36},
                                  {QStringLiteral("help"), QuorvelKit::AgentSources::label(source)}});
    return labels;
}

QString CalendarGrid::helpAt(double x, double y) const
{
    const QPointF p(x, y);
    // Proposals are searched before untracked pieces, the same order in which dragEnded handles a
    // click, so the help describes what a click would do. It reads the rows already in the models
    // instead of building pieces again.
    for (const auto* list : {m_proposals, m_untracked})
        for (const CalendarPieceRow& piece : list->rows())
            if (QRectF(piece.x, piece.y, piece.width, piece.height).contains(p)) return piece.help;
    return {};
}

// Looks at untracked pieces alone, so it still returns an id where a proposal lies over the same
// point. An empty string means there is none.
QString CalendarGrid::untrackedAt(double x, double y) const
{
    const QPointF p(x, y);
    for (const CalendarPieceRow& piece : m_untracked->rows())
        if (QRectF(piece.x, piece.y, piece.width, piece.height).contains(p)) return piece.id;
    return {};
}

void CalendarGrid::reviewProposals()
{
    // Does nothing when a review is already open, so a second click does not start it again.
    if (ProposalInbox* proposals = inbox(); proposals && !proposals->reviewing()) proposals->setReviewing(true);
}

void CalendarGrid::addUntracked(const QString& id)
{
    SplitAdvisor* splits = advisor();
    if (!m_tracker || !splits || !m_app) return;
    // The id comes from a piece that may be older than the current list. If its block is gone, the
    // loop ends and nothing opens. A match opens the editor with the advisor's draft and does not
    // save an entry by itself.
    for (const UntrackedBlock& block : m_untrackedBlocks)
        if (block.id() == id) {
            edit(splits->editingForUntracked(block, *m_tracker));
            return;
        }
}

void CalendarGrid::dismissUntracked(const QString& id)
{
    SplitAdvisor* splits = advisor();
    if (!splits) return;
    // The block is found by id as in addUntracked, and an unknown id is ignored. Returning right
    // after the call means the loop does not continue over a list that the dismissal might have
    // changed.
    for (const UntrackedBlock& block : m_untrackedBlocks)
        if (block.id() == id) {
            splits->dismissUntracked(block);
            return;
        }
}

} // namespace Quorvel
