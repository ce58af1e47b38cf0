#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
}

namespace QuorvelKit {
class Catalog;
struct SplitPart;
} // namespace QuorvelKit

namespace Quorvel {

// The texts of a split entry's project label. Pure.
namespace SplitLabel {

// With parts: their project names ("No project" for a part without one or
// one the catalog lacks) joined with " + "; without parts, the project's
// name or "No project". The colour scheme changes only the label's colours,
// so the text does not take it.
QString text(const QuorvelAPI::ProjectResponse* project, const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
             const QuorvelKit::Catalog& catalog);

// Each part in order: its project's name ("No project" without a project the
// catalog knows), then " · " and the task's name when the catalog knows the
// task, then a space, the percent and "%"; the parts joined with ", ".
QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog);

} // namespace SplitLabel

} // namespace Quorvel
