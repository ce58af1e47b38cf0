/*
 * Hashes filter options and sections by passing one seed through each field in turn, so order
 * counts, and derives a section's id from its heading, else its first option, else an empty
 * string.
 */
#include "Reports/FilterOption.h"

namespace QuorvelKit {

namespace {

size_t hashOptional(const std::optional<QString>& text, size_t seed)
{
    // The leading 1 or 0 gives an absent text other hash input than a present but empty one.
    return text ? qHashMulti(seed, 1, *text) : qHashMulti(seed, 0);
}

} // namespace

size_t qHash(const FilterOption& option, size_t seed) noexcept
{
    seed = qHashMulti(seed, option.id, option.label);
    seed = hashOptional(option.detail, seed);
    seed = hashOptional(option.color, seed);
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
    seed = hashOptional(section.heading, seed);
    for (const FilterOption& option : section.options) seed = qHash(option, seed);
    return seed;
}

} // namespace QuorvelKit
