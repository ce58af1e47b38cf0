/*
 * Hashes filter options and sections over the fields their equality compares, and derives a
 * section's id.
 */
#include "Reporting/FilterOption.h"

namespace QuorvelKit {

namespace {

size_t hashOptionalField(const std::optional<QString>& text, size_t seed)
{
    // The leading 1 or 0 keeps a present but empty text apart from an absent one.
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}

} // namespace

size_t qHash(const FilterOption& option, size_t seed) noexcept
{
    seed = qHashMulti(seed, option.id, option.label);
    seed = hashOptionalField(option.detail, seed);
    seed = hashOptionalField(option.color, seed);
    return qHashRange(option.keywords.begin(), option.keywords.end(), seed);
}

QString FilterSection::id() const
{
    if (heading) return *heading;
    if (!options.empty()) return options.front().id;
    return QString();
}

size_t qHash(const FilterSection& section, size_t seed) noexcept
{
    seed = hashOptionalField(section.heading, seed);
    // Chaining through the seed makes the order of the options count, as it does in equality.
    for (const FilterOption& option : section.options) seed = qHash(option, seed);
    return seed;
}

} // namespace QuorvelKit
