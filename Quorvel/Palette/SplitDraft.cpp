#include "Palette/SplitDraft.h"

#include "Entries/SplitMath.h"
#include "Palette/QuickEntry.h"
#include "Records/ProjectResponse.h"
#include "Support/Trimming.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QPointer>

namespace Quorvel {

namespace SplitMath = QuorvelKit::SplitMath;

SplitDraft::SplitDraft(QuorvelAPI::TimeEntryResponse entry, Parts parts, QObject* parent)
    : QObject(parent), m_entry(std::move(entry)), m_parts(std::move(parts))
{
}

SplitDraft::~SplitDraft() = default;

void SplitDraft::setParts(Parts parts)
{
    if (parts == m_parts) return;
    m_parts = std::move(parts);
    emit partsChanged();
}

std::vector<qint64> SplitDraft::percents(const Parts& parts) const
{
    std::vector<qint64> list;
    list.reserve(parts.size());
    for (const auto& part : parts) list.push_back(part.percent);
    return list;
}

SplitDraft::Parts SplitDraft::withPercents(const Parts& parts, const std::vector<qint64>& percents)
{
    Parts result;
    const std::size_t n = std::min(parts.size(), percents.size());
    for (std::size_t i = 0; i < n; ++i) {
        result.push_back(parts[i]);
        result.back().percent = percents[i];
    }
    return result;
}

namespace {

// A whole decimal number from 0 to 99 with an optional sign, else none.
std::optional<qint64> typedShare(const QString& text)
{
    const QString trimmed = QuorvelKit::trimmingWhitespace(text);
    QStringView digits(trimmed);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty() || digits.size() > 3) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative) value = -value;
    if (value < 0 || value > 99) return std::nullopt;
    return value;
}

} // namespace

SplitDraft::Parts SplitDraft::applyShare(const QString& text, qsizetype position) const
{
    const auto share = typedShare(text);
    if (!share || m_parts.size() < 2 || !names(position)) return m_parts;
    return withPercents(m_parts, SplitMath::setPercent(percents(m_parts), std::size_t(position), *share));
}

void SplitDraft::nudge(qsizetype position, qint64 step, const QString& text)
{
    if (!names(position)) return;
    const Parts parts = applyShare(text, position);
    if (parts.size() < 2) return;
    const std::vector<qint64> shares = percents(parts);
    qint64 before = 0;
    for (qsizetype k = 0; k < position; ++k) before += shares[std::size_t(k)];
    const bool last = position == qsizetype(parts.size()) - 1;
    const std::vector<qint64> moved =
        last ? SplitMath::moveBoundary(shares, std::size_t(position - 1), 1, double(before - step))
             : SplitMath::moveBoundary(shares, std::size_t(position), 1,
                                       double(before + shares[std::size_t(position)] + step));
    setParts(withPercents(parts, moved));
}

void SplitDraft::removePart(qsizetype position)
{
    if (m_parts.size() < 3 || !names(position)) return;
    Parts rest = m_parts;
    rest.erase(rest.begin() + position);
    setParts(withPercents(rest, SplitMath::removePart(percents(m_parts), std::size_t(position))));
}

void SplitDraft::addPart(SplitDraft* draft, QuickEntry* quick, std::optional<QString> projectId,
                         std::optional<QString> taskId)
{
    if (!draft || !quick) return;
    const std::vector<qint64> shares = SplitMath::addPart(draft->percents(draft->m_parts));
    QuorvelKit::SplitPart part;
    part.projectId = projectId;
    part.taskId = taskId;
    const QuorvelKit::Tracker* tracker = quick->tracker();
    const QuorvelAPI::ProjectResponse* project = tracker ? tracker->catalog().project(projectId) : nullptr;
    part.isBillable = project && project->isBillable;
    Parts parts = draft->m_parts;
    parts.push_back(part);
    draft->setParts(withPercents(parts, shares));
    quick->pop();
    quick->selectPart(qsizetype(draft->m_parts.size()) - 1);
}

void QuickEntry::splitWith(SplitDraft& draft)
{
    if (draft.parts().size() > 2) return;
    draft.setParts(draft.applyShare(query(), selectedPart()));
    setQuery(QString());
    QPointer<SplitDraft> held(&draft);
    QPointer<QuickEntry> self(this);
    push(ProjectPage{QStringLiteral("Split with"),
                     [held, self](std::optional<QString> projectId, std::optional<QString> taskId) {
                         SplitDraft::addPart(held.data(), self.data(), std::move(projectId), std::move(taskId));
                     }});
}

} // namespace Quorvel

#include "moc_SplitDraft.cpp"
