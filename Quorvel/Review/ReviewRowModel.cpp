/*
 * Turns a review item into the values its card shows, and the card's clicks into signals or calls
 * on the desktop. Setting the tracker, the advisor, the item, the busy flag or the colour ends in
 * recompute(), which fills the members and emits changed() when they differ from what was last
 * announced. Until item, tracker and advisor are all set, a pass leaves the members as they are.
 * The unlinked repositories found by a pass also drive the picker: startLinking() takes an index
 * into them, and a pass closes the picker once its repository is gone.
 */
#include "Review/ReviewRowModel.h"

#include "Entries/SplitPart.h"
#include "Kit/Brand.h"
#include "Kit/ClockText.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Review/ChangeLineModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/RepositoryChoice.h"
#include "Services/Review/DayReview.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

#include <cmath>

namespace Quorvel {

namespace {

QVariantMap button(const QString& title, const QString& action, const QString& style, bool enabled, const QString& help)
{
    return QVariantMap{{QStringLiteral("title"), title},
                       {QStringLiteral("action"), action},
                       {QStringLiteral("style"), style},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("help"), help}};
}

} // namespace

ReviewRowModel::ReviewRowModel(QObject* parent)
    : QObject(parent)
    , m_changeLine(new ChangeLineModel(this))
{
}

ReviewRowModel::~ReviewRowModel() = default;

QuorvelKit::Tracker* ReviewRowModel::tracker() const { return m_tracker.data(); }

SplitAdvisor* ReviewRowModel::splits() const { return m_splits.data(); }

Desktop* ReviewRowModel::desktop() const { return m_desktop.data(); }


// The connections are rebuilt before recompute(), so a change signalled while the new tracker is
// being read already reaches the row.
void ReviewRowModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_tracker = tracker;
    follow();
    emit inputChanged();
    recompute();
}

void ReviewRowModel::setSplits(SplitAdvisor* splits)
{
    if (m_splits == splits) return;
    m_splits = splits;
    follow();
    emit inputChanged();
    recompute();
}

// The desktop supplies its advisor only while none is set; one already there stays. No recompute
// of its own is needed, since a pass reads nothing from the desktop: it serves chooseProject() and
// ignoreRepository(), and setSplits() recomputes by itself.
void ReviewRowModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    if (desktop && !m_splits) setSplits(desktop->splits());
    emit inputChanged();
}

QVariant ReviewRowModel::itemValue() const { return m_item ? QVariant::fromValue(*m_item) : QVariant(); }

// A variant that yields no ReviewItem clears the item instead of keeping the old one.
void ReviewRowModel::setItemValue(const QVariant& item)
{
    const ReviewItem* value = variantValue<ReviewItem>(item);
    setItem(value ? std::optional<ReviewItem>(*value) : std::nullopt);
}

// Items are not compared, so each call recomputes. With m_shown emptied the next full pass is
// bound to differ and emits changed(), even when the new item reads the same on the card but
// carries another suggestion.
void ReviewRowModel::setItem(std::optional<ReviewItem> item)
{
    m_item = std::move(item);
    m_shown.clear(); // the suggestion the strip reads is the new item's
    emit inputChanged();
    recompute();
}

void ReviewRowModel::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    emit inputChanged();
    recompute();
}

// The colour is used twice: by the change line, and as the stripe's colour when no project gives
// one.
void ReviewRowModel::setSecondaryColor(const QColor& color)
{
    if (m_secondary == color) return;
    m_secondary = color;
    m_changeLine->setSecondaryColor(color);
    emit inputChanged();
    recompute();
}

// Drops the connections and makes them anew for the current tracker and advisor, so either setter
// can call it without doubling those of the other source. The catalog belongs to the tracker and
// is followed with it.
void ReviewRowModel::follow()
{
    m_connections.reset();
    const auto again = [this] { recompute(); };
    if (m_tracker) {
        m_connections.track(m_tracker, &QuorvelKit::Tracker::visibleChanged, this, again);
        m_connections.track(m_tracker, &QuorvelKit::Tracker::settingsChanged, this, again);
        m_connections.track(&m_tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, again);
    }
    if (m_splits) {
        m_connections.track(m_splits, &SplitAdvisor::inputsChanged, this, again);
        m_connections.track(m_splits, &SplitAdvisor::enabledChanged, this, again);
    }
}

std::optional<QString> ReviewRowModel::blockerNote(const std::optional<SplitApplier::Blocker>& blocker,
                                                   const ReviewItem& item)
{
    // No blocker means the item is ready, and there is nothing to explain.
    if (!blocker) return std::nullopt;
    if (std::holds_alternative<SplitApplier::Unlinked>(*blocker)) {
        // The repository questions ask for the missing projects.
        if (item.entry()) return std::nullopt;
        if (const UntrackedBlock* block = item.untrackedBlock(); block && !block->stretch.repositories.empty())
            return std::nullopt;
        return QStringLiteral("In repositories without a project. Change\u2026 to choose one.");
    }
    // Unlinked has returned above; std::get throws for anything but Details, so a further kind of
    // blocker needs its own branch before this line. The text gets its full stop here and must
    // come without one.
    const QString& text = std::get<SplitApplier::Details>(*blocker).text;
    if (text == SplitApplier::timesChangedText) return text + QStringLiteral(". Change\u2026 to look at it again.");
    return text + QStringLiteral(". Change\u2026 to add it.");
}

std::optional<QString> ReviewRowModel::weakHint(const QuorvelKit::SplitSuggestion& suggestion)
{
    // Coverage is a fraction, rounded to whole percent: 0.126 gives 12.6 and is shown as 13%.
    if (!suggestion.isWeak()) return std::nullopt;
    return QStringLiteral("The logs back this only lightly: ") + QString::number(std::lround(suggestion.coverage * 100))
        + QStringLiteral("% of the time, few prompts.");
}

QVariant ReviewRowModel::suggestion() const
{
    const SplitOffer* offer = m_item ? m_item->splitOffer() : nullptr;
    return offer ? QVariant::fromValue(offer->suggestion) : QVariant();
}

QVariant ReviewRowModel::timeValue() const
{
    return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant();
}

// Looks the repository up in the current list rather than storing an index, so the picker stays
// with its repository when a pass reorders the list. -1 also results when the repository has
// dropped out, which recomputeOnce() uses to close the picker.
int ReviewRowModel::linking() const
{
    if (!m_linking) return -1;
    for (std::size_t i = 0; i < m_unlinked.size(); ++i)
        if (m_unlinked[i] == *m_linking) return int(i);
    return -1;
}

void ReviewRowModel::recompute()
{
    // Reached when a source, or a slot on changed(), calls back during a pass. Only the wish for
    // another pass is noted, so the members are not rewritten under the running one.
    if (m_computing) {
        m_again = true;
        return;
    }
    m_computing = true;
    // A few passes at most: a source that notifies on every look must not
    // hold the row in a loop.
    for (int pass = 0; pass < 3; ++pass) {
        // Cleared before the pass, so that only changes signalled during it ask for the next. A
        // wish noted in the third pass is not followed.
        m_again = false;
        recomputeOnce();
        if (!m_again) break;
    }
    m_computing = false;
}

void ReviewRowModel::recomputeOnce()
{
    // Keeps the last values while an input is missing; the setter that supplies it recomputes.
    if (!m_item || !m_tracker || !m_splits) return;
    const QuorvelKit::Tracker& tracker = *m_tracker;
    const QuorvelKit::Catalog& catalog = tracker.catalog();
    const QuorvelKit::UserTime& time = tracker.time();
    const ReviewItem& item = *m_item;
    const std::optional<QuorvelAPI::TimeEntryResponse> entry = item.entry();
    const QuorvelKit::DateInterval range = item.range();

    // The blocker decides readiness, the note below the card and which buttons appear, so it is
    // asked for first.
    m_blocker = DayReview::prepare(item, tracker, *m_splits);
    const bool ready = !m_blocker;
    m_readiness = ready ? QStringLiteral("ready")
        : std::holds_alternative<SplitApplier::Unlinked>(*m_blocker) ? QStringLiteral("unlinked")
                                                                      : QStringLiteral("details");

    // Stripe and header.
    m_hasEntry = entry.has_value();
    m_stripeHatched = !entry;
    // Null without an entry, and also when the catalog doesn't know the entry's project; the
    // stripe then takes the secondary colour.
    const QuorvelAPI::ProjectResponse* project = entry ? catalog.project(entry->projectId) : nullptr;
    m_stripeColor = project ? colorFromHex(project->color) : m_secondary;
    // The members outlive a pass, so the header is emptied first; otherwise an item without an
    // entry would keep the project or split parts of the one before.
    m_description.clear();
    m_descriptionMissing = false;
    m_label = QStringLiteral("none");
    m_projectName.clear();
    m_projectColor.clear();
    m_taskName.clear();
    m_splitParts.clear();
    if (entry) {
        m_descriptionMissing = entry->description.isEmpty();
        m_description = m_descriptionMissing ? QStringLiteral("No description") : entry->description;
        // A split goes before the project: its label shows the parts, while the stripe still has
        // the colour of the entry's own project. An entry that is not split and whose project is
        // unknown keeps the label "none".
        if (QuorvelKit::isSplit(*entry)) {
            m_label = QStringLiteral("split");
            m_splitParts = SplitLabel::partValues(QuorvelKit::splitParts(*entry), catalog);
        } else if (project) {
            m_label = QStringLiteral("project");
            m_projectName = project->name;
            m_projectColor = project->color;
            const QuorvelAPI::TaskResponse* task = entry->taskId ? catalog.task(entry->taskId) : nullptr;
            if (task) m_taskName = task->name;
        }
    }

    // Change line, times.
    m_changeLine->setInput(item, DayReview::results(item, tracker, *m_splits), &catalog, time);
    m_timesText = clockText(range.start, time) + QStringLiteral(" \u2013 ") + clockText(range.end, time);
    m_durationText = QuorvelKit::Durations::format(QuorvelKit::Durations::Format::hm, range.duration());

    // Notes.
    m_notes.clear();
    m_showsEvidence = false;
    m_weakHint.clear();
    m_questions.clear();
    m_placeholders.clear();
    m_unlinked.clear();
    // The kinds are tried in this order and one branch at most runs. An item of another kind
    // leaves the notes, the hint and the questions empty.
    if (const DriftOffer* offer = item.driftOffer()) {
        m_notes.append(SplitAdvisor::driftStatement(*offer, catalog, time) + u'.');
    } else if (const UntrackedBlock* block = item.untrackedBlock()) {
        // "Also" needs other work to refer to, so the note appears only when the stretch has
        // projects besides the unlinked time.
        if (block->stretch.unlinked > 0 && !block->stretch.projects.empty())
            m_notes.append(QStringLiteral("Agents also worked ") + QuorvelKit::Durations::short_(block->stretch.unlinked)
                           + QStringLiteral(" in repositories without a project."));
        // Work in a repository without a project is asked about as a split's is.
        m_unlinked = block->stretch.repositories;
    } else if (const SplitOffer* offer = item.splitOffer()) {
        const QuorvelKit::SplitSuggestion& suggestion = offer->suggestion;
        m_showsEvidence = true;
        m_weakHint = weakHint(suggestion).value_or(QString());
        m_unlinked = suggestion.unlinkedRepositories();
    }
    // Questions, placeholders and m_unlinked run in step: the position of a question is the index
    // startLinking() expects.
    for (const QuorvelKit::ActivityRepository& repository : m_unlinked) {
        m_questions.append(QStringLiteral("Choose a project for ") + repository.name);
        m_placeholders.append(QStringLiteral("Which project is ") + repository.name + QStringLiteral(" for?"));
    }
    m_blockerNote = blockerNote(m_blocker, item).value_or(QString());

    // Buttons.
    m_buttons.clear();
    // Stays enabled while busy, unlike the button that carries the "brand" style.
    m_buttons.append(button(QStringLiteral("Not Now"), QStringLiteral("notNow"), QStringLiteral("borderless"), true,
                            QStringLiteral("Leave it out of the review; nothing changes (\u232B)")));
    // One button has the "brand" style in either case: the one that saves when the item is ready,
    // "Change…" when it is blocked. Only that button is disabled while busy.
    if (ready) {
        m_buttons.append(
            button(QStringLiteral("Change\u2026"), QStringLiteral("change"), QStringLiteral("default"), true,
                   QStringLiteral("Open it in the editor with this filled in, to change it before saving (E)")));
        m_buttons.append(button(item.actionTitle(catalog, time), QStringLiteral("take"), QStringLiteral("brand"), !m_busy,
                                QStringLiteral("Save it as offered, with Undo (\u21A9)")));
    } else {
        m_buttons.append(button(QStringLiteral("Change\u2026"), QStringLiteral("change"), QStringLiteral("brand"), !m_busy,
                                QStringLiteral("One click can't save this; open it in the editor (\u21A9 or E)")));
    }

    // What the card shows, gathered for comparison so that a notification without visible effect
    // emits nothing. A new property notified by changed() has to be added here, or a change of it
    // alone goes unannounced. The suggestion is not in the list, which is why setItem() empties
    // m_shown.
    const QVariantList shown{m_readiness,   m_hasEntry,    m_stripeHatched, m_stripeColor, m_description,
                             m_descriptionMissing, m_label, m_projectName, m_projectColor, m_taskName,
                             m_splitParts,  m_timesText,   m_durationText, m_notes,       m_showsEvidence,
                             m_weakHint,    m_blockerNote,  m_questions,   m_placeholders,
                             m_buttons,     itemId()};
    if (shown != m_shown) {
        m_shown = shown;
        emit changed();
    }
    // The repository may have been linked or ignored elsewhere, or the item replaced; a picker for
    // a question no longer asked is closed.
    if (m_linking && linking() < 0) stopLinking();
}

// An unknown action raises nothing. The enabled state is not looked at here, so the caller has to
// respect it.
void ReviewRowModel::press(const QString& action)
{
    if (action == QLatin1String("take"))
        emit takeRequested();
    else if (action == QLatin1String("change"))
        emit changeRequested();
    else if (action == QLatin1String("notNow"))
        emit notNowRequested();
}

// An index outside the list is ignored. Choosing a second repository replaces the first, which
// keeps one picker open at a time; choosing the same again emits nothing.
void ReviewRowModel::startLinking(int index)
{
    if (index < 0 || std::size_t(index) >= m_unlinked.size()) return;
    if (m_linking == m_unlinked[std::size_t(index)]) return;
    m_linking = m_unlinked[std::size_t(index)];
    emit linkingChanged();
}

void ReviewRowModel::stopLinking()
{
    // A picker that reports its closing after chooseProject() or ignoreRepository() ends here,
    // without a second signal.
    if (!m_linking) return;
    m_linking.reset();
    emit linkingChanged();
}

void ReviewRowModel::chooseProject(const QVariant& projectId, const QVariant&)
{
    if (!m_linking) return;
    // Copied first, because stopLinking() empties m_linking.
    const QuorvelKit::ActivityRepository repository = *m_linking;
    stopLinking();
    // Null, invalid and empty ids all count as no project, which is passed on as nullopt.
    const QString project = projectId.isNull() || !projectId.isValid() ? QString() : projectId.toString();
    chooseProjectFor(repository, project.isEmpty() ? std::nullopt : std::optional<QString>(project), m_splits,
                     m_desktop);
}

void ReviewRowModel::ignoreRepository()
{
    if (!m_linking) return;
    const QuorvelKit::ActivityRepository repository = *m_linking;
    stopLinking();
    // Without a desktop the picker just closes.
    if (m_desktop) m_desktop->ignoreRepository(repository);
}

} // namespace Quorvel

#include "moc_ReviewRowModel.cpp"
