#pragma once

#include "Workspace/SplitPart.h"

#include <QString>

#include <vector>

// Arithmetic over the parts of a split entry.
namespace QuorvelKit::SplitMath {

// The parts' own descriptions in part order, each trimmed of white space and
// line breaks, absent and empty ones left out, joined with "; ".
QString joinDescriptions(const std::vector<SplitPart>& parts);

} // namespace QuorvelKit::SplitMath
