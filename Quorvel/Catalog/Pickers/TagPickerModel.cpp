#include "Catalog/Pickers/TagPickerModel.h"

#include "Kit/ActionModel.h"
#include "Kit/CommandTextFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "Support/Assign.h"
#include "Support/ShownText.h"
#include "Support/Trimming.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace Quorvel {

using QuorvelAPI::TagResponse;

TagPickerModel::TagPickerModel(QObject* parent)
    : QObject(parent)
    , m_rows(this)
{
    m_actions = new ActionRunner(this);
    connect(m_actions, &ActionRunner::busyChanged, this, [this] { setCreating(m_actions->busy()); });
}

TagPickerModel::~TagPickerModel() = default;

QuorvelKit::Tracker* TagPickerModel::tracker() const { return m_tracker; }

Notices* TagPickerModel::notices() const { return m_notices; }

void TagPickerModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (tracker) {
        const auto again = [this] { rebuild(); };
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::tagsChanged, this, again);
        m_trackerConnections.track(tracker, &QuorvelKit::Tracker::settingsChanged, this, again);
    }
    emit trackerChanged();
    rebuild();
}

void TagPickerModel::setNotices(Notices* notices)
{
    if (m_notices == notices) return;
    m_notices = notices;
    emit noticesChanged();
}

void TagPickerModel::setTagIds(const QStringList& ids)
{
    if (QuorvelKit::assign(this, m_tagIds, ids, &TagPickerModel::tagIdsChanged)) rebuild();
}

void TagPickerModel::setLocale(const QLocale& locale)
{
    m_locale = locale;
    rebuild();
}

void TagPickerModel::setSearch(const QString& search)
{
    if (!QuorvelKit::assign(this, m_search, search, &TagPickerModel::searchChanged)) return;
    m_highlight.clear();
    emit highlightedChanged();
    rebuild();
}

void TagPickerModel::setCreating(bool creating)
{
    if (QuorvelKit::assign(this, m_creating, creating, &TagPickerModel::creatingChanged)) rebuild();
}

bool TagPickerModel::canCreate() const
{
    if (!m_tracker || !m_tracker->settings()) return false;
    return m_tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin
           || !m_tracker->settings()->onlyAdminsCreateTags;
}

QString TagPickerModel::placeholder() const
{
    return canCreate() ? QStringLiteral("Search or create tags") : QStringLiteral("Search tags");
}

QString TagPickerModel::query() const { return QuorvelKit::trimmingWhitespace(m_search); }

QString TagPickerModel::emptyText() const
{
    if (!query().isEmpty()) return QStringLiteral("No matching tags.");
    return canCreate() ? QStringLiteral("No tags yet. Type a name to create one.") : QStringLiteral("No tags yet.");
}

QStringList TagPickerModel::rowIds() const
{
    QStringList ids;
    for (const PickerRow& row : m_rowValues) ids.append(row.id);
    return ids;
}

QVariant TagPickerModel::highlighted() const { return m_highlight.id() ? QVariant(*m_highlight.id()) : QVariant(); }

void TagPickerModel::rebuild()
{
    std::vector<PickerRow> rows;
    const QString q = query();
    if (m_tracker) {
        const QuorvelKit::Catalog& catalog = m_tracker->catalog();
        for (const TagResponse& tag : catalog.sortedTags()) {
            if (!q.isEmpty() && !QuorvelKit::Tracker::containsIgnoringCase(tag.name, q, m_locale)) continue;
            PickerRow r;
            r.id = tag.id;
            r.kind = QStringLiteral("tag");
            r.text = QuorvelKit::ShownText::name(tag.name);
            r.checked = m_tagIds.contains(tag.id);
            r.selectable = true;
            rows.push_back(std::move(r));
        }
        bool exists = false;
        const QString lowered = m_locale.toLower(q);
        for (const TagResponse& tag : catalog.tags())
            if (m_locale.toLower(tag.name) == lowered) exists = true;
        if (canCreate() && !q.isEmpty() && !exists) {
            PickerRow r;
            r.id = QStringLiteral("create");
            r.kind = QStringLiteral("create");
            r.symbol = QStringLiteral("plus");
            r.text = QStringLiteral("Create tag “") + q + QStringLiteral("”");
            r.selectable = true;
            r.enabled = !m_creating;
            rows.push_back(std::move(r));
        }
    }
    int highlightedRow = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[i].highlighted = m_highlight.id() == rows[i].id;
        if (rows[i].highlighted) highlightedRow = i;
    }
    m_rowValues = rows;
    m_rows.setRows(std::move(rows));
    emit rowsChanged();
    QuorvelKit::assign(this, m_highlightedRow, highlightedRow, &TagPickerModel::highlightedChanged);
}

void TagPickerModel::setHighlight(std::optional<QString> id)
{
    if (!m_highlight.set(std::move(id))) return;
    emit highlightedChanged();
    rebuild();
}

void TagPickerModel::highlightRow(const QString& id)
{
    if (rowIds().contains(id)) setHighlight(id);
}

bool TagPickerModel::handleCommand(int command)
{
    using Command = CommandTextFieldModel::Command;
    const QStringList ids = rowIds();
    switch (Command(command)) {
    case Command::down: {
        ListHighlight h = m_highlight;
        if (h.moveDown(ids)) setHighlight(h.id());
        break;
    }
    case Command::up: {
        ListHighlight h = m_highlight;
        if (h.moveUp(ids)) setHighlight(h.id());
        break;
    }
    case Command::submit:
        if (const auto position = m_highlight.position(ids))
            choose(ids[*position]);
        else if (ids.size() == 1)
            choose(ids.front());
        break;
    case Command::cancel:
        emit dismissRequested();
        break;
    }
    return true;
}

QStringList TagPickerModel::toggled(const QStringList& tagIds, const QString& id)
{
    if (!tagIds.contains(id)) return tagIds + QStringList{id};
    QStringList without = tagIds;
    without.removeAll(id);
    return without;
}

TagPickerModel::OnChange TagPickerModel::changeCallback()
{
    if (m_onChange) return m_onChange;
    return [self = QPointer(this)](QStringList ids) {
        if (self) emit self->change(ids);
    };
}

void TagPickerModel::choose(const QString& id)
{
    if (id == QLatin1String("create")) {
        if (rowIds().contains(id)) createTag();
        return;
    }
    changeCallback()(toggled(m_tagIds, id));
}

void TagPickerModel::createTag()
{
    if (m_creating) return; // one creation at a time, by click or by Return
    Creator creator = m_creator;
    if (!creator) {
        if (!m_tracker) return;
        creator = [tracker = m_tracker](QString name) -> QCoro::Task<TagResponse> {
            if (!tracker) throw std::runtime_error("The workspace is closed.");
            return tracker->createTag(std::move(name));
        };
    }
    QPointer self(this);
    Current current = m_current;
    if (!current) {
        current = [self, fallback = m_tagIds] { return self ? self->tagIds() : fallback; };
    }
    // The creation holds the picker weakly: it may close meanwhile.
    m_actions->run(
        [self, creator = std::move(creator), onChange = changeCallback(), current = std::move(current),
         name = query()]() -> QCoro::Task<void> {
            const TagResponse tag = co_await creator(name);
            QStringList ids = current();
            if (!ids.contains(tag.id)) ids.append(tag.id);
            onChange(ids);
            if (self) self->setSearch(QString());
        },
        m_notices, QStringLiteral("Couldn't create the tag."));
}

} // namespace Quorvel

#include "moc_TagPickerModel.cpp"
