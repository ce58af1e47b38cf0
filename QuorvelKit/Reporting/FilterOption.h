#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// One value a report filter can choose: `id` is what a choice reports,
// `label` what shows, `detail` a smaller text beside it, `color` a project
// colour ("#" and six hexadecimal digits), `keywords` extra search words.
// Identified by `id`.
struct FilterOption {
    QString id;
    QString label;
    std::optional<QString> detail;
    std::optional<QString> color;
    std::vector<QString> keywords;

    friend bool operator==(const FilterOption&, const FilterOption&) = default;
};

size_t qHash(const FilterOption& option, size_t seed = 0) noexcept;

// A group of options under an optional heading.
struct FilterSection {
    std::optional<QString> heading;
    std::vector<FilterOption> options;

    // The heading, else the first option's id, else "".
    QString id() const;

    friend bool operator==(const FilterSection&, const FilterSection&) = default;
};

size_t qHash(const FilterSection& section, size_t seed = 0) noexcept;

} // namespace QuorvelKit
