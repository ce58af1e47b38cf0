/*
 * Turns a split suggestion, an entry's start and stop and the tracker's catalog into what a chip
 * displays. The inputs are stored as given, and each getter computes its result from them on
 * request, so the setters and the ticker only have to announce that a reread is due. The signal
 * inputsChanged covers values that follow from the inputs alone, while figuresChanged covers those
 * that also move with the clock. Both the coloured parts and the spoken label take their figures
 * from seconds(), which keeps them in agreement. Hovering runs beside this through a keyed task
 * that opens the evidence after a rest.
 */
#include "Splits/SplitSuggestionView/SplitSuggestionChipModel.h"

#include "Kit/SplitActionTitle.h"
#include "Kit/Ticker.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "Splits/SplitSuggestionView/EvidenceStripModel.h"
#include "Support/Async.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QStringList>

namespace Quorvel {

SplitSuggestionChipModel::SplitSuggestionChipModel(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QuorvelKit::AppClock::now(); })
    , m_ticker(new Ticker(this))
{
    connect(m_ticker, &Ticker::ticked, this, &SplitSuggestionChipModel::figuresChanged);
    // The tick rate follows m_stop, and setStop() has not run yet, so the first rate is chosen
    // here.
    scheduleChanged();
}

SplitSuggestionChipModel::~SplitSuggestionChipModel() = default;

QuorvelKit::Tracker* SplitSuggestionChipModel::tracker() const { return m_tracker.data(); }

const QuorvelKit::Catalog* SplitSuggestionChipModel::catalog() const { return m_tracker ? &m_tracker->catalog() : nullptr; }

void SplitSuggestionChipModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_tracker = tracker;
    // The previous catalog is let go first; otherwise its project changes would go on refreshing a
    // chip that now reads another tracker.
    m_trackerConnections.reset();
    // The face reads the projects' names and colours.
    if (tracker)
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, [this] {
            emit inputsChanged();
            emit figuresChanged();
        });
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setTime(const QVariant& time)
{
    // The variants are stored without an equality test, so assigning the same value again still
    // emits both signals.
    m_time = time;
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setSuggestion(const QVariant& suggestion)
{
    m_suggestion = suggestion;
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setStart(const QVariant& start)
{
    m_start = start;
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setStop(const QVariant& stop)
{
    m_stop = stop;
    // A stop that appears or is cleared changes which tick rate applies, so the rate is chosen
    // again before listeners reread the figures.
    scheduleChanged();
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setSecondary(const QColor& secondary)
{
    if (secondary == m_secondary) return;
    m_secondary = secondary;
    emit inputsChanged();
    emit figuresChanged();
}

void SplitSuggestionChipModel::setClock(std::function<QuorvelAPI::Instant()> clock)
{
    // Copied here and then moved on, so that the model and its ticker read the same time source.
    // The order matters, as the parameter cannot be relied on after the move.
    m_clock = clock;
    m_ticker->setClock(std::move(clock));
    emit figuresChanged();
}

void SplitSuggestionChipModel::scheduleChanged()
{
    // Every minute while the entry runs, else hourly.
    m_ticker->setMinutely(!instantOf(m_stop).has_value());
}

bool SplitSuggestionChipModel::showsTitle() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    return s && s->stretches.has_value();
}

QString SplitSuggestionChipModel::title() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const auto* t = variantValue<QuorvelKit::UserTime>(m_time);
    return s && t ? splitActionTitle(*s, *t) : QString();
}

std::vector<double> SplitSuggestionChipModel::seconds() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const std::optional<QuorvelAPI::Instant> start = instantOf(m_start);
    if (!s || !start) return {};
    // A running entry is measured up to the present: started at 14:00 and read at 14:45, it has
    // 2700 seconds to share out. The clock is called even when a stop exists, because value_or
    // evaluates its argument first, so m_clock must hold a callable.
    const QuorvelAPI::Instant end = instantOf(m_stop).value_or(m_clock());
    return SplitApplier::roundedSeconds(*s, end.secondsSince(*start));
}

QVariantList SplitSuggestionChipModel::parts() const
{
    QVariantList list;
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    if (!s || !catalog()) return list;
    const std::vector<double> figures = seconds();
    // Without a start the figures are empty although the suggestion has parts, so the loop ends at
    // the shorter of the two lists.
    for (std::size_t i = 0; i < s->parts.size() && i < figures.size(); ++i)
        list.append(QVariantMap{
            {QStringLiteral("color"), EvidenceStrip::targetColor(s->parts[i].target, *catalog(), m_secondary)},
            {QStringLiteral("figure"), QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, figures[i])}});
    return list;
}

QString SplitSuggestionChipModel::accessibleLabel() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    if (!s || !catalog()) return {};
    const std::vector<double> figures = seconds();
    QStringList names;
    for (std::size_t i = 0; i < s->parts.size() && i < figures.size(); ++i)
        names.append(EvidenceStrip::targetName(s->parts[i].target, *catalog()) + u' '
                     + QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, figures[i]));
    // Parts of 1800 and 900 seconds read as "Alpha 0:30, Beta 0:15".
    const QString list = names.join(QStringLiteral(", "));
    if (showsTitle()) return title() + QStringLiteral(", as agents worked: ") + list;
    return QStringLiteral("Split as agents worked: ") + list;
}

QString SplitSuggestionChipModel::hint() const
{
    const auto* s = variantValue<QuorvelKit::SplitSuggestion>(m_suggestion);
    const auto* t = variantValue<QuorvelKit::UserTime>(m_time);
    return s && t && catalog() ? EvidenceStrip::summary(*s, *catalog(), *t) : QString();
}

void SplitSuggestionChipModel::setHovering(bool hovering)
{
    if (hovering == m_hovering) return;
    m_hovering = hovering;
    emit hoveringChanged();
    if (!hovering) {
        // An empty task under the key false takes the place of a rest still pending, so a pointer
        // that leaves early does not open the evidence afterwards.
        m_hover.run(false, [](QuorvelKit::CancelToken) -> QCoro::Task<void> { co_return; });
        setShowsEvidence(false);
        return;
    }
    // The model may be destroyed during the wait, so the coroutine works with a guarded pointer
    // and its own copy of the delay.
    QPointer<SplitSuggestionChipModel> self(this);
    const std::chrono::milliseconds delay = m_hoverDelay;
    m_hover.run(true, [self, delay](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        co_await QuorvelKit::sleep(delay, token);
        if (token.isCancelled() || !self) co_return;
        self->setShowsEvidence(true);
    });
}

void SplitSuggestionChipModel::setShowsEvidence(bool shows)
{
    // This is also the property's setter, so a view can close the evidence while the pointer
    // stays. After that the pointer has to leave and return before hovering opens it again.
    if (shows == m_showsEvidence) return;
    m_showsEvidence = shows;
    emit showsEvidenceChanged();
}

} // namespace Quorvel

#include "moc_SplitSuggestionChipModel.cpp"
