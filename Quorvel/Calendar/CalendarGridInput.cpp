// The calendar grid's pointer handling: where a point lands, hover and the
// cursor, the one drag gesture behind clicks and drags, and what a drag
// comes to (the editor, or a save through the tracker).
#include "Calendar/CalendarGrid.h"

#include "Calendar/CalendarBlock.h"
#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Kit/ActionModel.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Overloaded.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QCoroTask>

#include <cmath>

namespace Quorvel {

namespace {

// Straight-line travel between two points. dragEnded compares it with clickTolerance, so a gesture
// that wanders off and comes back close to its start still counts as a click.
double distance(QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

} // namespace

QuorvelKit::CalendarDrag CalendarGrid::drag() const
{
    // The two lock checks hold a QPointer because CalendarDrag keeps them as callbacks. Once the
    // tracker is gone they answer "not locked" instead of reading a dead object.
    const QPointer<QuorvelKit::Tracker> tracker(m_tracker);
    // Without a tracker the rules still need a time zone to turn days and minutes into instants,
    // so the system zone stands in.
    return QuorvelKit::CalendarDrag(
        m_tracker ? m_tracker->time() : QuorvelKit::UserTime(*QuorvelKit::UserTime::systemTimeZone(), 1, false,
                                                             QuorvelKit::Durations::Format::hm),
        [tracker](Instant date) { return tracker && tracker->isDateLocked(date); },
        [tracker](DayKey day) { return tracker && tracker->isDayLocked(day); });
}

std::optional<CalendarGrid::Slot> CalendarGrid::slot(QPointF point, double w) const
{
    // This return also keeps m_days.size() - 1 from wrapping around below.
    if (m_days.empty()) return std::nullopt;
    const double last = double(m_days.size() - 1);
    // Column as a fraction: 2.7 truncates to the third day. A point in the gutter gives a negative
    // value and lands on the first day, and one past the right edge lands on the last.
    const double quotient = (point.x() - gutter) / w;
    std::size_t column = 0;
    // Clamped in floating point first: a width of 0 or less, or a point that
    // is no number, maps to the first day.
    if (w > 0 && std::isfinite(quotient)) column = std::size_t(std::trunc(std::clamp(quotient, 0.0, last)));
    // NaN is replaced before the clamp, because std::clamp would hand it back unchanged. The
    // result runs from 0 to 1440 inclusive, so the bottom edge means the end of the day.
    double minute = point.y() / minuteHeight;
    if (std::isnan(minute)) minute = 0;
    minute = std::clamp(minute, 0.0, 1440.0);
    return Slot{m_days[column], minute};
}

std::optional<QuorvelKit::CalendarDrag::EntryTarget>
CalendarGrid::dragTarget(const Segments& segments, QPointF point, double w) const
{
    const QuorvelKit::CalendarDrag calendarDrag = drag();
    // Walked from the back, so where blocks overlap the later segment gets the point. sparkOffer
    // uses the same order, and the two must agree on which block is hit.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const QRectF r = blockFrame(*it, w);
        if (!r.contains(point)) continue;
        std::optional<QuorvelKit::CalendarDrag::Edge> edge;
        // An edge can be grabbed only where the entry really starts or ends. For one running from
        // 22:00 to 02:00, the first day's block offers just the start edge and the second day's
        // just the end edge. In a block too short for both zones, the start edge wins.
        if (calendarDrag.canEdit(it->entry())) {
            if (!it->continuesBefore() && point.y() - r.top() < edgeZone)
                edge = QuorvelKit::CalendarDrag::Edge::start;
            else if (!it->continuesAfter() && r.bottom() - point.y() < edgeZone)
                edge = QuorvelKit::CalendarDrag::Edge::end;
        }
        return QuorvelKit::CalendarDrag::EntryTarget{*it, edge};
    }
    return std::nullopt;
}

std::optional<SplitOffer> CalendarGrid::sparkOffer(const Segments& segments, QPointF point, double w) const
{
    // The first block hit from the back settles the answer: when it has no offer, the blocks
    // beneath it are not asked.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const QRectF r = blockFrame(*it, w);
        if (!r.contains(point)) continue;
        // The spot is 18 wide and 17 tall in the top right corner, moved left by the inset. With
        // an inset of 0, a block from x 100 to 160 has its spot at 142 to 160, while a block 40
        // wide or less has none.
        const double k = sparkInset(r, w);
        if (r.width() <= 40 + k) return std::nullopt;
        const QRectF spot(r.right() - k - 18, r.top(), 18, 17);
        if (!spot.contains(point)) return std::nullopt;
        if (!m_tracker || m_tracker->isDateLocked(it->entry().start)) return std::nullopt;
        auto suggestion = suggestionFor(it->entry());
        if (!suggestion) return std::nullopt;
        return SplitOffer{it->entry(), std::move(*suggestion)};
    }
    return std::nullopt;
}

void CalendarGrid::hover(std::optional<QPointF> point, const Segments& segments, double w)
{
    // During a drag the cursor and the preview stay as they are.
    if (m_interaction) return;
    if (!point) {
        m_pointer.reset();
        m_clicked.reset();
        setPreviewing(std::nullopt);
        setCursor(Qt::ArrowCursor);
        return;
    }
    // The column width is stored with the point so that refreshPreview can repeat the hit test
    // later without a pointer event.
    m_pointer = std::pair{*point, w};
    const auto offer = sparkOffer(segments, *point, w);
    // m_clicked holds back the preview of an entry whose offer was just taken. It lasts while the
    // pointer rests on that spot and is dropped once the pointer leaves it or reaches another
    // entry's spot, so coming back previews again.
    if ((offer && m_clicked != offer->entry.id) || (!offer && m_clicked)) m_clicked.reset();
    std::optional<QString> wanted;
    if (!m_clicked && offer) wanted = offer->entry.id;
    if (wanted != m_previewing) setPreviewing(wanted);
    else updateHint(); // the hint follows the segment under the pointer

    if (offer) {
        setCursor(Qt::PointingHandCursor);
        return;
    }
    const auto target = dragTarget(segments, *point, w);
    if (!target) {
        // Empty time shows the cross where an entry can be drawn and the plain arrow on a locked
        // day.
        const auto at = slot(*point, w);
        const bool locked = at && m_tracker && m_tracker->isDayLocked(at->day);
        setCursor(locked ? Qt::ArrowCursor : Qt::CrossCursor);
    } else if (target->edge) {
        setCursor(Qt::SizeVerCursor);
    } else {
        // A block that continues from the day before gets the pointing hand even when its entry
        // can be edited. The open hand is kept for the block that holds the entry's start.
        const bool movable = drag().canEdit(target->segment.entry()) && !target->segment.continuesBefore();
        setCursor(movable ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    }
}

// Repeats the preview choice of hover for a pointer that has not moved, for use when the segments
// change beneath it. It leaves m_clicked and the cursor alone.
void CalendarGrid::refreshPreview(const Segments& segments)
{
    if (m_interaction || !m_pointer) return;
    const auto offer = sparkOffer(segments, m_pointer->first, m_pointer->second);
    std::optional<QString> wanted;
    if (!m_clicked && offer) wanted = offer->entry.id;
    if (wanted != m_previewing) setPreviewing(wanted);
}

void CalendarGrid::dragChanged(QPointF start, QPointF location, const Segments& segments, double w)
{
    const QuorvelKit::CalendarDrag calendarDrag = drag();
    if (!m_interaction) {
        // A press on the spark starts no interaction. dragEnded relies on this: a missing
        // m_interaction sends it to the offer check.
        if (sparkOffer(segments, start, w)) return;
        const auto at = slot(start, w);
        if (!at) return;
        const auto target = dragTarget(segments, start, w);
        const QuorvelKit::CalendarDrag::Target begun =
            target ? QuorvelKit::CalendarDrag::Target{*target}
                   : QuorvelKit::CalendarDrag::Target{QuorvelKit::CalendarDrag::EmptyTarget{}};
        // The first call begins at the press point, not at the current location, and the next call
        // applies the movement. If begin refuses, m_interaction stays empty and a later call tries
        // again.
        if (auto state = calendarDrag.begin(begun, at->day, at->minute)) setInteraction(std::move(state));
        return;
    }
    const auto at = slot(location, w);
    if (!at) return;
    // The distance is measured from the press point each time, not added up from call to call.
    setInteraction(calendarDrag.update(*m_interaction, at->day, at->minute, distance(start, location)));
}

void CalendarGrid::dragEnded(QPointF start, QPointF location, const Segments& segments, double w)
{
    const double moved = distance(start, location);
    // No interaction means the press was on a spark or begin refused it, so only a click on an
    // offer is left to handle.
    if (!m_interaction) {
        if (moved >= clickTolerance) return;
        const auto offer = sparkOffer(segments, start, w);
        if (!offer) return;
        // Set before the offer is handed on, so a refreshPreview under the resting pointer does
        // not bring the preview back.
        m_clicked = offer->entry.id;
        setPreviewing(std::nullopt);
        if (m_desktop) m_desktop->takeSplitOffer(*offer);
        return;
    }
    // Copied first, because the next line clears the member it comes from.
    const QuorvelKit::CalendarDrag::State state = *m_interaction;
    setInteraction(std::nullopt);
    // A click on a proposal or an untracked piece is handled here and returns before finish, so it
    // does not also open the editor for whatever lies beneath. Proposals are tested first and win
    // where the two overlap.
    if (moved < clickTolerance) {
        for (const CalendarPieceRow& piece : proposalPieces(w))
            if (QRectF(piece.x, piece.y, piece.width, piece.height).contains(start)) {
                reviewProposals();
                return;
            }
        for (const CalendarPieceRow& piece : untrackedPieces(w))
            if (QRectF(piece.x, piece.y, piece.width, piece.height).contains(start)) {
                addUntracked(piece.id);
                return;
            }
    }
    finish(drag().end(state), segments);
}

void CalendarGrid::finish(const QuorvelKit::CalendarDrag::Outcome& outcome, const Segments& segments)
{
    // Outcomes name entries by id. An entry that is no longer among the segments is not found, and
    // the open or save is then dropped without a message.
    const auto find = [&](const QString& id) -> std::optional<QuorvelAPI::TimeEntryResponse> {
        for (const DaySegment& s : segments)
            if (s.entry().id == id) return s.entry();
        return std::nullopt;
    };
    std::visit(QuorvelKit::Overloaded{
                   [&](const QuorvelKit::CalendarDrag::OpenOutcome& open) {
                       const auto entry = find(open.entryId);
                       if (!entry) return;
                       EntryEditing editing;
                       editing.entry = *entry;
                       edit(std::move(editing));
                   },
                   [&](const QuorvelKit::CalendarDrag::CreateOutcome& create) {
                       EntryEditing editing;
                       // A drawn range only opens the editor with its times filled in. Nothing is
                       // saved at this point.
                       editing.newRange = QuorvelKit::DateInterval{create.start, create.end};
                       edit(std::move(editing));
                   },
                   [&](const QuorvelKit::CalendarDrag::SaveOutcome& saved) {
                       const auto entry = find(saved.entryId);
                       if (!entry) return;
                       QuorvelKit::EntryRequest request;
                       // The request starts from the entry's current details, so moving or
                       // resizing changes the times and carries the rest over.
                       request.details = QuorvelKit::details(*entry);
                       request.start = saved.start;
                       request.stop = saved.stop;
                       save(*entry, std::move(request));
                   },
               },
               outcome);
}

void CalendarGrid::save(QuorvelAPI::TimeEntryResponse entry, QuorvelKit::EntryRequest request)
{
    // The task can still be waiting when the grid or the tracker is destroyed, so it holds both
    // through QPointer and owns its entry and request. saveEnded follows a failure as well as a
    // success, so a listener is not left waiting.
    m_actions->run(
        [self = QPointer<CalendarGrid>(this), tracker = QPointer<QuorvelKit::Tracker>(m_tracker),
         entry = std::move(entry), request = std::move(request)]() -> QCoro::Task<void> {
            if (!tracker) throw std::runtime_error("");
            // Named before it is awaited: GCC 12 destroys some temporaries of
            // a co_await expression twice.
            QCoro::Task<void> saving = tracker->update(entry, request);
            co_await std::move(saving);
            if (self) emit self->saveEnded();
        },
        [this](std::exception_ptr failure) {
            const QString text = failureSentence(failure, QStringLiteral("Couldn't change the time entry."));
            showError(text);
            emit saveEnded();
        });
}

void CalendarGrid::take(const QuorvelAPI::TimeEntryResponse& entry)
{
    // The suggestion is looked up again at the time of the call, so an entry that no longer has
    // one is ignored. The offer then goes the same way as a click on the spark.
    auto suggestion = suggestionFor(entry);
    if (suggestion && m_desktop) m_desktop->takeSplitOffer(SplitOffer{entry, std::move(*suggestion)});
}

} // namespace Quorvel
