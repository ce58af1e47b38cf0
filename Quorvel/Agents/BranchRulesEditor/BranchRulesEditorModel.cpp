/*
 * Edits the branch rules of one repository as drafts and writes them to the advisor only on save.
 * A start fills the drafts, the project for the other branches and the recent branches; each edit
 * then finds its draft by key, changes it and calls update, which rebuilds the rule rows and the
 * preview and emits changed. Drafts may be blank or incomplete while they are edited. Blank ones
 * are left out of the checks, the preview and the save, and the remaining problems block the save.
 */
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/RecentBranches.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Trimming.h"
#include "Workspace/Tracker.h"

#include <QSet>

namespace Quorvel {

BranchRuleRowList::BranchRuleRowList(QObject* parent)
    : IdListModel({role<&BranchRuleRow::id>("ruleKey"), role<&BranchRuleRow::pattern>("pattern"),
                   role<&BranchRuleRow::hasProject>("hasProject"), role<&BranchRuleRow::projectName>("projectName"),
                   role<&BranchRuleRow::projectColor>("projectColor"), role<&BranchRuleRow::taskName>("taskName"),
                   role<&BranchRuleRow::removeLabel>("removeLabel")},
                  parent)
{
}

// A preview row is identified by its branch name. Its projectId is filled by update but has no
// role here, so delegates see only the project's name and color.
BranchPreviewList::BranchPreviewList(QObject* parent)
    : IdListModel({role<&BranchPreviewRow::id>("branch"), role<&BranchPreviewRow::found>("found"),
                   role<&BranchPreviewRow::projectName>("projectName"),
                   role<&BranchPreviewRow::projectColor>("projectColor"), role<&BranchPreviewRow::taskName>("taskName"),
                   role<&BranchPreviewRow::rule>("rule")},
                  parent)
{
}

namespace {

// Stands in for a draft's key where the project of the other branches is meant. It can't collide
// with a draft, whose key is an uppercase UUID.
const QString otherKey = QStringLiteral("other");

} // namespace

BranchRulesEditorModel::BranchRulesEditorModel(QObject* parent) : QObject(parent) {}

Desktop* BranchRulesEditorModel::desktop() const { return m_desktop; }

void BranchRulesEditorModel::setDesktop(Desktop* desktop) { m_desktop = desktop; }

QString BranchRulesEditorModel::normalized(const QString& pattern) { return QuorvelKit::trimmingWhitespace(pattern); }

// The uppercase form is what the rows carry, and lookups compare it case-sensitively. QUuid prints
// lowercase, so a key built elsewhere without this function would find no draft.
QString BranchRulesEditorModel::key(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// Adds a blank draft under a fresh UUID. The pattern can't identify a draft, because it changes
// while it is typed and may be blank or repeated.
BranchRulesEditorModel::Draft& BranchRulesEditorModel::newDraft()
{
    m_drafts.push_back(Draft{QUuid::createUuid(), {}, std::nullopt, std::nullopt});
    return m_drafts.back();
}

// Can be called again for another repository: the earlier connection, drafts and branches are
// dropped first. Rules that are passed in win over the stored ones, and an empty vector counts as
// passed in, so only nullopt reads the advisor's rules.
void BranchRulesEditorModel::start(const QuorvelKit::ActivityRepository& repository, QuorvelKit::Tracker* tracker,
                                   SplitAdvisor* splits, std::optional<std::vector<QuorvelKit::BranchRule>> rules,
                                   std::optional<QString> picked)
{
    m_splitsConnections.reset();
    m_repository = repository;
    m_tracker = tracker;
    m_splits = splits;
    const QString identity = repository.identity.value_or(QString());
    m_projectId.reset();
    m_drafts.clear();
    m_branches.clear();
    if (m_splits) {
        // Keeps the unlink button current, since showsUnlink reads the advisor's choices and
        // bindings read it again on changed.
        m_splitsConnections.track(m_splits, &SplitAdvisor::chosenChanged, this, &BranchRulesEditorModel::update);
        const auto& chosen = m_splits->chosen();
        // The project picked by the caller comes first, then the one already chosen for this
        // identity, then a guess from the catalog's projects. The guess needs a tracker; without
        // one the project stays unset and problem asks for it.
        if (picked) {
            m_projectId = picked;
        } else if (const auto found = chosen.find(identity); found != chosen.end()) {
            m_projectId = found->second;
        } else if (m_tracker) {
            m_projectId = m_splits->links().matcher(m_tracker->catalog().projects()).guess(repository);
        }
        if (!rules) {
            const auto links = m_splits->links();
            if (const auto stored = links.rules.constFind(identity); stored != links.rules.constEnd()) rules = *stored;
        }
        m_branches = recentBranches(*m_splits, repository);
        if (m_branches.size() > previewBranches) m_branches.resize(previewBranches);
    }
    for (const QuorvelKit::BranchRule& rule : rules.value_or(std::vector<QuorvelKit::BranchRule>{})) {
        Draft& draft = newDraft();
        draft.pattern = rule.pattern;
        draft.projectId = rule.projectId;
        draft.taskId = rule.taskId;
    }
    // Leaves one blank row to type into. It does no harm if untouched, as keptDrafts skips it.
    if (m_drafts.empty()) newDraft();
    update();
}

QVariantMap BranchRulesEditorModel::repositoryValue(const QuorvelKit::ActivityRepository& repository)
{
    return QVariantMap{{QStringLiteral("key"), repository.key},
                       {QStringLiteral("name"), repository.name},
                       {QStringLiteral("identity"), repository.identity.value_or(QString())},
                       {QStringLiteral("origin"), repository.origin.value_or(QString())}};
}

// Takes a map with the keys that repositoryValue writes, plus an optional "projectId" for a
// project already picked. An object that is not a SplitAdvisor becomes null through the cast. No
// rules are passed, so start reads the stored ones.
void BranchRulesEditorModel::begin(const QVariant& repository, QuorvelKit::Tracker* tracker, QObject* splits)
{
    const QVariantMap map = repository.toMap();
    const std::optional<QString> identity = optionalId(map.value(QStringLiteral("identity")));
    const QuorvelKit::ActivityRepository value(map.value(QStringLiteral("key")).toString(),
                                               map.value(QStringLiteral("name")).toString(),
                                               optionalId(map.value(QStringLiteral("origin"))), identity.has_value(),
                                               identity);
    start(value, tracker, qobject_cast<SplitAdvisor*>(splits), std::nullopt,
          optionalId(map.value(QStringLiteral("projectId"))));
}

// The drafts whose pattern is not blank after trimming, in row order. The pointers refer into the
// draft list and are valid only until a draft is added or removed.
std::vector<const BranchRulesEditorModel::Draft*> BranchRulesEditorModel::keptDrafts() const
{
    std::vector<const Draft*> kept;
    for (const Draft& draft : m_drafts)
        if (!normalized(draft.pattern).isEmpty()) kept.push_back(&draft);
    return kept;
}

// Returns the first problem found, or an empty string when the rules can be saved. A blank draft
// without a project is no problem.
QString BranchRulesEditorModel::problem() const
{
    if (!m_projectId) return QStringLiteral("Choose the project for the other branches.");
    const auto kept = keptDrafts();
    for (const Draft* draft : kept)
        if (!draft->projectId) return QStringLiteral("Choose a project for each rule.");
    QSet<QString> patterns;
    for (const Draft* draft : kept) patterns.insert(normalized(draft->pattern).toLower());
    if (patterns.size() < qsizetype(kept.size())) return QStringLiteral("Each pattern can have one rule.");
    return {};
}

bool BranchRulesEditorModel::hasOtherProject() const
{
    // False also when an id is set but the catalog doesn't hold that project.
    return m_tracker && m_tracker->catalog().project(m_projectId) != nullptr;
}

QString BranchRulesEditorModel::otherProjectName() const
{
    const auto* project = m_tracker ? m_tracker->catalog().project(m_projectId) : nullptr;
    return project ? project->name : QString();
}

QString BranchRulesEditorModel::otherProjectColor() const
{
    const auto* project = m_tracker ? m_tracker->catalog().project(m_projectId) : nullptr;
    return project ? project->color : QString();
}

bool BranchRulesEditorModel::showsUnlink() const
{
    if (!m_repository.identity || !m_splits) return false;
    // Looks at the choice the advisor holds, not at the unsaved project in this editor.
    return m_splits->chosen().count(*m_repository.identity) > 0;
}

QString BranchRulesEditorModel::unlinkHelp() const
{
    return m_repository.name + QStringLiteral("'s work goes to no project, and its branch rules go");
}

void BranchRulesEditorModel::setPattern(const QString& key, const QString& pattern)
{
    // The text is stored as typed, spaces included, and trimmed only where it is used. Unchanged
    // text is ignored, so a field that writes back what it was given causes no further update.
    for (Draft& draft : m_drafts)
        if (BranchRulesEditorModel::key(draft.id) == key && draft.pattern != pattern) {
            draft.pattern = pattern;
            update();
            return;
        }
}

void BranchRulesEditorModel::chooseProject(const QString& key, const QVariant& projectId, const QVariant& taskId)
{
    choose(key, optionalId(projectId), optionalId(taskId));
}

void BranchRulesEditorModel::attachPicker(ProjectPickerModel* picker, const QString& key, bool forRule)
{
    if (!picker) return;
    picker->setOnChange(
        [self = QPointer(this), key, forRule](std::optional<QString> projectId, std::optional<QString> taskId) {
            // The picker keeps this callback and may outlive the editor, hence the guarded
            // pointer. A task is passed on only for a rule, since the other branches have just a
            // project.
            if (self) self->choose(key, projectId, forRule ? taskId : std::nullopt);
        });
}

void BranchRulesEditorModel::choose(const QString& key, const std::optional<QString>& projectId,
                                    const std::optional<QString>& taskId)
{
    // A project can be replaced but not cleared here. For a rule the task is replaced along with
    // it, so a choice without a task removes the earlier one.
    if (!projectId) return;
    if (key == otherKey) {
        m_projectId = projectId;
        update();
        return;
    }
    for (Draft& draft : m_drafts)
        if (BranchRulesEditorModel::key(draft.id) == key) {
            draft.projectId = projectId;
            draft.taskId = taskId;
            update();
            return;
        }
}

void BranchRulesEditorModel::addRule()
{
    if (!canAddRule()) return;
    const QString added = key(newDraft().id);
    update();
    // Emitted after update, so the row with this key is already in the list when a receiver looks
    // for it.
    emit ruleAdded(added);
}

void BranchRulesEditorModel::removeRule(const QString& key)
{
    std::erase_if(m_drafts, [&](const Draft& d) { return BranchRulesEditorModel::key(d.id) == key; });
    // Removing the last rule leaves a new blank one under a new key, so the list is never empty.
    if (m_drafts.empty()) newDraft();
    update();
}

bool BranchRulesEditorModel::save()
{
    if (!m_projectId || !problem().isEmpty()) return false;
    std::vector<QuorvelKit::BranchRule> rules;
    // An empty problem guarantees that each kept draft has a project, which makes the dereference
    // valid. The rules keep the row order, which also decides the match in the preview.
    for (const Draft* draft : keptDrafts())
        rules.push_back({normalized(draft->pattern), *draft->projectId, draft->taskId});
    if (m_splits) m_splits->setBranchRules(m_repository, *m_projectId, std::move(rules));
    emit finished();
    return true;
}

void BranchRulesEditorModel::unlink()
{
    if (m_desktop) m_desktop->unlinkRepository(m_repository);
    emit finished();
}

QVariant BranchRulesEditorModel::projectOf(const QString& key) const
{
    // An invalid QVariant means that no project is set or that the key is unknown.
    if (key == otherKey) return m_projectId ? QVariant(*m_projectId) : QVariant();
    for (const Draft& draft : m_drafts)
        if (BranchRulesEditorModel::key(draft.id) == key) return draft.projectId ? QVariant(*draft.projectId) : QVariant();
    return {};
}

QVariant BranchRulesEditorModel::taskOf(const QString& key) const
{
    for (const Draft& draft : m_drafts)
        if (BranchRulesEditorModel::key(draft.id) == key) return draft.taskId ? QVariant(*draft.taskId) : QVariant();
    return {};
}

// Rebuilds both lists from the drafts and emits changed last, so that bindings woken by it find
// the new rows.
void BranchRulesEditorModel::update()
{
    const QuorvelKit::Catalog* catalog = m_tracker ? &m_tracker->catalog() : nullptr;
    std::vector<BranchRuleRow> rows;
    for (const Draft& draft : m_drafts) {
        BranchRuleRow row;
        row.id = key(draft.id);
        row.pattern = draft.pattern;
        const auto* project = catalog ? catalog->project(draft.projectId) : nullptr;
        row.hasProject = project != nullptr;
        row.projectName = project ? project->name : QString();
        row.projectColor = project ? project->color : QString();
        const auto* task = catalog && draft.taskId ? catalog->task(draft.taskId) : nullptr;
        row.taskName = task ? task->name : QString();
        const QString pattern = normalized(draft.pattern);
        row.removeLabel =
            QStringLiteral("Remove the rule for ") + (pattern.isEmpty() ? QStringLiteral("these branches") : pattern);
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));

    std::vector<BranchPreviewRow> preview;
    const auto kept = keptDrafts();
    for (const QString& branch : m_branches) {
        const Draft* matching = nullptr;
        // The first matching rule in row order wins: if rows 1 and 3 both match a branch, row 1
        // decides. A rule still without a project is passed over, so the branch falls to a later
        // rule or to the project for the other branches.
        for (const Draft* draft : kept)
            if (draft->projectId && QuorvelKit::BranchRule::matches(normalized(draft->pattern), branch)) {
                matching = draft;
                break;
            }
        BranchPreviewRow row;
        row.id = branch;
        row.rule = matching != nullptr;
        const std::optional<QString> projectId = matching ? matching->projectId : m_projectId;
        row.projectId = projectId.value_or(QString());
        const auto* project = catalog ? catalog->project(projectId) : nullptr;
        // Tells whether the catalog knows the project, separately from whether a rule matched: a
        // rule that names a project absent from the catalog gives rule true and found false.
        row.found = project != nullptr;
        row.projectName = project ? project->name : QString();
        row.projectColor = project ? project->color : QString();
        const auto* task = catalog && matching && matching->taskId ? catalog->task(matching->taskId) : nullptr;
        row.taskName = task ? task->name : QString();
        preview.push_back(std::move(row));
    }
    m_preview.setRows(std::move(preview));
    emit changed();
}

} // namespace Quorvel

#include "moc_BranchRulesEditorModel.cpp"
