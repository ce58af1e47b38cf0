/*
 * Derives the banner's texts, button states and rows from an opaque suggestion, looking up names,
 * colours and times through the tracker. Nothing is cached: each getter unpacks the variant again,
 * and gives an empty, false or fallback value when it holds no SplitSuggestion. The split buttons
 * compute their result through SplitApplier and emit it as a signal. The row actions instead
 * resolve a row index to a repository through rowRepository() and act on it through the desktop or
 * the replaceable m_chooseProject. Open pickers and branch rules are separate state, announced by
 * stateChanged.
 */
#include "Splits/SplitSuggestionView/SplitSuggestionBannerModel.h"

#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Kit/ClockText.h"
#include "Kit/SplitActionTitle.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Services/AppModel/TimeStretch.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/RepositoryChoice.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QStringList>

namespace Quorvel {

namespace {

using QuorvelKit::SplitSuggestion;

const QString chooseFirst = QStringLiteral("Choose a project for each repository first.");

// The day review row's choice: the task is not passed on.
void chooseThroughDesktop(const std::optional<QString>& projectId, const std::optional<QString>&, Desktop* desktop,
                          const QuorvelKit::ActivityRepository& repository)
{
    // Without a desktop the choice is dropped.
    if (!desktop) return;
    chooseProjectFor(repository, projectId, desktop->splits(), desktop);
}

} // namespace

SplitSuggestionBannerModel::SplitSuggestionBannerModel(QObject* parent)
    : QObject(parent)
    , m_chooseProject(chooseThroughDesktop)
{
}

Desktop* SplitSuggestionBannerModel::desktop() const { return m_desktop.data(); }

void SplitSuggestionBannerModel::setDesktop(Desktop* desktop)
{
    m_desktop = desktop;
    emit inputsChanged();
}

QuorvelKit::Tracker* SplitSuggestionBannerModel::tracker() const { return m_tracker.data(); }

// The catalog's projectsChanged is passed on as inputsChanged because names, colours and the
// enabled states are looked up in the catalog: linking a repository can enable a button without
// the suggestion being set again. The old connection is reset first, so a former tracker no longer
// triggers updates.
void SplitSuggestionBannerModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (m_tracker)
        m_trackerConnections.track(&m_tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this,
                                   &SplitSuggestionBannerModel::inputsChanged);
    emit inputsChanged();
}

// Emits even for an equal value, as the variant's content is opaque here and is not compared.
void SplitSuggestionBannerModel::setSuggestion(const QVariant& suggestion)
{
    m_suggestion = suggestion;
    emit inputsChanged();
}

void SplitSuggestionBannerModel::setHasSeparate(bool has)
{
    if (has == m_hasSeparate) return;
    m_hasSeparate = has;
    emit inputsChanged();
}

void SplitSuggestionBannerModel::setHasDismiss(bool has)
{
    if (has == m_hasDismiss) return;
    m_hasDismiss = has;
    emit inputsChanged();
}

void SplitSuggestionBannerModel::setSecondary(const QColor& secondary)
{
    if (secondary == m_secondary) return;
    m_secondary = secondary;
    emit inputsChanged();
}

QVariant SplitSuggestionBannerModel::timeValue() const
{
    return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant();
}

// Counts parts, not repositories. Two parts that both have projects give "Agents worked on 2
// projects in this time"; if a repository is still unlinked it becomes "Agents worked in 2 places
// in this time", since that part has no project yet.
QString SplitSuggestionBannerModel::title() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s) return {};
    const QString count = QString::number(s->parts.size());
    if (!s->unlinkedRepositories().empty())
        return QStringLiteral("Agents worked in ") + count + QStringLiteral(" places in this time");
    return QStringLiteral("Agents worked on ") + count + QStringLiteral(" projects in this time");
}

// Needs both a host that accepts separate entries and a suggestion that carries stretches.
bool SplitSuggestionBannerModel::showsTwoButtons() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    return m_hasSeparate && s && s->stretches.has_value();
}

// The percents appear only beside the second button, to tell the two apart: parts of 60 and 40
// percent give "Split 60 · 40". A lone button reads just "Split".
QString SplitSuggestionBannerModel::sharesTitle() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || !showsTwoButtons()) return QStringLiteral("Split");
    QStringList percents;
    for (const SplitSuggestion::Part& part : s->parts) percents.append(QString::number(part.percent));
    return QStringLiteral("Split ") + percents.join(QStringLiteral(" · "));
}

QString SplitSuggestionBannerModel::separateTitle() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    return s && m_tracker ? splitActionTitle(*s, m_tracker->time()) : QString();
}

// Asks the same SplitApplier::shares() that applyShares() uses, so the button is enabled exactly
// when a press would emit a result. The shares are computed just to see whether they exist.
bool SplitSuggestionBannerModel::sharesEnabled() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    return s && m_tracker && SplitApplier::shares(*s, m_tracker->catalog()).has_value();
}

// Looks only at whether the stretches can be made. Whether the host wants them is checked by
// showsTwoButtons() and separate().
bool SplitSuggestionBannerModel::separateEnabled() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    return s && m_tracker && SplitApplier::stretches(*s, m_tracker->catalog()).has_value();
}

QString SplitSuggestionBannerModel::sharesHelp() const
{
    if (!sharesEnabled()) return chooseFirst;
    if (showsTwoButtons())
        return QStringLiteral("Keep one entry and share its time by percent; nothing is saved until you save.");
    return QStringLiteral("Split the time as suggested; nothing is saved until you save.");
}

QString SplitSuggestionBannerModel::separateHelp() const
{
    if (!separateEnabled()) return chooseFirst;
    return QStringLiteral("Make separate entries, cut where the work moved; nothing is saved until you save.");
}

// An index outside the parts gives an empty string. The negative check must come before the cast
// to size_t, which would turn -1 into a huge number.
QString SplitSuggestionBannerModel::partHelp(int index) const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || index < 0 || std::size_t(index) >= s->parts.size()) return {};
    const SplitSuggestion::Part& part = s->parts[std::size_t(index)];
    const qint64 n = EvidenceStrip::promptCount(*s, part.target);
    const QString prompts = QString::number(n) + (n == 1 ? QStringLiteral(" prompt") : QStringLiteral(" prompts"));
    // Unattributed time gets its own figure here, because the row's duration adds it to the
    // attention time and would otherwise not explain the hatched part.
    if (part.unattributed > 0)
        return QuorvelKit::Durations::short_(part.attention) + QStringLiteral(" in agent sessions there (") + prompts
               + QStringLiteral("), and ") + QuorvelKit::Durations::short_(part.unattributed)
               + QStringLiteral(" the logs don't account for (hatched)");
    return QStringLiteral("Time in agent sessions there, ") + prompts;
}

// Row i describes part i, and the row actions take that same index back, so no part may be skipped
// or reordered here. Without a tracker the list is empty, as there is no catalog to look things up
// in.
QVariantList SplitSuggestionBannerModel::rows() const
{
    QVariantList list;
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || !m_tracker) return list;
    const QuorvelKit::Catalog& catalog = m_tracker->catalog();
    for (std::size_t i = 0; i < s->parts.size(); ++i) {
        const SplitSuggestion::Part& part = s->parts[i];
        // Holds the keys common to all rows. The control starts empty and is filled in below when
        // the row has something to offer.
        QVariantMap row{{QStringLiteral("color"), EvidenceStrip::targetColor(part.target, catalog, m_secondary)},
                        {QStringLiteral("percentText"), QString::number(part.percent) + u'%'},
                        {QStringLiteral("durationText"),
                         QStringLiteral("· ") + QuorvelKit::Durations::short_(part.attention + part.unattributed)},
                        {QStringLiteral("help"), partHelp(int(i))},
                        {QStringLiteral("control"), QString()}};
        // A target that is a repository has no project yet, so its row offers the link picker.
        if (const QuorvelKit::ActivityRepository* repository = part.target.repositoryValue()) {
            row[QStringLiteral("name")] = repository->name;
            row[QStringLiteral("control")] = QStringLiteral("link");
            row[QStringLiteral("chooseHelp")] = QStringLiteral("Which project is ") + repository->name
                                                + QStringLiteral(" for? It is remembered for your account, on the web too.");
            row[QStringLiteral("placeholder")] = QStringLiteral("Which project is ") + repository->name + QStringLiteral(" for?");
        } else {
            // The target is a project in this branch, which is why projectID() is dereferenced
            // without a check. A project that the catalog does not know is shown as "Project".
            const QuorvelAPI::ProjectResponse* project = catalog.project(*part.target.projectID());
            row[QStringLiteral("name")] = project ? project->name : QStringLiteral("Project");
            // The first repository with an identity gets the branch control, and later ones are
            // passed over. rowRepository() picks by the same rule; if the two differed, the label
            // would name one repository and the editor would open another.
            for (const QuorvelKit::ActivityRepository& repository : part.repositories) {
                if (!repository.identity) continue;
                row[QStringLiteral("control")] = QStringLiteral("branch");
                row[QStringLiteral("branchHelp")] =
                    QStringLiteral("Different projects by branch in ") + repository.name + QStringLiteral("…");
                row[QStringLiteral("branchLabel")] = QStringLiteral("Different Projects by Branch in ") + repository.name;
                break;
            }
        }
        list.append(row);
    }
    return list;
}

// Each stretch after the first begins where the work moved, so n stretches give n - 1 times and
// fewer than two give no note. Two stretches name the target and the time; with three or more only
// the times are listed, so four stretches read "The work moved at A, B and C."
QString SplitSuggestionBannerModel::workMovedNote() const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || !m_tracker || !m_hasSeparate || !s->stretches || s->stretches->size() < 2) return {};
    const std::vector<SplitSuggestion::Stretch>& stretches = *s->stretches;
    QStringList times;
    for (std::size_t i = 1; i < stretches.size(); ++i) times.append(clockText(stretches[i].range.start, m_tracker->time()));
    if (times.size() == 1) {
        const SplitSuggestion::Target& target = stretches[1].target;
        return QStringLiteral("The work moved to ") + EvidenceStrip::targetName(target, m_tracker->catalog())
               + QStringLiteral(" at ") + times.first() + u'.';
    }
    // At least two times are left here, so the joined part before "and" is not empty.
    const QString last = times.takeLast();
    return QStringLiteral("The work moved at ") + times.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + u'.';
}

void SplitSuggestionBannerModel::setLinking(int row)
{
    if (row == m_linking) return;
    m_linking = row;
    emit stateChanged();
}

// A null value means that no rules are being edited.
QVariant SplitSuggestionBannerModel::branchRules() const
{
    if (!m_branchRules) return {};
    return QVariantMap{{QStringLiteral("repository"), BranchRulesEditorModel::repositoryValue(*m_branchRules)},
                       {QStringLiteral("name"), m_branchRules->name}};
}

// Computes the shares afresh from the current suggestion and catalog at the press. If they cannot
// be made, nothing is emitted.
void SplitSuggestionBannerModel::applyShares()
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || !m_tracker) return;
    if (auto shares = SplitApplier::shares(*s, m_tracker->catalog())) emit applied(QVariant::fromValue(*shares));
}

// Checks m_hasSeparate itself, because separateEnabled() does not cover it.
void SplitSuggestionBannerModel::separate()
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || !m_tracker || !m_hasSeparate) return;
    if (auto stretches = SplitApplier::stretches(*s, m_tracker->catalog()))
        emit separated(QVariant::fromValue(*stretches));
}

// Maps a row to the repository its control acts on: the target itself if it is a repository, else
// the first one with an identity. Rows outside the parts, such as -1, give nothing. The result is
// a copy, so it does not depend on the suggestion staying as it is.
std::optional<QuorvelKit::ActivityRepository> SplitSuggestionBannerModel::rowRepository(int row) const
{
    const auto* s = variantValue<SplitSuggestion>(m_suggestion);
    if (!s || row < 0 || std::size_t(row) >= s->parts.size()) return std::nullopt;
    const SplitSuggestion::Part& part = s->parts[std::size_t(row)];
    if (const QuorvelKit::ActivityRepository* repository = part.target.repositoryValue()) return *repository;
    for (const QuorvelKit::ActivityRepository& repository : part.repositories)
        if (repository.identity) return repository;
    return std::nullopt;
}

// The repository is looked up before the picker closes, because setLinking() emits stateChanged
// and handlers run in between. The picker closes even if the row has no repository.
void SplitSuggestionBannerModel::chooseProject(int row, const QVariant& projectId, const QVariant& taskId)
{
    const std::optional<QuorvelKit::ActivityRepository> repository = rowRepository(row);
    setLinking(-1);
    if (repository && m_chooseProject)
        m_chooseProject(optionalId(projectId), optionalId(taskId), m_desktop, *repository);
}

void SplitSuggestionBannerModel::attachPicker(ProjectPickerModel* picker, int row)
{
    if (!picker) return;
    // The picker may outlive this model, hence the guarded pointer. Only the row index is
    // captured; its repository is looked up when the choice arrives.
    picker->setOnChange([self = QPointer(this), row](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) self->chooseProject(row, idValue(projectId), idValue(taskId));
    });
}

// Follows the order of chooseProject(): take the repository, close the picker, then act. Without a
// desktop only the picker closes.
void SplitSuggestionBannerModel::ignore(int row)
{
    const std::optional<QuorvelKit::ActivityRepository> repository = rowRepository(row);
    setLinking(-1);
    if (repository && m_desktop) m_desktop->ignoreRepository(*repository);
}

// Keeps a copy of the repository, so the open editor does not depend on the row afterwards. A row
// without a repository clears the value, which leaves no editor open.
void SplitSuggestionBannerModel::editBranchRules(int row)
{
    m_branchRules = rowRepository(row);
    emit stateChanged();
}

// Closing when nothing is open emits nothing, so a repeated call is harmless.
void SplitSuggestionBannerModel::closeBranchRules()
{
    if (!m_branchRules) return;
    m_branchRules.reset();
    emit stateChanged();
}

} // namespace Quorvel

#include "moc_SplitSuggestionBannerModel.cpp"
