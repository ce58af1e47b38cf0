#pragma once

#include <QString>

#include <vector>

namespace QuorvelKit {
class Catalog;
struct SplitPart;
} // namespace QuorvelKit

namespace Quorvel {

// Texts of an entry split between projects, as the split label and its
// tooltips write them. Pure functions of the parts and the catalog.
namespace SplitLabel {

// Each part in order: its project's name ("No project" without a project the
// catalog knows), then " · " and the task's name when the catalog knows the
// task, then a space, the percent and "%"; the parts joined with ", ".
QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog);

} // namespace SplitLabel

} // namespace Quorvel
