/*
 * Turns a day range and the report settings into the values a request carries, and hashes them
 * over the fields that equality compares.
 */
#include "Reporting/ReportFilter.h"

#include <QHashFunctions>

namespace QuorvelKit {

namespace {

// Years keep at least four digits with their sign, as "%04d" writes them.
QString dayText(const DayKey& day)
{
    // Variadic arguments are not converted to fit the format, so the casts supply the long long
    // that %lld reads. Year 2026, month 3, day 5 gives 2026-03-05.
    return QString::asprintf("%04lld-%02lld-%02lld", static_cast<long long>(day.year),
                             static_cast<long long>(day.month), static_cast<long long>(day.day));
}

} // namespace

ReportFilter ReportFilter::make(const DayRange& range, const ReportSettings& settings)
{
    ReportFilter filter;
    filter.from = dayText(range.from);
    filter.to = dayText(range.to);
    // An absent list and an empty one come out alike from here on.
    filter.userIds = settings.users.value_or(std::vector<QString>{});
    filter.groupIds = settings.groups.value_or(std::vector<QString>{});
    filter.projectIds = settings.projects.value_or(std::vector<QString>{});
    filter.clientIds = settings.clients.value_or(std::vector<QString>{});
    filter.tagIds = settings.tags.value_or(std::vector<QString>{});
    // An absent setting equals neither text, so `billable` stays none.
    if (settings.billable == QLatin1String("yes")) filter.billable = true;
    else if (settings.billable == QLatin1String("no")) filter.billable = false;
    filter.description = settings.q;
    filter.rounding = settings.rounding.value_or(QuorvelAPI::RoundingMode::none);
    filter.roundingMinutes = settings.roundTo.value_or(15);
    return filter;
}

size_t qHash(const ReportFilter& f, size_t seed) noexcept
{
    seed = qHashMulti(seed, f.from, f.to);
    // Each list's length too, so elements cannot slide from one list to the next.
    for (const auto* list : {&f.userIds, &f.groupIds, &f.projectIds, &f.clientIds, &f.tagIds})
        seed = qHashRange(list->begin(), list->end(), qHashMulti(seed, list->size()));
    // Presence is hashed beside the value because none and false, or none and an empty text, are
    // unequal but would otherwise feed the same values.
    seed = qHashMulti(seed, f.billable.has_value(), f.billable.value_or(false), f.description.has_value(),
                      f.description.value_or(QString()));
    return qHashMulti(seed, QuorvelAPI::enumText(f.rounding), f.roundingMinutes);
}

} // namespace QuorvelKit
