#pragma once

#include "Entries/SplitPart.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
}

// The split editor's operations on a list of parts: each takes the parts as
// they are and returns them as they become. Pure; the arithmetic is
// SplitMath's. An index that the list does not have changes nothing.
namespace Quorvel::SplitEditing {

using QuorvelKit::SplitPart;
using Parts = std::vector<SplitPart>;

inline constexpr std::size_t maximumParts = 6;

std::vector<qint64> percents(const Parts& parts);
// Part i's percent becomes entry i; a list of another length changes nothing.
Parts applyPercents(Parts parts, const std::vector<qint64>& percents);
// The entry's whole minutes (seconds / 60 rounded, at least 0) shared over
// the percents, each times 60.
std::vector<double> partSeconds(const Parts& parts, double seconds);
Parts setPercent(Parts parts, std::size_t index, qint64 percent);
// The typed seconds as a whole percent of the entry's; a non-finite value
// changes nothing.
Parts setDuration(Parts parts, std::size_t index, double typed, double entrySeconds);
Parts toggleBillable(Parts parts, std::size_t index);
Parts removePart(Parts parts, std::size_t index);
// The part takes the chosen pair; its billable flag the chosen project's, or
// the flag `before` had when the catalog lacks the project.
Parts chooseProject(Parts parts, std::size_t index, const std::optional<QString>& projectId,
                    const std::optional<QString>& taskId, const SplitPart& before, const QuorvelKit::Catalog& catalog);
// One more part with the pair; nothing from `maximumParts` on.
Parts addProject(Parts parts, const std::optional<QString>& projectId, const std::optional<QString>& taskId,
                 const QuorvelKit::Catalog& catalog);
Parts splitEqually(Parts parts);
// Whether "Split Equally" would change anything.
bool canSplitEqually(const Parts& parts);
// The parts without the one at `index`; all of them without an index.
Parts otherParts(const Parts& parts, std::optional<std::size_t> index);
// One of `parts` has exactly this pair (none equals none).
bool isTaken(const Parts& parts, const std::optional<QString>& projectId, const std::optional<QString>& taskId);
// The part's own description, none read as empty.
QString partDescription(const Parts& parts, std::size_t index);
Parts setPartDescription(Parts parts, std::size_t index, const QString& text);
// "What did you do on Acme?", or "… on this part?" without a known project.
QString descriptionPrompt(const SplitPart& part, const QuorvelKit::Catalog& catalog);

} // namespace Quorvel::SplitEditing
