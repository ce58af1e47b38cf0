/*
 * Turns the report settings into compact JSON text and works out which second grouping applies.
 * Both rely on the difference between an absent field and a present one: the JSON leaves out
 * absent fields, and the grouping falls back to a default.
 */
#include "Reports/ReportSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelKit {

namespace {

// An empty list gives an empty array, so a present but empty filter is written as [] while an
// absent one has no key.
QJsonArray texts(const std::vector<QString>& list)
{
    QJsonArray array;
    for (const auto& t : list) array.append(t);
    return array;
}

} // namespace

QString ReportSettings::jsonText() const
{
    using QuorvelAPI::enumText;
    QJsonObject o; // keeps its keys in ascending order
    if (tab) o.insert(QLatin1String("tab"), enumText(*tab));
    if (period) o.insert(QLatin1String("period"), enumText(*period));
    if (from) o.insert(QLatin1String("from"), *from);
    if (to) o.insert(QLatin1String("to"), *to);
    if (users) o.insert(QLatin1String("users"), texts(*users));
    if (groups) o.insert(QLatin1String("groups"), texts(*groups));
    if (projects) o.insert(QLatin1String("projects"), texts(*projects));
    if (clients) o.insert(QLatin1String("clients"), texts(*clients));
    if (tags) o.insert(QLatin1String("tags"), texts(*tags));
    if (billable) o.insert(QLatin1String("billable"), *billable);
    if (q) o.insert(QLatin1String("q"), *q);
    if (groupBy) o.insert(QLatin1String("groupBy"), enumText(*groupBy));
    if (subGroupBy) o.insert(QLatin1String("subGroupBy"), *subGroupBy);
    if (sort) o.insert(QLatin1String("sort"), enumText(*sort));
    if (asc) o.insert(QLatin1String("asc"), *asc);
    if (page) o.insert(QLatin1String("page"), *page);
    if (rounding) o.insert(QLatin1String("rounding"), enumText(*rounding));
    if (roundTo) o.insert(QLatin1String("roundTo"), *roundTo);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty()) return QStringLiteral("{}");
    return QString::fromUtf8(bytes);
}

std::optional<QuorvelAPI::ReportGrouping> ReportSettings::effectiveSubGroupBy() const
{
    using QuorvelAPI::ReportGrouping;
    if (subGroupBy) {
        if (*subGroupBy == QLatin1String("none")) return std::nullopt;
        // A text that names no grouping is not an error: it falls through to the same default as
        // an absent one.
        if (const auto named = QuorvelAPI::enumValue<ReportGrouping>(*subGroupBy)) return named;
    }
    // An absent `groupBy` does not equal `description`, so with both fields absent the second
    // grouping is `description`.
    if (groupBy == ReportGrouping::description) return std::nullopt;
    return ReportGrouping::description;
}

} // namespace QuorvelKit
