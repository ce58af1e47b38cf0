/*
 * Unpacks a suggestion from the opaque value QML holds and turns it into banner texts or lists of
 * maps. Each method starts with the same unpacking and returns an empty result when that fails.
 * The two list methods also need a tracker, whose catalog they pass to SplitApplier along with the
 * suggestion.
 */
#include "SplitSuggestionView/SuggestedSplit.h"

#include "Kit/VariantValue.h"
#include "SplitApplier/SplitApplier.h"
#include "Splits/SplitSuggestion.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QDateTime>
#include <QStringList>

namespace Quorvel {

using QuorvelKit::SplitSuggestion;

namespace {

// A missing id becomes a null variant, which QML sees as null; a default-constructed QVariant
// would arrive as undefined.
QVariant idValue(const std::optional<QString>& id)
{
    return id ? QVariant(*id) : QVariant::fromValue(nullptr);
}

} // namespace

SuggestedSplit::SuggestedSplit(QObject* parent) : QObject(parent) {}

QString SuggestedSplit::title(const QVariant& suggestion) const
{
    const auto* found = variantValue<SplitSuggestion>(suggestion);
    if (!found)
        return {};
    const auto count = QString::number(found->parts.size());
    // The number counts all parts in both wordings; unlinked repositories change only the phrase.
    // Three parts with one unlinked repository give "3 places", not 2.
    return found->unlinkedRepositories().empty()
               ? QStringLiteral("Agents worked on ") + count + QStringLiteral(" projects in this time")
               : QStringLiteral("Agents worked in ") + count + QStringLiteral(" places in this time");
}

QString SuggestedSplit::sharesTitle(const QVariant& suggestion) const
{
    const auto* found = variantValue<SplitSuggestion>(suggestion);
    if (!found)
        return {};
    QStringList percents;
    for (const auto& part : found->parts)
        percents.append(QString::number(part.percent));
    // Parts of 60 and 40 percent give "Split 60 · 40", without percent signs.
    return QStringLiteral("Split ") + percents.join(QStringLiteral(" \u00b7 "));
}

QVariantList SuggestedSplit::shares(QObject* tracker, const QVariant& suggestion) const
{
    QVariantList list;
    const auto* found = variantValue<SplitSuggestion>(suggestion);
    // The cast gives null both for a null object and for one of another type, so either ends in an
    // empty list.
    auto* typed = qobject_cast<QuorvelKit::Tracker*>(tracker);
    if (!found || !typed)
        return list;
    const auto parts = SplitApplier::shares(*found, typed->catalog());
    // No shares and a failed unpacking look the same to the caller: an empty list.
    if (!parts)
        return list;
    for (const auto& part : *parts)
        list.append(QVariantMap{{QStringLiteral("projectId"), idValue(part.projectId)},
                                {QStringLiteral("taskId"), idValue(part.taskId)},
                                {QStringLiteral("isBillable"), part.isBillable},
                                {QStringLiteral("percent"), part.percent}});
    return list;
}

QVariantList SuggestedSplit::stretches(QObject* tracker, const QVariant& suggestion) const
{
    QVariantList list;
    const auto* found = variantValue<SplitSuggestion>(suggestion);
    auto* typed = qobject_cast<QuorvelKit::Tracker*>(tracker);
    if (!found || !typed)
        return list;
    // The applier's answer is optional, so it is tested before the loop dereferences it.
    const auto stretches = SplitApplier::stretches(*found, typed->catalog());
    if (!stretches)
        return list;
    // The range is kept in microseconds while QDateTime takes milliseconds, so the division drops
    // the rest: 1,500,999 microseconds become 1,500 milliseconds. The resulting date-times are in
    // local time.
    for (const auto& stretch : *stretches)
        list.append(QVariantMap{{QStringLiteral("projectId"), stretch.projectId},
                                {QStringLiteral("taskId"), idValue(stretch.taskId)},
                                {QStringLiteral("start"), QDateTime::fromMSecsSinceEpoch(stretch.range.start.micros / 1000)},
                                {QStringLiteral("end"), QDateTime::fromMSecsSinceEpoch(stretch.range.end.micros / 1000)}});
    return list;
}

} // namespace Quorvel
